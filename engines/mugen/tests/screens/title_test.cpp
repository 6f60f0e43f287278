// The title screen on the 3S screenpack: moving through the available modes, the menu's
// scroll, the info box, the demo, Escape and the bottom bar, then a frame drawn headless.
#include "screens/menukeys.h"
#include "support/screencapture.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/screens/mmodeselect.h"
#include "engine/screens/mmotif.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Engine::MCommonLoop;
using Engine::MModeSelectData;

using namespace MenuKeys;

// The title screen is driven through the flow's loop: start() begins it on a freshly loaded
// screenpack, frame() feeds it input and advances it once, and the tests read the result from the
// screen's data. Choices travel through the game block, with menuChoice giving the item to start
// at and endGameFlow() writing the chosen one back. Tests that need other conditions change the
// loaded motif or the block before start(). The Escape and drawing tests step the real flow
// instead of using frame().
class Title : public testing::Test
{
protected:
    Title()
        : run(KVTest::fixturePath(QString()), "data/3S/system.def")
    {
    }
    // A fatal failure here keeps the test body from running on a block that did not load.
    void SetUp() override { ASSERT_EQ(run.failure(), "") << run.errors(); }

    Engine::MGameSystem& game() const { return run.block(); }
    MCommonLoop& loop() const { return game().loop; }
    // Valid only while the title runs, from start() to endGameFlow(): the loop's data is untyped
    // and belongs to the current screen.
    MModeSelectData& data() const { return *static_cast<MModeSelectData*>(loop().data); }

    void start()
    {
        ASSERT_TRUE(game().beginGameFlow(MCommonLoop::ModeSelect, false));
    }
    // One frame of the screen with the loop's input words as the flow leaves them.
    void frame(int buttons, int keyboardKey = 0, int player = 0)
    {
        loop().buttons = buttons;
        loop().keyboardKey = keyboardKey;
        loop().inputPlayer = player;
        loop().postInput(&loop());
        loop().postFrame(&loop());
        ++loop().frameCount;
    }
    // An item with an empty name counts as unavailable. The change stays in this test, as the
    // fixture loads the screenpack anew for the next.
    void hide(int item) { game().motif->titleScreen.itemNames[item][0] = '\0'; }

    FlowTest::ScreenpackRun run;
};

TEST_F(Title, MovesThroughTheAvailableItemsWrappingAround)
{
    hide(4);
    hide(6);
    // With 4 and 6 hidden, a step from 3 lands on 5 and back. 10 is the last item and wraps to 0,
    // and Up with Down cancel out.
    const struct
    {
        int from;
        int buttons;
        int to;
    } cases[] = {
        {3, Down, 5}, {5, Up, 3}, {0, Up, 10}, {10, Down, 0}, {2, Up | Down, 2}, {7, 0, 7},
    };
    for (const auto& c : cases) {
        // Set before start(), which takes the highlighted item from it.
        game().menuChoice = c.from;
        start();
        EXPECT_EQ(data().current, c.from);
        frame(c.buttons);
        EXPECT_EQ(data().current, c.to) << c.from << " " << c.buttons;
        EXPECT_FALSE(data().chosen);
        game().endGameFlow();
    }
}

TEST_F(Title, AnUnavailableLastChoiceMovesToTheNextItem)
{
    hide(4);
    game().menuChoice = 4;
    start();
    EXPECT_EQ(data().current, 5);
}

TEST_F(Title, AButtonChoosesTheItemForItsSideAndFadesOut)
{
    start();
    frame(Down);
    frame(ButtonA, 0, 1);
    EXPECT_TRUE(data().chosen);
    // The side counts from one: input player 1 gives side 2 here and startSide 1 after the flow
    // ends.
    EXPECT_EQ(data().side, 2);
    EXPECT_TRUE(loop().ended);
    // The loop is marked as ended but still has the fade out to run.
    EXPECT_EQ(loop().endCountdown, game().motif->titleScreen.fadeOutTime);
    // Chosen, the menu no longer moves.
    frame(Down);
    EXPECT_EQ(data().current, 1);
    game().endGameFlow();
    EXPECT_EQ(game().menuChoice, 1);
    EXPECT_EQ(game().startSide, 1);
}

