/*
 * Drives one debug run at a time, in the engine's emulator or under its debugger, and keeps the
 * debug views in step with it. m_state moves between Idle, Paused and Running while m_debugger
 * points to what is being run, and debugUpdate fills the call stack and variables from the two. An
 * emulator is stepped frame by frame from a timer in debugFrame, while a KV::Debugger is told to
 * resume and reports back through signals. Breakpoints live in the current parent project's list,
 * are armed when a run starts and go back to Pending when it ends.
 */
#include "debugsession.h"

#include "debugger/breakpoint.h"
#include "debugger/breakpointmanager.h"
#include "debugger/debugeditor.h"
#include "debugger/debugwindow.h"

#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/core/interface.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/engineapi/debugger.h"
#include "kv/engineapi/emulator.h"
#include "kv/engineapi/engine.h"
#include "kv/engineapi/variable.h"
#include "kv/graphics/emulatoreditor.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/project/project.h"
#include "kv/render/graphicsrendererbase.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

namespace KVS {

namespace {

constexpr int watchIntervalMs = 100;
constexpr int refreshesPerRate = 10;
// The frame loop's next event on a coarse timer past this interval.
constexpr int preciseTimerLimitMs = 1999;
const char* const allowAll[] = {nullptr};

} // namespace

// Without a clock from the caller the session uses SteadyFrameClock. The pacer is built on
// *m_clock, so m_clock has to be initialised first.
DebugSession::DebugSession(KV::Interface& application, DebugWindow& window, QObject* parent,
                           std::unique_ptr<FrameClock> clock)
    : QObject(parent)
    , m_application(application)
    , m_window(window)
    , m_clock(clock ? std::move(clock) : std::make_unique<SteadyFrameClock>())
    , m_pacer(*m_clock)
{
    m_watchTimer.setInterval(watchIntervalMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &DebugSession::debugWatchUpdate);
    // Single shot, because debugFrame starts it anew with the time to the next frame.
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &DebugSession::debugFrame);
    m_oneSecond.start();
}

DebugSession::~DebugSession() = default;

void DebugSession::setViews(QTreeView* callStack, QTreeView* breakpoints, QTreeView* watch0, QTreeView* watch1)
{
    m_callStackView = callStack;
    m_breakpointsView = breakpoints;
    m_watchViews[0] = watch0;
    m_watchViews[1] = watch1;
    m_output.setView(m_window.engineOutput());
    callStack->setObjectName(QStringLiteral("debug_call_stack"));
    callStack->setModel(&m_callStack);
    connect(callStack, &QAbstractItemView::doubleClicked, this, &DebugSession::stackDoubleClicked);
    breakpoints->setObjectName(QStringLiteral("debug_breakpoints"));
    breakpoints->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(breakpoints, &QAbstractItemView::clicked, this, &DebugSession::breakpointClicked);
    connect(breakpoints, &QAbstractItemView::doubleClicked, this, &DebugSession::breakpointDblClicked);
    connect(breakpoints, &QWidget::customContextMenuRequested, this, &DebugSession::breakpointCtxMenu);
    for (int view = 0; view < 2; ++view) {
        QTreeView* watch = m_watchViews[view];
        watch->setObjectName(QStringLiteral("debug_watch%1").arg(view + 1));
        // debugWatchCtxMenu serves both views and reads this property to tell which one sent the
        // signal.
        watch->setProperty("idx", view);
        watch->setModel(&m_watches[view]);
        watch->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(watch, &QWidget::customContextMenuRequested, this, &DebugSession::debugWatchCtxMenu);
        if (m_watches[view].rowCount() > 0)
            watch->resizeColumnToContents(0);
    }
    if (m_callStack.rowCount() > 0)
        callStack->resizeColumnToContents(1);
    // breakpoints() also puts the list into the view, which works here because m_breakpointsView
    // is already set.
    if (BreakpointManager* list = this->breakpoints(); list && list->rowCount() > 0)
        resizeBreakpointColumn();
}

