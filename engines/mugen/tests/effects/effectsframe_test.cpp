// The effects' part of a fight frame allocates nothing: 100 frames of two computer-controlled
// players whose explod, projectile and after-image pools are full, with every tick, AI, hit
// and drawing pass.
#include "effects/effectsrig.h"
#include "support/allocationcounter.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/mprioritysprites.h"

#include <gtest/gtest.h>

namespace {

using Engine::MPlayer;

// Measures heap allocations over a hundred fight frames under full load. The states below launch
// an explod and a projectile on every tick and start an endless trail once, so the pools fill
// quickly and stay busy. Each frame runs AI, states, projectiles, trails, the hit pass, explods
// and drawing for both players. Filling happens before the counter exists, so the count covers the
// steady state alone.
const char* const Everything = "[Statedef 3]\n"
                               "[State e]\ntype = Explod\nanim = 0\nremovetime = -1\nshadow = 1, 2, 3\ntrigger1 = 1\n"
                               "[State p]\ntype = Projectile\nprojanim = 2\nprojhitanim = 3\nattr = S, NP\n"
                               "damage = 5\nvelocity = 2, 0\noffset = 20, -30\nprojremovetime = 40\n"
                               "afterimage.time = -1\nafterimage.length = 30\ntrigger1 = 1\n"
                               "[State a]\ntype = AfterImage\ntime = -1\nlength = 60\ntrigger1 = time = 0\n";

class EffectsFrame : public testing::Test, protected EffectsTest::EffectsRig
{
protected:
    // Sixteen after-image records leave room for the two players' own trails and for one on each
    // of their ten projectiles.
    EffectsFrame() : EffectsRig(16) {}

    void frame(MPlayer& a, MPlayer& b)
    {
        Engine::MGameSystem& s = *Engine::g_system;
        // Emptied at the start of the frame; otherwise the sprites queued by drawing would pile up
        // over the 110 frames.
        s.prioritySprites->clear();
        for (MPlayer* p : {&a, &b})
            p->updateAI();
        for (MPlayer* p : {&a, &b}) {
            run(*p);
            p->updateAITables(true);
        }
        for (MPlayer* p : {&a, &b}) {
            p->projectiles->tick();
            p->projectiles->update(false);
            p->updateAfterImages();
        }
        // The hit pass reads this list, so it is set again in each frame before the call.
        s.collisionCount = 2;
        s.collisionList[0] = &a;
        s.collisionList[1] = &b;
        s.resolveProjectileHits();
        for (unsigned i = 0; i < s.explods->capacity(); ++i)
            s.explods->update(int(i));
        draw(a, b);
    }

    void draw(MPlayer& a, MPlayer& b)
    {
        Engine::MGameSystem& s = *Engine::g_system;
        s.explods->drawShadow();
        for (MPlayer* p : {&a, &b}) {
            p->projectiles->drawShadow();
            p->projectiles->draw();
        }
        for (int layer = 0; layer < 3; ++layer)
            s.explods->draw(layer);
        for (MPlayer* p : {&a, &b}) {
            // A player has a record just while a trail is lent to him, so the pointer is tested
            // before drawing.
            if (p->afterImage)
                p->afterImage->draw(int(p->pos.y), p->sprPriority);
            p->projectiles->drawAfterImage();
        }
    }
};

TEST_F(EffectsFrame, HundredFramesWithFullPoolsAllocateNothing)
{
    Engine::MCharacterData* data = animatedCharacter(Everything);
    ASSERT_TRUE(data);
    MPlayer& a = player(1, data, 1);
    MPlayer& b = player(2, data, 2);
    Engine::g_system->roundState = Engine::MGameSystem::RoundFight;
    // A fixed seed makes the random choices of the match repeat from run to run.
    Engine::g_system->matchRng.seed(1);
    for (MPlayer* p : {&a, &b}) {
        p->ai.controlled = true;
        p->ai.difficulty = 8;
        p->enemy = p == &a ? &b : &a;
    }
    // Ten frames are enough to fill the pools, which the assertions below confirm, and first-use
    // allocations fall outside the measured part.
    for (int t = 0; t < 10; ++t)
        frame(a, b);
    ASSERT_EQ(Engine::g_system->explods->activeCount(), 8u);
    ASSERT_EQ(a.projectiles->count(), 5u);
    ASSERT_TRUE(a.afterImage && b.afterImage);
    {
        // Lives in its own scope, so setup and the final check are not counted. Projectiles last
        // 40 ticks, so the hundred frames also include removals and new launches.
        EngineTest::AllocationCounter counter;
        for (int t = 0; t < 100; ++t)
            frame(a, b);
        EXPECT_EQ(counter.count(), 0);
    }
    // The queue holds the last frame's sprites. A count above zero shows that drawing really
    // queued something and did not pass by doing nothing.
    EXPECT_GT(Engine::g_system->prioritySprites->count(), 0u) << "the trails and explods were queued";
}

} // namespace
