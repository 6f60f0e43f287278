/*
 * Runs the game engine under the debugger, one step of the game flow at a time. start() replaces
 * an earlier run, initializes Engine::g_system, applies keys and settings, and begins the first
 * screen. The step commands go through singleStep(), which deals with stops still waiting,
 * advances the engine, refreshes the watched values and tests the breakpoints. m_place and
 * m_dataStop remember where the run stands, and dumpStack() turns them into the one stack frame
 * shown. stop() detaches the observers before it releases the system.
 */
#include "memulator.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugbreakpoint.h"
#include "debugger/mdebugmodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/values/mconditionnames.h"
#include "debugger/values/mdebugdisplaytypes.h"
#include "debugger/values/mdebugvaluetree.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/mpathresolver.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include <algorithm>
#include <cstdint>

unsigned MEmulator::exportInitFlags(unsigned flags, int projectType)
{
    // For type 0 the bits 0x3B0 end up set and 0x005 cleared, the others pass through: 0x00F
    // becomes 0x3BA. For the other types 0x2F0 is set and 0x00D cleared, so 0x00F becomes 0x2F2.
    return projectType == 0 ? (flags & ~0x2B5u) | 0x3B0u : (flags & ~0x2FDu) | 0x2F0u;
}

unsigned MEmulator::explodVersion(ExplodMode mode, unsigned current)
{
    const unsigned versions[] = {current, 0x01000000u, 0x01010000u, 0xE0000100u, 0u};
    // The mode is the index into the table, so the order of the entries has to follow the enum.
    // Mode 0 keeps the current version, and so does a value outside the table; a negative one
    // turns into a large unsigned number and fails the same test.
    return unsigned(mode) < 5 ? versions[mode] : current;
}

bool MEmulator::distanceBounds(int distance, int& maximum, int& minimum)
{
    static const int bounds[][2] = {{0, 0}, {50, 0}, {150, 100}, {0, 280}};
    // Outside the range both outputs stay untouched, so callers must look at the result before
    // using them. Inside it the distance picks the row: 2 gives a maximum of 150 and a minimum of
    // 100.
    if (distance < AnyDistance || distance > Far)
        return false;
    maximum = bounds[distance][0];
    minimum = bounds[distance][1];
    return true;
}

namespace {

// Declared ahead because the constructor below registers it, while its body needs the object that
// constructor builds.
void stopPluginRun();

// The plug-in's one emulator; stopped before the plug-in goes, never throwing out. A run
// still going when the application ends stops there, while the windows, GL contexts and
// engine systems it uses all exist: the plug-in's statics go later, in no fixed order.
struct PluginEmulator
{
    PluginEmulator()
    {
        Engine::g_emulator = &emulator;
        qAddPostRoutine(stopPluginRun);
    }
    // A plug-in unloaded before the application ends leaves no routine behind.
    ~PluginEmulator()
    {
        qRemovePostRoutine(stopPluginRun);
        // Cleared only while it still points here, so another emulator that has taken the pointer
        // keeps it. The member emulator is destroyed after this body, when the global no longer
        // leads to it.
        if (Engine::g_emulator == &emulator)
            Engine::g_emulator = nullptr;
    }
    MEmulator emulator;
} s_pluginEmulator;

void stopPluginRun()
{
    s_pluginEmulator.emulator.shutDown();
}

} // namespace

MEmulator* MEmulator::instance()
{
    return &s_pluginEmulator.emulator;
}

void MEmulator::initFromProject(const KV::Project* project, int runType)
{
    Engine::MGameSystem::fromProject(project, runType, m_gameDir, m_initFlags, m_startId);
}

MEmulator::MEmulator()
    : m_variables(std::make_unique<MDebugValueTree>())
{
}

MEmulator::~MEmulator()
{
    // The run stops while the variable tree and the data model are still whole; stop() uses both,
    // and the members are destroyed only after this body.
    shutDown();
    m_frameBreakpoints.clear();
    m_lineBreakpoints.clear();
}

KV::Variable* MEmulator::variable(const QString& name) const
{
    return m_variables->variable(name);
}

KV::VariablesModel* MEmulator::liveVariables() const
{
    return m_variables.get();
}

