#pragma once

#include "mugenglobal.h"

#include "debugger/memuldatamodel.h"
#include "engine/flow/mcommonloop.h"

#include "kv/engineapi/emulator.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <vector>

class MDebugBreakpoint;
class MDebugModel;

namespace Engine {
class MPlayer;
}

// The built-in emulator as the host's debugger: run settings, breakpoints, the live value
// tree and the stepping commands. GUI thread only; it owns no thread and no timer.
class MEmulator : public KV::Emulator
{
    Q_OBJECT
public:
    enum DummyCtrl { Cooperative = 0, AI = 1, Manual = 2 };
    enum GuardMode { GuardNone = 0, GuardAuto = 1 };
    enum DummyMode { Stand = 0, Crouch = 1, Jump = 2, WJump = 3 };
    enum Distance { AnyDistance = 0, Close = 1, Medium = 2, Far = 3 };
    enum ButtonJam { JamNone = 0, JamA, JamB, JamC, JamX, JamY, JamZ, JamStart };
    enum ExplodMode { EngineDefault = 0, Mugen10 = 1, Mugen11 = 2, OwnVersion = 3, PlayerVersion = 4 };

    // The init flags of an export run of a project of that type (character 0 or other).
    static unsigned exportInitFlags(unsigned flags, int projectType);
    // The explod version a run uses in that mode; current is what initialisation chose.
    static unsigned explodVersion(ExplodMode mode, unsigned current);
    // The dummy's maximum and minimum distance (0: no bound); false for other values.
    static bool distanceBounds(int distance, int& maximum, int& minimum);

    MEmulator();
    ~MEmulator() override;

    // The plug-in's emulator (g_emulator), made when the plug-in loads.
    static MEmulator* instance();

    // Derives the game folder, init flags and start screen of the next run from the project
    // and the screen run type.
    void initFromProject(const KV::Project* project, int runType);

    KV::Variable* variable(const QString& name) const override;
    KV::VariablesModel* liveVariables() const override;
    QList<StackPointer> dumpStack() override;
    // Frame (3), watched value (2) and definition line (0) breakpoints; others are ignored.
    // A refused breakpoint has its ignore() called and gives false.
    bool addBreakpoint(Breakpoint* breakpoint) override;
    bool removeBreakpoint(Breakpoint* breakpoint) override;
    // The current step point's line; at a stop outside the state machines the line of the
    // write that stopped a data breakpoint, else the last line the run stood at.
    bool currentCode(QString& fileName, unsigned& line) const override;
    void stepOver() override;
    void stepInto() override;
    void stepOut() override;
    void stepFrame() override;
    void stop() override;
    // Refuses what does not compile and names that are no values of the debug tree.
    QString conditionProblem(const QString& condition) const override;
    QStringList conditionNames() const override;

    unsigned frameRate() const override;
    // Character, stage, storyboard, motif, select and fight projects.
    bool canRun(int projectType) override;
    bool start(const KV::Project* project) override;
    // stop() for the end of the program: an engine error there has nobody to go to.
    void shutDown() noexcept;
    bool frameEnded() const override { return m_frameEnded; }
    KV::GraphicsRendererBase* renderer() const override;

    // One step of the game: false ends a run of steps (a breakpoint was tested, a frame-end
    // scan stopped, or the game ended). Engine errors pass through.
    bool singleStep();
    // Publishes the derived values; every liveUpdateRate frames the tree shows them.
    void updateModel();
    // Tests the line breakpoints at the game's current file (as the game names it) and
    // 1-based line; true when one triggered. The file is compared as the real file both name.
    bool testAndTriggerLineBreakpoints(const QByteArray& currentFile, unsigned line);
    // Continues the frame-end scan; true when a frame breakpoint triggered.
    bool testAndTriggerFrameBreakpoints();
    // Takes the last changed armed value off the queue and tests it; false when empty.
    bool testPendingDataBreakpoint();
    // Starts the frame-end scan (a step finished a frame).
    void beginFrameScan() { m_frameScanPending = true; }
    bool frameScanPending() const { return m_frameScanPending; }

    void setDrawDebugInfo(bool on);
    void setDummyCtrl(DummyCtrl value);
    void setGuardMode(GuardMode value);
    void setDummyMode(DummyMode value);
    void setDistance(Distance value);
    void setButtonJam(ButtonJam value);
    // Outside 1 to 8 nothing is stored.
    void setAILevel(int level);
    void setExplodMode(ExplodMode mode) { m_explodMode = mode; }

