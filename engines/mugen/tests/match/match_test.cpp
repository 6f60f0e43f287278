// Matches as the emulator runs them, on real characters and stages of both fixture sets.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/player/mtarget.h"
#include "engine/platform/minputsystem.h"
#include "engine/screens/mmotif.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

TEST(Match, RaptorAgainstRyuuPlaysOnPacman)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.player(1));
    ASSERT_TRUE(rig.player(2));
    EXPECT_TRUE(rig.runFrames(600)) << rig.failure();
    EXPECT_EQ(Engine::g_system->roundState, Engine::MGameSystem::RoundFight);
}

TEST(Match, EndsOnAStageWithoutCamera)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    rig.write(QStringLiteral("stages/nocamera.def"),
              "[Info]\nname = \"No camera\"\n[PlayerInfo]\np1startx = -70\np2startx = 70\n[Bound]\n"
              "screenleft = 15\nscreenright = 15\n[StageInfo]\nzoffset = 200\n[BGdef]\nspr = pacman.sff\n");
    EXPECT_FALSE(rig.startMatch("ryuu", "raptor", "stages/nocamera.def"));
    EXPECT_NE(rig.failure().find("Failed to load stage 'stages/nocamera.def'"), std::string::npos) << rig.failure();
}

TEST(Match, TakesTheLargestPlayerTable)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    // The four player slots and helpermax 56 helper slots, within the table's 64.
    EXPECT_EQ(Engine::g_system->helperMax, 56);
    EXPECT_EQ(Engine::g_system->playerList->slotCount, 60);
    EXPECT_TRUE(rig.runFrames(100)) << rig.failure();
}

struct KnockOutCase
{
    const char* opponent;
    // Ryuu walks in to within 45 and backs off below this distance, kicking in between.
    double nearest;
    // The opponent restores its own life every tick (sonic's state -2) and falls at its
    // fifth hit, its rings gone (its hit state sets life 0): only hits that leave life
    // show their damage.
    bool ownLifeRule;
};

// Ryuu walks in on a standing opponent and kicks ("b" of his remap, the "t" key) from the
// keys alone, until the match is decided.
TEST(Match, RyuuKnocksOutAStandingOpponentFromTheKeys)
{
    const KnockOutCase cases[] = {{"raptor", 0, false}, {"sonic", 40, true}};
    for (const KnockOutCase& c : cases) {
        SCOPED_TRACE(c.opponent);
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", c.opponent, "stages/pacman.def")) << rig.failure();
        Engine::MGameSystem& s = *Engine::g_system;
        int life = rig.player(2)->lifeMax;
        int hits = 0;
        std::set<int> ratios;
        bool posed = false;
        for (int f = 0; f < 4000 && !s.roundInfo->decided; ++f) {
            Engine::MPlayer& ryuu = *rig.player(1);
            Engine::MPlayer& opponent = *rig.player(2);
            const double distance = std::fabs(opponent.pos.x - ryuu.pos.x);
            const bool close = distance <= 45 && distance >= c.nearest;
            MatchRig::key('d', distance > 45);
            MatchRig::key('a', distance < c.nearest);
            MatchRig::key('t', close && f % 16 == 0);
            ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
            if (opponent.life < life) {
                // Each hit takes its damage, the last what is left.
                const int damage = int(ryuu.hitDef.damage * opponent.defenceMultiplier + 0.5f);
                if (!c.ownLifeRule || opponent.life > 0)
                    EXPECT_EQ(life - int(opponent.life), std::min(life, damage)) << "frame " << f;
                ++hits;
            }
            life = opponent.life;
            ratios.insert(s.slowRatio);
            // The win pose, 180, passes on to one of ryuu's own at once.
            posed = posed || ryuu.stateNo == 180 || ryuu.prevStateNo == 180;
        }
        MatchRig::key('d', false);
        MatchRig::key('a', false);
        Engine::MPlayer& ryuu = *rig.player(1);
        Engine::MPlayer& opponent = *rig.player(2);
        EXPECT_FALSE(opponent.alive);
        if (c.ownLifeRule)
            EXPECT_EQ(hits, 5);
        else
            EXPECT_GT(hits, 10);
        EXPECT_EQ(life, c.ownLifeRule ? int(opponent.lifeMax) : 0) << "sonic's own rule gives its life back";
        // The knock-out's slow motion eases off in its steps.
        EXPECT_EQ(ratios, (std::set<int>{0, 500, 25, 50, 100, 200}));
        EXPECT_TRUE(posed);
        // A knocked-out loser stays down: only a loser still alive takes pose 170.
        EXPECT_NE(int(opponent.stateNo), 170);
        EXPECT_EQ(s.roundInfo->koType, 1);
        EXPECT_STREQ(s.roundInfo->winText, "Ryuu Wins");
        EXPECT_TRUE(s.roundInfo->decided);
        EXPECT_EQ(s.roundInfo->matchWinner, 1);
        EXPECT_EQ(s.roundInfo->wins[0], 1);
        // The winner's quote, chosen as the match finishes.
        std::set<std::string> quotes;
        for (const auto& quote : ryuu.charData->victoryQuotes) {
            if (quote)
                quotes.insert(quote.get());
        }
        EXPECT_EQ(quotes.size(), 2u) << "ryuu's [Quotes]";
        // The decided match ends its loop: the step reports the run's end, and ending the
        // flow finishes the match.
        EXPECT_FALSE(rig.runFrames(30));
        ASSERT_EQ(rig.failure(), "");
        ASSERT_TRUE(rig.endFlow()) << rig.failure();
        EXPECT_EQ(quotes.count(s.roundInfo->victoryQuote), 1u) << s.roundInfo->victoryQuote;
    }
}