QList<KV::BasicDebugger::StackPointer> MEmulator::dumpStack()
{
    // The model is brought up to date before the tree, so that the rows read current records.
    // Without a game system the tree is refreshed from what the records already hold.
    if (Engine::g_system)
        m_dataModel.lateUpdate();
    m_variables->updateView();
    // One frame: where the run stands, or the change that stopped it.
    StackPointer frame;
    frame.function = QStringLiteral("main");
    frame.locals = m_variables.get();
    QString file;
    unsigned line = 0;
    if (currentCode(file, line)) {
        frame.fileName = file;
        frame.line = line;
    }
    // The text of a data stop wins over the last noted place; with neither, the frame keeps the
    // name "main".
    if (!m_dataStop.text.isEmpty())
        frame.function = m_dataStop.text;
    else if (!m_place.file.isEmpty())
        frame.function = placeText(m_place);
    return {frame};
}

bool MEmulator::currentCode(QString& fileName, unsigned& line) const
{
    const Engine::MGameSystem* block = Engine::g_system;
    if (!block)
        return false;
    // The writer of a stopping change first, then the step point, then the last one in a state machine.
    const QByteArray* file = &m_place.file;
    int at = m_place.line;
    // Both parts are needed: a change edited in the debugger or made outside the controllers can
    // have a text but no file, and the frame then falls back to the step point.
    if (!m_dataStop.text.isEmpty() && !m_dataStop.file.isEmpty()) {
        file = &m_dataStop.file;
        at = m_dataStop.line;
    } else if (!block->codeFile.isEmpty()) {
        file = &block->codeFile;
        at = block->codeLine;
    }
    if (file->isEmpty())
        return false;
    fileName = QString::fromLocal8Bit(*file);
    line = unsigned(at);
    return true;
}

void MEmulator::notePlace()
{
    const Engine::MGameSystem& block = *Engine::g_system;
    // Outside a state file the previous place is kept, so the stack goes on showing the last state
    // code that ran.
    if (block.codeFile.isEmpty())
        return;
    const Engine::MDebuggerView& view = block.debuggerView;
    constexpr int executingController = 4;
    m_place.file = block.codeFile;
    m_place.line = block.codeLine;
    m_place.slot = block.loop.slot;
    m_place.statedef = view.statedefNo.value();
    m_place.controller = view.controllerKind.value();
    // -1 says that the controller itself is executing and no trigger is being tested. placeText()
    // then adds nothing, while 0 reads as "triggerall" and 2 as "trigger2".
    m_place.trigger = view.executionState.value() == executingController ? -1 : view.currentTrigger.value();
}

QString MEmulator::placeText(const Place& place)
{
    const Engine::MGameSystem* block = Engine::g_system;
    // The player is looked up when the text is made, not when the place was noted. If the slot has
    // no player by then, the text falls back to the slot number.
    const Engine::MPlayer* player = block ? block->playerAt(place.slot) : nullptr;
    QString who = player ? QString::fromLatin1(player->name) : tr("Player %1").arg(place.slot);
    if (player && player->helperId.value() != 0)
        who = tr("%1 (helper %2)").arg(who).arg(player->helperId.value());
    QString text = tr("%1: state %2, %3").arg(who).arg(place.statedef).arg(MDebugStateCtrlType::kindName(place.controller));
    if (place.trigger == 0)
        text += QStringLiteral(", triggerall");
    else if (place.trigger > 0)
        text += QStringLiteral(", trigger%1").arg(place.trigger);
    return text;
}

QString MEmulator::changeText(const MDebugBreakpoint* breakpoint, const MDebugDataModel::Change& change)
{
    // Only value records can describe a change. Another kind gives an empty text, which the rest
    // of the class reads as having no data stop.
    const auto* value = dynamic_cast<const MDebugValue*>(breakpoint);
    if (!value)
        return QString();
    const QString now = value->value().toString();
    // valueAt() shows the old bits through the same value() override as the new ones, so both
    // sides of the message have the same format.
    const QString before = value->valueAt(change.before).toString();
    QString text = MDebugData::typeOf(value->m_item) == MDebugData::StringType
                       ? tr("%1 changed to %2").arg(value->name(), now)
                       : tr("%1 changed from %2 to %3").arg(value->name(), before, now);
    if (change.edited)
        return tr("%1, edited in the debugger").arg(text);
    if (change.file.isEmpty())
        return tr("%1, outside the state controllers").arg(text);
    return tr("%1 at line %2 of %3").arg(text).arg(change.line).arg(QString::fromLocal8Bit(change.file));
}