// The entries call their slots by name. Those given a signal are enabled by it: breakEnable
// follows the selected breakpoint, watchEnable the selected watch.
void DebugSession::makeMenus(QWidget* owner)
{
    const KV::Translator* texts = m_window.texts();
    auto make = [&](const char* name, unsigned textId, const char* slot, const char* enabledBy) {
        return m_application.action(allowAll, QString::fromLatin1(name), texts, textId, false, this, slot, enabledBy,
                                    true);
    };
    m_breakpointMenu = new KV::Menu(owner);
    if (QAction* add = m_application.action("debug_breakpoint_add"))
        m_breakpointMenu->addAction(add);
    m_breakpointMenu->addAction(make("breakpoint_edit", 79, SLOT(editBreakpoint()), SIGNAL(breakEnable(bool))));
    m_enableEntry = make("breakpoint_enable", 81, SLOT(enableBreakpoint()), SIGNAL(breakEnable(bool)));
    m_breakpointMenu->addAction(m_enableEntry);
    m_disableEntry = make("breakpoint_disable", 80, SLOT(disableBreakpoint()), SIGNAL(breakEnable(bool)));
    m_breakpointMenu->addAction(m_disableEntry);
    m_breakpointMenu->addAction(make("breakpoint_remove", 82, SLOT(removeBreakpoint()), SIGNAL(breakEnable(bool))));
    m_breakpointMenu->addAction(make("breakpoint_remove_all", 83, SLOT(removeAllBreakpoints()), nullptr));
    m_watchMenu = new KV::Menu(owner);
    m_watchMenu->addAction(make("watch_remove", 86, SLOT(watchRemove()), SIGNAL(watchEnable(bool))));
    m_watchMenu->addAction(make("watch_remove_all", 87, SLOT(watchRemoveAll()), nullptr));
    // Nothing is selected yet, so the entries tied to a selection start out disabled.
    emit breakEnable(false);
    emit watchEnable(false);
}

// Makes a new panel, replacing an earlier one. The code editor may be null; toggling a breakpoint
// at the cursor and clearing the current line then do nothing.
void DebugSession::start(KV::CodeEditor* codeEditor)
{
    m_panel = std::make_unique<DebugEditor>(m_application, m_window.texts());
    connect(m_panel.get(), &DebugEditor::watchRequested, this, &DebugSession::addWatch);
    connect(m_panel.get(), &DebugEditor::dataBreakpointRequested, this, &DebugSession::addDataBreakpoint);
    m_codeEditor = codeEditor;
    if (codeEditor)
        connect(codeEditor, &KV::CodeEditor::markRequested, this, &DebugSession::debugToggleBreakpoint);
}

// Gives the current parent project's list, or null without one, and on the way connects it and
// shows it in the view. Many methods call this, so the connection is unique. Lists of other
// projects stay connected, and their removals still reach the debugger.
BreakpointManager* DebugSession::breakpoints()
{
    BreakpointManager* list = BreakpointManager::fromProject(m_window.currentParentProject());
    if (list) {
        connect(list, &BreakpointManager::removing, this, &DebugSession::breakpointRemoving, Qt::UniqueConnection);
        if (m_breakpointsView && m_breakpointsView->model() != list)
            m_breakpointsView->setModel(list);
    }
    return list;
}

void DebugSession::breakpointRemoving(Breakpoint* breakpoint)
{
    if (m_debugger)
        m_debugger->removeBreakpoint(breakpoint);
}

// Only a breakpoint the debugger accepts becomes Active. Without a debugger the state stays, and a
// Pending one is taken up by armPending at the next start. An Ignored state is kept after the add.
void DebugSession::arm(Breakpoint* breakpoint)
{
    if (m_debugger && m_debugger->addBreakpoint(breakpoint) && breakpoint->state() != Breakpoint::Ignored)
        breakpoint->setState(Breakpoint::Active);
}

void DebugSession::armPending()
{
    BreakpointManager* list = breakpoints();
    for (int row = 0; list && row < list->rowCount(); ++row) {
        Breakpoint* breakpoint = list->breakpointAt(row);
        if (breakpoint->state() == Breakpoint::Pending)
            arm(breakpoint);
    }
}