// The title's attract demo starts a match that plays itself: no time limit, no knock-out,
// both sides computer-controlled at full power.
TEST(Match, TheDemoPlaysItselfWithoutTimeOrKnockOut)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    s.motif->demoActive = true;
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    for (int slot = 1; slot <= 2; ++slot) {
        const Engine::MPlayer& p = *rig.player(slot);
        EXPECT_TRUE(p.ai.controlled) << "slot " << slot;
        EXPECT_GT(int(p.power), 0) << "slot " << slot;
        EXPECT_EQ(int(p.power), *p.powerMaxOwner) << "slot " << slot;
    }
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    EXPECT_EQ(s.roundState, Engine::MGameSystem::RoundFight);
    EXPECT_EQ(s.roundInfo->roundTime, -1);
    EXPECT_TRUE(s.noKO);
    rig.player(2)->setLife(0);
    ASSERT_TRUE(rig.runFrames(60)) << rig.failure();
    EXPECT_EQ(s.roundState, Engine::MGameSystem::RoundFight);
    EXPECT_EQ(s.roundInfo->koType, 0);
    // Pause leaves the demo running (pressed twice: it toggles the engine's own pause); any
    // other key ends it.
    constexpr int pauseKey = 0x1000008;
    for (const bool pressed : {true, false, true, false}) {
        Engine::MInputSystem::keyPressed(pauseKey, 0, pressed);
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    }
    EXPECT_FALSE(s.loop.ended);
    MatchRig::key('f', true);
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    MatchRig::key('f', false);
    EXPECT_TRUE(s.loop.ended);
    s.motif->demoActive = false;
}

// A helper record taken into play in the running fight by hand: a fresh id, its root's team,
// placed at x, in move type H so that a target entry of it stays held.
Engine::MPlayer& bringInHelper(int slot, Engine::MPlayer& root, double x)
{
    Engine::MGameSystem& s = *Engine::g_system;
    Engine::MPlayer& h = *s.playerList->at(slot);
    h.id = s.playerIdCounter++;
    h.parent = h.root = &root;
    h.parentId = root.id;
    h.team = root.team;
    h.pos = {x, 0, 0};
    h.moveType = 2;
    s.playerList->usePlayer(slot, true);
    return h;
}