QString MEmulator::conditionProblem(const QString& condition) const
{
    return MConditionNames::instance().problem(condition);
}

QStringList MEmulator::conditionNames() const
{
    return MConditionNames::instance().names();
}

unsigned MEmulator::frameRate() const
{
    const Engine::MGameSystem* block = Engine::g_system;
    // A screen that has not set its rate yet runs at the default one.
    return block && block->loop.ticksPerSecond > 0 ? unsigned(block->loop.ticksPerSecond) : 60u;
}

bool MEmulator::canRun(int projectType)
{
    // 0x6F has bits 0 to 3, 5 and 6 set, so type 4 is the one refused within the range. The range
    // test comes first because shifting by a negative or too large count is undefined.
    return projectType >= 0 && projectType <= 6 && ((0x6Fu >> projectType) & 1u);
}

bool MEmulator::start(const KV::Project* project)
{
    resetQueues();
    if (m_startId == Engine::MCommonLoop::None)
        return false;
    // A second start replaces the run, never leaks it.
    stop();
    // Has to happen before startGame(), which passes the flags to the engine's initialization.
    // Converting flags again for the same project type changes nothing.
    if (m_exporting)
        m_initFlags = exportInitFlags(m_initFlags, project ? project->type() : 0);
    try {
        startGame(project);
    } catch (const char* message) {
        // The system is not released here, since failureText() still reads its error ring. The
        // next start() or stop() lets it go.
        m_running = false;
        emit exception(failureText(message));
        return false;
    }
    // A screen that cannot begin (no character to fight, a character that does not load)
    // is a failure too, never a silent end.
    if (!m_running) {
        // Without a critical report the output would not hold the reasons the dialog gives.
        const QString text = failureText(nullptr);
        Engine::MLogger::log("%s\n", text.toLocal8Bit().constData());
        emit exception(text);
    }
    return m_running;
}

QString MEmulator::failureText(const char* thrown)
{
    QString text;
    const Engine::MGameSystem* block = Engine::g_system;
    if (block && block->errorRing) {
        // Room for the whole ring, filled with zeros, because the conversion below reads up to the
        // first zero byte.
        QByteArray lines(int(block->errorRing->lineCount() * block->errorRing->lineWidth()), '\0');
        block->errorRing->dump(-1, lines.data(), unsigned(lines.size()));
        text = QString::fromLocal8Bit(lines.constData()).trimmed();
    }
    // A thrown message follows the ring's lines, as they may hold the details behind it. The
    // general sentence is used only when there is neither.
    if (thrown) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromLocal8Bit(thrown);
    } else if (text.isEmpty()) {
        text = QStringLiteral("The game could not begin its first screen.");
    }
    return text;
}

void MEmulator::startGame(const KV::Project* project)
{
    // Forgets where the previous run stood, so a stop before the first state code does not name an
    // old player or file.
    m_place = Place();
    m_dataStop = DataStop();
    // The first line of the run's output: which game the project runs in.
    const QString folder = m_gameDir.isEmpty() ? Engine::MGameSystem::defaultGameFolder() : m_gameDir;
    Engine::MLogger::log("Game folder: %s%s\n", QDir::toNativeSeparators(folder).toLocal8Bit().constData(),
                         m_gameDir.isEmpty() ? " (the emulator's own)" : "");
    // Comes before the two apply calls and the reference to the system below, which all
    // dereference Engine::g_system.
    Engine::MGameSystem::initialize(m_gameDir, m_initFlags, project);
    applyKeys(project);
    applyRunSettings();
    // Values register with the current model as they are constructed, so it must be set before the
    // tree is populated further down.
    MDebugDataModel::m_currModel = &m_dataModel;
    Engine::MGameSystem& block = *Engine::g_system;
    m_running = block.beginGameFlow(m_startId, !m_exporting && m_enemy == 1);
    // An export gets its own background colour and a single round, set after the game flow has
    // begun and so over the run settings. It builds no variable tree, and stop() skips finish() on
    // the same flag, so m_exporting must not change during a run.
    if (m_exporting) {
        const QColor colour = m_exportBackground;
        block.fightClearColor[0] = static_cast<unsigned char>(qMin(colour.red(), 255));
        block.fightClearColor[1] = static_cast<unsigned char>(qMin(colour.green(), 255));
        block.fightClearColor[2] = static_cast<unsigned char>(qMin(colour.blue(), 255));
        block.runRounds = 1;
        block.runRoundTime = -1;
    } else {
        m_variables->populate(nullptr, 0, -1);
    }
}