// The connections all have this object as receiver, which lets debugForceStop undo them with one
// disconnect.
void DebugSession::connectDebugger(KV::BasicDebugger* debugger)
{
    connect(debugger, &KV::BasicDebugger::exception, this, &DebugSession::debugError);
    connect(debugger, &KV::BasicDebugger::interrupted, this, &DebugSession::debugInterrupted);
    connect(debugger, &KV::BasicDebugger::outputString, this, &DebugSession::debugOutputString);
    connect(debugger, &KV::BasicDebugger::finished, this, &DebugSession::debugFinished);
}

// ---- enabling and views ----

void DebugSession::debugEnable()
{
    // The breakpoints view shows the current parent project's list.
    breakpoints();
    KV::Engine* engine = m_application.currentEngine();
    if (!engine) {
        emit debugEmulEnable(false);
        emit debugEngEnable(false);
        emit debugPauseEnable(false);
        emit debugEnable(false);
        return;
    }
    KV::Emulator* emulator = engine->emulator();
    const KV::Project* project = m_application.currentProject();
    // Both kinds of start need an idle session. The emulator must also accept the project's type,
    // and the debugger has to wait while the window reports a running engine.
    emit debugEmulEnable(emulator && m_state == Idle && project && emulator->canRun(project->type()));
    emit debugEngEnable(qobject_cast<KV::Debugger*>(engine->debugger()) && m_state == Idle && !m_window.engineRunning());
    emit debugPauseEnable(m_state == Paused);
    emit debugEnable(m_debugger != nullptr);
}

// Paused and Running use m_debugger without a check, so it has to be set before m_state leaves
// Idle.
void DebugSession::debugUpdate()
{
    switch (m_state) {
    case Paused:
        m_callStack.update(m_debugger->dumpStack());
        // The frame says where the run stands: its text is shown whole.
        if (m_callStackView)
            m_callStackView->resizeColumnToContents(1);
        if (m_panel)
            m_panel->setModel(m_callStack.rowCount() > 0 ? m_callStack.localVariables(0) : nullptr);
        break;
    case Running:
        m_callStack.update({});
        // The call stack is empty while the run goes on, so the panel gets the live variables
        // instead of a frame's locals.
        if (m_panel)
            m_panel->setModel(m_debugger->liveVariables());
        emit debugEmulEnable(false);
        emit debugEngEnable(false);
        emit debugEnable(true);
        m_application.switchExtraEditor(nullptr, 0);
        break;
    case Idle:
        m_callStack.update({});
        if (m_panel)
            m_panel->setModel(nullptr);
        break;
    }
}

void DebugSession::markLineOff()
{
    if (m_codeEditor && m_application.currentWorkspace() == m_application.defaultWorkspace(KV::Interface::WorkspaceCode))
        m_codeEditor->markCurrentLine(false);
}

void DebugSession::debugNavigate()
{
    QString fileName;
    unsigned line = 0;
    const bool shown = m_debugger && m_debugger->currentCode(fileName, line) && line >= 1
                       && m_window.navigateTo(fileName, line - 1, 0, true);
    if (!shown)
        markLineOff();
    if (QWidget* window = m_application.mainWindow())
        window->activateWindow();
}

void DebugSession::debugInterruptUpdate()
{
    // A stop shows the run's last lines at once.
    m_output.flush();
    m_watchTimer.stop();
    m_application.setStatusText(1, tr("Idle"));
}

KV::Editor* DebugSession::emulatorPage() const
{
    return qobject_cast<KV::EmulatorEditor*>(m_application.editor("emulator"));
}

void DebugSession::showEmulatorPage()
{
    KV::Editor* page = emulatorPage();
    if (page && !page->isActive())
        m_application.switchEditor(page);
}

void DebugSession::updateEmulatorScreen()
{
    KV::Editor* page = emulatorPage();
    if (!page || !page->isActive())
        return;
    if (auto* screen =
            dynamic_cast<KV::GraphicsWorkspace*>(m_application.defaultWorkspace(KV::Interface::WorkspaceGraphics)))
        screen->update();
}

// ---- starting ----