TEST_F(Title, TheMenuScrollsOneSpacingPastTheVisibleItems)
{
    Engine::MTitleScreen& title = game().motif->titleScreen;
    title.visibleItems = 5;
    title.itemSpacing.y = 13;
    game().menuChoice = 0;
    start();
    for (int i = 0; i < 5; ++i)
        frame(Down);
    EXPECT_EQ(data().current, 5);
    // Items 0 to 4 fit, so reaching item 5 moves the list by one spacing of 13.
    EXPECT_EQ(data().scrollTarget, 13);
    // The scroll follows its target over several frames, so it gets 30 idle ones to arrive.
    for (int i = 0; i < 30; ++i)
        frame(0);
    EXPECT_EQ(data().scroll, 13);
    for (int i = 0; i < 5; ++i)
        frame(Up);
    EXPECT_EQ(data().scrollTarget, 0);
}

TEST_F(Title, TheInfoKeyOpensTheBoxAndHoldsTheMenu)
{
    start();
    frame(0, MModeSelectData::InfoKey);
    EXPECT_TRUE(data().open);
    EXPECT_TRUE(data().animating);
    // The frames let the box finish moving, while the held Down shows that an open box keeps the
    // menu at item 0.
    for (int i = 0; i < 200; ++i)
        frame(Down);
    EXPECT_EQ(data().current, 0);
    EXPECT_EQ(data().boxPos[1], data().shownPos[1]);
    EXPECT_FLOAT_EQ(data().progress, 1.0f);
    // The same key closes the box again, and progress runs back from 1 to 0.
    frame(0, MModeSelectData::InfoKey);
    for (int i = 0; i < 200; ++i)
        frame(0);
    EXPECT_FALSE(data().animating);
    EXPECT_FLOAT_EQ(data().progress, 0.0f);
}

TEST_F(Title, WithoutCharactersTheDemoNeverStarts)
{
    game().motif->demoMode.titleWaitTime = 600;
    start();
    for (int i = 0; i < 700; ++i) {
        frame(0);
        // frame() leaves the idle count alone, so it is raised here, well past the wait of 600.
        ++loop().idleTicks;
    }
    EXPECT_FALSE(data().chosen);
    EXPECT_FALSE(game().motif->demoActive);
}

TEST_F(Title, AfterADemoTheTitleStartsAtArcade)
{
    // A finished demo outweighs the remembered choice: the title starts at 0, not 7, and clears
    // the flag.
    game().menuChoice = 7;
    game().motif->demoActive = true;
    start();
    EXPECT_EQ(data().current, 0);
    EXPECT_FALSE(game().motif->demoActive);
}

TEST_F(Title, EscapeChoosesExitAndEndsTheRunAtOnce)
{
    start();
    // The key goes through the input system, not frame(), so the whole flow step has to pick it
    // up.
    Engine::MInputSystem::keyPressed(Qt::Key_Escape, 0, true);
    loop().phase = 0;
    // False means the run is over within this step, without waiting for a fade.
    EXPECT_FALSE(game().stepGameFlow());
    EXPECT_EQ(game().menuChoice, 10);
    EXPECT_TRUE(loop().ended || loop().id == MCommonLoop::None);
}

TEST_F(Title, TheBottomBarNamesTheEmulatorAndItsVersion)
{
    char text[64];
    MModeSelectData::versionText(text, sizeof text);
    EXPECT_STREQ(text, "Velmora 0.1.0 Beta 1");
    start();
    EXPECT_NE(std::strstr(data().infoText, "Velmora 0.1.0 Beta 1 (2022.08.01)"), nullptr);
    EngineTest::RecordingScope screen(Engine::MSize{320, 240});
    data().render(game(), loop());
    // The band under the texts, then the box cursor of the highlighted item before it.
    ASSERT_FALSE(screen.recorder.fills.empty());
    const auto band = screen.recorder.fills.back();
    // On a screen 240 high the band starts at 233; its right edge, 319, is the last column of 320.
    EXPECT_EQ(band.rect.y1, 240 - 2 - 5);
    EXPECT_EQ(band.rect.x2, 319);
    EXPECT_FALSE(screen.recorder.packets.empty());
}

TEST_F(Title, DrawsHeadless)
{
    start();
    for (int i = 0; i < 30; ++i) {
        loop().phase = 0;
        ASSERT_TRUE(game().stepGameFlow());
    }
    const QImage image = EngineTest::captureFrame(Engine::MSize{320, 240}, [this] { game().render(); });
    // Saved before the checks, so a failure can name the picture to look at.
    const QString path = EngineTest::saveCapture(image, QStringLiteral("title-3s"));
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    // The screen is not all black.
    int lit = 0;
    // Every fourth pixel both ways is enough: 320 x 240 gives 4800 samples, of which more than 100
    // must be brighter than 16.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            lit += qGray(image.pixel(x, y)) > 16;
    EXPECT_GT(lit, 100);
}

} // namespace