void MEmulator::applyKeys(const KV::Project* project)
{
    static const char* const options[] = {"p1_left", "p1_right", "p1_up", "p1_down", "p1_a", "p1_b",
                                          "p1_c",    "p1_x",     "p1_y",  "p1_z",    "p1_start"};
    // The key tables' slots of the options' buttons: 1 up, 2 right, 3 down, 4 left, 5 to 11
    // a, b, c, x, y, z, start.
    static const int keySlots[] = {4, 2, 1, 3, 5, 6, 7, 8, 9, 10, 11};
    Engine::MGameSystem& block = *Engine::g_system;
    const KV::ParentProject* parent = project ? project->parent() : nullptr;
    const KV::Engine* engine = parent ? parent->engine() : nullptr;
    for (int player = 0; engine && player < 2; ++player) {
        for (int button = 0; button < 11; ++button) {
            QByteArray name(options[button]);
            // The table holds the first player's names; replacing the digit makes "p1_left" into
            // "p2_left" for the second.
            name[1] = char('1' + player);
            const int code = engine->option(QString::fromLatin1(name)).toInt();
            // An option that is missing or 0 leaves the engine's own key in place. Both tables are
            // written so that the active keys agree with the configured ones.
            if (code != 0)
                block.keys[player][keySlots[button]] = block.activeKeys[player][keySlots[button]] = code;
        }
    }
    Engine::MPlayerKeys configured[2] = {};
    for (int player = 0; player < 2; ++player) {
        for (int slot = 1; slot <= 11; ++slot) {
            // The engine's slots count from 1 and the input system's from 0, so slot 1 goes to
            // index 0 and slot 11 to index 10. This copy is made even without project options, so
            // the input is set up from the engine's keys then.
            configured[player].keys[slot - 1] = block.keys[player][slot];
            const int joystick = block.joyKeys[player][slot];
            configured[player].joystick[slot - 1] = joystick == 0x80 ? 0 : joystick;
        }
    }
    if (!Engine::MInputSystem::reInitInput(configured, 2))
        Engine::MGameSystem::outOfMemory();
}

void MEmulator::applyRunSettings()
{
    Engine::MGameSystem& block = *Engine::g_system;
    block.debugDisplay = m_drawDebugInfo;
    block.matchMode = m_matchMode;
    // Zero rounds or a zero round time means that the engine's own setting stays. A negative round
    // time is passed on, while a negative number of rounds is ignored.
    if (m_rounds > 0)
        block.runRounds = m_rounds;
    if (m_roundTime != 0)
        block.runRoundTime = m_roundTime;
    block.explodVersion = int(explodVersion(m_explodMode, unsigned(block.explodVersion)));
}

KV::GraphicsRendererBase* MEmulator::renderer() const
{
    return &Engine::g_sys;
}

void MEmulator::stop()
{
    resetQueues();
    m_running = false;
    // Without a system there is nothing to end, so stop() can be called before the first run, as
    // start() does.
    if (!Engine::g_system)
        return;
    // The tree lets go of its values while the system still exists; release() comes last because
    // the calls before it go through that system.
    if (!m_exporting)
        m_variables->finish();
    // The link keeps the tree's background lists, which finish has freed.
    Engine::g_system->debugBG.setBGObserver(nullptr);
    Engine::g_system->debugBG.setBGCtrlObserver(nullptr);
    Engine::g_system->endGameFlow();
    Engine::g_system->release();
}

