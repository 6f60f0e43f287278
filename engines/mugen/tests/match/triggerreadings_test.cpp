// The triggers that read the round logic, the teams, the stage and its camera, evaluated on
// real characters fighting on real stages.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/minstructionscope.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Engine::MGameSystem;
using Engine::MInstructionScope;
using Engine::g_system;

// A trigger text and what it gives for player 1 and player 2.
struct ReadingCase
{
    std::string text;
    float first;
    float second;
};

// The number the text gives in the context; NaN when it does not compile or gives no value.
float evaluate(const std::string& text, Engine::MExecContextInfo* info, const MInstructionScope::ExecContext& context)
{
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    if (Engine::parseExpressionScope(info, text.c_str(), scope, nullptr, Engine::ExpressionAny) != 1)
        return std::nanf("");
    int i = 0;
    float f = 0;
    const MInstructionScope::Result kind = scope.execute(context, i, f, nullptr);
    scope.destroy();
    return kind == MInstructionScope::Int ? float(i) : kind == MInstructionScope::Float ? f : std::nanf("");
}

// In the player's own context.
float of(Engine::MPlayer& player, const std::string& text)
{
    return evaluate(text, player.charData, MInstructionScope::ExecContext{&player, 1, Engine::MPlayer::contextWarning});
}

// In a background controller's context: no player, the stage's units.
float ofStage(const std::string& text)
{
    return evaluate(text, g_system->stage, MInstructionScope::ExecContext{nullptr, 0, nullptr});
}

class TriggerReadings : public ::testing::Test
{
protected:
    void start(const char* stage)
    {
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", "raptor", stage)) << rig.failure();
        ASSERT_TRUE(runUntil([] { return g_system->roundState == MGameSystem::RoundFight; }, 900));
    }
    template <typename Condition>
    bool runUntil(Condition done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            if (!rig.runFrames(1))
                return false;
        }
        return done();
    }
    void expect(const ReadingCase* cases, int count, const char* when)
    {
        for (int i = 0; i < count; ++i) {
            const ReadingCase& c = cases[i];
            EXPECT_FLOAT_EQ(of(*rig.player(1), c.text), c.first) << when << ": " << c.text << " of player 1";
            EXPECT_FLOAT_EQ(of(*rig.player(2), c.text), c.second) << when << ": " << c.text << " of player 2";
        }
    }
    // Both players step right a little a frame, as far as the screen's edges let them, and
    // take the camera along until they reach first and second.
    bool walkRight(double first, double second)
    {
        const double goals[2] = {first, second};
        for (int f = 0; f < 240; ++f) {
            for (int slot = 1; slot <= 2; ++slot)
                rig.player(slot)->pos.x = std::min(goals[slot - 1], rig.player(slot)->pos.x + 2);
            if (!rig.runFrames(1))
                return false;
        }
        return true;
    }
    void knockOutPlayer2()
    {
        rig.player(2)->life = 0;
        ASSERT_TRUE(runUntil([] { return g_system->roundState >= MGameSystem::RoundKO; }, 300)) << rig.failure();
    }

    MatchRig rig;
};

template <int N>
constexpr int count(const ReadingCase (&)[N])
{
    return N;
}

TEST_F(TriggerReadings, RoundResultsFollowTheRoundsAndTheMatch)
{
    start("stages/pacman.def");
    // Two rounds to win, whatever the screenpack says.
    g_system->teams[0]->winsNeeded = g_system->teams[1]->winsNeeded = 2;
    const ReadingCase fighting[] = {
        {"RoundNo", 1, 1},           {"MatchOver", 0, 0},          {"Win", 0, 0},
        {"Lose", 0, 0},              {"DrawGame", 0, 0},           {"WinPerfect", 0, 0},
        {"TeamMode = single", 1, 1}, {"TeamMode = simul", 0, 0},   {"TeamMode != turns", 1, 1},
        {"RoundsExisted", 0, 0},
    };
    expect(fighting, count(fighting), "round 1");

    knockOutPlayer2();
    const ReadingCase knockedOut[] = {
        {"Win", 1, 0},     {"Lose", 0, 1},       {"WinKO", 1, 0},     {"LoseKO", 0, 1},
        {"WinTime", 0, 0}, {"DrawGame", 0, 0},   {"WinPerfect", 1, 0}, {"RoundNo", 1, 1},
        {"MatchOver", 0, 0},
    };
    expect(knockedOut, count(knockedOut), "KO in round 1");

    const auto secondRoundFights = [] {
        return g_system->roundInfo->roundNo == 2 && g_system->roundState == MGameSystem::RoundFight;
    };
    ASSERT_TRUE(runUntil(secondRoundFights, 3000)) << rig.failure();
    const ReadingCase secondRound[] = {{"RoundNo", 2, 2}, {"Win", 0, 0}, {"MatchOver", 0, 0}, {"RoundsExisted", 1, 1}};
    expect(secondRound, count(secondRound), "round 2");

    knockOutPlayer2();
    ASSERT_TRUE(runUntil([] { return g_system->winnerTeam() != 0; }, 600)) << rig.failure();
    const ReadingCase decided[] = {{"MatchOver", 1, 1}, {"Win", 1, 0}, {"RoundNo", 2, 2}};
    expect(decided, count(decided), "match decided");
}