void DebugSession::debugEmulator()
{
    KV::Engine* engine = m_application.currentEngine();
    KV::Emulator* emulator = engine ? engine->emulator() : nullptr;
    if (!emulator || m_state != Idle)
        return;
    const KV::Project* project = m_application.currentProject();
    if (!project || !emulator->canRun(project->type())) {
        m_application.ask(KV::Interface::Warning, tr("Unsupported project type!"),
                          tr("This project isn't supported by the Emulator!"), KV::Interface::Ok, KV::Interface::Ok);
        return;
    }
    showEmulatorPage();
    // Set first so that armPending has a debugger to arm with; the breakpoints are then in place
    // before start is called.
    m_debugger = emulator;
    armPending();
    connectDebugger(emulator);
    newOutput();
    // This run has no temporary files, and the empty info keeps debugStop from cleaning up those
    // of an earlier run.
    m_runInfo = KV::ParentProject::ProcessInfo();
    // debugContinue acts only on a paused run, so this one begins as Paused.
    m_state = Paused;
    debugUpdate();
    if (emulator->start(project))
        debugContinue();
    else
        debugStop();
}

void DebugSession::debugEngine()
{
    KV::Engine* engine = m_application.currentEngine();
    auto* debugger = engine ? qobject_cast<KV::Debugger*>(engine->debugger()) : nullptr;
    if (!debugger || m_state != Idle)
        return;
    KV::ParentProject::ProcessInfo info;
    if (!m_window.prepareRun(info))
        return;
    // Connected before the start so that errors raised while starting are heard. m_debugger is
    // still null at that point, which is how debugError recognises them.
    connectDebugger(debugger);
    // Quoted parameters stay one argument, as the external runs read them.
    if (!debugger->start(info.executable, info.parameters.arguments())) {
        // debugStop does not touch a debugger that is not in m_debugger, so the connections and
        // temporary files are cleared here.
        disconnect(debugger, nullptr, this, nullptr);
        m_window.cleanPaths(info.temporaries);
        debugStop();
        return;
    }
    // Unlike the emulator, this debugger gets its breakpoints once it has started.
    m_debugger = debugger;
    armPending();
    m_runInfo = info;
    newOutput();
    m_window.showBottomTab(DebugWindow::DebuggerTab);
    m_state = Running;
    debugUpdate();
    emit debugEmulEnable(false);
    emit debugEngEnable(false);
    emit debugEnable(true);
    m_oneSecond.restart();
    m_watchTimer.start();
}

// Continues a paused run or starts one when idle, preferring the engine's debugger to its
// emulator. A session that is already running is left alone.
void DebugSession::debugResume()
{
    if (m_state == Paused) {
        debugContinue();
        return;
    }
    KV::Engine* engine = m_application.currentEngine();
    if (m_state != Idle || !engine)
        return;
    if (qobject_cast<KV::Debugger*>(engine->debugger()))
        debugEngine();
    else if (engine->emulator())
        debugEmulator();
}

// ---- running and pausing ----

void DebugSession::debugContinue()
{
    if (!m_debugger || m_state != Paused)
        return;
    m_oneSecond.restart();
    m_watchTimer.start();
    emit debugPauseEnable(false);
    // Set before the run goes on: debugFrame returns at once in any other state, and a stop
    // reported during resume must not be overwritten.
    m_state = Running;
    debugUpdate();
    if (auto* debugger = qobject_cast<KV::Debugger*>(m_debugger)) {
        debugger->resume();
        return;
    }
    showEmulatorPage();
    if (auto* emulator = qobject_cast<KV::Emulator*>(m_debugger)) {
        if (KV::GraphicsRendererBase* renderer = emulator->renderer())
            renderer->setFocus();
    }
    // The frame count and the pacer start over. The direct call then runs the first frame and
    // starts the timer for the next.
    m_frameNo = 0;
    m_pacer.restart();
    debugFrame();
}