void MEmulator::shutDown() noexcept
{
    try {
        stop();
    } catch (...) {
        // Leaving the program: nothing may escape.
    }
}

void MEmulator::resetQueues()
{
    // Used on both starting and stopping, so breakpoints queued by one run cannot stop the next,
    // and a half-finished frame scan does not resume there.
    m_frameScanPending = false;
    m_frameScanIndex = 0;
    if (MDebugDataModel::m_currModel)
        MDebugDataModel::m_currModel->clearPending();
}

// Returns true while a longer step command may carry on, and false when it has to hand control
// back. The caller must make sure that a game system exists.
bool MEmulator::singleStep()
{
    if (!m_exporting) {
        // Waiting stops are dealt with before the engine moves. If one step changed three watched
        // values, they are taken one per call and the game stands still meanwhile.
        if (testPendingDataBreakpoint())
            return false;
        // Resumes a frame scan that an earlier breakpoint cut short, so the other frame
        // breakpoints are tested for the same frame.
        if (m_frameScanPending && testAndTriggerFrameBreakpoints())
            return false;
    }
    Engine::MGameSystem& block = *Engine::g_system;
    m_running = stepGame();
    if (!m_running) {
        // The end of the game counts as the end of a frame too, so that loops waiting for one do
        // not go on.
        m_frameEnded = true;
        emit finished();
        return false;
    }
    bool result = true;
    if (!m_exporting) {
        updateModel();
        notePlace();
        // A line breakpoint that stops the run skips the data test; the queued change stays and
        // comes up in the next call.
        if (testAndTriggerLineBreakpoints(block.codeFile, unsigned(block.codeLine)) || testPendingDataBreakpoint())
            result = false;
    }
    // Phase 8 marks a finished frame here. It is put back to 0 so that the next step begins a new
    // one.
    if (block.loop.phase != 8)
        return result;
    m_frameEnded = true;
    block.loop.phase = 0;
    if (m_exporting)
        return result;
    m_frameScanPending = true;
    // When a line or data stop has already been found, the frame breakpoints are not tested now.
    // The pending flag set above makes the next call do it before the engine advances.
    return result && !testAndTriggerFrameBreakpoints();
}

void MEmulator::updateModel()
{
    static int s_count = 0;
    m_dataModel.update();
    // Counts a frame once, at the first update after the command that ended it, however many
    // engine steps the next frame takes. With a rate of 2 the rows are refreshed after every
    // second counted frame, which spares the view a redraw on each step.
    if (m_frameEndedBefore) {
        m_frameEndedBefore = false;
        ++s_count;
    }
    if (unsigned(s_count) == liveUpdateRate()) {
        s_count = 0;
        m_variables->updateView();
    }
}

// Common frame of the step commands: it moves the frame flag on, forgets the last data stop, and
// turns a message thrown by the engine into the exception signal. Without a game system the
// command does nothing further.
template <typename Steps>
void MEmulator::step(Steps steps)
{
    m_frameEndedBefore = m_frameEnded;
    m_frameEnded = false;
    m_dataStop = DataStop();
    if (!Engine::g_system)
        return;
    try {
        steps();
    } catch (const char* message) {
        emit exception(failureText(message));
    }
}

void MEmulator::stepInto()
{
    step([this] { singleStep(); });
}

void MEmulator::stepOver()
{
    step([this] { stepWhileAt(false); });
}

void MEmulator::stepOut()
{
    step([this] { stepWhileAt(true); });
}

void MEmulator::stepFrame()
{
    step([this] {
        // The loop needs no body, since singleStep() does the work; it ends with the frame, at a
        // stop or with the game.
        while (singleStep() && !m_frameEnded) {
        }
    });
}

bool MEmulator::stepGame()
{
    return Engine::g_system->stepGameFlow();
}

const Engine::MPlayer* MEmulator::stepPlayer() const
{
    const Engine::MGameSystem& block = *Engine::g_system;
    // The loop slot is taken as the stepped player only in phases 2 to 4; elsewhere the null tells
    // stepWhileAt() that no state machine is being run.
    return block.loop.phase >= 2 && block.loop.phase <= 4 ? block.playerAt(block.loop.slot) : nullptr;
}

