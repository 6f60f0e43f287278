// The explod pool: creation into fixed slots, removal times, motion, pauses, binds, the
// debugger's rows and the explod's screen placement.
#include "effects/effectsrig.h"
#include "gameplay/airtext.h"
#include "support/machinerig.h"

#include "debugdata/mdebuglistobserver.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mvector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::MExplod;
using Engine::MExplods;

// Action 0 lasts 7 ticks, action 1 is endless.
const char* const Actions = "[Begin Action 0]\n0,0, 0,0, 3\n0,1, 0,0, 4\n"
                            "[Begin Action 1]\n1,0, 0,0, -1\n";

// The pool is given back through its own release(), so the unique_ptr must not use delete.
struct PoolDeleter
{
    void operator()(MExplods* pool) const { pool->release(); }
};
using Pool = std::unique_ptr<MExplods, PoolDeleter>;

// Tests the pool directly, without controllers: explods are made from the animations above, their
// fields are set by hand and tick() ages them. The pool is the fixture's own, while pauses, the
// stage view and players come from the machine rig and g_system.
class Explods : public testing::Test, protected MachineTest::MachineRig
{
protected:
    void SetUp() override
    {
        animations = GameplayTest::parseAir(Actions);
        ASSERT_TRUE(animations);
        pool.reset(MExplods::create(8, nullptr, true));
        ASSERT_TRUE(pool);
    }

    // Makes an explod and returns its slot itself, so a test sets its fields before the first
    // tick. The reference names a slot, not an explod: after a removal it may show a free slot or
    // a newer explod.
    MExplod& animated(int action = 0)
    {
        const int index = pool->createFromAnimation(action, animations.get(), nullptr, true);
        // An ASSERT cannot stand here, since it returns without a value and this method must
        // return one.
        EXPECT_GE(index, 0);
        return *pool->slot(index);
    }

    // Updates the slots in index order, free ones included, and leaves the state machines of
    // players alone.
    void tick(int times = 1)
    {
        for (int t = 0; t < times; ++t)
            for (unsigned i = 0; i < pool->capacity(); ++i)
                pool->update(int(i));
    }

    Engine::MPlayer& player()
    {
        Engine::MCharacterData* data = character("[Statedef 0]\n[State 0]\ntype = Null\ntrigger1 = 1\n");
        Engine::MPlayer& p = place(1, data, 1);
        // Id 0 stands for no player.
        p.id = 56;
        return p;
    }

    // Declared before the pool so that it is destroyed after it, as the explods are made from this
    // raw pointer.
    std::unique_ptr<Engine::MAnimations> animations;
    Pool pool;
};

// Far more explods are asked for than the 8 slots hold. The surplus calls must return -1 and
// neither push out nor change the earlier ones, so slot 7 still has the 7 ticks of action 0.
TEST_F(Explods, AFullPoolMakesNothingAndKeepsItsExplods)
{
    int made = 0;
    for (int i = 0; i < 1000; ++i)
        made += pool->createFromAnimation(0, animations.get(), nullptr, true) >= 0 ? 1 : 0;
    EXPECT_EQ(made, 8);
    EXPECT_EQ(pool->activeCount(), 8u);
    EXPECT_EQ(pool->createFromText("x", nullptr, 0, Engine::MFont::Left, 1, 2, 3), -1);
    EXPECT_EQ(pool->slot(7)->removeTime, 7);
    EXPECT_EQ(pool->createFromAnimation(5, animations.get(), nullptr, true), -1) << "missing action";
}

// A remove time of 3 survives three updates and is freed by the fourth, 0 is freed by the first,
// and -1 never runs out.
TEST_F(Explods, RemoveTimesFreeOrKeepTheSlot)
{
    struct Case
    {
        int removeTime;
        int ticks;
        bool alive;
    };
    const Case cases[] = {{0, 1, false}, {-1, 50, true}, {3, 3, true}, {3, 4, false}};
    for (const Case& c : cases) {
        pool->clear();
        MExplod& e = animated();
        // Creation has already taken 7 from the action, so the case's own time is written over it
        // before the first tick.
        e.removeTime = c.removeTime;
        tick(c.ticks);
        EXPECT_EQ(bool(e.active), c.alive) << c.removeTime << " after " << c.ticks;
        EXPECT_EQ(pool->activeCount(), c.alive ? 1u : 0u);
    }
    MExplod& endless = animated(1);
    EXPECT_EQ(endless.removeTime, -1);
}