void DebugSession::debugFrame()
{
    // A timer still pending from before a pause ends here, since the loop goes on only while an
    // emulator is Running.
    auto* emulator = qobject_cast<KV::Emulator*>(m_debugger);
    if (!emulator || m_state != Running)
        return;
    // The pacer says how many frames are due and when to come back. With event.frames at 3, one
    // frame is stepped first and the loop adds two.
    const FramePacer::Event event = m_pacer.frameEvent(emulator->frameRate());
    if (event.rateChanged)
        m_frameNo = 0;
    // A timer of its own: a continue while an event is pending replaces it, never doubles the loop.
    m_frameTimer.setTimerType(event.nextTimerMs > preciseTimerLimitMs ? Qt::CoarseTimer : Qt::PreciseTimer);
    // Started before the frames are stepped, so that a stop during a step cancels it. Started
    // afterwards, it would go on ticking after debugForceStop.
    m_frameTimer.start(event.nextTimerMs);
    emulator->stepFrame();
    // Any step may pause or end the run through the connected signals, so state and debugger are
    // checked again before each further frame.
    for (int extra = 1; extra < event.frames && m_state == Running && m_debugger == emulator; ++extra)
        emulator->stepFrame();
    ++m_frameNo;
    updateEmulatorScreen();
}

void DebugSession::debugInterrupt()
{
    if (!m_debugger || m_state != Running)
        return;
    if (auto* debugger = qobject_cast<KV::Debugger*>(m_debugger))
        debugger->interrupt();
    debugInterruptUpdate();
    emit debugPauseEnable(true);
    m_state = Paused;
    debugUpdate();
    debugNavigate();
}

// Handles a change the debugger reports, where debugInterrupt handles a request from this side.
// With pause false the run is going on again, so the rate measurement and the watch timer restart.
void DebugSession::debugInterrupted(bool pause)
{
    if (pause) {
        debugInterruptUpdate();
    } else {
        m_oneSecond.restart();
        m_watchTimer.start();
    }
    emit debugPauseEnable(pause);
    m_state = pause ? Paused : Running;
    debugUpdate();
    if (pause)
        debugNavigate();
}

// Shows the message first and then treats the exception as a stop: the session is left Paused,
// with the editor at the current code.
void DebugSession::debugError(const QString& message)
{
    m_application.ask(KV::Interface::Critical, tr("Raised exception!"), message, KV::Interface::Ok, KV::Interface::Ok);
    debugInterruptUpdate();
    emit debugPauseEnable(true);
    // An error while starting comes before the run is set up; its stop follows.
    if (!m_debugger)
        return;
    m_state = Paused;
    debugUpdate();
    debugNavigate();
}

void DebugSession::debugOutputString(const QString& text)
{
    m_output.append(text);
    // Batches spare the running game; what a stopped run says shows at once.
    if (m_state != Running)
        m_output.flush();
}

void DebugSession::newOutput()
{
    // The view is fetched again for each run, and the last run's text is cleared.
    m_output.setView(m_window.engineOutput());
    m_output.clear();
}

void DebugSession::debugFinished()
{
    debugStop();
}

// ---- stopping ----

bool DebugSession::debugForceStop()
{
    // Ends the run and sets Idle, but leaves m_debugger set; both callers clear it afterwards.
    // With no debugger it only stops the timers and flushes the output, and returns false.
    debugInterruptUpdate();
    m_frameTimer.stop();
    if (!m_debugger)
        return false;
    // The views and watch lists let go of the run's variables before the debugger is stopped.
    m_callStack.update({});
    if (m_panel)
        m_panel->setModel(nullptr);
    m_watches[0].clear();
    m_watches[1].clear();
    m_state = Idle;
    m_debugger->stop();
    BreakpointManager* list = breakpoints();
    for (int row = 0; list && row < list->rowCount(); ++row) {
        Breakpoint* breakpoint = list->breakpointAt(row);
        // Active breakpoints are taken out of the debugger, then Active and Ignored ones wait as
        // Pending for the next run. Disabled ones stay disabled.
        if (breakpoint->state() == Breakpoint::Active)
            m_debugger->removeBreakpoint(breakpoint);
        if (breakpoint->state() == Breakpoint::Active || breakpoint->state() == Breakpoint::Ignored)
            breakpoint->setState(Breakpoint::Pending);
    }
    disconnect(m_debugger, nullptr, this, nullptr);
    markLineOff();
    return true;
}

void DebugSession::debugStop()
{
    // Read before debugForceStop resets it, as it decides whether a run has ended and its output
    // tab should come up.
    const State was = m_state;
    if (debugForceStop()) {
        m_debugger = nullptr;
        debugUpdate();
        // Temporary files are removed only after the debugger that may be using them has been told
        // to stop.
        m_window.cleanPaths(m_runInfo.temporaries);
        m_application.refreshCurrentEditor();
    }
    m_state = Idle;
    debugEnable();
    if (was != Idle)
        m_window.showBottomTab(DebugWindow::EngineOutputTab);
}

