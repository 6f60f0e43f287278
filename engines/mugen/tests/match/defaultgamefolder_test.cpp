// The emulator's own game folder, with nothing else but the fixture sets' characters, runs
// every complete character: 600 frames of scripted keys that walk, crouch and jump it through
// the folder's common states, then a match to a knock-out with both sides computer-controlled.
// Its screens are drawn from its own files and saved for people to look at.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/screens/mfightscreen.h"

#include "match/matchrig.h"
#include "support/finiteplayer.h"
#include "support/screencapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

using Engine::MGameSystem;

const char* const c_stage = "stages/plain.def";
const Engine::MSize c_screen{320, 240};

using EngineTest::finite;

// The live explods drawn from the fight screen's common effects: hit and guard sparks.
int sparks()
{
    const MGameSystem& s = *Engine::g_system;
    if (!s.explods || !s.fightScreen || !s.fightScreen->commonFxSprites)
        return 0;
    int count = 0;
    for (unsigned i = 0; i < s.explods->capacity(); ++i) {
        const Engine::MExplod* e = s.explods->slot(int(i));
        count += e && e->active && e->sprites == s.fightScreen->commonFxSprites;
    }
    return count;
}

// Frames until `done` holds, at most `limit`; empty when it came, else why not.
std::string runUntil(MatchRig& rig, const std::function<bool()>& done, int limit, const char* what)
{
    for (int f = 0; f < limit; ++f) {
        if (done())
            return {};
        if (!rig.runFrames(1))
            return std::string("frame ") + std::to_string(f) + " before " + what + ": " + rig.failure();
        if (!rig.player(1) || !rig.player(2) || !finite(*rig.player(1)) || !finite(*rig.player(2)))
            return std::string("no player or not a number before ") + what;
    }
    return done() ? std::string() : std::string("no ") + what + " in " + std::to_string(limit) + " frames";
}

// The scripted keys: empty when player 1 stood, walked, crouched and jumped (leaving the
// ground, or through the jump's start and landing states), else what it did not do. Gilius
// does not jump: its jump speeds are 0 and its commands give no jump.
std::string scripted(MatchRig& rig, bool jumps)
{
    std::set<int> states;
    double left = 1e9;
    double right = -1e9;
    double top = 0;
    for (int f = 0; f < 600; ++f) {
        const Engine::MPlayer* one = rig.player(1);
        if (!one)
            return "no player 1";
        MatchRig::scriptKeys(f, *one);
        if (!rig.runFrames(1))
            return "frame " + std::to_string(f) + ": " + rig.failure();
        if (!finite(*one) || !rig.player(2) || !finite(*rig.player(2)))
            return "not a number at frame " + std::to_string(f);
        if (Engine::g_system->roundState != MGameSystem::RoundFight)
            continue;
        states.insert(one->stateNo);
        left = std::min(left, one->pos.x);
        right = std::max(right, one->pos.x);
        top = std::min(top, one->pos.y);
    }
    std::string missing;
    for (int state : {0, 20})
        if (!states.count(state))
            missing += " state " + std::to_string(state);
    if (jumps && top > -10 && !(states.count(40) && states.count(52)))
        missing += " jumped";
    // A long crouching animation may outlast the ten frames the key is held.
    if (!states.count(10) && !states.count(11))
        missing += " crouched";
    if (right - left < 10)
        missing += " walked from " + std::to_string(left) + " to " + std::to_string(right);
    return missing;
}

