// The main of every test executable: a private home folder, then a Qt application.
#include "support/testwatchdog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Qt's platform plug-ins keep a few objects until the process ends; leak reports would
// only show those. An abort (the watchdog's among them) reports the stack it stopped.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0:handle_abort=1";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A hang is reported well before CTest stops the process.
    KVTest::TestWatchdog& watchdog = KVTest::TestWatchdog::start(std::chrono::seconds(240), std::chrono::seconds(60));

    // Tests never see the user's real settings.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // As the program does: the render targets' contexts see the textures of every thread.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    watchdog.exiting();
    return result;
}