// The first tick leaves x at 0. After it each tick adds the velocity and only then raises it by 1,
// so x grows by 2, 3 and 4 to reach 2, 5 and 9.
TEST_F(Explods, MovesFromTheTickAfterCreationByTheVelocityBeforeAcceleration)
{
    MExplod& e = animated();
    e.removeTime = -1;
    e.vel[0] = 2;
    e.accel[0] = 1;
    std::vector<double> xs;
    for (int t = 0; t < 4; ++t) {
        tick();
        xs.push_back(e.pos[0]);
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 5, 9}));
    EXPECT_FLOAT_EQ(e.posMirror[0], 9.0f);
}

// An explod still moves while its time is at most its move time: with 5 it updates at times 0 to 5
// and stops at 6, and with 2 it stops at 3. A move time of -1 never freezes, and without a pause,
// -1 in activePause, a move time of 0 does not matter.
TEST_F(Explods, PausesFreezeExplodsPastTheirMoveTime)
{
    struct Case
    {
        int pause;
        int moveTime;
        int expectedTime;
    };
    // Ten ticks of the pause from time 0.
    const Case cases[] = {{1, 5, 6}, {1, -1, 10}, {0, 2, 3}, {0, -1, 10}, {-1, 0, 10}};
    for (const Case& c : cases) {
        pool->clear();
        MExplod& e = animated();
        e.removeTime = -1;
        (c.pause == 1 ? e.superMoveTime : e.pauseMoveTime) = c.moveTime;
        Engine::g_system->activePause = c.pause;
        tick(10);
        EXPECT_EQ(e.time, c.expectedTime) << "pause " << c.pause << " move time " << c.moveTime;
    }
    // The pause is set in the global game block, so it is put back to none before the test ends.
    Engine::g_system->activePause = -1;
}

// Three explods differ in one point each: one obeys its owner's hit pause, one keeps the ignoring
// default it was created with, and one obeys hit pauses but has no owner. Only the first may stand
// still.
TEST_F(Explods, AnOwnersHitPauseFreezesOnlyExplodsThatDoNotIgnoreIt)
{
    Engine::MPlayer& owner = player();
    owner.hitPauseThisTick = true;
    MExplod& kept = animated();
    kept.removeTime = -1;
    kept.player = owner.id;
    kept.ignoreHitPause = false;
    MExplod& ignoring = animated();
    ignoring.removeTime = -1;
    ignoring.player = owner.id;
    MExplod& spark = animated();
    spark.removeTime = -1;
    spark.ignoreHitPause = false;
    tick(3);
    EXPECT_EQ(kept.time, 0);
    EXPECT_EQ(ignoring.time, 3);
    EXPECT_EQ(spark.time, 3) << "sparks belong to nobody";
}

// The place is the player's position plus startPos, taken anew in each bound tick: 10 + 3 = 13,
// then 20 + 3 = 23. The second tick still follows and then ends the bind of 2, so the move to 40
// has no effect.
TEST_F(Explods, ABoundExplodFollowsItsPlayerUntilTheBindRunsOut)
{
    Engine::MPlayer& owner = player();
    owner.pos = Engine::MVector3D{10, -5, 0};
    MExplod& e = animated();
    e.removeTime = -1;
    e.startPos[0] = 3.0f;
    ASSERT_TRUE(e.bind.set(&owner, false));
    e.bind.time = 2;
    tick();
    EXPECT_EQ(e.pos[0], 13);
    EXPECT_EQ(e.pos[1], -5);
    owner.pos.x = 20;
    tick();
    EXPECT_EQ(e.pos[0], 23);
    EXPECT_FALSE(e.bind.bound) << "the bind time ran out";
    owner.pos.x = 40;
    tick();
    EXPECT_EQ(e.pos[0], 23);
}

// Covers a bind of -1, which 30 ticks do not use up, and a bind whose player can no longer be
// found.
TEST_F(Explods, AnEndlessBindStaysAndAGonePlayerLeavesTheExplodWhereItWas)
{
    Engine::MPlayer& owner = player();
    MExplod& e = animated();
    e.removeTime = -1;
    e.bind.set(&owner, false);
    e.bind.time = -1;
    owner.pos.x = 7;
    tick(30);
    EXPECT_EQ(e.pos[0], 7);
    EXPECT_TRUE(e.bind.bound);
    EXPECT_EQ(e.bind.time, -1);

    MExplod& left = animated();
    left.removeTime = -1;
    left.bind.set(&owner, false);
    left.bind.time = 5;
    tick();
    // The bind looks for its player by id, so a changed id makes the player count as gone. One
    // tick with the player and two without take the time from 5 to 2, while x stays at 7 although
    // the player moved to 70.
    owner.id = owner.id + 100;
    owner.pos.x = 70;
    tick(2);
    EXPECT_EQ(left.pos[0], 7);
    EXPECT_EQ(left.bind.time, 2) << "the time counts down without the player";
}

