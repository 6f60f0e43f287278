#pragma once

#include "kv/code/textcodecs.h"

#include <QGuiApplication>

// Text documents need fonts, so a GUI application (kvbench's main makes none), and the
// codec list the program fills at start.
inline void ensureBenchApplication()
{
    static int argc = 1;
    static char name[] = "kvbench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // As the program does: render targets see the textures of every context.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        new QGuiApplication(argc, argv);
    }
    KV::TextCodecs::initialize();
}