    bool drawDebugInfo() const { return m_drawDebugInfo; }
    int dummyCtrl() const { return m_dummyCtrl; }
    int guardMode() const { return m_guardMode; }
    int dummyMode() const { return m_dummyMode; }
    int distance() const { return m_distance; }
    int buttonJam() const { return m_buttonJam; }
    int aiLevel() const { return m_aiLevel; }
    ExplodMode explodMode() const { return m_explodMode; }

    bool m_running = false;
    bool m_exporting = false;
    unsigned m_initFlags = 0;
    Engine::MCommonLoop::ID m_startId = Engine::MCommonLoop::None;
    int m_matchMode = 0;
    QString m_gameDir;
    int m_enemy = 0;
    int m_rounds = 0;
    int m_roundTime = 0;
    QColor m_exportBackground;

protected:
    // Runs the game flow to its next step point; false when the flow has ended. Engine errors
    // pass through.
    virtual bool stepGame();
    // The player whose state machine the current step point is in, or null between players.
    virtual const Engine::MPlayer* stepPlayer() const;

private:
    struct LineBreakpoint
    {
        std::unique_ptr<MDebugBreakpoint> record;
        QString file; // the real file the breakpoint names
    };

    // Where the run stood at the last step point in a state machine.
    struct Place
    {
        QByteArray file;
        int line = 0;
        int slot = 0;
        int statedef = 0;
        int controller = 0;
        // The trigger line under test (0 triggerall), or -1 while the controller runs.
        int trigger = -1;
    };
    // The data change that stopped the run, until the next step.
    struct DataStop
    {
        QString text;
        QByteArray file;
        int line = 0;
    };

    // False (after ignore() and an output line with the reason) for a condition that could
    // never stop.
    bool acceptsCondition(Breakpoint* breakpoint);
    // A new record bound to breakpoint, or null (after ignore()) when its condition is refused.
    std::unique_ptr<MDebugBreakpoint> bind(Breakpoint* breakpoint);
    // Keeps the current step point when it is in a state machine.
    void notePlace();
    // "Ryuu: state 200, ChangeState, trigger1".
    static QString placeText(const Place& place);
    // "players[0].life changed from 1000 to 950 at line 12 of chars/kfm/kfm.cns".
    static QString changeText(const MDebugBreakpoint* breakpoint, const MDebugDataModel::Change& change);
    bool addLineBreakpoint(Breakpoint* breakpoint);
    // Line line (1-based) of the file, from its open document or from disk.
    static QString lineText(const QString& fileName, int line);
    // The path of the real file a name stands for, the same for every spelling of it.
    static QString realFile(const QString& fileName);
    // The file the game means by a name (relative to the game folder), found as the
    // emulator finds it.
    static QString gameFile(const QByteArray& name);
    // Forgets the queued data breakpoints and any frame-end scan.
    void resetQueues();
    // Starts the game block and begins the flow; engine errors pass through.
    void startGame(const KV::Project* project);
    // The game's own error lines, then the thrown text (none: the flow refused to start):
    // the engine's closing "Exit with an error." alone names no cause.
    static QString failureText(const char* thrown);
    // The engine options' key codes into both key tables, then the input remapped.
    static void applyKeys(const KV::Project* project);
    void applyRunSettings();
    // A stepping command: the frame flags, then steps while `more` says so, an engine error
    // becoming exception().
    template <typename Steps>
    void step(Steps steps);
    // Steps while the current player stays at the same place of its state machine;
    // `sameState` also keeps the state number.
    void stepWhileAt(bool sameState);
    // The training dummy while a training match runs, or null.
    static Engine::MPlayer* trainingDummy();

    bool m_frameEnded = false;
    bool m_frameEndedBefore = false;
    bool m_frameScanPending = false;
    int m_frameScanIndex = 0;
    bool m_drawDebugInfo = false;
    int m_dummyCtrl = 0;
    int m_guardMode = 0;
    int m_dummyMode = 0;
    int m_distance = 0;
    int m_buttonJam = 0;
    int m_aiLevel = 4;
    ExplodMode m_explodMode = EngineDefault;
    std::vector<std::unique_ptr<MDebugBreakpoint>> m_frameBreakpoints;
    std::vector<LineBreakpoint> m_lineBreakpoints;
    // The last current file and its real file: resolved once per state file, not per step.
    QByteArray m_currentFile;
    QString m_currentRealFile;
    Place m_place;
    DataStop m_dataStop;
    MEmulDataModel m_dataModel;
    std::unique_ptr<MDebugModel> m_variables;
};