// Ryuu with states of the test's own: 9000 and 9010 make helper 9001 (Helper controller)
// behind and ahead of him, near enough for what is bound to it to stay on the screen, in a state of move type H so that a target entry of it stays
// held.
const char c_helperRyuu[] = "[Info]\nname = \"Ryuu\"\nmugenversion = 1.0\n[Files]\ncmd = ryuu.cmd\ncns = ryuu.cns\n"
                            "st = ryuu.cns\nst1 = helpers.st\nstcommon = common1.cns\nsprite = ryuu.sff\n"
                            "anim = ryuu.air\nsound = ryuu.snd\npal1 = ryuu.act\n";
const char c_helperStates[] =
    "[Statedef 9000]\ntype = S\nctrl = 0\n[State 9000, make]\ntype = Helper\ntrigger1 = Time = 0\nid = 9001\n"
    "name = \"Bound\"\npos = -50, 0\npostype = p1\nstateno = 9001\nkeyctrl = 0\n"
    "[State 9000, back]\ntype = ChangeState\ntrigger1 = Time = 1\nvalue = 0\nctrl = 1\n"
    "[Statedef 9010]\ntype = S\nctrl = 0\n[State 9010, make]\ntype = Helper\ntrigger1 = Time = 0\nid = 9001\n"
    "name = \"Bound\"\npos = 50, 0\npostype = p1\nstateno = 9001\nkeyctrl = 0\n"
    "[State 9010, back]\ntype = ChangeState\ntrigger1 = Time = 1\nvalue = 0\nctrl = 1\n"
    "[Statedef 9001]\ntype = S\nmovetype = H\nphysics = N\nanim = 0\n[State 9001, stay]\ntype = Null\ntrigger1 = 1\n";

enum Made { ByHand, ByController };

Engine::MPlayer* helperOf(const Engine::MPlayer& root)
{
    const Engine::MPlayerList& list = *Engine::g_system->playerList;
    for (int slot = 5; slot <= list.slotCount; ++slot) {
        Engine::MPlayer* p = list.at(slot);
        if (p && p->active && p->isHelper && p->root == &root && p->helperId == 9001)
            return p;
    }
    return nullptr;
}

// A helper of ryuu's behind or ahead of him, by hand in the last slot or made by his state.
Engine::MPlayer* makeHelper(MatchRig& rig, Made made, Engine::MPlayer& ryuu, bool ahead)
{
    if (made == ByHand)
        return &bringInHelper(Engine::g_system->playerList->slotCount, ryuu, ahead ? 100 : -100);
    ryuu.changeState(ahead ? 9010 : 9000);
    return rig.runFrames(1) ? helperOf(ryuu) : nullptr;
}

