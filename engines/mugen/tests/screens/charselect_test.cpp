// The character select screen: the arcade ladder, the cursor over the grid, and each game
// mode's picks, team menus and stage select on the corpus screenpack.
#include "screens/menukeys.h"
#include "support/gametarget.h"
#include "support/screencapture.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamerandom.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/marcadeladder.h"
#include "engine/screens/mcharselect.h"
#include "engine/screens/mselectinfo.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Engine::MArcadeLadder;
using Engine::MCharSelect;
using Engine::MCommonLoop;

using namespace MenuKeys;

// The table's characters with the given order levels.
void fillTable(Engine::MCharacters& table, const std::vector<int>& orders)
{
    table.count = int(orders.size());
    table.chars.reset(new Engine::MCharacter[orders.size()]);
    for (std::size_t i = 0; i < orders.size(); ++i)
        table.chars[i].orderIndex = orders[i];
}

Engine::MGameRandom seeded()
{
    Engine::MGameRandom rng{};
    rng.seed(12345);
    return rng;
}

TEST(ArcadeLadder, EachLevelGivesItsMatchCountOfCharactersPerMember)
{
    const struct
    {
        std::vector<int> orders;
        int level0;
        int level1;
        int members;
        bool team;
        std::vector<int> levels;
    } cases[] = {
        {{0, 0, 0, 0, 0, 1, 1}, 3, 1, 1, false, {0, 0, 0, 1}},
        // Two per match: a level short of characters repeats its own to fill the match.
        {{0, 0, 0, 0, 0, 1}, 2, 1, 2, true, {0, 0, 0, 0, 1, 1}},
        // A level without matches is skipped; characters of levels never reached stay out.
        {{0, 0, 1, 1, 2}, 0, 2, 1, false, {1, 1}},
        {{}, 3, 3, 1, false, {}},
    };
    for (const auto& c : cases) {
        Engine::MCharacters table;
        fillTable(table, c.orders);
        int* counts = c.team ? table.teamMaxMatches : table.arcadeMaxMatches;
        counts[0] = c.level0;
        counts[1] = c.level1;
        Engine::MGameRandom rng = seeded();
        const std::vector<int> ladder = MArcadeLadder::build(table, c.members, c.team, rng);
        ASSERT_EQ(ladder.size(), c.levels.size() + 1) << c.members;
        EXPECT_EQ(ladder.back(), -1);
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            ASSERT_GE(ladder[i], 0);
            ASSERT_LT(ladder[i], table.count);
            EXPECT_EQ(table.chars[ladder[i]].orderIndex, c.levels[i]) << i;
        }
        // One opponent per match: nobody twice.
        if (c.members == 1) {
            std::vector<int> sorted(ladder.begin(), ladder.end() - 1);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        }
    }
}

TEST(ArcadeLadder, TheMatchOrderHoldsALadderLongerThanTheTable)
{
    // Two characters for a four-member team: four entries and the end mark in a table of two.
    Engine::MCharacters table;
    fillTable(table, {0, 0});
    table.teamMaxMatches[0] = 1;
    Engine::MGameRandom rng = seeded();
    const std::vector<int> ladder = MArcadeLadder::build(table, 4, true, rng);
    ASSERT_EQ(ladder.size(), 5u);
    ASSERT_TRUE(MArcadeLadder::apply(table, ladder));
    EXPECT_EQ(table.matchOrderPos, 0u);
    for (std::size_t i = 0; i < ladder.size(); ++i)
        EXPECT_EQ(table.matchOrder[i], ladder[i]);
}

// A row of five cells: a character, an empty cell, a character, an empty cell, random select.
class SelectCursor : public testing::Test
{
protected:
    SelectCursor()
    {
        select.rows = 1;
        select.columns = 5;
        select.cells.reset(new Engine::MSelectCell[5]);
        const int filled[5] = {0, -1, 1, -1, -2};
        for (int i = 0; i < 5; ++i)
            select.cells[i].charIndex = filled[i];
    }
    Engine::MSelectInfo select;
};

