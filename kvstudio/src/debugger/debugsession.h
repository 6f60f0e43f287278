#pragma once

#include "debugger/breakpointdlg.h"
#include "debugger/callstackmanager.h"
#include "debugger/engineoutput.h"
#include "debugger/framepacer.h"
#include "debugger/varwatchmanager.h"

#include "kv/engineapi/variable.h"
#include "kv/project/parentproject.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAction;
class QTreeView;

namespace KV {
class BasicDebugger;
class CodeEditor;
class Editor;
class Interface;
class Menu;
class Variable;
} // namespace KV

namespace KVS {

class Breakpoint;
class BreakpointManager;
class DebugEditor;
class DebugWindow;

// The main window's debug run: starts it on the built-in emulator or an external engine's
// debugger, drives the emulator frame by frame, pauses, steps, continues and stops it, keeps
// the current parent project's breakpoints armed in the debugger, refreshes the watches and
// the frame rate every 100 ms and shows where execution stopped.
class DebugSession : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Running = 1, Paused = 2 };

    // The clock is the frame loop's; null takes the steady clock.
    DebugSession(KV::Interface& application, DebugWindow& window, QObject* parent,
                 std::unique_ptr<FrameClock> clock = nullptr);
    ~DebugSession() override;

    // The breakpoint and watch menus and their actions, children of `owner`.
    void makeMenus(QWidget* owner);
    // The bottom panel's call-stack, breakpoint and watch views get their models. They may
    // come after a run began: what the models hold already is shown as it would have been.
    void setViews(QTreeView* callStack, QTreeView* breakpoints, QTreeView* watch0, QTreeView* watch1);
    // Makes the debug panel and follows the shared code editor's mark-area clicks.
    void start(KV::CodeEditor* codeEditor);

    KV::BasicDebugger* currentDebugger() const { return m_debugger; }
    State state() const { return m_state; }
    DebugEditor* panel() const { return m_panel.get(); }
    CallStackManager& callStack() { return m_callStack; }
    VarWatchManager& watches(int view) { return m_watches[view & 1]; }
    // The current parent project's breakpoints; null without one.
    BreakpointManager* breakpoints();
    FramePacer& pacer() { return m_pacer; }
    EngineOutput& output() { return m_output; }
    int frameCount() const { return m_frameNo; }
    const QTimer& watchTimer() const { return m_watchTimer; }
    KV::Menu* breakpointMenu() const { return m_breakpointMenu; }
    KV::Menu* watchMenu() const { return m_watchMenu; }

    // Emits the four enabling signals by the current state.
    void debugEnable();
    void debugUpdate();
    void debugNavigate();
    void debugInterruptUpdate();
    // Ends the run, keeping the current debugger set; false without one.
    bool debugForceStop();
    void addBreakpoint(const BreakpointDlg::Info& info);
    void addDataBreakpoint(std::uint64_t address);
    void addWatch(int view, KV::Variable* variable, const QModelIndex& index, const QString& type);

public slots:
    void debugEngine();
    void debugEmulator();
    void debugResume();
    void debugContinue();
    void debugInterrupt();
    void debugStop();
    void debugRestart();
    void debugStepOver();
    void debugStepInto();
    void debugStepOut();
    void debugStepFrame();
    void debugToggleBrk();
    void debugToggleBreakpoint(int line);
    void addBreakpoint();
    void editBreakpoint();
    void enableBreakpoint();
    void disableBreakpoint();
    void removeBreakpoint();
    void removeAllBreakpoints();
    void watchRemove();
    void watchRemoveAll();
    void stackDoubleClicked(const QModelIndex& index);
    void debugError(const QString& message);
    void debugInterrupted(bool pause);
    void debugOutputString(const QString& text);
    void debugFinished();
    void debugWatchUpdate();
    void debugFrame();
    void breakpointClicked(const QModelIndex& index);
    void breakpointDblClicked(const QModelIndex& index);
    void breakpointCtxMenu(const QPoint& point);
    void debugWatchCtxMenu(const QPoint& point);

signals:
    void debugEmulEnable(bool enabled);
    void debugEngEnable(bool enabled);
    void debugPauseEnable(bool enabled);
    void debugEnable(bool enabled);
    void breakEnable(bool enabled);
    void watchEnable(bool enabled);

private:
    void connectDebugger(KV::BasicDebugger* debugger);
    // Arms the breakpoint in the current debugger: Active when it accepts it.
    void arm(Breakpoint* breakpoint);
    void armPending();
    // The debugger lets go of a breakpoint that is about to be deleted.
    void breakpointRemoving(Breakpoint* breakpoint);
    // The emulator page when there is one, shown when it is not.
    KV::Editor* emulatorPage() const;
    void showEmulatorPage();
    void updateEmulatorScreen();
    void markLineOff();
    // The engine output view, emptied for a new run.
    void newOutput();
    void step(void (KV::BasicDebugger::*command)(), bool navigate);
    Breakpoint* selectedBreakpoint();
    // The breakpoint dialog over the debugger that will judge its condition: the running one,
    // else the current engine's emulator or debugger.
    std::unique_ptr<BreakpointDlg> breakpointDialog() const;
    void resizeBreakpointColumn();

    KV::Interface& m_application;
    DebugWindow& m_window;
    KV::BasicDebugger* m_debugger = nullptr;
    State m_state = Idle;
    KV::ParentProject::ProcessInfo m_runInfo;
    QTimer m_watchTimer;
    QTimer m_frameTimer;
    EngineOutput m_output;
    std::unique_ptr<FrameClock> m_clock;
    FramePacer m_pacer;
    QElapsedTimer m_oneSecond;
    int m_frameNo = 0;
    int m_refreshes = 0;
    CallStackManager m_callStack;
    VarWatchManager m_watches[2];
    std::unique_ptr<DebugEditor> m_panel;
    QPointer<KV::CodeEditor> m_codeEditor;
    QTreeView* m_callStackView = nullptr;
    QTreeView* m_breakpointsView = nullptr;
    QTreeView* m_watchViews[2] = {};
    KV::Menu* m_breakpointMenu = nullptr;
    QAction* m_enableEntry = nullptr;
    QAction* m_disableEntry = nullptr;
    KV::Menu* m_watchMenu = nullptr;
    QPersistentModelIndex m_selectedBreakpoint;
    QPersistentModelIndex m_selectedWatch;
    int m_currentWatchView = 0;
};

} // namespace KVS