TEST_F(TriggerReadings, TimeOverWithEqualLifeIsADraw)
{
    start("stages/pacman.def");
    g_system->roundInfo->roundTime = 1;
    // The timer ends the fight a frame before the round logic judges the result; the round
    // is held in its win poses (AssertSpecial RoundNotOver, given anew each frame), since
    // this screenpack leaves no time between the end of a round and the next one.
    ASSERT_TRUE(runUntil(
        [] {
            g_system->assertSpecial[1] = true;
            return g_system->roundInfo->koType != 0;
        },
        300))
        << rig.failure();
    const ReadingCase drawn[] = {
        {"DrawGame", 1, 1}, {"Win", 0, 0}, {"Lose", 0, 0}, {"WinTime", 0, 0}, {"WinPerfect", 0, 0},
    };
    expect(drawn, count(drawn), "time over");
}

TEST_F(TriggerReadings, CameraAndStageOfPacman)
{
    start("stages/pacman.def");
    // Nobody moved: the camera stands at the stage's start, the players on the ground.
    const ReadingCase standing[] = {
        {"CameraPos X", 0, 0},
        {"CameraPos Y", 0, 0},
        {"CameraZoom", 1, 1},
        {"Pos Y", 0, 0},
        {"StageVar(info.name) = \"Pac-Man\"", 1, 1},
        {"StageVar(info.name) = \"pac-man\"", 1, 1},
        {"StageVar(info.name) != \"Mrho Desert\"", 1, 1},
        {"StageVar(info.author) = \"Lemniscate\"", 0, 0},
        {"BottomEdge - TopEdge", 240, 240},
    };
    expect(standing, count(standing), "pacman");

    // Two elements have id 1: the reading takes the first of them.
    const int index = g_system->findBGByID(1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Engine::MTriggerReadings::backgroundElement(1), g_system->stage->bgDef->elements->itemAt(index));
    EXPECT_EQ(Engine::MTriggerReadings::backgroundElement(1)->name, std::string("ghostred"));
    EXPECT_EQ(Engine::MTriggerReadings::backgroundElement(99), nullptr);
    // The stage's own actions, as a background controller asks for them.
    EXPECT_FLOAT_EQ(ofStage("AnimExist(410)"), 1);
    EXPECT_FLOAT_EQ(ofStage("AnimExist(409)"), 0);

    // The camera follows the players far to the right.
    ASSERT_TRUE(walkRight(150, 250)) << rig.failure();
    const float cameraX = g_system->camera->cameraX;
    EXPECT_GT(cameraX, 100);
    EXPECT_FLOAT_EQ(of(*rig.player(1), "CameraPos X"), cameraX);
    EXPECT_FLOAT_EQ(of(*rig.player(2), "Pos X"), float(rig.player(2)->pos.x) - cameraX);
    EXPECT_FLOAT_EQ(float(g_system->screenOriginX()), cameraX);
}

TEST_F(TriggerReadings, StageUnitsOfAHighResolutionStage)
{
    // mrhodesert is 1280 wide: a background controller reads in its units, a character in
    // its own 320.
    start("stages/mrhodesert.def");
    Engine::MPlayer& first = *rig.player(1);
    const std::string self = "playerid(" + std::to_string(int(first.id)) + "), ";
    const float zOffset = 660;
    EXPECT_FLOAT_EQ(ofStage(self + "Pos Y"), zOffset);
    const float stageUnits = 1280 / 320.0f;
    const float x = float(first.pos.x) - g_system->camera->cameraX;
    EXPECT_FLOAT_EQ(ofStage(self + "Pos X"), x * stageUnits);
    EXPECT_FLOAT_EQ(of(first, "Pos X"), x);
    EXPECT_FLOAT_EQ(ofStage("CameraPos X"), 0);
    EXPECT_FLOAT_EQ(ofStage("StageVar(info.displayname) = \"Mrho Desert\""), 1);
    EXPECT_FLOAT_EQ(of(first, "Pos Y"), 0);
    EXPECT_FLOAT_EQ(of(first, "StageVar(info.author) = \"Lemniscate\""), 1);
}