// The end of the bind turns screen coordinates into stage ones. For x, (180 - 160) / 2 + 100 =
// 110. For y, (150 - 200) / 2 = -25, and botZ 10 is taken off to give -35. The depth is set to 0
// whatever it was.
TEST_F(Explods, AScreenExplodWithoutPlayerGoesToTheStageWhenItsBindEnds)
{
    Engine::MStageView& view = Engine::g_system->stageView;
    view.cameraX = 100;
    view.centerX = 160;
    view.groundY = 200;
    view.zoom = 2;
    view.botZ = 10;
    MExplod& e = animated();
    e.removeTime = -1;
    e.space = MExplod::Screen;
    e.pos[0] = 180;
    e.pos[1] = 150;
    e.pos[2] = 4;
    e.bind.bound = true;
    e.bind.playerSlot = 0;
    e.bind.time = 1;
    tick();
    EXPECT_EQ(e.space, MExplod::Stage);
    EXPECT_DOUBLE_EQ(e.pos[0], 110.0);
    EXPECT_DOUBLE_EQ(e.pos[1], -35.0);
    EXPECT_EQ(e.pos[2], 0);
    // The view belongs to the global game block, so the defaults are restored for whatever uses it
    // next.
    view = Engine::MStageView{};
}

// The four explods fill slots 0 to 3 in this order, and the calls below name them by slot or by
// player and id. An id of -1 matches each id of the player, and find returns the lowest matching
// slot.
TEST_F(Explods, RemovalsFindAndCount)
{
    const struct
    {
        int player;
        int id;
        int removeTime;
        bool removeOnGetHit;
    } explods[] = {{1, 5, 2, false}, {1, 6, -1, true}, {2, 5, 1, true}, {1, 5, 0, false}};
    for (const auto& x : explods) {
        MExplod& e = animated();
        e.player = x.player;
        e.id = x.id;
        e.removeTime = x.removeTime;
        e.removeOnGetHit = x.removeOnGetHit;
    }
    EXPECT_EQ(pool->count(1, -1), 3);
    EXPECT_EQ(pool->count(1, 5), 2);
    EXPECT_EQ(pool->find(1, 5), 0);
    EXPECT_EQ(pool->find(1, -1), 0);
    EXPECT_EQ(pool->find(3, -1), -1);
    // Removal by slot respects the remove time: slots 0 and 1, with 2 and -1, stay active, while
    // slot 2, with 1, is freed below.
    pool->remove(0);
    pool->remove(1);
    EXPECT_EQ(pool->activeCount(), 4u) << "remove times 2 and -1 keep their slots";
    pool->remove(2);
    EXPECT_EQ(pool->find(2, 5), -1);
    // Frees only slot 1, the one explod of player 1 that asks to go on a hit, which leaves slots 0
    // and 3.
    pool->getHit(1);
    EXPECT_EQ(pool->count(1, -1), 2);
    // Unlike the removal by slot, this form frees slot 0 too, despite its remove time of 2.
    pool->remove(1, 5);
    EXPECT_EQ(pool->activeCount(), 0u);
    EXPECT_EQ(pool->count(1, -1), 0);
}

// Of 100 letters 63 are kept, and the text must still end in a zero for std::string to read it. A
// colour of 256 passes unchanged.
TEST_F(Explods, TextsAreCutAndColoursCapped)
{
    const std::string longText(100, 'a');
    const int index = pool->createFromText(longText.c_str(), nullptr, 2, Engine::MFont::Right, 256, 300, -4);
    ASSERT_GE(index, 0);
    const MExplod& e = *pool->slot(index);
    EXPECT_EQ(std::string(e.text), std::string(63, 'a'));
    EXPECT_EQ(e.type, MExplod::Text);
    EXPECT_EQ(e.textColor[0], 256);
}

// Rows are positions in the list and not slots, so the two drift apart once a slot is free.
// Freeing slot 1 leaves rows 0 and 2, and the next explod takes that slot again and must be
// inserted between them, not appended.
TEST_F(Explods, TheDebuggerSeesRowsInSlotOrder)
{
    EffectsTest::RowRecorder recorder(MDebugListObserver::Explods);
    pool->setObserver(&recorder);
    for (int i = 0; i < 3; ++i)
        animated().removeTime = i == 1 ? 0 : -1;
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 1, 2}));
    tick();
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 2}));
    animated();
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 1, 2}));
    pool->clear();
    EXPECT_TRUE(recorder.rows.empty());
    // The recorder is a local and dies before the pool, which must not keep a pointer to it.
    pool->setObserver(nullptr);
}