TEST_F(SelectCursor, MovesToTheNextFilledCellOrWrapsOrStays)
{
    const struct
    {
        bool wrapping;
        bool overEmpty;
        int from;
        int dx;
        int dy;
        int to;
    } cases[] = {
        {false, false, 0, 1, 0, 2},  {false, false, 2, 1, 0, 4},  {false, false, 4, 1, 0, 4},
        {false, false, 0, -1, 0, 0}, {true, false, 4, 1, 0, 0},   {true, false, 0, -1, 0, 4},
        {false, true, 0, 1, 0, 1},   {true, true, 3, 1, 0, 4},    {false, false, 2, 0, 1, 2},
        {true, false, 2, 0, -1, 2},
    };
    for (const auto& c : cases) {
        select.wrapping = c.wrapping;
        select.moveOverEmptyBoxes = c.overEmpty;
        std::int32_t column = c.from;
        std::int32_t row = 0;
        MCharSelect::moveCursor(select, c.dx, c.dy, column, row);
        EXPECT_EQ(column, c.to) << c.wrapping << c.overEmpty << " from " << c.from << " by " << c.dx << c.dy;
        EXPECT_EQ(row, 0);
    }
}

TEST_F(SelectCursor, AnEmptyRowEndsTheWalkAfterOneRound)
{
    for (int i = 0; i < 5; ++i)
        select.cells[i].charIndex = -1;
    select.wrapping = true;
    std::int32_t column = 1;
    std::int32_t row = 0;
    MCharSelect::moveCursor(select, 1, 0, column, row);
    EXPECT_EQ(column, 1);
}

// The select screen started by the flow on the corpus, as the title leaves the mode.
class CharSelectScreen : public testing::Test
{
protected:
    CharSelectScreen()
        : run(KVTest::corpusPath(QString()), "data/system.def")
    {
    }
    void SetUp() override { ASSERT_EQ(run.failure(), "") << run.errors(); }

    Engine::MGameSystem& game() const { return run.block(); }
    MCommonLoop& loop() const { return game().loop; }
    MCharSelect& screen() const { return *static_cast<MCharSelect*>(loop().data); }

    void start(int mode, int side)
    {
        game().menuChoice = mode;
        game().startSide = side;
        game().showPlayer1 = game().showPlayer2 = true;
        ASSERT_TRUE(game().beginGameFlow(MCommonLoop::CharSelect, false));
        ASSERT_EQ(loop().id, MCommonLoop::CharSelect);
        ASSERT_GT(game().characters->count, 1);
        ASSERT_TRUE(game().teams[0] && game().teams[1]);
    }
    void frame(int buttons = 0, int player = 0, int keyboardKey = 0)
    {
        loop().buttons = buttons;
        loop().keyboardKey = keyboardKey;
        loop().inputPlayer = player;
        loop().escape = loop().escape || keyboardKey == Escape;
        loop().postInput(&loop());
        loop().postFrame(&loop());
        ++loop().frameCount;
    }
    // Moves side's cursor right to a filled cell, then presses the button there.
    void pick(int side, int button = ButtonA)
    {
        const Engine::MSelectInfo& select = *game().selectInfo;
        const MCharSelect::Choice& choice = screen().choices[side];
        for (int tries = 0; tries < select.columns; ++tries) {
            if (select.cell(choice.cursorRow * select.columns + choice.cursorColumn)->charIndex >= 0)
                break;
            frame(Right, side);
        }
        frame(button, side);
    }
    // Frames past the programs' leading waits, into their first steps.
    void enterPrograms()
    {
        for (int f = 0; f < 5; ++f)
            frame();
    }
    // Frames until the screen ends; false when it does not within the count.
    bool runToEnd(int frames)
    {
        for (int f = 0; f < frames && !loop().ended; ++f)
            frame();
        return loop().ended;
    }

    FlowTest::ScreenpackRun run;
};

// A screen after the select screen reads the select definition again: the portraits of the
// first reading go, none is left when the game ends.
TEST(SelectPortraitsAgain, ASecondReadingGivesBackTheFirstOnesPortraits)
{
    using Engine::MGraphicsSystem;
    // Sprites loaded with a target become bitmaps, which the count follows.
    EngineTest::GameTarget target(false, Engine::MSize{320, 240});
    {
        FlowTest::ScreenpackRun run(KVTest::corpusPath(QString()), "data/system.def");
        ASSERT_EQ(run.failure(), "") << run.errors();
        Engine::MGameSystem& game = run.block();
        game.showPlayer1 = game.showPlayer2 = true;
        game.initChars();
        const int once = MGraphicsSystem::m_bitmapCount;
        game.initChars();
        EXPECT_EQ(MGraphicsSystem::m_bitmapCount, once);
    }
    EXPECT_EQ(MGraphicsSystem::m_bitmapCount, 0);
}