void DebugSession::debugRestart()
{
    // Kept because its type chooses the start method below. debugForceStop has set Idle by then,
    // without which neither method would start. If no run comes of it, debugEnable brings the
    // actions up to date.
    KV::BasicDebugger* previous = m_debugger;
    if (!debugForceStop()) {
        debugEnable();
        return;
    }
    m_debugger = nullptr;
    if (qobject_cast<KV::Emulator*>(previous))
        debugEmulator();
    else
        debugEngine();
    if (!m_debugger)
        debugEnable();
}

// ---- steps ----

void DebugSession::step(void (KV::BasicDebugger::*command)(), bool navigate)
{
    // Runs one step command on a paused run, then refreshes the stack, the emulator screen and the
    // watches. In any other state the request is dropped.
    if (!m_debugger || m_state != Paused)
        return;
    (m_debugger->*command)();
    // The command may have ended the run; debugFinished has then cleared m_debugger and reset the
    // views, and nothing is left to refresh.
    if (!m_debugger)
        return;
    debugUpdate();
    if (navigate)
        debugNavigate();
    updateEmulatorScreen();
    debugWatchUpdate();
}

void DebugSession::debugStepOver()
{
    step(&KV::BasicDebugger::stepOver, true);
}

void DebugSession::debugStepInto()
{
    step(&KV::BasicDebugger::stepInto, true);
}

void DebugSession::debugStepOut()
{
    step(&KV::BasicDebugger::stepOut, true);
}

void DebugSession::debugStepFrame()
{
    step(&KV::BasicDebugger::stepFrame, false);
}

// ---- watches and the frame rate ----

void DebugSession::debugWatchUpdate()
{
    m_watches[0].regenerate(m_debugger);
    m_watches[1].regenerate(m_debugger);
    // Watches are refreshed on each call, the frame rate on every tenth: at 100 ms a tick, about
    // once a second. restart returns the time since the last measurement and begins the next one.
    if (++m_refreshes < refreshesPerRate)
        return;
    m_application.setStatusText(1, FramePacer::fpsText(m_frameNo, m_watchTimer.interval(), m_oneSecond.restart()));
    m_frameNo = 0;
    m_refreshes = 0;
}

void DebugSession::addWatch(int view, KV::Variable* variable, const QModelIndex& index, const QString& type)
{
    // The mask keeps the number within the two watch lists: 0 and 1 stay as they are, 2 becomes 0.
    m_watches[view & 1].add(variable, index, type);
    if (QTreeView* watch = m_watchViews[view & 1])
        watch->resizeColumnToContents(0);
    m_window.showBottomTab(DebugWindow::WatchTab);
}

void DebugSession::watchRemove()
{
    if (m_selectedWatch.isValid())
        m_watches[m_currentWatchView].remove(unsigned(m_selectedWatch.row()));
}

void DebugSession::watchRemoveAll()
{
    m_watches[m_currentWatchView].clear();
}

void DebugSession::stackDoubleClicked(const QModelIndex& index)
{
    // Shows the locals of the chosen frame. The choice is not stored, so the next stop goes back
    // to frame 0.
    if (index.isValid() && m_panel)
        m_panel->setModel(m_callStack.localVariables(unsigned(index.row())));
}

void DebugSession::debugWatchCtxMenu(const QPoint& point)
{
    auto* view = qobject_cast<QTreeView*>(sender());
    if (!view)
        return;
    // Remembered for watchRemove and watchRemoveAll, which act on the view whose menu was opened
    // last.
    m_currentWatchView = view->property("idx").toInt() & 1;
    m_selectedWatch = view->indexAt(point);
    emit watchEnable(m_selectedWatch.isValid());
    m_watchMenu->popup(view->viewport()->mapToGlobal(point));
}

// ---- breakpoints ----

void DebugSession::resizeBreakpointColumn()
{
    if (m_breakpointsView)
        m_breakpointsView->resizeColumnToContents(CodeMarkManager::FileColumn);
}