// Binds to a helper that is destroyed and whose slot a new helper takes: raptor bound to the
// helper, and the helper held by ryuu as a bound target. Neither follows the newcomer.
TEST(Match, BindsEndWhenTheirHelpersSlotIsReused)
{
    enum Bind { PlayerToHelper, HelperAsTarget };
    for (const Made made : {ByHand, ByController}) {
        for (const Bind bind : {PlayerToHelper, HelperAsTarget}) {
            SCOPED_TRACE(made == ByHand ? "helpers placed by hand" : "helpers made by the Helper controller");
            SCOPED_TRACE(bind == PlayerToHelper ? "player bound to the helper" : "helper held as a target");
            MatchRig rig;
            ASSERT_TRUE(rig.started()) << rig.failure();
            rig.characterFrom(QStringLiteral("helperryuu"), QStringLiteral("ryuu"));
            rig.write(QStringLiteral("chars/helperryuu/helperryuu.def"), c_helperRyuu);
            rig.write(QStringLiteral("chars/helperryuu/helpers.st"), c_helperStates);
            ASSERT_TRUE(rig.startMatch(made == ByHand ? "ryuu" : "helperryuu", "raptor", "stages/pacman.def"))
                << rig.failure();
            ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
            Engine::MPlayer& ryuu = *rig.player(1);
            Engine::MPlayer& raptor = *rig.player(2);
            Engine::MPlayer* helper = makeHelper(rig, made, ryuu, false);
            ASSERT_TRUE(helper) << rig.failure();
            const int slot = helper->slot;
            const int firstId = helper->id;
            // Where the bound one stands while the bind holds.
            auto boundSpot = [&](const Engine::MPlayer& to) {
                return bind == PlayerToHelper ? to.pos.x + to.facing * 10.0 : ryuu.pos.x + ryuu.facing * 20.0;
            };
            Engine::MPlayer& bound = bind == PlayerToHelper ? raptor : *helper;
            if (bind == PlayerToHelper) {
                ASSERT_TRUE(raptor.bind.set(helper, false));
                raptor.bind.time = -1;
                raptor.bind.posX = 10.0f;
            } else {
                Engine::MTarget target;
                target.player = helper;
                target.bindTime = -1;
                target.bindPosX = 20.0f;
                ryuu.targets->emplace(0, slot, std::move(target));
            }
            ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
            ASSERT_DOUBLE_EQ(bound.pos.x, boundSpot(*helper)) << "the bind holds";
            // Destroyed as DestroySelf does, and the next one made in the same frame.
            helper->destroySelf(false, true);
            helper = makeHelper(rig, made, ryuu, true);
            ASSERT_TRUE(helper) << rig.failure();
            ASSERT_EQ(helper->slot, slot) << "the new helper takes the freed slot";
            ASSERT_NE(int(helper->id), firstId);
            for (int f = 0; f < 30; ++f) {
                ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
                if (bind == PlayerToHelper) {
                    EXPECT_FALSE(raptor.bind.player()) << "frame " << f;
                    EXPECT_EQ(raptor.bind.time, 0) << "frame " << f;
                    EXPECT_NE(raptor.pos.x, boundSpot(*helper)) << "frame " << f;
                } else {
                    EXPECT_FALSE(helper->findOnTargets(ryuu.targets.get())) << "frame " << f;
                    EXPECT_NE(helper->pos.x, boundSpot(*helper)) << "frame " << f;
                }
            }
            helper->destroySelf(false, true);
        }
    }
}

// Kintaro keeps var(8) to var(59) (its IntPersistIndex is 8) into the human side's next match
// of an arcade run; below its index nothing is kept, and the opponent's are reset.
TEST(Match, TheHumanSideKeepsItsPersistentVariablesIntoTheNextMatch)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("Kintaro/kintaro.def", "Kintaro/kintaro.def", "stages/pacman.def")) << rig.failure();
    Engine::g_system->humanSide = 1;
    ASSERT_TRUE(rig.runFrames(10)) << rig.failure();
    for (int slot = 1; slot <= 2; ++slot) {
        ASSERT_EQ(rig.player(slot)->constants.intPersistIndex, 8);
        for (int k = 0; k < Engine::MPlayer::VarCount; ++k)
            rig.player(slot)->var[k] = 1000 * slot + k;
    }
    ASSERT_TRUE(rig.endFlow()) << rig.failure();
    ASSERT_TRUE(rig.nextMatch()) << rig.failure();
    for (int k = 0; k < Engine::MPlayer::VarCount; ++k) {
        EXPECT_EQ(int(rig.player(1)->var[k]), k >= 8 ? 1000 + k : 0) << "var(" << k << ") of side 1";
        EXPECT_EQ(int(rig.player(2)->var[k]), 0) << "var(" << k << ") of side 2";
    }
}