TEST_F(CharSelectScreen, ArcadeBySideTwoPicksForTeamTwoAndLaddersTheComputer)
{
    start(0, 1);
    EXPECT_EQ(game().humanSide, 2);
    // Side one's buttons do nothing: the run is side two's.
    frame(ButtonA, 0);
    EXPECT_FALSE(screen().teamDone[1]);
    // The corpus starts side two on an empty cell: no pick until the cursor reaches one.
    frame(ButtonB, 1);
    EXPECT_FALSE(screen().teamDone[1]);
    frame(Left, 1);
    const Engine::MSelectInfo& select = *game().selectInfo;
    const Engine::MCharSelect::Choice& choice = screen().choices[1];
    ASSERT_GE(select.cell(choice.cursorRow * select.columns + choice.cursorColumn)->charIndex, 0);
    frame(ButtonB, 1);
    ASSERT_TRUE(screen().teamDone[1]);
    ASSERT_TRUE(screen().teamDone[0]);
    const Engine::MTeamCharInfo::Char picked = screen().teams[1].members[0].chars[0];
    EXPECT_GE(picked.charIndex, 0);
    EXPECT_FALSE(picked.cpu);
    EXPECT_EQ(picked.playerNo, 2);
    EXPECT_GE(picked.palette, 0);
    const Engine::MTeamCharInfo::Char& computer = screen().teams[0].members[0].chars[0];
    EXPECT_EQ(computer.charIndex, -1);
    EXPECT_TRUE(computer.cpu);
    // The pick's flash runs out before the screen fades.
    EXPECT_FALSE(loop().ended);
    ASSERT_TRUE(runToEnd(20));
    game().endGameFlow();
    EXPECT_EQ(game().teams[1]->members[0].chars[0].charIndex, picked.charIndex);
    EXPECT_EQ(game().teams[1]->memberCount, 1);
    const Engine::MCharacters& table = *game().characters;
    ASSERT_NE(table.matchOrder, nullptr);
    EXPECT_GE(table.matchOrder[0], 0);
    EXPECT_LT(table.matchOrder[0], table.count);
}

TEST_F(CharSelectScreen, TheTeamMenuSetsTheTurnsCountOfTheChoice)
{
    start(2, 0);
    frame();
    ASSERT_TRUE(screen().menus[0].active);
    EXPECT_EQ(screen().menus[0].current, 1);
    frame(Down);
    frame(Right);
    frame(Right);
    EXPECT_EQ(screen().menus[0].items[2].value, 4);
    frame(Right);
    EXPECT_EQ(screen().menus[0].items[2].value, 4);
    frame(Left);
    frame(ButtonA);
    EXPECT_FALSE(screen().menus[0].active);
    for (int member = 0; member < 3; ++member) {
        EXPECT_FALSE(screen().teamDone[0]);
        pick(0);
    }
    ASSERT_TRUE(screen().teamDone[0]);
    const Engine::MTeam& team = screen().teams[0];
    EXPECT_EQ(team.memberCount, 3);
    EXPECT_EQ(team.charTotal, 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(team.members[r].charCount, 1) << r;
        EXPECT_GE(team.members[r].chars[0].charIndex, 0) << r;
    }
    EXPECT_TRUE(screen().menus[0].active);
}

// A step that finishes starts the next one at tick 0 of the same frame; the frame's end counts
// its first tick.
TEST_F(CharSelectScreen, TheNextStepCountsItsTicksFromTheFrameItBegins)
{
    start(2, 0);
    frame();
    ASSERT_TRUE(screen().menus[0].active);
    const int step = screen().programs[0].currentStep;
    frame(ButtonA);
    ASSERT_FALSE(screen().menus[0].active);
    EXPECT_EQ(screen().programs[0].currentStep, step + 1);
    EXPECT_EQ(screen().programs[0].stepTicks, 1);
    frame();
    EXPECT_EQ(screen().programs[0].stepTicks, 2);
}

TEST_F(CharSelectScreen, StageSelectWalksTheListAndTheRandomEntry)
{
    start(1, 0);
    // The list as the stages' own records leave it; twelve entries take the ten-step moves.
    std::vector<Engine::MSelectStage>& stages = game().selectInfo->stages;
    stages.resize(12);
    for (std::size_t i = 0; i < stages.size(); ++i)
        stages[i].fileName = "stages/s" + QByteArray::number(int(i)) + ".def";
    enterPrograms();
    pick(0);
    pick(1);
    const int last = game().stageCount() - 1;
    EXPECT_TRUE(screen().stageShown);
    EXPECT_EQ(screen().stageIndex, -1);
    const struct
    {
        int buttons;
        int index;
    } moves[] = {{Left, last}, {Right, -1}, {Right, 0}, {Up, -1}, {Down, 9}, {Down, last}, {Up, 1}};
    for (const auto& m : moves) {
        frame(m.buttons);
        EXPECT_EQ(screen().stageIndex, m.index) << m.buttons;
    }
    frame(Left);
    const int chosen = screen().stageIndex;
    frame(ButtonA);
    EXPECT_TRUE(screen().stageDone);
    ASSERT_TRUE(runToEnd(30));
    game().endGameFlow();
    EXPECT_EQ(game().matchStage, game().stageName(chosen).left(511));
}