namespace {

// Where a player stands in its state machine, as far as the stepping commands compare it.
struct MachinePlace
{
    explicit MachinePlace(const Engine::MPlayer& player)
        : phase(player.machine.outerPhase)
        , controller(player.machine.controllerIndex)
        , state(player.stateNo)
    {
    }

    int phase;
    int controller;
    int state;
};

// Running the current state (not a special statedef).
constexpr int c_currentStatePhase = 5;

// Step over stays while the controller does; step out while the state (or the special
// statedef) does.
bool stays(const MachinePlace& before, const MachinePlace& now, bool sameState)
{
    if (now.phase != before.phase)
        return false;
    // The state number matters only in the current-state phase: going from state 200 to 210 there
    // ends a step out. In a special statedef the equal phase is enough, even if the player's state
    // number changes.
    if (sameState)
        return now.phase != c_currentStatePhase || now.state == before.state;
    return now.controller == before.controller;
}

} // namespace

void MEmulator::stepWhileAt(bool sameState)
{
    for (;;) {
        const Engine::MPlayer* player = stepPlayer();
        // Outside a state machine the step goes on to the next player, but not past the
        // frame: a screen without players would otherwise never return.
        if (!player) {
            if (singleStep() && !m_frameEnded)
                continue;
            return;
        }
        // A copy, because the player moves on under the loop while the starting place must stay
        // fixed.
        const MachinePlace before(*player);
        // singleStep() has to come first. Once it returns false the run may be over, and neither
        // the system nor the player is read again.
        while (singleStep() && stepPlayer() == player && stays(before, MachinePlace(*player), sameState)) {
        }
        return;
    }
}

bool MEmulator::testPendingDataBreakpoint()
{
    MDebugDataModel* model = MDebugDataModel::m_currModel;
    if (m_exporting || !model || model->m_pending.isEmpty())
        return false;
    // Takes the newest entry and removes it from the queue, so each change is tested once. The
    // change record is taken out with it and supplies the text and the place of the stop.
    MDebugBreakpoint* breakpoint = model->m_pending.takeLast();
    const MDebugDataModel::Change change = model->takeChange(breakpoint);
    // Set before the test: the stop's handlers ask where the run stands.
    m_dataStop = {changeText(breakpoint, change), change.file, change.line};
    if (breakpoint->testAndTrigger())
        emit outputString(tr("Data breakpoint: %1").arg(m_dataStop.text));
    else
        m_dataStop = DataStop();
    return true;
}

bool MEmulator::testAndTriggerFrameBreakpoints()
{
    while (m_frameScanIndex < int(m_frameBreakpoints.size())) {
        // The index moves on before the test, so a scan stopped by record 0 resumes at record 1
        // and does not stop there again. Only a scan that reaches the end clears the pending flag.
        if (m_frameBreakpoints[std::size_t(m_frameScanIndex++)]->testAndTrigger())
            return true;
    }
    m_frameScanPending = false;
    m_frameScanIndex = 0;
    return false;
}

bool MEmulator::testAndTriggerLineBreakpoints(const QByteArray& currentFile, unsigned line)
{
    if (m_lineBreakpoints.empty() || currentFile.isEmpty())
        return false;
    // Finding the real path asks the file system and this test runs on every step, so the result
    // is kept until the engine names another file.
    if (currentFile != m_currentFile) {
        m_currentFile = currentFile;
        m_currentRealFile = realFile(gameFile(currentFile));
    }
    for (const LineBreakpoint& entry : m_lineBreakpoints) {
        // The line first: it differs far more often than the file.
        if (unsigned(entry.record->breakpoint()->lineNumber()) == line && entry.file == m_currentRealFile
            && entry.record->testAndTrigger())
            return true;
    }
    return false;
}

QString MEmulator::gameFile(const QByteArray& name)
{
    const Engine::MGameSystem* block = Engine::g_system;
    // A relative name is joined to the folder without a separator, so gameFolder has to end with
    // one. An absolute name is used as it is.
    const QByteArray path = block && QDir::isRelativePath(QString::fromLocal8Bit(name)) ? block->gameFolder + name : name;
    // The emulator finds files whatever their names' case: so does the comparison.
    const QString found = Engine::MPathResolver::resolve(path);
    return found.isEmpty() ? QString::fromLocal8Bit(path) : found;
}