TEST_F(TriggerReadings, HitDefAttrReadsTheAttackOfTheMove)
{
    start("stages/pacman.def");
    const ReadingCase idle[] = {{"HitDefAttr = SCA, AA", 0, 0}, {"HitDefAttr != SCA, AA", 1, 1}};
    expect(idle, count(idle), "standing");
    // ryuu's standing light punch, state 200: its HitDef ("attr = S, NA") on the second element.
    rig.player(1)->changeState(200);
    ASSERT_TRUE(runUntil([this] { return rig.player(1)->hitDef.active; }, 30)) << rig.failure();
    const ReadingCase punching[] = {
        {"HitDefAttr = S, NA", 1, 0},  {"HitDefAttr = SCA, AA", 1, 0}, {"HitDefAttr = C, NA", 0, 0},
        {"HitDefAttr = S, HA", 0, 0},  {"HitDefAttr != S, NA", 0, 1},
    };
    expect(punching, count(punching), "light punch");
}

// A statedef added to the player's character, as a later state file adds its own.
bool addStates(Engine::MPlayer& player, const char* text)
{
    Engine::MFile file;
    std::string copy = text;
    Engine::MTextFile states;
    return file.open(&copy[0], copy.size(), false) && states.load(file, Engine::MTextFile::KeepLineNumbers)
           && player.charData->parseStateDefs(&states, "placed.cns");
}

TEST_F(TriggerReadings, PosSetPlacesByTheCameraWherePlayersTookIt)
{
    start("stages/pacman.def");
    // Players far to the right take the camera along.
    ASSERT_TRUE(walkRight(150, 250)) << rig.failure();
    const float cameraX = g_system->camera->cameraX;
    ASSERT_GT(cameraX, 100);
    EXPECT_FLOAT_EQ(float(g_system->screenOriginX()), cameraX);
    // ryuu is 320 wide, as the game: its x 0 and 25 are the camera's x and 25 to the right.
    ASSERT_TRUE(addStates(*rig.player(1), "[Statedef 9900]\ntype = S\nctrl = 0\n"
                                          "[State 9900, placed]\ntype = PosSet\ntrigger1 = 1\nx = 25\n"));
    rig.player(1)->changeState(9900);
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_NEAR(rig.player(1)->pos.x, double(g_system->camera->cameraX) + 25, 1.0);
}

// Ryuu and sonic fight together: ryuu's TagOut makes its Standby 1, sonic's TagIn with
// partnerstateno brings it back (0). Both restart the state as a state change does.
TEST(TagTriggers, StandbyFollowsTagOutAndThePartnersTagIn)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startTeamMatch(true, {"ryuu", "sonic"}, "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    Engine::MPlayer& ryuu = *rig.player(1);
    Engine::MPlayer& sonic = *rig.player(3);
    // TagOut runs while ryuu is not yet out, TagIn on sonic's first pass only.
    ASSERT_TRUE(addStates(ryuu, "[Statedef 9910]\ntype = S\nctrl = 0\n[State 9910, out]\ntype = TagOut\n"
                                "trigger1 = Standby = 0\n[State 9910, back]\ntype = ChangeState\ntrigger1 = 1\n"
                                "value = 0\n"));
    ASSERT_TRUE(addStates(sonic, "[Statedef 9911]\ntype = S\nctrl = 0\n[State 9911, pass]\ntype = VarAdd\n"
                                 "trigger1 = 1\nv = 59\nvalue = 1\n[State 9911, in]\ntype = TagIn\n"
                                 "trigger1 = var(59) = 1\npartnerstateno = 0\n[State 9911, back]\ntype = ChangeState\n"
                                 "trigger1 = 1\nvalue = 0\n"));
    sonic.var[59] = 0;
    EXPECT_FLOAT_EQ(of(ryuu, "Standby"), 0);
    ryuu.changeState(9910);
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_FLOAT_EQ(of(ryuu, "Standby"), 1);
    EXPECT_FLOAT_EQ(of(sonic, "Standby"), 0);
    sonic.changeState(9911);
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_FLOAT_EQ(of(ryuu, "Standby"), 0);
}

} // namespace
