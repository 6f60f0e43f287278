// The fight's effects: one frame of two fixture characters with their logic and drawing
// passes, against the 16.7 ms of a frame at 60 Hz, with every explod, projectile and
// after-image pool full (range 0 is 1) beside the same players without effects (0). Range 1
// is how often each player's AI thinks a frame, at level 8: 0 is no AI, 1 the match's own,
// 100 the cost of a tick whose decision machine runs to its limit of 100 passes (each think
// makes one pass at least). worst_frame_share_of_16.7ms is the slowest timed frame,
// ai_share_of_frame the AI's part of the timed frames.
#include "common/benchfight.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using Engine::MPlayer;

// Each tick an explod and a projectile with its own trail; an endless trail of the player and
// a lasting palette effect on its palette group.
const char* const EffectStates = "[Statedef 9000]\ntype = S\nphysics = N\nanim = 0\n"
                                 "[State 9000, f]\ntype = PalFX\ntrigger1 = time = 0\ntime = 100000\n"
                                 "add = 20, 0, 0\nmul = 256, 200, 256\nsinadd = 30, 30, 30, 60\n"
                                 "[State 9000, e]\ntype = Explod\ntrigger1 = 1\nanim = 0\nremovetime = -1\n"
                                 "shadow = 1, 2, 3\n"
                                 "[State 9000, p]\ntype = Projectile\ntrigger1 = 1\nprojanim = 0\noffset = 30, 0\n"
                                 "projremovetime = -1\nattr = S, NP\ndamage = 5\nafterimage.time = -1\n"
                                 "afterimage.length = 30\n"
                                 "[State 9000, a]\ntype = AfterImage\ntrigger1 = time = 0\ntime = -1\nlength = 60\n"
                                 "[Statedef 9001]\ntype = S\nphysics = N\nanim = 0\n"
                                 "[State 9001, n]\ntype = Null\ntrigger1 = 1\n";

// The game with the pool sizes of a common configuration: 256 explods, 50 projectiles a
// player, 8 after-images, 512 layered sprites.
class EffectsFight
{
public:
    EffectsFight()
    {
        if (!m_fight.started())
            return;
        Engine::MGameSystem& s = *Engine::g_system;
        s.roundState = Engine::MGameSystem::RoundFight;
        s.releaseExplodPools();
        s.releaseAfterImages();
        s.prioritySprites->release();
        s.layeredSpriteMax = 512;
        s.prioritySprites = Engine::MPrioritySprites::create(512);
        s.explodMax = 256;
        s.createExplodPools(true);
        s.afterImageMax = 8;
        s.createAfterImages();
        s.playerProjectileMax = 50;
        m_fight.loadCharacters(&addStates);
    }
    bool ready() const { return m_fight.ready(); }

    // The player with its palette group, which the game registers afresh.
    MPlayer& place(int slot, int team, int stateNo)
    {
        MPlayer& player = m_fight.place(slot, slot - 1, team);
        player.palGroup.masks[1] = 1u << (slot - 1);
        Engine::g_system->registerPalGroups();
        player.changeState(stateNo);
        return player;
    }

    // The fight frame's steps with the effects' parts; false on a critical error.
    // The seconds the AI took are added to aiSeconds.
    static bool frame(MPlayer& a, MPlayer& b, int thinks, double& aiSeconds)
    {
        Engine::MGameSystem& s = *Engine::g_system;
        try {
            const auto start = std::chrono::steady_clock::now();
            for (MPlayer* p : {&a, &b}) {
                p->updateAI();
                for (int i = 1; i < thinks; ++i)
                    p->aiThink();
            }
            aiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (MPlayer* p : {&a, &b}) {
                while (p->executeStateMachine()) {
                }
                p->updateAITables(true);
                p->animState->tick();
                p->projectiles->tick();
                p->projectiles->update(true);
                p->updateAfterImages();
            }
            s.collisionCount = 2;
            s.collisionList[0] = &a;
            s.collisionList[1] = &b;
            s.resolveProjectileHits();
            for (unsigned i = 0; i < s.explods->capacity(); ++i)
                s.explods->update(int(i));
            s.resetPalGroupsPalFX();
            s.gameLoopFrameEnd();
        } catch (const char*) {
            return false;
        }
        draw(a, b);
        ++s.gameTick;
        return true;
    }

private:
    static bool addStates(Engine::MCharacterData& data)
    {
        std::string bytes = EffectStates;
        Engine::MFile file;
        file.open(&bytes[0], bytes.size(), false);
        Engine::MTextFile text;
        text.load(file, Engine::MTextFile::KeepLineNumbers);
        return data.parseStateDefs(&text, "effects.cns");
    }

    static void draw(MPlayer& a, MPlayer& b)
    {
        Engine::MGameSystem& s = *Engine::g_system;
        s.prioritySprites->clear();
        s.explods->drawShadow();
        for (MPlayer* p : {&a, &b}) {
            p->projectiles->drawShadow();
            p->draw();
            p->projectiles->draw();
        }
        for (int layer = 0; layer < 3; ++layer)
            s.explods->draw(layer);
        for (MPlayer* p : {&a, &b}) {
            if (p->afterImage)
                p->afterImage->draw(int(p->pos.y), p->sprPriority);
            p->projectiles->drawAfterImage();
        }
    }

    BenchFight m_fight;
};

void BM_EffectsFightFrame(benchmark::State& state)
{
    EffectsFight fight;
    if (!fight.ready()) {
        state.SkipWithError("fixture characters did not load");
        return;
    }
    const bool effects = state.range(0) == 1;
    MPlayer& a = fight.place(1, 1, effects ? 9000 : 9001);
    MPlayer& b = fight.place(2, 2, effects ? 9000 : 9001);
    Engine::g_system->matchRng.seed(1);
    const int thinks = int(state.range(1));
    for (MPlayer* p : {&a, &b}) {
        p->enemy = p == &a ? &b : &a;
        p->ai.controlled = thinks > 0;
        p->ai.difficulty = 8;
    }
    // The pools fill before the timing starts.
    double aiSeconds = 0;
    for (int t = 0; t < 200; ++t) {
        if (!EffectsFight::frame(a, b, thinks, aiSeconds)) {
            state.SkipWithError(Engine::g_lastError);
            return;
        }
    }
    if (effects && (Engine::g_system->explods->activeCount() != 256 || a.projectiles->count() != 50u)) {
        state.SkipWithError("the pools did not fill");
        return;
    }
    if (effects && a.ownPalFX.addR.value() == 0) {
        state.SkipWithError("the palette effect did not reach the player's group");
        return;
    }
    double worst = 0;
    double total = 0;
    aiSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!EffectsFight::frame(a, b, thinks, aiSeconds)) {
            state.SkipWithError(Engine::g_lastError);
            return;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, took);
        total += took;
    }
    state.SetLabel(std::string(effects ? "full pools" : "no effects") +
                   (thinks > 0 ? ", AI x" + std::to_string(thinks) : ""));
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["worst_frame_share_of_16.7ms"] = worst / 16.7e-3;
    state.counters["ai_share_of_frame"] = total > 0 ? aiSeconds / total : 0;
}

} // namespace

BENCHMARK(BM_EffectsFightFrame)
    ->Args({1, 100})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);