QString MEmulator::realFile(const QString& fileName)
{
    const QFileInfo info(QDir::fromNativeSeparators(fileName));
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, hence the cleaned absolute path.
    // Breakpoints and the running file both pass through this function, and their comparison
    // depends on getting the same form.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool MEmulator::acceptsCondition(Breakpoint* breakpoint)
{
    const QString problem = conditionProblem(breakpoint->condition());
    if (problem.isEmpty())
        return true;
    // Marks the breakpoint as ignored besides reporting the reason, so a refused condition does
    // not leave it looking active.
    breakpoint->ignore();
    emit outputString(tr("Breakpoint condition \"%1\" refused: %2").arg(breakpoint->condition(), problem));
    return false;
}

std::unique_ptr<MDebugBreakpoint> MEmulator::bind(Breakpoint* breakpoint)
{
    if (!acceptsCondition(breakpoint))
        return nullptr;
    // The caller owns the record. If the binding is refused it is destroyed here, and no list ever
    // holds a record without its breakpoint.
    auto record = std::make_unique<MDebugBreakpoint>();
    if (!record->setBreakpoint(breakpoint, this))
        return nullptr;
    return record;
}

bool MEmulator::addBreakpoint(Breakpoint* breakpoint)
{
    if (!breakpoint)
        return false;
    switch (breakpoint->type()) {
    case Breakpoint::Frame: {
        std::unique_ptr<MDebugBreakpoint> record = bind(breakpoint);
        if (!record)
            return false;
        m_frameBreakpoints.push_back(std::move(record));
        return true;
    }
    case Breakpoint::MemoryAccess: {
        // The data address is the address of a tree node. It is not dereferenced here: findValue()
        // looks it up against the current tree, and a node it does not find makes the breakpoint
        // ignored.
        const auto* node = reinterpret_cast<const MDebugChild*>(std::uintptr_t(breakpoint->dataAddress()));
        MDebugValue* value = MDebugModel::findValue(node, m_variables.get());
        if (!value) {
            breakpoint->ignore();
            return false;
        }
        // The value serves as its own breakpoint record, so nothing is added to the lists. The
        // condition is checked first, before the value can be armed.
        return acceptsCondition(breakpoint) && value->setBreakpoint(breakpoint, this);
    }
    case Breakpoint::FileLine: return addLineBreakpoint(breakpoint);
    default: breakpoint->ignore(); return false;
    }
}

bool MEmulator::addLineBreakpoint(Breakpoint* breakpoint)
{
    const QString line = lineText(breakpoint->fileName(), breakpoint->lineNumber()).trimmed();
    // Breakpoints are taken only on lines where the state code can report a position: an indented
    // "Trigger2 = time = 0" passes, while "value = 5" is refused.
    const bool reachable = line.startsWith(QLatin1String("[State"), Qt::CaseInsensitive)
                           || line.startsWith(QLatin1String("trigger"), Qt::CaseInsensitive);
    if (!reachable) {
        breakpoint->ignore();
        return false;
    }
    std::unique_ptr<MDebugBreakpoint> record = bind(breakpoint);
    if (!record)
        return false;
    m_lineBreakpoints.push_back({std::move(record), realFile(breakpoint->fileName())});
    return true;
}

QString MEmulator::lineText(const QString& fileName, int line)
{
    if (line < 1)
        return QString();
    KV::Interface* host = KV::Interface::instance();
    KV::Project* project = host ? host->currentProject() : nullptr;
    if (project) {
        // An open document comes before the file on disk, so unsaved edits count. Its blocks are
        // numbered from 0 and the lines from 1.
        for (KV::ProjectFile* file : project->files()) {
            auto* document = dynamic_cast<KV::CodeDocument*>(file);
            if (document && file->fileName() == fileName)
                return document->findBlockByNumber(line - 1).text();
        }
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    int codec = -1;
    const QString text = KV::TextCodecs::stringFromData(file.readAll(), &codec);
    // A line number past the end gives an empty string, which addLineBreakpoint() then refuses.
    return text.section(QLatin1Char('\n'), line - 1, line - 1);
}

bool MEmulator::removeBreakpoint(Breakpoint* breakpoint)
{
    if (!breakpoint)
        return false;
    switch (breakpoint->type()) {
    case Breakpoint::FileLine: {
        const auto found = std::find_if(m_lineBreakpoints.begin(), m_lineBreakpoints.end(),
                                        [&](const LineBreakpoint& entry) { return entry.record->breakpoint() == breakpoint; });
        if (found != m_lineBreakpoints.end())
            m_lineBreakpoints.erase(found);
        return false;
    }
    case Breakpoint::MemoryAccess: {
        const auto* node = reinterpret_cast<const MDebugChild*>(std::uintptr_t(breakpoint->dataAddress()));
        MDebugValue* value = MDebugModel::findValue(node, m_variables.get());
        // Binding null clears the value's armed flag and takes it out of the queue; the value
        // itself stays in the tree.
        return value && value->setBreakpoint(nullptr, this);
    }
    case Breakpoint::Frame: {
        const auto found = std::find_if(m_frameBreakpoints.begin(), m_frameBreakpoints.end(),
                                        [&](const std::unique_ptr<MDebugBreakpoint>& record) { return record->breakpoint() == breakpoint; });
        if (found != m_frameBreakpoints.end()) {
            // Erasing a record already scanned moves the rest down by one. With the index at 2 and
            // record 0 removed, it becomes 1, so the scan resumes at the same record and skips
            // none.
            if (std::distance(m_frameBreakpoints.begin(), found) < m_frameScanIndex)
                --m_frameScanIndex;
            m_frameBreakpoints.erase(found);
        }
        return true;
    }
    default: return false;
    }
}

Engine::MPlayer* MEmulator::trainingDummy()
{
    Engine::MGameSystem* block = Engine::g_system;
    // The dummy is the second player, and only in match mode 3. The setters below store their
    // value first and pass it on only when this returns a player.
    if (!block || block->matchMode != 3 || !block->players || block->playerCapacity < 2)
        return nullptr;
    return block->players[1];
}

void MEmulator::setDrawDebugInfo(bool on)
{
    // Kept for the next run as well, where applyRunSettings() hands it to the new system.
    m_drawDebugInfo = on;
    if (Engine::g_system)
        Engine::g_system->debugDisplay = on;
}

void MEmulator::setDummyCtrl(DummyCtrl value)
{
    m_dummyCtrl = value;
    if (Engine::MPlayer* dummy = trainingDummy()) {
        // Every setting but Manual puts the dummy under the engine's control; the exact one is
        // passed on beside it.
        dummy->ai.controlled = value != Manual;
        dummy->ai.dummyControl = value;
    }
}

void MEmulator::setGuardMode(GuardMode value)
{
    m_guardMode = value;
    if (Engine::MPlayer* dummy = trainingDummy())
        dummy->ai.guardMode = value;
}

void MEmulator::setDummyMode(DummyMode value)
{
    m_dummyMode = value;
    if (Engine::MPlayer* dummy = trainingDummy())
        dummy->ai.dummyMode = value;
}

void MEmulator::setDistance(Distance value)
{
    m_distance = value;
    int maximum = 0;
    int minimum = 0;
    Engine::MPlayer* dummy = trainingDummy();
    if (dummy && distanceBounds(value, maximum, minimum)) {
        // The dummy approaches to the maximum and retreats to the minimum.
        dummy->ai.distanceX = maximum;
        dummy->ai.distanceY = minimum;
    }
}

void MEmulator::setButtonJam(ButtonJam value)
{
    m_buttonJam = value;
    if (Engine::MPlayer* dummy = trainingDummy())
        dummy->ai.buttonJam = value;
}

void MEmulator::setAILevel(int level)
{
    // A level outside 1 to 8 is dropped before anything is stored, so the previous one stays in
    // force.
    if (level < 1 || level > 8)
        return;
    m_aiLevel = level;
    if (Engine::MPlayer* dummy = trainingDummy())
        dummy->ai.difficulty = level;
}
