// Every character of both fixture sets that loads fights raptor through the real fight frame,
// both computer-controlled at levels 1, 4 and 8, for 600 frames on two stages: no critical
// error, positions stay numbers, and the AI moves raptor about.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include "match/matchrig.h"

#include "support/finiteplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const c_stages[] = {"stages/pacman.def", "stages/mrhodesert.def"};
const int c_levels[] = {1, 4, 8};

using EngineTest::finite;

// 600 frames of the started match; empty when they ran, else why not. Raptor's states in the
// fight go to `states`.
std::string play(MatchRig& rig, std::set<int>& states)
{
    for (int f = 0; f < 600; ++f) {
        if (!rig.runFrames(1))
            return "frame " + std::to_string(f) + ": " + rig.failure();
        const Engine::MPlayer* one = rig.player(1);
        const Engine::MPlayer* two = rig.player(2);
        if (!one || !two || !finite(*one) || !finite(*two))
            return "no player or not a number at frame " + std::to_string(f);
        if (Engine::g_system->roundState == Engine::MGameSystem::RoundFight)
            states.insert(two->stateNo);
    }
    return {};
}

std::vector<const char*> loadableCandidates()
{
    std::vector<const char*> names = MatchRig::completeCharacters();
    const std::vector<const char*>& incomplete = MatchRig::incompleteCharacters();
    names.insert(names.end(), incomplete.begin(), incomplete.end());
    return names;
}

bool complete(const char* character)
{
    const std::vector<const char*>& names = MatchRig::completeCharacters();
    return std::find(names.begin(), names.end(), std::string(character)) != names.end();
}

// The engine's reason in a failed start ("Exit with an error.", its error lines, a blank line,
// the log): the file it cannot read, else the error lines on one line.
std::string whyNotLoaded(const std::string& failure)
{
    const std::size_t start = failure.find('\n') + 1;
    const std::string errors = failure.substr(start, failure.find("\n\n", start) - start);
    std::smatch missing;
    if (std::regex_search(errors, missing, std::regex("Can't read file ([^\n]+)")))
        return "the file " + missing[1].str() + " is missing";
    return std::regex_replace(errors, std::regex("\n"), "; ");
}

class AIFixtureMatch : public ::testing::TestWithParam<const char*>
{
};

TEST_P(AIFixtureMatch, CpuAgainstRaptorAtEveryLevel)
{
    const char* character = GetParam();
    std::set<int> raptorStates;
    for (const char* stage : c_stages) {
        for (int level : c_levels) {
            SCOPED_TRACE(std::string(character) + " on " + stage + " at level " + std::to_string(level));
            MatchRig rig;
            ASSERT_TRUE(rig.started()) << rig.failure();
            if (!rig.startMatch(character, "raptor", stage)) {
                // A character with a file left out that does not load has nothing to fight.
                if (!complete(character))
                    GTEST_SKIP() << "does not load: " << whyNotLoaded(rig.failure());
                FAIL() << "start: " << rig.failure();
            }
            rig.computerControlled(level);
            Engine::g_system->matchRng.seed(std::uint64_t(level) * 7919);
            EXPECT_EQ(play(rig, raptorStates), "");
        }
    }
    // Left alone, raptor would only stand: the AI walks, jumps or attacks with it.
    EXPECT_GT(raptorStates.size(), 3u);
}

std::string testName(const ::testing::TestParamInfo<const char*>& info)
{
    // The character's own folder: "DC/Nightwing/Nightwing.def" is "Nightwing".
    std::string name = info.param;
    if (const std::size_t file = name.rfind('/'); file != std::string::npos)
        name = name.substr(0, file);
    name = name.substr(name.rfind('/') + 1);
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(BothSets, AIFixtureMatch, ::testing::ValuesIn(loadableCandidates()), testName);

} // namespace
