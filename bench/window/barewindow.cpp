// The start-up benchmark's anchor: a bare main window with the program's application
// attributes and an OpenGL widget, so that it creates the same OpenGL contexts.
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLWidget>

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QOpenGLWidget);
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
