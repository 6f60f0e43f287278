// Every character of both fixture sets that has its files fights raptor on every stage
// whose sprites are present, for 600 frames of scripted keys; those missing files fail to
// load cleanly or play as well.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include "match/matchrig.h"
#include "support/finiteplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const c_stages[] = {"stages/pacman.def",       "stages/LightHouse1.1.def",        "stages/mrhodesert.def",
                                "stages/outback.def",      "stages/Battle of Hasedo_1.1.def", "stages/STAGE MIZUCHI.def",
                                "stages/ShovelKnight.def", "stages/nolanboulevard.def"};

using EngineTest::finite;

// A match of the character against raptor; empty when it ran its frames, else why not.
std::string play(MatchRig& rig, const char* character, const char* stage)
{
    if (!rig.startMatch(character, "raptor", stage))
        return "start: " + rig.failure();
    double left = 1e9;
    double right = -1e9;
    for (int f = 0; f < 600; ++f) {
        const Engine::MPlayer* one = rig.player(1);
        if (!one)
            return "no player 1";
        MatchRig::scriptKeys(f, *one);
        if (!rig.runFrames(1))
            return "frame " + std::to_string(f) + ": " + rig.failure();
        if (!finite(*one) || !rig.player(2) || !finite(*rig.player(2)))
            return "not a number at frame " + std::to_string(f);
        left = std::min(left, one->pos.x);
        right = std::max(right, one->pos.x);
    }
    // The keys moved player 1.
    if (right - left < 10)
        return "player 1 did not walk: x from " + std::to_string(left) + " to " + std::to_string(right);
    return {};
}

class FixtureMatch : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FixtureMatch, PlaysOnEveryStage)
{
    for (const char* stage : c_stages) {
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        const std::string failure = play(rig, GetParam(), stage);
        EXPECT_EQ(failure, "") << GetParam() << " on " << stage;
    }
}

INSTANTIATE_TEST_SUITE_P(Complete, FixtureMatch, ::testing::ValuesIn(MatchRig::completeCharacters()));

TEST(FixtureMatch, IncompleteCharactersFailCleanlyOrPlay)
{
    for (const char* character : MatchRig::incompleteCharacters()) {
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        const std::string failure = play(rig, character, "stages/pacman.def");
        const bool clean = failure.empty() || failure.rfind("start: ", 0) == 0;
        EXPECT_TRUE(clean) << character << ": " << failure;
        std::printf("%s: %s\n", character, failure.empty() ? "plays" : failure.substr(0, 200).c_str());
    }
}

} // namespace
