#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/match/mteam.h"

#include <cstdint>

namespace Engine {

class MGameSystem;
class MSelectInfo;
struct MCommonLoop;

// One step of a side's program on the select screen.
struct MSelectStep
{
    enum Kind : std::int32_t { NoOp = 0, TeamMenu = 1, Choice = 2, Computer = 3, Stage = 4, End = 5 };
    enum MenuBits : std::int32_t { SingleBit = 1, SimulBit = 2, TagBit = 4, TurnsBit = 8 };

    Kind kind = NoOp;
    std::int32_t team = 0;
    // 0 single, 1 simul, 2 tag, 3 turns.
    std::int32_t mode = 0;
    std::int32_t count = 0;
    std::int32_t simulMode = 0;
    std::int32_t menuItems = 0;
    std::int32_t menuStartItem = 0;
    std::int32_t menuTeam = 0;
    // The step a team menu configures.
    MSelectStep* next = nullptr;
};

// The display state of one pick.
struct MSelectSlot
{
    float drawX = 0;
    float drawY = 0;
    bool placed = false;
    std::int32_t column = -1;
    std::int32_t row = -1;
    std::int32_t cellIndex = -1;
    std::int32_t shownColumn = -1;
    std::int32_t shownRow = -1;
    std::int32_t shownCellIndex = -1;
    // 0 none, 1 choosing, 2 done.
    std::int32_t state = 0;
    std::int32_t inputSide = 0;
};

struct MSelectFlash
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t timer = 0;
    std::int32_t period = 4;
};

struct MTeamMenuState
{
    struct Item
    {
        std::int32_t itemMode = 0;
        const char* label = nullptr;
        std::int32_t value = 0;
        std::int32_t minValue = 0;
        std::int32_t maxValue = 0;
    };
    bool active = false;
    std::int32_t menuTeam = 0;
    std::int32_t current = 0;
    std::int32_t itemCount = 0;
    Item items[4];
};

// The character select screen: each side's program of steps (team menu, character choice,
// computer team, stage select), the teams it builds, the cursors and the flashes.
class MCharSelect
{
public:
    enum { StepLimit = 10, Automatic = 1 };

    struct Program
    {
        MSelectStep steps[StepLimit];
        std::int32_t stepCount = 0;
        std::int32_t currentStep = 0;
        bool stepEntered = true;
        std::int32_t stepTicks = 0;
    };

    struct Pick
    {
        std::int32_t pickTeam = 0;
        bool computer = false;
        std::int32_t controllerSide = 0;
    };

    struct Choice
    {
        std::int32_t choiceTeam = 0;
        std::int32_t cursorColumn = 0;
        std::int32_t cursorRow = 0;
        std::int32_t shownColumn = 0;
        std::int32_t shownRow = 0;
        std::int32_t pick = 0;
        std::int32_t pickCount = 0;
        std::int32_t autoTimer = -1;
        Pick picks[4];
    };

    // Builds the programs of the game mode started by side `startSide`.
    void init(MGameSystem& game, MCommonLoop& loop);
    void postInput(MGameSystem& game, MCommonLoop& loop);
    void postFrame();
    void render(const MGameSystem& game, unsigned tick, int layer);
    // Confirmed: the teams, the stage and the ladder go to the game; cancelled: nothing.
    void deinit(MGameSystem& game, const MCommonLoop& loop);

    // The cell reached from the cursor by one move (dx, dy) on the grid.
    static void moveCursor(const MSelectInfo& select, int dx, int dy, std::int32_t& column, std::int32_t& row);
    // The program of each side for a game mode; the set-up's human and survival teams and
    // match mode into the game.
    void buildPrograms(MGameSystem& game, int mode, int startSide);

    Program programs[2];
    MTeam teams[2];
    bool teamDone[2] = {};
    std::int32_t stageIndex = -1;
    bool stageDone = false;
    Choice choices[2];
    // 0 choosing, 1 waiting for the last flash, 2 ready to leave.
    std::int32_t endState = 0;
    MSelectSlot pickSlots[2][4];
    MSelectFlash flashes[2];
    bool stageShown = false;
    MTeamMenuState menus[2];
    bool sideDone[2] = {};
    bool halvedScale = false;
    bool cancelled = false;

private:
    bool runStep(MGameSystem& game, MCommonLoop& loop, int side, MSelectStep& step, bool entering, int buttons);
    bool runTeamMenu(MGameSystem& game, int side, MSelectStep& step, bool entering, int buttons, bool automatic);
    bool runChoice(MGameSystem& game, MCommonLoop& loop, int side, MSelectStep& step, bool entering, int buttons,
                   bool automatic);
    void enterChoice(MGameSystem& game, int side, const MSelectStep& step, bool automatic);
    void updateShownCell(MGameSystem& game, const MCommonLoop& loop, int side, bool automatic);
    bool confirmPick(MGameSystem& game, int side, MSelectStep& step, int palette);
    bool runComputer(const MSelectStep& step);
    bool runStage(MGameSystem& game, int buttons, bool entering, bool automatic);
    void renderCursors(const MGameSystem& game, unsigned tick, int layer);
    void renderNames(const MGameSystem& game) const;
    void renderTeamMenu(const MGameSystem& game, int side, unsigned tick, int layer) const;
    void renderStage(const MGameSystem& game, unsigned tick) const;

    std::int32_t m_teamRounds[2] = {};
};

} // namespace Engine