void DebugSession::debugToggleBrk()
{
    if (m_codeEditor && m_application.currentWorkspace() == m_application.defaultWorkspace(KV::Interface::WorkspaceCode))
        debugToggleBreakpoint(m_codeEditor->textCursor().blockNumber() + 1);
}

void DebugSession::debugToggleBreakpoint(int line)
{
    BreakpointManager* list = breakpoints();
    auto* document = m_codeEditor ? dynamic_cast<KV::CodeDocument*>(m_codeEditor->document()) : nullptr;
    if (!list || !document)
        return;
    // The first mark on the line that belongs to this list is removed and the search ends there;
    // marks from elsewhere give row -1. If none is found, a new breakpoint is added and armed.
    for (KV::CodeMark* mark : document->marksAt(line)) {
        const int row = list->rowOf(dynamic_cast<CodeMark*>(mark));
        if (row >= 0) {
            list->remove(unsigned(row));
            return;
        }
    }
    arm(static_cast<Breakpoint*>(list->add(document, line)));
    resizeBreakpointColumn();
}

std::unique_ptr<BreakpointDlg> DebugSession::breakpointDialog() const
{
    auto dialog = std::make_unique<BreakpointDlg>(m_application.mainWindow());
    // Conditions are checked by the debugger of the current run. Without a run the engine's
    // emulator does it or, lacking that, its debugger; without an engine the checker is null.
    const KV::BasicDebugger* checker = m_debugger;
    if (const KV::Engine* engine = checker ? nullptr : m_application.currentEngine())
        checker = engine->emulator() ? static_cast<KV::BasicDebugger*>(engine->emulator()) : engine->debugger();
    dialog->setConditionChecker(checker);
    return dialog;
}

void DebugSession::addBreakpoint()
{
    BreakpointDlg::Info info;
    if (breakpointDialog()->add(info))
        addBreakpoint(info);
}

void DebugSession::addDataBreakpoint(std::uint64_t address)
{
    // The dialog is handed the type and address, and what it returns in info is what gets added.
    BreakpointDlg::Info info;
    info.type = KV::BasicDebugger::Breakpoint::MemoryAccess;
    info.address = address;
    if (!breakpointDialog()->add(info))
        return;
    addBreakpoint(info);
    m_window.showBottomTab(DebugWindow::DebuggerTab);
}

void DebugSession::addBreakpoint(const BreakpointDlg::Info& info)
{
    BreakpointManager* list = breakpoints();
    if (!list)
        return;
    Breakpoint* breakpoint = nullptr;
    switch (info.type) {
    case KV::BasicDebugger::Breakpoint::FileLine: {
        if (info.fileName.isEmpty())
            return;
        // A document that is already open is bound at once. Otherwise the breakpoint is kept by
        // file name until fileModified meets that file.
        KV::CodeDocument* document = nullptr;
        const KV::ParentProject* parent = m_window.currentParentProject();
        for (KV::Project* project : parent ? parent->openedProjects() : QList<KV::Project*>()) {
            for (KV::ProjectFile* file : project->files()) {
                auto* code = dynamic_cast<KV::CodeDocument*>(file);
                if (code && code->fileName() == info.fileName)
                    document = code;
            }
        }
        breakpoint = static_cast<Breakpoint*>(document ? list->add(document, info.line)
                                                       : list->add(info.fileName, info.line));
        break;
    }
    case KV::BasicDebugger::Breakpoint::Function:
        if (info.function.isEmpty())
            return;
        breakpoint = list->add(info.function);
        break;
    case KV::BasicDebugger::Breakpoint::MemoryAccess:
        if (info.address == 0)
            return;
        breakpoint = list->add(info.address);
        break;
    case KV::BasicDebugger::Breakpoint::Frame: breakpoint = list->add(); break;
    default: return;
    }
    breakpoint->setCondition(info.condition);
    // A negative count becomes 0 instead of a huge unsigned number.
    breakpoint->setIgnoreCount(unsigned(qMax(info.ignoreCount, 0)));
    breakpoint->setOneShot(info.oneShot);
    // Arming comes last, so the debugger receives the breakpoint with its condition, count and
    // one-shot flag in place.
    if (info.enabled)
        arm(breakpoint);
    else
        breakpoint->setState(Breakpoint::Disabled);
    resizeBreakpointColumn();
}