// Both sides computer-controlled to a knock-out: the loser lies down knocked out, the
// winner takes its win pose. Life is cut to a tenth once the fight starts, so that the
// knock-out comes within the test's time.
std::string knockOut(MatchRig& rig)
{
    rig.computerControlled(8);
    // Both generators: the game's own is seeded from the clock at start, and the characters'
    // Random draws from it, so an unseeded run can take another path to the knock-out.
    Engine::g_system->matchRng.seed(7919);
    Engine::g_system->rng.seed(7919);
    std::string failure = runUntil(rig, [] { return Engine::g_system->roundState == MGameSystem::RoundFight; }, 600,
                                   "the fight");
    if (!failure.empty())
        return failure;
    for (int slot = 1; slot <= 2; ++slot)
        rig.player(slot)->setLife(std::max(1, rig.player(slot)->lifeMax / 10));
    failure = runUntil(rig, [&rig] { return !rig.player(1)->alive || !rig.player(2)->alive; }, 60 * 90, "knock-out");
    if (!failure.empty())
        return failure;
    Engine::MPlayer* loser = rig.player(rig.player(1)->alive ? 2 : 1);
    Engine::MPlayer* winner = rig.player(rig.player(1)->alive ? 1 : 2);
    failure = runUntil(rig, [loser] { return loser->stateNo == 5150; }, 600, "knocked-out player lying in 5150");
    if (!failure.empty())
        return failure;
    // The round waits for both to be ready (at most 900 frames), then shows the win pose:
    // 180, which a character of its own often turns into one of several (181, 182 ...).
    failure = runUntil(rig, [winner] { return winner->stateNo >= 180 && winner->stateNo < 190; }, 1200, "win pose");
    return failure.empty() ? failure
                           : failure + " (round state " + std::to_string(Engine::g_system->roundState) + ", winner in "
                                 + std::to_string(winner->stateNo) + ", loser in " + std::to_string(loser->stateNo) + ")";
}

class DefaultGameFolderMatch : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DefaultGameFolderMatch, ScriptedKeysThenAKnockOut)
{
    {
        MatchRig rig{MatchRig::DefaultGameFolder{}};
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch(GetParam(), "raptor", c_stage)) << rig.failure();
        EXPECT_EQ(scripted(rig, std::string(GetParam()) != "gilius"), "");
    }
    MatchRig rig{MatchRig::DefaultGameFolder{}};
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch(GetParam(), "raptor", c_stage)) << rig.failure();
    EXPECT_EQ(knockOut(rig), "");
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

INSTANTIATE_TEST_SUITE_P(BothSets, DefaultGameFolderMatch, ::testing::ValuesIn(MatchRig::completeCharacters()),
                         testName);

// A screen of the flow started on its own and shown for some frames.
void showScreen(bool (*factory)(Engine::MCommonLoop&), int frames)
{
    MGameSystem& game = *Engine::g_system;
    game.endGameFlow();
    game.loop.ended = false;
    ASSERT_TRUE(factory(game.loop));
    ASSERT_TRUE(game.startCommonLoop());
    for (int f = 0; f < frames; ++f) {
        game.loop.phase = 0;
        ASSERT_TRUE(game.stepGameFlow());
    }
}

// The share of pixels that are not black: a screen drawn from the folder's sprites fills most
// of the picture.
double lit(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += qGray(image.pixel(x, y)) > 8;
    return count / double((image.height() / 2) * (image.width() / 2));
}

void capture(const char* name, double atLeast)
{
    const QImage image = EngineTest::captureFrame(c_screen, [] { Engine::g_system->render(); });
    const QString path = EngineTest::saveCapture(image, QString::fromLatin1(name));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GE(lit(image), atLeast) << name << ": " << path.toStdString();
}

TEST(DefaultGameFolderScreens, TitleSelectVersusFightAndVictory)
{
    MatchRig rig{MatchRig::DefaultGameFolder{}};
    ASSERT_TRUE(rig.started()) << rig.failure();
    MGameSystem& game = *Engine::g_system;
    game.showPlayer1 = game.showPlayer2 = true;
    showScreen(Engine::modeSelectionCommonLoop, 30);
    capture("default-title", 0.9);
    game.initChars();
    showScreen(Engine::charSelectionCommonLoop, 30);
    capture("default-select", 0.9);
    showScreen(Engine::versusCommonLoop, 30);
    capture("default-versus", 0.9);

    game.endGameFlow();
    ASSERT_TRUE(rig.startMatch("raptor", "ryuu", c_stage)) << rig.failure();
    rig.computerControlled(8);
    // Both generators: the game's own is seeded from the clock at start, and the characters'
    // Random draws from it, so an unseeded run can take another path to the knock-out.
    Engine::g_system->matchRng.seed(7919);
    Engine::g_system->rng.seed(7919);
    ASSERT_EQ(runUntil(rig, [] { return sparks() > 0; }, 60 * 60, "spark"), "");
    // The spark a few frames on, grown.
    ASSERT_TRUE(rig.runFrames(2)) << rig.failure();
    capture("default-fight", 0.9);
    game.endGameFlow();
    showScreen(Engine::victoryCommonLoop, 30);
    capture("default-victory", 0.9);
}

} // namespace
