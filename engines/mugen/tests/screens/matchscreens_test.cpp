// The screens around a match on the 3S screenpack: versus and victory end on their time or a
// button, the win screen on its pose time or the human side's button, the continue screen
// on a choice that becomes the continue flag.
#include "screens/menukeys.h"
#include "support/screencapture.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/msprites.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mposescreen.h"
#include "engine/screens/mresultscreen.h"
#include "engine/screens/mselectinfo.h"
#include "engine/screens/mversusscreen.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Engine::MCommonLoop;

using namespace MenuKeys;

// Fixture that owns one 3S screenpack run per test. A test sets the motif's times, calls start()
// with a screen's factory, then steps the screen through frame() or endFrame(), which call the
// loop's hooks directly instead of running the real flow.
class MatchScreens : public testing::Test
{
protected:
    MatchScreens()
        : run(KVTest::fixturePath(QString()), "data/3S/system.def")
    {
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so the bodies use
        // game() and loop() without checking the run again.
        ASSERT_EQ(run.failure(), "") << run.errors();
        // The screens after a match run over its stage.
        game().matchStage = "stages/mrhodesert.def";
    }

    Engine::MGameSystem& game() const { return run.block(); }
    MCommonLoop& loop() const { return game().loop; }

    // Replaces the current screen with the one the factory sets up. The factory fills in the loop
    // first, and startCommonLoop() then starts what it finds there.
    void start(bool (*factory)(MCommonLoop&))
    {
        // The old screen is closed before the factory writes into the shared loop, which lets one
        // test call start() again and again.
        game().endGameFlow();
        // Cleared by hand: a flag left from the screen before would make endFrame() report frame 0
        // at once.
        game().loop.ended = false;
        ASSERT_TRUE(factory(loop()));
        ASSERT_TRUE(game().startCommonLoop());
    }
    // One frame with the input words as the flow leaves them; escape as the flow keeps it.
    void frame(int buttons = 0, int keyboardKey = 0, int player = 0)
    {
        // The input words are set before the hooks run, since the screen reads its input from the
        // loop. The player is zero-based.
        loop().buttons = buttons;
        loop().keyboardKey = keyboardKey;
        loop().inputPlayer = player;
        // Kept by OR, so one Escape frame leaves the flag set in the frames after it as well;
        // nothing in this helper clears it.
        loop().escape = loop().escape || keyboardKey == Escape;
        loop().postInput(&loop());
        loop().postFrame(&loop());
        // Counted up after both hooks, so the hooks of a frame see the number of frames finished
        // before it.
        ++loop().frameCount;
        // The countdown already loses one in the frame that ends the screen: a fade-out of 10
        // reads 9 when that frame returns. The test for more than zero keeps it from going
        // negative.
        if (loop().ended && loop().endCountdown > 0)
            --loop().endCountdown;
    }
    // The frame at which the screen began to end, or -1.
    int endFrame(int frames, int buttonAt = -1)
    {
        // f counts from this call, starting at zero, so it matches the screen's own time only when
        // called right after start().
        for (int f = 0; f < frames; ++f) {
            // The button is down for a single frame. The default of -1 matches no frame, which
            // leaves the screen to end on its time.
            frame(f == buttonAt ? ButtonA : 0);
            if (loop().ended)
                return f;
        }
        return -1;
    }

    FlowTest::ScreenpackRun run;
};