Breakpoint* DebugSession::selectedBreakpoint()
{
    BreakpointManager* list = breakpoints();
    // The index may come from another project's list that the view showed before; its row would
    // then pick the wrong breakpoint.
    return list && m_selectedBreakpoint.isValid() && m_selectedBreakpoint.model() == list
               ? list->breakpointAt(m_selectedBreakpoint.row())
               : nullptr;
}

void DebugSession::editBreakpoint()
{
    Breakpoint* breakpoint = selectedBreakpoint();
    if (!breakpoint)
        return;
    BreakpointDlg::Info info;
    if (!breakpointDialog()->edit(breakpoint, info))
        return;
    // Taken out of the debugger with its old values, and armed again below with the new ones.
    if (m_debugger)
        m_debugger->removeBreakpoint(breakpoint);
    switch (breakpoint->type()) {
    case KV::BasicDebugger::Breakpoint::MemoryAccess: breakpoint->setDataAddress(info.address); break;
    case KV::BasicDebugger::Breakpoint::Function: breakpoint->setFunction(info.function); break;
    case KV::BasicDebugger::Breakpoint::FileLine:
        breakpoint->setFileName(info.fileName);
        breakpoint->setLineNumber(info.line);
        break;
    default: break;
    }
    breakpoint->setCondition(info.condition);
    breakpoint->setIgnoreCount(unsigned(qMax(info.ignoreCount, 0)));
    breakpoint->setOneShot(info.oneShot);
    if (info.enabled) {
        // Reset first because arm does not turn an Ignored breakpoint into an Active one.
        if (breakpoint->state() != Breakpoint::Pending)
            breakpoint->setState(Breakpoint::Pending);
        arm(breakpoint);
    } else {
        breakpoint->setState(Breakpoint::Disabled);
    }
    resizeBreakpointColumn();
}

void DebugSession::enableBreakpoint()
{
    if (Breakpoint* breakpoint = selectedBreakpoint()) {
        // Pending holds until arm succeeds; without a run it stays so until the next start.
        breakpoint->setState(Breakpoint::Pending);
        arm(breakpoint);
    }
}

void DebugSession::disableBreakpoint()
{
    if (Breakpoint* breakpoint = selectedBreakpoint()) {
        breakpoint->setState(Breakpoint::Disabled);
        if (m_debugger)
            m_debugger->removeBreakpoint(breakpoint);
    }
}

void DebugSession::removeBreakpoint()
{
    BreakpointManager* list = breakpoints();
    // The debugger lets go of the breakpoint through the list's removing signal, so no separate
    // call is needed.
    if (list && selectedBreakpoint())
        list->remove(unsigned(m_selectedBreakpoint.row()));
}

void DebugSession::removeAllBreakpoints()
{
    BreakpointManager* list = breakpoints();
    // Goes from the last row to the first, so that a removal does not shift the rows still to
    // come: with three rows, 2, 1, 0.
    for (int row = list ? list->rowCount() - 1 : -1; row >= 0; --row)
        list->remove(unsigned(row));
}

void DebugSession::breakpointClicked(const QModelIndex& index)
{
    m_selectedBreakpoint = index;
    emit breakEnable(index.isValid());
}

void DebugSession::breakpointDblClicked(const QModelIndex& index)
{
    m_selectedBreakpoint = index;
    if (index.isValid())
        editBreakpoint();
}

void DebugSession::breakpointCtxMenu(const QPoint& point)
{
    m_selectedBreakpoint = m_breakpointsView->indexAt(point);
    emit breakEnable(m_selectedBreakpoint.isValid());
    const Breakpoint* breakpoint = selectedBreakpoint();
    // At most one of the two entries is visible, depending on the state; with no breakpoint under
    // the pointer both are hidden.
    m_enableEntry->setVisible(breakpoint && breakpoint->state() == Breakpoint::Disabled);
    m_disableEntry->setVisible(breakpoint && breakpoint->state() != Breakpoint::Disabled);
    m_breakpointMenu->popup(m_breakpointsView->viewport()->mapToGlobal(point));
}

} // namespace KVS