// Raptor far past the screen's right edge is pushed back inside it by the camera step, before
// the camera follows: the camera does not chase where it was put.
TEST(Match, APlayerPastTheScreenEdgeIsPushedBackBeforeTheCameraFollows)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    const Engine::MStageView before = s.currentStageView();
    const double edge = before.viewRight - before.screenRight;
    Engine::MPlayer& raptor = *rig.player(2);
    ASSERT_TRUE(raptor.constrainOnScreen);
    raptor.pos.x = before.cameraX + 400;
    s.updateStageEntities(false);
    EXPECT_LE(raptor.pos.x, edge);
    EXPECT_GT(raptor.pos.x, edge - 40);
    // Had the camera chased raptor's 400, ryuu would have left its view.
    const Engine::MStageView after = s.currentStageView();
    EXPECT_GT(rig.player(1)->pos.x, after.viewLeft + after.screenLeft);
}

// A helper that goes lets go of the explods that lean on it, also those it leaves behind: the
// one bound to it is unbound, the one drawn with its palette effect and remap keeps copies.
TEST(Match, AHelperThatGoesLetsGoOfItsExplods)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    Engine::MPlayer& ryuu = *rig.player(1);
    Engine::MPlayer& helper = bringInHelper(Engine::g_system->playerList->slotCount, ryuu, 0);
    helper.ownPalFX.mulR = 100;
    Engine::MExplods& pool = *Engine::g_system->explods;
    Engine::MExplod* made[2] = {};
    for (Engine::MExplod*& e : made) {
        e = pool.slot(pool.createFromAnimation(0, ryuu.charData->animations.get(), ryuu.sprites, false));
        ASSERT_TRUE(e);
        e->player = ryuu.id;
    }
    ASSERT_TRUE(made[0]->bind.set(&helper, false));
    made[0]->bind.time = -1;
    made[1]->palFX = &helper.ownPalFX;
    made[1]->paletteRemap = &helper.ownRemapTable;
    helper.destroySelf(false, false);
    EXPECT_FALSE(made[0]->bind.player());
    EXPECT_EQ(made[1]->palFX, &made[1]->ownPalFX);
    EXPECT_EQ(int(made[1]->ownPalFX.mulR), 100);
    EXPECT_EQ(made[1]->paletteRemap, &made[1]->ownRemapTable);
}

// The winner's quote drawn from its character's quotes: the draw's remainder counts the moves
// from quote 0 to the next quote there is, and an empty quote 0 moves on to the next; a quote
// the character chose is taken as it is.
TEST(Match, TheWinnersQuoteIsCountedFromTheFirstQuote)
{
    const struct
    {
        std::uint64_t seed; // the draw's remainder modulo 3
        int chosen;
        const char* quote;
    } cases[] = {{3, -1, "a"}, {1, -1, "a"}, {2, -1, "b"}, {2, 7, "c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seed << " " << c.chosen);
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
        ASSERT_TRUE(rig.runFrames(5)) << rig.failure();
        Engine::MGameSystem& s = *Engine::g_system;
        Engine::MCharacterData& ryuu = *rig.player(1)->charData;
        for (auto& quote : ryuu.victoryQuotes)
            quote.reset();
        const char* const texts[] = {"a", "b", "c"};
        const int places[] = {1, 3, 7};
        for (int i = 0; i < 3; ++i) {
            ryuu.victoryQuotes[places[i]].reset(new char[2]);
            std::strcpy(ryuu.victoryQuotes[places[i]].get(), texts[i]);
        }
        ryuu.quoteCount = 3;
        s.teams[0]->quote[0] = c.chosen;
        s.roundInfo->decided = true;
        s.roundInfo->matchWinner = 1;
        s.rng.seed(c.seed);
        ASSERT_TRUE(rig.endFlow()) << rig.failure();
        EXPECT_STREQ(s.victoryQuoteText(), c.quote);
    }
}

} // namespace
