// The options screen on the 3S screenpack: the main menu's values, the sub-menus and their
// keys, Load/Save and Default Values through the panel, the joystick switches, and a frame
// drawn headless.
#include "screens/menukeys.h"
#include "support/screencapture.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/moptions.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/screens/moptionsscreen.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

namespace {

using Engine::MCommonLoop;
using Engine::MOptionsScreen;

using namespace MenuKeys;

// The choices run 20, 40, 60, 80, 99 and then -1 for no limit. Both ends hold: down from 20 stays
// at 20 and up from -1 stays at -1.
TEST(OptionsValues, TheRoundTimeStepsThroughItsChoices)
{
    const struct
    {
        int from;
        int direction;
        int to;
    } cases[] = {{99, -1, 80}, {99, 1, -1}, {-1, 1, -1}, {-1, -1, 99}, {80, 1, 99},
                 {20, -1, 20}, {40, -1, 20}, {60, 1, 80}, {20, 1, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(MOptionsScreen::stepTimeLimit(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(OptionsValues, EachValueReadsAsTheScreenShowsIt)
{
    Engine::MOptions o{};
    o.inputValues[1][1] = 5;
    const struct
    {
        // A pointer to member lets one table set different fields; menu and item then name the
        // line of the screen that shows the field.
        int Engine::MOptions::*field;
        int value;
        int menu;
        int item;
        const char* text;
    } cases[] = {
        {&Engine::MOptions::difficulty, 2, 0, 0, "Easy 2"},
        {&Engine::MOptions::difficulty, 4, 0, 0, "Medium 4"},
        {&Engine::MOptions::difficulty, 8, 0, 0, "Hard 8"},
        {&Engine::MOptions::lifePercent, 150, 0, 1, "150%"},
        {&Engine::MOptions::timeLimit, -1, 0, 2, "None"},
        {&Engine::MOptions::speed, -3, 0, 3, "Slow 3"},
        {&Engine::MOptions::speed, 0, 0, 3, "Normal"},
        {&Engine::MOptions::speed, 2, 0, 3, "Fast 2"},
        {&Engine::MOptions::masterPercent, -1, 0, 4, "Off"},
        {&Engine::MOptions::wavPercent, 101, 0, 5, "Max"},
        {&Engine::MOptions::bgmPercent, 50, 0, 6, "50"},
        {&Engine::MOptions::loadSaveChoice, 1, 0, 9, "Save"},
        {&Engine::MOptions::defaultsItem, 0, 0, 10, ""},
        {&Engine::MOptions::team1VS2Life, 200, 1, 0, "200%"},
        {&Engine::MOptions::teamLoseOnKO, 1, 1, 1, "AI keeps fighting"},
    };
    char text[32];
    for (const auto& c : cases) {
        // The options are not reset between rows, so each row writes its own field just before the
        // text is read.
        o.*c.field = c.value;
        MOptionsScreen::valueText(o, c.menu, c.item, 0, text);
        EXPECT_STREQ(text, c.text) << c.menu << " " << c.item;
    }
    const struct
    {
        int type;
        const char* text;
    } joysticks[] = {{0, "Disabled"}, {1, "Enabled"}, {5, "5 button"}, {20, "Sidewinder"}, {22, "PSX Pad"}};
    // Types 0 and 1 read as words, 5 as a number of buttons, and 20 and 22 as device names. The
    // last argument picks the player, whose type sits in inputValues[player][1].
    for (const auto& j : joysticks) {
        o.inputValues[1][1] = j.type;
        MOptionsScreen::valueText(o, 2, 1, 1, text);
        EXPECT_STREQ(text, j.text);
    }
}

// Fixture with the options screen already open on its main menu. The tests press keys through
// frame() and choose(), then read the screen's state and the game's options, which the screen
// changes directly.
class OptionsScreen : public testing::Test
{
protected:
    OptionsScreen()
        : run(KVTest::fixturePath(QString()), "data/3S/system.def")
    {
    }
    void SetUp() override
    {
        ASSERT_EQ(run.failure(), "") << run.errors();
        // As the flow starts a screen.
        loop().ended = false;
        // The factory has to fill in the loop before startCommonLoop() can start the screen.
        ASSERT_TRUE(Engine::optionsCommonLoop(loop()));
        ASSERT_TRUE(game().startCommonLoop());
        ASSERT_EQ(loop().id, MCommonLoop::Options);
        // One frame without input, so that a test's first press follows a released button.
        frame();
    }

    Engine::MGameSystem& game() const { return run.block(); }
    MCommonLoop& loop() const { return game().loop; }
    // Valid only while the options screen is the loop's current one, which SetUp checks through
    // the loop's id.
    MOptionsScreen& screen() const { return *static_cast<MOptionsScreen*>(loop().data); }
    Engine::MOptions& options() const { return game().options; }

    // Runs one frame by hand: input words first, then the two hooks, then the count. Escape goes
    // in as a key code only.
    void frame(int buttons = 0, int keyboardKey = 0, int player = 0)
    {
        loop().buttons = buttons;
        loop().keyboardKey = keyboardKey;
        loop().inputPlayer = player;
        loop().postInput(&loop());
        loop().postFrame(&loop());
        ++loop().frameCount;
    }
    // The shared cursor to the item, then a press.
    void choose(int item, int buttons = ButtonA)
    {
        // Moves down only and relies on the cursor wrapping to reach items above it. The item must
        // exist, or the loop would not end.
        while (screen().cursor[0] != item)
            frame(Down);
        frame(buttons);
    }

    FlowTest::ScreenpackRun run;
};

TEST_F(OptionsScreen, TheCursorWrapsAndChangesTheValueUnderIt)
{
    EXPECT_EQ(screen().itemCount, 12);
    // Up from the first item wraps to the last, 11 of 12, and Down from there comes back to 0.
    frame(Up);
    EXPECT_EQ(screen().cursor[0], 11);
    // Shared: the other player's cursor follows.
    EXPECT_EQ(screen().cursor[1], 11);
    frame(Down);
    EXPECT_EQ(screen().cursor[0], 0);
    // 1 is the lowest difficulty: Left leaves it alone, and Right goes on to 2.
    options().difficulty = 1;
    frame(Left);
    EXPECT_EQ(options().difficulty, 1);
    frame(Right);
    EXPECT_EQ(options().difficulty, 2);
    // One step up gives no limit, since -1 follows 99.
    choose(2, Right);
    EXPECT_EQ(options().timeLimit, -1);
    // Item 1 lies above the cursor now, so choose() goes down past item 11 and wraps to reach it.
    choose(1, Right);
    EXPECT_EQ(options().lifePercent, 110);
}

TEST_F(OptionsScreen, TheHintedKeysOpenTheSubMenusAndEscapeComesBack)
{
    // Rests the cursor on item 3 without pressing anything, so that the place it returns to later
    // can be told from the place it left.
    choose(3, 0);
    frame(0, F2);
    EXPECT_EQ(screen().menu, MOptionsScreen::Team);
    EXPECT_EQ(screen().cursor[0], 0);
    frame(Right);
    EXPECT_EQ(options().team1VS2Life, 210);
    frame(Down);
    frame(Right);
    frame(Right);
    EXPECT_EQ(options().teamLoseOnKO, 1);
    frame(0, Escape);
    EXPECT_EQ(screen().menu, MOptionsScreen::Main);
    // The cursor the sub-menu was opened from: the key jumped to Team Mode Config.
    EXPECT_EQ(screen().cursor[0], MOptionsScreen::TeamConfig);
    frame(0, F1);
    EXPECT_EQ(screen().menu, MOptionsScreen::Input);
    // A move by the second player in the input menu shifts only that player's cursor: here the two
    // are separate, not shared as in the main menu.
    frame(Down, 0, 1);
    EXPECT_EQ(screen().cursorMode, 2);
    EXPECT_EQ(screen().cursor[1], 1);
    EXPECT_EQ(screen().cursor[0], 0);
}

TEST_F(OptionsScreen, LoadSaveWritesOrReadsTheConfigurationFile)
{
    options().difficulty = 7;
    // Right on this item picks Save, which the options hold as 1; nothing is written until the
    // button is pressed.
    choose(MOptionsScreen::LoadSave, Right);
    EXPECT_EQ(options().loadSaveChoice, 1);
    frame(ButtonA);
    EXPECT_TRUE(screen().panelOpen);
    EXPECT_TRUE(run.folder().read(QStringLiteral("data/mugen.cfg")).contains("Difficulty = 7\n"));
    // Any press closes the panel; Load reads the file back over a changed value.
    frame(ButtonA);
    EXPECT_FALSE(screen().panelOpen);
    // Differs from the 7 in the file, so the 7 at the end can only have come from reading it back.
    options().difficulty = 2;
    frame(Left);
    frame(ButtonA);
    EXPECT_EQ(options().difficulty, 7);
}

TEST_F(OptionsScreen, DefaultValuesAskFirst)
{
    // An answer of 0 stands for pressing the button with no move. That and Left both leave the
    // difficulty at 8; Right chooses yes, and the default of 4 comes back.
    const struct
    {
        int answer;
        int difficulty;
    } cases[] = {{0, 8}, {Left, 8}, {Right, 4}};
    for (const auto& c : cases) {
        // Set again for each case, so that an earlier case cannot decide the result.
        options().difficulty = 8;
        choose(MOptionsScreen::Defaults);
        ASSERT_TRUE(screen().panelOpen);
        // The panel opens on no each time, whatever was answered before.
        EXPECT_FALSE(screen().answerYes);
        if (c.answer)
            frame(c.answer);
        frame(ButtonA);
        EXPECT_FALSE(screen().panelOpen);
        EXPECT_EQ(options().difficulty, c.difficulty) << c.answer;
    }
}

TEST_F(OptionsScreen, ReturnEndsTheScreenUnlessTheButtonIsHeld)
{
    // A press held from the first item up onto Return does not end the screen.
    frame(ButtonA);
    // The button stays down while the cursor wraps up to Return, so this is no new press. The
    // empty frame further down releases it, and the next press counts.
    frame(Up | ButtonA);
    ASSERT_EQ(screen().cursor[0], MOptionsScreen::Return);
    EXPECT_FALSE(loop().ended);
    frame();
    frame(ButtonA);
    EXPECT_TRUE(loop().ended);
}

TEST_F(OptionsScreen, TheJoystickSwitchFollowsTheType)
{
    game().joystickDisabled = true;
    // Each entry holds its own index, so a table copied from here is easy to recognise: entry 5
    // must read 5.
    for (int entry = 0; entry < 13; ++entry)
        game().joyKeys[0][entry] = entry;
    frame(0, F1);
    ASSERT_EQ(screen().menu, MOptionsScreen::Input);
    // The joystick type is the second line of the input menu; Right raises it from 0 to 1 for
    // player 0 only.
    frame(Down);
    frame(Right);
    EXPECT_EQ(options().inputValues[0][1], 1);
    EXPECT_TRUE(game().joystickOn[0]);
    EXPECT_FALSE(game().joystickOn[1]);
    EXPECT_EQ(game().activeJoyKeys[0][5], 5);
    EXPECT_EQ(game().joystickType[0], 1);
    frame(Left);
    EXPECT_FALSE(game().joystickOn[0]);
    EXPECT_EQ(game().activeJoyKeys[0][0], 0);
    // Entry 12 held 12 while the joystick was on, so 0x80 shows that the active table was
    // replaced. Entry 0 alone could not show it, being 0 in both.
    EXPECT_EQ(game().activeJoyKeys[0][12], 0x80);
    EXPECT_EQ(game().joystickType[0], 0);
}

TEST_F(OptionsScreen, DrawsHeadless)
{
    frame(Down);
    frame(Down);
    EngineTest::RecordingScope recording(Engine::MSize{320, 240});
    game().render();
    // The panel's fill and the cursor bar.
    EXPECT_GE(recording.recorder.fills.size(), 2u);
    // The screen is rendered a second time, now into an image, which is saved before it is checked
    // so that the failure message can name the path.
    const QImage image = EngineTest::captureFrame(Engine::MSize{320, 240}, [this] { game().render(); });
    const QString path = EngineTest::saveCapture(image, QStringLiteral("options-3s"));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
}

} // namespace
