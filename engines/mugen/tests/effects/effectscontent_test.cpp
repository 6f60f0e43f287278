// Real content: raptor's "dino" projectile flies into sonic and plays its hit action, two of
// them cancel each other, ryuu's intro balloon explod faces its player and sonic's jumping
// kick leaves its after-image trail.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"

#include "gameplay/gamefolder.h"
#include "support/machinerig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

using Engine::g_system;
using Engine::MPlayer;
using Engine::MProjectile;

// Plays real characters through a hand-built fight frame to check their projectiles, explods and
// after-images. A test places players in chosen states and then calls the frame step repeatedly,
// which ticks the players, gathers them for the hit pass and updates the effects. The outcome is
// read from the projectile's state and action, the owner's contact record, the explod pool or the
// trail. The global game system is shared by these steps, so the fixture starts the game before
// placing players.
class EffectsContent : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.started());
        g_system->roundState = Engine::MGameSystem::RoundFight;
        m_table.reset(new MachineTest::PlayerTable);
        // Pools that already exist are kept; they are created here just when the system has none.
        if (!g_system->explods)
            g_system->createExplodPools(true);
    }
    void TearDown() override
    {
        // The placed players use the characters through plain pointers, so the table has to go
        // first.
        m_table.reset();
        m_characters.clear();
    }

    MPlayer& player(int slot, const char* name, int team, int stateNo)
    {
        const QByteArray folder = QByteArray("chars/") + name + "/";
        const QByteArray def = QByteArray(name) + ".def";
        // The vector owns the character for the whole test. When it grows it moves the owning
        // handles, not the characters, so pointers given to earlier players stay valid.
        m_characters.emplace_back(g_system->loadCharacter(folder.constData(), def.constData()));
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // reported without leaving.
        EXPECT_TRUE(m_characters.back()) << name;
        MPlayer& p = m_table->place(slot, m_characters.back().get(), team);
        p.changeState(stateNo);
        return p;
    }

    // The fight frame's steps that the effects take part in, in its order: states,
    // animations, projectile flight, the hit pass, after-images, explods.
    static void frame(std::initializer_list<MPlayer*> players)
    {
        Engine::MGameSystem& s = *g_system;
        for (MPlayer* p : players)
            MachineTest::PlayerTable::tick(*p);
        // The list is refilled in every frame. It must be complete before the hit pass, which is
        // why that pass waits until the loop over the players has ended.
        s.collisionCount = 0;
        for (MPlayer* p : players) {
            p->animState->tick();
            p->projectiles->tick();
            p->projectiles->update(true);
            s.collisionList[s.collisionCount++] = p;
        }
        s.resolveProjectileHits();
        for (MPlayer* p : players)
            p->updateAfterImages();
        for (unsigned i = 0; i < s.explods->capacity(); ++i)
            s.explods->update(int(i));
        ++s.gameTick;
    }

    static MProjectile* firstProjectile(const MPlayer& player)
    {
        // Free slots yield null and are skipped, so the result is the projectile in the lowest
        // occupied slot.
        for (unsigned i = 0; i < player.projectiles->capacity(); ++i)
            if (MProjectile* p = player.projectiles->itemAt(int(i)))
                return p;
        return nullptr;
    }

private:
    GameFolder m_game{"content"};
    std::vector<Engine::MReleased<Engine::MCharacterData>> m_characters;
    std::unique_ptr<MachineTest::PlayerTable> m_table;
};

TEST_F(EffectsContent, RaptorsDinoFliesIntoSonicAndPlaysItsHitAction)
{
    MPlayer& raptor = player(1, "raptor", 1, 1000);
    MPlayer& sonic = player(2, "sonic", 2, 0);
    MProjectile* dino = nullptr;
    double launchedAt = 0;
    int frames = 0;
    // Stops at the first frame in which the projectile is no longer flying; the limit of 200 keeps
    // a miss from looping forever.
    for (; frames < 200 && !(dino && dino->state != MProjectile::Flying); ++frames) {
        frame({&raptor, &sonic});
        // The pointer is taken once, in the frame of the launch, so the id, the action and the
        // starting position are read before the flight goes on.
        if (!dino && (dino = firstProjectile(raptor))) {
            EXPECT_EQ(dino->id, 1000);
            EXPECT_EQ(dino->animation.actionNo, 1001);
            launchedAt = dino->pos[0];
        }
    }
    ASSERT_TRUE(dino) << "state 1000 launches at its second element";
    EXPECT_EQ(dino->state, MProjectile::Hit) << frames;
    EXPECT_GT(dino->pos[0], launchedAt) << "it flies ahead of its owner";
    EXPECT_EQ(raptor.projectileContact.id, 1000);
    EXPECT_EQ(raptor.projectileContact.kind, 2);
    EXPECT_EQ(raptor.numTargets(-1), 1);
    // The hit is settled late in a frame, after the animations ticked, so the change from action
    // 1001 to 1003 is checked one frame later.
    frame({&raptor, &sonic});
    EXPECT_EQ(dino->animation.actionNo, 1003);
}

TEST_F(EffectsContent, TwoRaptorsDinosOfEqualPriorityCancelEachOther)
{
    MPlayer& a = player(1, "raptor", 1, 1000);
    MPlayer& b = player(2, "raptor", 2, 1000);
    // Launched behind their owners, they meet halfway, before either reaches a body.
    MProjectile* pa = nullptr;
    MProjectile* pb = nullptr;
    for (int frames = 0; frames < 200 && !(pa && pa->state != MProjectile::Flying); ++frames) {
        frame({&a, &b});
        // Both are looked up again in each frame, so the two states compared below come from the
        // same frame, the one in which the first stopped flying.
        pa = firstProjectile(a);
        pb = firstProjectile(b);
    }
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->state, MProjectile::Cancelled);
    EXPECT_EQ(pb->state, MProjectile::Cancelled);
    EXPECT_EQ(a.projectileContact.kind, 3);
    EXPECT_EQ(b.projectileContact.kind, 3);
}

TEST_F(EffectsContent, RyuusIntroBalloonFacesItsPlayer)
{
    // Facing right it makes the balloon of action 182, facing left the one of 183.
    for (const int team : {1, 2}) {
        SCOPED_TRACE(team);
        // The loop value serves as slot and as team, and the team decides the facing: 1 looks
        // right, 2 looks left.
        MPlayer& ryuu = player(team, "ryuu", team, 181);
        frame({&ryuu});
        Engine::MExplods& pool = *g_system->explods;
        EXPECT_EQ(pool.count(ryuu.id, -1), 1);
        const int balloon = pool.find(ryuu.id, -1);
        // The search answers with a negative index when nothing matches, which must not reach the
        // slot lookup below.
        ASSERT_GE(balloon, 0);
        EXPECT_EQ(pool.slot(balloon)->animation->actionNo, team == 1 ? 182 : 183);
        // Both passes use the same global pool, so the first balloon is removed before the second
        // player makes his.
        pool.clear();
    }
}

TEST_F(EffectsContent, SonicsJumpingKickLeavesAnAfterImageTrail)
{
    MPlayer& sonic = player(1, "sonic", 1, 420);
    // Twelve frames give the kick time to start its trail and record frames while the trail is
    // still running.
    for (int t = 0; t < 12; ++t)
        frame({&sonic});
    ASSERT_TRUE(sonic.afterImage);
    const Engine::MAfterImage& trail = *sonic.afterImage;
    EXPECT_TRUE(trail.active);
    EXPECT_EQ(trail.length, 15);
    EXPECT_EQ(trail.frameGap, 5);
    EXPECT_TRUE(trail.hasFrames());
}

} // namespace
