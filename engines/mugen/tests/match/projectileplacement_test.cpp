// Where a Projectile controller starts its projectile in a running match: at the screen edge
// its position type names, plus its offset, by both facings; and Foxy's beam of state 3300.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ryuu with a state of the test's own for each edge: 9100 + i shoots from the edge i (front,
// back, left, right) with the offset 30, -20.
const char c_shootingRyuu[] = "[Info]\nname = \"Ryuu\"\nmugenversion = 1.0\n[Files]\ncmd = ryuu.cmd\ncns = ryuu.cns\n"
                              "st = ryuu.cns\nst1 = edges.st\nstcommon = common1.cns\nsprite = ryuu.sff\n"
                              "anim = ryuu.air\nsound = ryuu.snd\npal1 = ryuu.act\n";
const char* const c_edges[] = {"front", "back", "left", "right"};

std::string edgeStates()
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const std::string number = std::to_string(9100 + i);
        text += "[Statedef " + number + "]\ntype = S\nctrl = 0\n[State " + number
                + ", shot]\ntype = Projectile\ntrigger1 = Time = 0\nprojid = " + number
                + "\nprojanim = 0\noffset = 30, -20\npostype = " + c_edges[i] + "\n[State " + number
                + ", back]\ntype = ChangeState\ntrigger1 = Time = 1\nvalue = 0\nctrl = 1\n";
    }
    return text;
}

const Engine::MProjectile* projectileOf(const Engine::MPlayer& player, int id)
{
    for (unsigned i = 0; player.projectiles && i < player.projectiles->capacity(); ++i) {
        const Engine::MProjectile* p = player.projectiles->itemAt(int(i));
        if (p && p->id == id)
            return p;
    }
    return nullptr;
}

// The x of a screen edge as the camera stands: the left one, or the right one's last column.
double edgeX(bool left)
{
    const Engine::MStageView& view = Engine::g_system->currentStageView();
    const double width = Engine::g_system->gameCoord.width / view.zoom;
    return view.cameraX + (left ? -width / 2 : width / 2 - 1);
}

TEST(ProjectilePlacement, EachEdgeTypeStartsAtItsEdgePlusTheOffset)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    rig.characterFrom(QStringLiteral("shootingryuu"), QStringLiteral("ryuu"));
    rig.write(QStringLiteral("chars/shootingryuu/shootingryuu.def"), c_shootingRyuu);
    rig.write(QStringLiteral("chars/shootingryuu/edges.st"), QByteArray::fromStdString(edgeStates()));
    ASSERT_TRUE(rig.startMatch("shootingryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    Engine::MPlayer& ryuu = *rig.player(1);
    Engine::MPlayer& raptor = *rig.player(2);
    for (const int facing : {1, -1}) {
        // Standing on the other side of raptor turns ryuu round.
        ryuu.pos.x = -20.0 * facing;
        raptor.pos.x = 20.0 * facing;
        ASSERT_TRUE(rig.runFrames(5)) << rig.failure();
        ASSERT_EQ(int(ryuu.facing), facing);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << c_edges[i] << ", facing " << facing);
            // Front and back are the edges ahead of and behind ryuu; their offset points ahead.
            const bool left = i == 2 || (i == 0 && facing == -1) || (i == 1 && facing == 1);
            const double ahead = i < 2 ? facing : 1;
            const double expected = edgeX(left) + 30 * ahead;
            ryuu.changeState(9100 + i);
            ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
            const Engine::MProjectile* p = projectileOf(ryuu, 9100 + i);
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->pos[0], expected, 0.01);
            EXPECT_NEAR(p->pos[1], -20.0, 0.01);
            ryuu.projectiles->clear();
        }
    }
}

// Foxy's beam (offset 214 from the front edge) starts at that edge, not at the camera's x;
// 214 beyond the edge is past its edge bound, so its first tick removes it: it is seen
// between the steps of Foxy's state machine, before the projectiles' tick.
TEST(ProjectilePlacement, FoxysBeamStartsFromTheFrontEdge)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("Foxy/foxy.def", "raptor", "stages/pacman.def")) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    // Past the fight's control time, which sends everybody back to state 0.
    for (int f = 0; f < 900 && !(s.roundState == Engine::MGameSystem::RoundFight && rig.player(1)->ctrl); ++f)
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    Engine::MPlayer& foxy = *rig.player(1);
    foxy.changeState(3300);
    const Engine::MProjectile* beam = nullptr;
    double expected = 0;
    try {
        for (int step = 0; step < 100000 && !beam && int(foxy.stateNo) == 3300; ++step) {
            if (s.loop.phase == 8)
                s.loop.phase = 0;
            if (s.loop.phase == 0)
                expected = edgeX(foxy.facing == -1) + foxy.localToScreen(214.0f) * foxy.facing;
            ASSERT_TRUE(s.stepGameFlow());
            beam = projectileOf(foxy, 3300);
        }
    } catch (const char* text) {
        FAIL() << text;
    }
    ASSERT_TRUE(beam) << "state " << int(foxy.stateNo);
    EXPECT_NEAR(beam->pos[0], expected, 0.01);
    EXPECT_NEAR(beam->pos[1], 0.0, 0.01);
}

} // namespace