// The picks go on through the flow: the versus screen, then the match of the picked
// characters on the chosen stage, then the title again.
TEST_F(CharSelectScreen, PicksGoOnToVersusThenTheirMatch)
{
    start(1, 0);
    enterPrograms();
    pick(0);
    pick(1);
    frame(ButtonA);
    ASSERT_TRUE(screen().stageDone);
    const int picked[2] = {screen().teams[0].members[0].chars[0].charIndex,
                           screen().teams[1].members[0].chars[0].charIndex};
    ASSERT_TRUE(runToEnd(30));
    // The next screen starts, or the run fails with the game's errors.
    const auto endScreen = [this]() -> testing::AssertionResult {
        loop().ended = true;
        loop().endCountdown = 0;
        loop().phase = 0;
        try {
            if (game().stepGameFlow())
                return testing::AssertionSuccess();
        } catch (const char* thrown) {
            return testing::AssertionFailure() << thrown << run.errors();
        }
        return testing::AssertionFailure() << "the run ended";
    };
    ASSERT_TRUE(endScreen());
    EXPECT_EQ(loop().id, MCommonLoop::Versus);
    ASSERT_FALSE(game().matchStage.isEmpty());
    // Most corpus stages come without their sprites: the match is played on one that has them.
    game().matchStage = "stages/ShovelKnight.def";
    ASSERT_TRUE(endScreen());
    ASSERT_EQ(loop().id, MCommonLoop::Match);
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(game().teams[side]->members[0].chars[0].charIndex, picked[side]) << side;
    ASSERT_TRUE(endScreen());
    EXPECT_EQ(loop().id, MCommonLoop::ModeSelect);
}

TEST_F(CharSelectScreen, EscapeLeavesTheGamesTeamsAsTheyWere)
{
    start(0, 0);
    game().teams[0]->memberCount = 3;
    const std::int32_t* order = game().characters->matchOrder.get();
    enterPrograms();
    pick(0);
    frame(0, 0, Escape);
    EXPECT_TRUE(loop().ended);
    EXPECT_TRUE(screen().cancelled);
    game().endGameFlow();
    EXPECT_EQ(game().teams[0]->memberCount, 3);
    EXPECT_EQ(game().characters->matchOrder.get(), order);
}

TEST_F(CharSelectScreen, AModeWithoutProgramsEndsAtOnce)
{
    start(9, 0);
    EXPECT_TRUE(runToEnd(3));
}

TEST_F(CharSelectScreen, TheFlowTakesTheButtonsFromTheKeysPressed)
{
    start(0, 0);
    // The flow's frames: each reads the keys into the input ring and the button word.
    const auto step = [this] {
        loop().phase = 0;
        ASSERT_TRUE(game().stepGameFlow());
    };
    for (int f = 0; f < 3; ++f)
        step();
    const int column = screen().choices[0].cursorColumn;
    // Player 1's right key of its configured keys, pressed and let go.
    const int right = game().activeKeys[0][2];
    ASSERT_NE(right, 0);
    Engine::MInputSystem::kbdCallback(Engine::MInputSystem::keyboardKeyIndex(right), true);
    step();
    Engine::MInputSystem::kbdCallback(Engine::MInputSystem::keyboardKeyIndex(right), false);
    step();
    EXPECT_NE(screen().choices[0].cursorColumn, column);
}

TEST_F(CharSelectScreen, DrawsHeadless)
{
    start(2, 0);
    for (int f = 0; f < 30; ++f) {
        loop().phase = 0;
        ASSERT_TRUE(game().stepGameFlow());
    }
    EngineTest::RecordingScope recording(Engine::MSize{320, 240});
    game().render();
    // The grid's cells and portraits, the cursor, the team menu.
    EXPECT_GT(recording.recorder.packets.size(), 20u);
    const QImage image = EngineTest::captureFrame(Engine::MSize{320, 240}, [this] { game().render(); });
    const QString path = EngineTest::saveCapture(image, QStringLiteral("select-corpus"));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    int lit = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            lit += qGray(image.pixel(x, y)) > 16;
    EXPECT_GT(lit, 100);
}

} // namespace
