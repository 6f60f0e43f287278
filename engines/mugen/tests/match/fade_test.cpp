// Screen fades: the darkness of each tick, the end of a fade and the switch that turns
// fades off.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mfade.h"

#include "support/gamefolder.h"

#include <gtest/gtest.h>

namespace {

using Engine::MFade;

TEST(Fade, RunsItsTicksAndEnds)
{
    MFade in;
    in.start(MFade::Band, false, 10, 8);
    in.update(true);
    EXPECT_FLOAT_EQ(in.amount, 0.9f);
    // The update above was tick 1 (1 - 1/10 = 0.9), so this runs ticks 2 to 10; the kind stays
    // Band at darkness 0 until an eleventh update clears it.
    for (int i = 2; i <= 10; ++i)
        in.update(true);
    EXPECT_FLOAT_EQ(in.amount, 0.0f);
    EXPECT_EQ(in.kind, MFade::Band);
    in.update(true);
    EXPECT_EQ(in.kind, MFade::None);

    // The other direction darkens: one tick of four gives 1/4 = 0.25.
    MFade out;
    out.start(MFade::Band, true, 4, 0);
    out.update(true);
    EXPECT_FLOAT_EQ(out.amount, 0.25f);

    // A fade of zero ticks ends on its first update.
    MFade empty;
    empty.start(MFade::Band, true, 0, 8);
    empty.update(true);
    EXPECT_EQ(empty.kind, MFade::None);
}

TEST(Fade, StartsOnlyWithFadesOn)
{
    FlowTest::GameFolder folder(FlowTest::configText());
    FlowTest::BlockScope block(folder.path());
    Engine::MGameSystem& s = block.block();
    ASSERT_TRUE(s.createMatchRecords());
    s.fade(true, 12, 30);
    EXPECT_EQ(s.screenFade->kind, MFade::Band);
    EXPECT_EQ(s.screenFade->param, 30);
    EXPECT_TRUE(s.fadeRunning());
    // Ends the running fade first, so that the last check depends only on noFades keeping a new
    // one from starting.
    s.resetFade();
    s.noFades = true;
    s.fade(true, 12);
    EXPECT_FALSE(s.fadeRunning());
}

} // namespace