// Depth 25 is half of the range 49 - 0 + 1 = 50, so the depth scale is halfway from 1 to 2, and
// zoom 2 makes s = 3. Then x is (60 - 50) * 3 + 160 = 190. For y, the height of -10 is scaled to
// -30 but the depth of 25 is added unscaled.
TEST_F(Explods, StagePlacementScalesByZoomAndDepth)
{
    Engine::MStageView& view = Engine::g_system->stageView;
    view.cameraX = 50;
    view.centerX = 160;
    view.groundY = 220;
    view.zoom = 2;
    view.topZ = 0;
    view.botZ = 49;
    view.topScale = 1;
    view.botScale = 2;
    MExplod& e = animated();
    e.pos[0] = 60;
    e.pos[1] = -10;
    e.pos[2] = 25;
    e.scale[0] = 1;
    e.scale[1] = 0.5;
    Engine::MRenderPacket packet;
    e.renderPacket(packet);
    // Depth scale 1.5 at z 25: s = 3.
    EXPECT_FLOAT_EQ(packet.posX, 190.0f);
    EXPECT_FLOAT_EQ(packet.posY, 220.0f - 30.0f + 25.0f);
    EXPECT_FLOAT_EQ(packet.scaleX, 3.0f);
    EXPECT_FLOAT_EQ(packet.scaleY, 1.5f);
    EXPECT_EQ(packet.flags, 9u);

    // A stage whose botz - topz + 1 is 0 scales by 1, not by infinity.
    view.botZ = -1;
    // The range is now -1 - 0 + 1 = 0, so the depth scale must fall back to 1 and leave only the
    // zoom of 2.
    e.renderPacket(packet);
    EXPECT_TRUE(std::isfinite(packet.posX));
    EXPECT_FLOAT_EQ(packet.scaleX, 2.0f);
    view = Engine::MStageView{};
}

// The first row gives the base flags, 9. Version 1.1 adds 0x400, a flip of 1 adds 4, and the last
// row's flip and angle together add 0x24. The flip itself travels in outerFlip, so flip stays 0.
TEST_F(Explods, PacketFlagsFollowVersionFlipAndAngles)
{
    struct Case
    {
        bool version11;
        int flip;
        double angle;
        std::uint32_t flags;
    };
    const Case cases[] = {{false, 0, 0, 9}, {true, 0, 0, 0x409}, {false, 1, 0, 13}, {true, 2, 30, 0x42D}};
    MExplod& e = animated();
    e.space = MExplod::Screen;
    for (const Case& c : cases) {
        e.version11 = c.version11;
        e.flip = c.flip;
        e.angle = c.angle;
        Engine::MRenderPacket packet;
        e.renderPacket(packet);
        EXPECT_EQ(packet.flags, c.flags) << c.version11 << " " << c.flip << " " << c.angle;
        EXPECT_EQ(packet.outerFlip, c.flip);
        EXPECT_EQ(packet.flip, 0);
    }
}

// An action number of -2 asks for the player's own spark: sparkNo, or guardSparkNo when the last
// argument is true. A number of -1 makes nothing.
TEST_F(Explods, SparksTakeThePlayersOwnSparkAndRemap)
{
    Engine::MPlayer& owner = player();
    // The fixture's pointer is null from here on, so animated() cannot be used in the rest of this
    // test.
    owner.charData->animations = std::move(animations);
    owner.constants.sparkNo = 1;
    owner.constants.guardSparkNo = 0;
    Engine::MPaletteRemapInfo remap;
    remap.sourceGroup = 1;
    remap.sourceNumber = 1;
    remap.destinationGroup = 1;
    remap.destinationNumber = 3;
    owner.remapTable->remap(remap);
    EXPECT_EQ(pool->createFromPlayer(owner, -1, true, Engine::MVector3D{}, 0, false), -1);
    const int hit = pool->createFromPlayer(owner, -2, true, Engine::MVector3D{4, -30, 1}, 1, false);
    ASSERT_GE(hit, 0);
    const MExplod& e = *pool->slot(hit);
    EXPECT_EQ(e.animation->actionNo, 1);
    // A spark has no owner although it is made from one, so its player's hit pause does not freeze
    // it.
    EXPECT_EQ(e.player, 0);
    EXPECT_EQ(e.layer, 2);
    EXPECT_EQ(e.posType, 3);
    EXPECT_EQ(e.pos[1], -30);
    EXPECT_EQ(e.superMoveTime, -1);
    EXPECT_EQ(e.ownRemapTable.m_entryCount, owner.remapTable->m_entryCount);
    // The explod must read its own copy of the remaps and not the player's table, so that later
    // changes to the player leave the spark's colours alone.
    EXPECT_EQ(e.paletteRemap, &e.ownRemapTable);
    const int guard = pool->createFromPlayer(owner, -2, true, Engine::MVector3D{}, 0, true);
    ASSERT_GE(guard, 0);
    EXPECT_EQ(pool->slot(guard)->animation->actionNo, 0);
    EXPECT_EQ(pool->slot(guard)->removeTime, 7);
}

} // namespace
