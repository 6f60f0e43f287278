#pragma once

#include "kv/code/textcodecs.h"

#include <QApplication>

// Widgets need a QApplication; a GUI application made before by another benchmark of the
// same run cannot be replaced, so widget benchmarks run on their own (filter them).
// False when the running application is no QApplication.
inline bool ensureBenchWidgetApplication()
{
    static int argc = 1;
    static char name[] = "kvbench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    KV::TextCodecs::initialize();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
