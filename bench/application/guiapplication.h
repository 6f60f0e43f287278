#pragma once

#include <QByteArray>
#include <QGuiApplication>

// Text documents need fonts, so a GUI application on the offscreen platform (kvbench's
// main makes none); made once, on first use.
inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "kvbench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}