// %i and %d take the match number and %% becomes one percent sign, while other conversions and a
// lone percent at the end are copied as they stand.
TEST(VersusText, TheMatchNumberFillsTheIntegerConversions)
{
    const struct
    {
        const char* format;
        const char* shown;
    } cases[] = {
        {"Match %i", "Match 3"}, {"%d%%", "3%"}, {"%s and %x", "%s and %x"}, {"100%", "100%"}, {"", ""},
    };
    char text[256];
    for (const auto& c : cases) {
        Engine::MVersusData::matchText(c.format, 3, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.format;
    }
    // 400 characters go into a 256-byte buffer: 255 are kept and the last byte holds the
    // terminator.
    const std::string longFormat(400, 'a');
    Engine::MVersusData::matchText(longFormat.c_str(), 3, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 255u);
}

TEST_F(MatchScreens, VersusEndsOnAButtonOrAtItsTime)
{
    // The time is far beyond the press at frame 30, so the first run can only end on the button.
    game().motif->versusScreen.time = 120;
    game().motif->versusScreen.fadeOutTime = 10;
    start(Engine::versusCommonLoop);
    EXPECT_EQ(loop().id, MCommonLoop::Versus);
    EXPECT_EQ(endFrame(200, 30), 30);
    // The fade-out of 10 less the one frame that frame() has already counted.
    EXPECT_EQ(loop().endCountdown, 9);
    // A second start has to count from zero again: without a button the same screen lasts until
    // frame 120.
    start(Engine::versusCommonLoop);
    EXPECT_EQ(endFrame(200), 120);
}

TEST_F(MatchScreens, VersusBackgroundStopsMovingAtItsStopTime)
{
    // Long enough that the screen itself does not end while the background is watched.
    game().motif->versusScreen.time = 1000;
    game().motif->versusScreen.bgStopTime = 60;
    start(Engine::versusCommonLoop);
    ASSERT_NE(loop().screenBG, nullptr);
    // These are frames 0 to 59. The background still moves after them, and the next one, frame 60,
    // is the first to hold it.
    for (int f = 0; f < 60; ++f)
        frame();
    EXPECT_FALSE(loop().screenBG->motionHeld);
    frame();
    EXPECT_TRUE(loop().screenBG->motionHeld);
}

TEST_F(MatchScreens, EscapeEndsTheVersusScreenInTenFrames)
{
    game().motif->versusScreen.time = 1000;
    start(Engine::versusCommonLoop);
    // With the time at 1000, only the key can end the screen. The countdown of ten has lost one by
    // the end of this frame, hence 9.
    frame(0, Escape);
    EXPECT_TRUE(loop().ended);
    EXPECT_EQ(loop().endCountdown, 9);
    // Escape again cuts what is left.
    frame(0, Escape);
    EXPECT_EQ(loop().endCountdown, 0);
}

TEST_F(MatchScreens, VictoryEndsAtItsTime)
{
    // Frames 0 to 49 pass first, and the screen ends in frame 50.
    game().motif->victoryScreen.time = 50;
    start(Engine::victoryCommonLoop);
    EXPECT_EQ(loop().id, MCommonLoop::Victory);
    EXPECT_EQ(endFrame(100), 50);
}

TEST_F(MatchScreens, TheWinScreenTakesTheHumanSidesButtons)
{
    // humanSide counts from one and player from zero, so side 2 listens to player 1 only. Side 1
    // takes either player's button, and with side 0 the press of player 1 does nothing.
    const struct
    {
        int humanSide;
        int player;
        bool ends;
    } cases[] = {{1, 0, true}, {1, 1, true}, {2, 0, false}, {2, 1, true}, {0, 1, false}};
    for (const auto& c : cases) {
        game().humanSide = c.humanSide;
        // Far longer than the single frame run here, so an end can come only from the button.
        game().motif->winScreen.poseTime = 300;
        start(Engine::winCommonLoop);
        EXPECT_EQ(loop().id, MCommonLoop::Win);
        EXPECT_TRUE(loop().matchAssets);
        frame(ButtonA, 0, c.player);
        EXPECT_EQ(loop().ended, c.ends) << c.humanSide << " " << c.player;
    }
}

TEST_F(MatchScreens, TheWinScreenEndsAtItsPoseTime)
{
    game().humanSide = 1;
    game().motif->winScreen.poseTime = 40;
    start(Engine::winCommonLoop);
    // No button is pressed, so the pose time alone ends the screen.
    EXPECT_EQ(endFrame(100), 40);
}

TEST_F(MatchScreens, ThePosersStandFiftyEitherSideOfTheCameraFacingEachOther)
{
    // Side 1 shows the odd slots in pose 180, side 2 the even slots in pose 170. The shown pair is
    // listed left to right.
    const struct
    {
        int humanSide;
        int shown[2];
        int hidden[2];
        int pose;
    } cases[] = {{1, {1, 3}, {2, 4}, 180}, {2, {2, 4}, {1, 3}, 170}};
    for (const auto& c : cases) {
        game().humanSide = c.humanSide;
        start(Engine::winCommonLoop);
        Engine::MPlayerList& list = *game().playerList;
        // The four slots are filled before init() is called, because it places and hides players
        // that must already exist. They all face right, so a facing of -1 afterwards is init()'s
        // own work.
        for (int slot = 1; slot <= 4; ++slot) {
            list.setSlot(slot, Engine::MPlayer::create(nullptr));
            list.usePlayer(slot, true);
            list.at(slot)->facing = 1;
        }
        // Off zero, so that positions relative to the camera differ from fixed ones: 40 - 50 = -10
        // and 40 + 50 = 90.
        game().camera->cameraX = 40;
        // The cast holds because start() has just made the win screen current, and its data is an
        // MPoseData.
        static_cast<Engine::MPoseData*>(loop().data)->init(game(), c.pose, true);
        const Engine::MPlayer& first = *list.at(c.shown[0]);
        const Engine::MPlayer& second = *list.at(c.shown[1]);
        EXPECT_EQ(first.stateNo, c.pose);
        EXPECT_EQ(second.stateNo, c.pose);
        EXPECT_DOUBLE_EQ(first.pos.x, -10.0) << c.humanSide;
        EXPECT_DOUBLE_EQ(second.pos.x, 90.0) << c.humanSide;
        EXPECT_EQ(first.facing, 1);
        EXPECT_EQ(second.facing, -1);
        for (const int slot : c.hidden)
            EXPECT_FALSE(list.at(slot)->active) << slot;
        game().endGameFlow();
    }
}

TEST_F(MatchScreens, PosingScreensDarkenTheStageBehindThePlayers)
{
    // Win and result screens go through the same checks, since both pose players over the stage.
    for (bool (*factory)(MCommonLoop&) : {Engine::winCommonLoop, Engine::resultCommonLoop}) {
        game().humanSide = 1;
        start(factory);
        ASSERT_TRUE(game().stageLoaded());
        Engine::MPlayerList& list = *game().playerList;
        for (int slot = 1; slot <= 2; ++slot) {
            list.setSlot(slot, Engine::MPlayer::create(nullptr));
            list.usePlayer(slot, true);
            // A bit of its own for each player: 1 for slot 1 and 2 for slot 2.
            list.at(slot)->palGroup.masks[1] = 1u << (slot - 1);
        }
        // Called after the slots and masks are set, and before the frame whose colours are
        // checked.
        game().registerPalGroups();
        frame();
        // 256 is the neutral factor, so 128 shows the background and fight groups at half
        // brightness.
        for (const Engine::MPalFXInfo* stage : {&game().bgGroupPalFX, &game().fightGroupPalFX}) {
            EXPECT_EQ(stage->mulR.value(), 128);
            EXPECT_EQ(stage->mulG.value(), 128);
            EXPECT_EQ(stage->mulB.value(), 128);
        }
        // The players' own effects stay neutral, so they stand out against the dark stage.
        for (int slot = 1; slot <= 2; ++slot)
            EXPECT_EQ(list.at(slot)->ownPalFX.mulR.value(), 256) << slot;
        // Each frame starts from neutral, so the stage stays at half.
        game().resetPalGroupsPalFX();
        frame();
        EXPECT_EQ(game().bgGroupPalFX.mulR.value(), 128);
        game().endGameFlow();
        // Ending the flow restores the neutral factor, so the darkening does not carry over to the
        // next screen.
        EXPECT_EQ(game().bgGroupPalFX.mulR.value(), 256);
    }
}

TEST(ResultPose, LosePoseBelowTheRoundsToWin)
{
    // Reaching the target is enough for pose 180: 5 of 5 wins gives it, 3 of 5 gives 170. A target
    // of 0 is met with no wins.
    const struct
    {
        int wins;
        int roundsToWin;
        int pose;
    } cases[] = {{3, 5, 170}, {5, 5, 180}, {6, 5, 180}, {0, 0, 180}, {0, 1, 170}};
    for (const auto& c : cases)
        EXPECT_EQ(Engine::MResultData::poseFor(c.wins, c.roundsToWin), c.pose) << c.wins << " " << c.roundsToWin;
}

TEST_F(MatchScreens, TheResultScreenEndsOnItsTimeEscapeOrTheHumanSidesButton)
{
    Engine::MSurvivalScreen& screen = game().motif->survivalScreen;
    screen.fadeInTime = 7;
    screen.fadeOutTime = 12;
    screen.showTime = 300;
    const struct
    {
        int humanSide;
        int player;
        int keyboardKey;
        bool ends;
    } cases[] = {
        // A survival run has no human team: only Escape ends the screen early.
        {0, 0, 0, false}, {0, 0, Escape, true}, {1, 1, 0, true}, {2, 0, 0, false}, {2, 1, 0, true},
    };
    for (const auto& c : cases) {
        game().humanSide = c.humanSide;
        start(Engine::resultCommonLoop);
        EXPECT_EQ(loop().id, MCommonLoop::Result);
        EXPECT_TRUE(loop().matchAssets);
        EXPECT_EQ(loop().fadeInTime, 7);
        // The button is pressed in each case, so the first row shows that it does nothing without
        // a human side.
        frame(ButtonA, c.keyboardKey, c.player);
        EXPECT_EQ(loop().ended, c.ends) << c.humanSide << " " << c.player << " " << c.keyboardKey;
        if (c.ends) {
            // The fade-out of 12 less the ending frame. Escape gets the same fade here, not the
            // ten frames it gives the versus screen.
            EXPECT_EQ(loop().endCountdown, 11);
        }
    }
    game().humanSide = 0;
    screen.showTime = 45;
    start(Engine::resultCommonLoop);
    // With no human side the press at frame 10 is ignored, and the screen runs to its show time.
    EXPECT_EQ(endFrame(100, 10), 45);
}

TEST_F(MatchScreens, TheContinueChoiceBecomesTheContinueFlag)
{
    // Only a plain Left followed by the button continues. Left and Right together count as no, and
    // so does Escape even when Left is pressed in the same frame.
    const struct
    {
        int first;
        int firstKey;
        bool continues;
    } cases[] = {
        {Left, 0, true},
        {Right, 0, false},
        {Left | Right, 0, false},
        {Left, Escape, false},
    };
    for (const auto& c : cases) {
        game().humanSide = 1;
        start(Engine::continueCommonLoop);
        EXPECT_EQ(loop().id, MCommonLoop::Continue);
        frame(c.first, c.firstKey);
        // The Escape case has ended already in its first frame; the others still need the button
        // to confirm.
        if (!loop().ended)
            frame(ButtonA);
        EXPECT_TRUE(loop().ended);
        // The flag is read after the flow has ended, when the choice has been handed to the game
        // system.
        game().endGameFlow();
        EXPECT_EQ(game().continueMatch, c.continues) << c.first << " " << c.firstKey;
    }
}

TEST_F(MatchScreens, TheContinueScreenIgnoresTheOtherSide)
{
    game().humanSide = 2;
    start(Engine::continueCommonLoop);
    // Player 0 is the other side when humanSide is 2, so neither the move nor the button may
    // count. The same input from player 1 then ends the screen.
    frame(Right | ButtonA, 0, 0);
    EXPECT_FALSE(loop().ended);
    frame(Right | ButtonA, 0, 1);
    EXPECT_TRUE(loop().ended);
    game().endGameFlow();
    EXPECT_FALSE(game().continueMatch);
}

TEST(VersusScreenDrawing, DrawsHeadlessWithTwoCorpusCharacters)
{
    FlowTest::ScreenpackRun run(KVTest::corpusPath(QString()), "data/system.def");
    ASSERT_EQ(run.failure(), "") << run.errors();
    Engine::MGameSystem& game = run.block();
    game.showPlayer1 = game.showPlayer2 = true;
    game.initChars();
    game.humanSide = 1;
    game.matchCounter = 3;
    game.endGameFlow();
    game.loop.ended = false;
    ASSERT_TRUE(Engine::versusCommonLoop(game.loop));
    ASSERT_TRUE(game.startCommonLoop());
    // The teams' members as the match set-up leaves them: the first two with big portraits.
    auto& shown = *static_cast<Engine::MVersusData*>(game.loop.data);
    const Engine::MSelectInfo& select = *game.selectInfo;
    int placed = 0;
    // Takes the first two cells that hold a character whose sprites include 9000,1, the big
    // portrait; cells without a character or without loaded sprites are passed over.
    for (int i = 0; i < select.cellCount() && placed < 2; ++i) {
        Engine::MSelectCell* cell = select.cell(i);
        // The index steps by four, so the two characters land in cells 0 and 4, the first place of
        // each side.
        if (cell->charIndex >= 0 && cell->sprites && cell->sprites->m_sprites->find(9000, 1) >= 0)
            shown.cells[4 * placed++] = cell;
    }
    // With fewer than two such characters the picture would lack a side, so the test stops here.
    ASSERT_EQ(placed, 2);
    for (int f = 0; f < 20; ++f) {
        // The phase goes back to zero before each step, so that each call begins a new pass of the
        // flow.
        game.loop.phase = 0;
        ASSERT_TRUE(game.stepGameFlow());
    }
    EngineTest::RecordingScope recording(Engine::MSize{320, 240});
    game.render();
    EXPECT_GT(recording.recorder.packets.size(), 2u);
    const QImage image = EngineTest::captureFrame(Engine::MSize{320, 240}, [&game] { game.render(); });
    const QString path = EngineTest::saveCapture(image, QStringLiteral("versus-corpus"));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
}

} // namespace
