#pragma once

#include "kv/project/parentproject.h"

#include <QStringList>

class QPlainTextEdit;

namespace KV {
class Translator;
}

namespace KVS {

// What the debug commands need of the main window besides the application interface.
class DebugWindow
{
public:
    enum BottomTab { EngineOutputTab = 2, DebuggerTab = 3, WatchTab = 4 };

    virtual ~DebugWindow() = default;

    virtual KV::ParentProject* currentParentProject() const = 0;
    // Selects the bottom panel's page, opening the panel.
    virtual void showBottomTab(int index) = 0;
    virtual QPlainTextEdit* engineOutput() = 0;
    // `line` from 0; with `markLine` the code editor marks it as the current line.
    virtual bool navigateTo(const QString& path, unsigned line, unsigned column, bool markLine) = 0;
    // Prepares an external run of the current parent project; false when it may not start.
    virtual bool prepareRun(KV::ParentProject::ProcessInfo& info) = 0;
    // Whether the window's external engine program runs.
    virtual bool engineRunning() const = 0;
    // Removes what a run made.
    virtual void cleanPaths(QStringList& paths) = 0;
    // The window's text table.
    virtual const KV::Translator* texts() const = 0;
};

} // namespace KVS
