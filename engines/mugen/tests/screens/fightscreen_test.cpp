// The fight screen definition's required files and sections.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/screens/mfightscreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each case gets one step further than the one before: no [Files] section, a section without sff,
// then an sff entry whose file doesn't exist. The comparison is exact, so a second message after
// the first would fail too.
TEST(FightScreen, EachMissingPartEndsTheReadingWithItsMessage)
{
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        {"[Lifebar]\n", "Missing files info\n"},
        {"[Files]\nsnd = x.snd\n", "Can't read Files|sff\n"},
        {"[Files]\nsff = none.sff\n", "Can't find file none.sff\n"},
    };
    for (const auto& c : cases) {
        // A new folder and scope for each case keep the files and collected errors of one case out
        // of the next.
        FlowTest::GameFolder game(FlowTest::configText());
        game.write(QStringLiteral("data/fight.def"), c.text);
        FlowTest::BlockScope scope(game.path());
        auto fight = std::make_unique<Engine::MFightScreen>();
        // The joined path has no separator added, so the folder's path has to end with one.
        const QByteArray path = game.path().toLocal8Bit() + "data/fight.def";
        EXPECT_FALSE(fight->fromFile(path.constData(), false)) << c.text;
        EXPECT_EQ(scope.errors(), c.message) << c.text;
        fight->destroy();
    }
}

TEST(FightScreen, AMissingFileNamesItsPath)
{
    FlowTest::GameFolder game(FlowTest::configText());
    FlowTest::BlockScope scope(game.path());
    auto fight = std::make_unique<Engine::MFightScreen>();
    // The message repeats the path as it was passed in.
    EXPECT_FALSE(fight->fromFile("/nowhere/fight.def", false));
    EXPECT_EQ(scope.errors(), "Can't open /nowhere/fight.def\n");
}

} // namespace

namespace {

using Engine::MBarSpan;
using Engine::MLifeParts;

// Lengths are the bar's width times life over maximum, rounded down: 500 of 1000 on a width of 127
// gives a = 63, and 1000 gives b = 127. Front and red part meet at r = 64, which is 10 + 64 = 74
// on the right bar and 1 - 64 = -63 on the left one. A clip's y lies one past its last pixel,
// hence 138 for a bar ending at 137. A maximum of 0 gives empty parts.
TEST(FightScreenDrawing, LifeBarsShowTheFrontAndTheDelayedRedPart)
{
    // A bar from 0 toward -127, and one from 10 toward 137.
    const MBarSpan left{0, -127, -127, 0, 0};
    const MBarSpan right{10, 137, 10, 137, 0};
    const struct
    {
        MBarSpan span;
        int lifeBar, redLife, lifeMax;
        int a, b, r;
        bool front, mid;
        int frontFrom, frontTo, midFrom, midTo;
    } cases[] = {
        {left, 500, 1000, 1000, 63, 127, 64, true, true, -63, 1, -127, -63},
        {left, 0, 500, 1000, 0, 63, 0, false, true, 0, 1, -63, 1},
        {left, 700, 700, 1000, 88, 88, 88, true, false, -88, 1, -88, -87},
        {left, 500, 900, 0, 0, 0, 0, false, false, 0, 1, 0, 1},
        {right, 500, 1000, 1000, 63, 127, 64, true, true, 10, 74, 74, 138},
    };
    for (const auto& c : cases) {
        const MLifeParts p = MLifeParts::of(c.span.width(), c.lifeBar, c.redLife, c.lifeMax);
        EXPECT_EQ(p.a, c.a) << c.lifeBar << "/" << c.lifeMax;
        EXPECT_EQ(p.b, c.b);
        EXPECT_EQ(p.r, c.r);
        EXPECT_EQ(p.front, c.front);
        EXPECT_EQ(p.mid, c.mid);
        // Clips are compared only for parts that are drawn; the numbers in the other rows are
        // placeholders.
        if (p.front) {
            EXPECT_EQ(p.frontClip(c.span).x, c.frontFrom);
            EXPECT_EQ(p.frontClip(c.span).y, c.frontTo);
        }
        if (p.mid) {
            EXPECT_EQ(p.midClip(c.span).x, c.midFrom);
            EXPECT_EQ(p.midClip(c.span).y, c.midTo);
        }
    }
}

// Position and range are both scaled: 140 * 2 = 280 for the start and (140 - 127) * 2 = 26 for the
// end. As the end lies below the start, lo and hi swap them and the span counts as reversed.
TEST(FightScreenDrawing, TheBarSpanIsTheRangeScaledAndOrdered)
{
    Engine::MLifeBar bar{};
    bar.pos = Engine::MIntPair{140, 12};
    bar.range[0] = 0;
    bar.range[1] = -127;
    const MBarSpan s = bar.span(2.0f);
    EXPECT_EQ(s.start, 280);
    EXPECT_EQ(s.end, 26);
    EXPECT_EQ(s.lo, 26);
    EXPECT_EQ(s.hi, 280);
    EXPECT_EQ(s.y, 24);
    EXPECT_TRUE(s.reversed());
}

TEST(FightScreenDrawing, TimerAndPowerCountersText)
{
    char text[64];
    const struct
    {
        int roundTime, framesPerCount;
        const char* shown;
    } timers[] = {{-1, 60, "o"}, {5940, 60, "99"}, {59, 60, "0"}, {100, 0, "o"}};
    // Whole counts are shown, rounded down: 5940 / 60 is 99 and 59 / 60 is 0. A negative time or
    // zero frames per count gives "o" instead of a number.
    for (const auto& t : timers) {
        Engine::MFightScreen::timerText(t.roundTime, t.framesPerCount, text);
        EXPECT_STREQ(text, t.shown) << t.roundTime;
    }
    const struct
    {
        int power;
        const char* shown;
    } powers[] = {{2999, "2"}, {0, "0"}, {3000, "3"}};
    // The counter shows full thousands, so 2999 is still 2.
    for (const auto& p : powers) {
        Engine::MFightScreen::powerText(p.power, text);
        EXPECT_STREQ(text, p.shown) << p.power;
    }
}

} // namespace
