// The fight camera: the stage cut, the view that follows the players within the stage's
// limits, and the conversions between stage and screen space.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

#include "match/stagerig.h"

#include <gtest/gtest.h>

namespace {

// Builds a stage DEF in memory, with the two arguments placed inside [Camera] and [StageInfo];
// either may be empty, leaving that section to the defaults. The player limits of 1000 to both
// sides lie well beyond the positions used below, so they do not get in the way of the camera.
QByteArray stageText(const QByteArray& camera, const QByteArray& stageInfo)
{
    return "[Info]\nname = \"Own\"\nmugenversion = 1.1\n[Camera]\n" + camera
           + "\n[PlayerInfo]\np1startx = -70\np2startx = 70\np1starty = 0\np2starty = 0\np1facing = 1\np2facing = -1\n"
             "leftbound = -1000\nrightbound = 1000\n[Bound]\nscreenleft = 15\nscreenright = 15\n[StageInfo]\n"
           + stageInfo + "\n[BGDef]\nspr = stages/pacman.sff\n[BG black]\ntype = normal\nspriteno = 0, 0\n";
}

// In each case top plus bottom equals stage height minus game height. With 240 stage rows and 180
// game rows, 60 must go: cutlow takes 38 and the top the remaining 22. A shorter stage gives
// negative cuts: 234 - 240 = -6, split into -3 and -3 when overdraw is allowed.
TEST(Camera, CutsTheStageRowsThatDoNotFit)
{
    struct Case
    {
        const char* what;
        int gameHeight;
        QByteArray camera;
        QByteArray stageInfo;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {"fits exactly", 240, "cutlow = 38", "", 0, 0},
        {"60 rows over, bottom capped by cutlow", 180, "cutlow = 38", "", 22, 38},
        {"5 rows short without overdraw", 240, "overdrawlow = 0", "localcoord = 320,235", -5, 0},
        {"6 rows short with overdraw", 240, "overdrawlow = 10", "localcoord = 320,234", -3, -3},
        {"shared by cuthigh and cutlow", 180, "cuthigh = 30\ncutlow = 30", "", 30, 30},
    };
    for (const Case& c : cases) {
        StageRig rig(320, c.gameHeight);
        ASSERT_TRUE(rig.loadText(stageText(c.camera, c.stageInfo))) << c.what << rig.errors();
        Engine::MCamera& camera = *Engine::g_system->camera;
        camera.calculateCut(rig.stage(), Engine::g_system->screenSize());
        EXPECT_EQ(camera.cutTop, c.top) << c.what;
        EXPECT_EQ(camera.cutBottom, c.bottom) << c.what;
        // The vertical screen offset follows the top cut, negative values included.
        EXPECT_EQ(camera.screenOffsetY, c.top) << c.what;
    }
}

// Two players in slots 1 and 2 without characters (game scale 1).
class CameraPlayers
{
public:
    // Needs the player list of a live rig, so it is declared after the StageRig. That order also
    // makes its destructor clear the slots before the rig goes away.
    CameraPlayers(double x1, double x2)
    {
        Engine::MPlayerList& list = *Engine::g_system->playerList;
        const double xs[2] = {x1, x2};
        for (int slot = 1; slot <= 2; ++slot) {
            list.setSlot(slot, Engine::MPlayer::create(nullptr));
            list.at(slot)->pos.x = xs[slot - 1];
            list.usePlayer(slot, true);
        }
    }
    ~CameraPlayers()
    {
        for (int slot = 1; slot <= 2; ++slot)
            Engine::g_system->playerList->clearSlot(slot);
    }
};

TEST(Camera, FollowsThePlayersWithinItsWidths)
{
    struct Case
    {
        const char* what;
        QByteArray camera;
        double x1;
        double x2;
        float left;
        float right;
        float zoom;
    };
    // View width times zoom stays 320. Players at -300 and 400 have their middle at 50, so the
    // view is 50 - 160 = -110 to 50 + 160 = 210. At zoom 0.5 it is 320 / 0.5 = 640 wide. Players
    // around 550 would pull the centre far right, but boundright holds it at 10, giving -150 to
    // 170.
    const Case cases[] = {
        {"close players keep the minimum width", "", -50, 50, -160, 160, 1},
        {"far players are centred at the maximum width", "", -300, 400, -110, 210, 1},
        {"zooming out widens the view", "zoomout = 0.5", -300, 300, -320, 320, 0.5f},
        {"the bounds stop the view", "boundleft = -10\nboundright = 10", 500, 600, -150, 170, 1},
    };
    for (const Case& c : cases) {
        StageRig rig;
        ASSERT_TRUE(rig.loadText(stageText(c.camera, ""))) << c.what << rig.errors();
        CameraPlayers players(c.x1, c.x2);
        Engine::MCamera& camera = *Engine::g_system->camera;
        camera.reset(rig.stage(), Engine::g_system->screenSize());
        // The fourth argument is 2 because at 1, the first tick, the camera would keep its start
        // position, as the next test checks.
        camera.follow(rig.stage(), *Engine::g_system->playerList, Engine::g_system->screenSize(), 2, 2);
        EXPECT_FLOAT_EQ(camera.viewLeft, c.left) << c.what;
        EXPECT_FLOAT_EQ(camera.viewRight, c.right) << c.what;
        EXPECT_FLOAT_EQ(camera.zoom, c.zoom) << c.what;
        EXPECT_FLOAT_EQ(camera.cameraX, (c.left + c.right) / 2) << c.what;
    }
}

// The players' middle is 0, so a cameraX still at startx = 30 proves that the first tick did not
// follow them. The left edge is then 30 - 160 = -130.
TEST(Camera, StandsStillOnTheFirstTickAndConvertsBothWays)
{
    StageRig rig;
    ASSERT_TRUE(rig.loadText(stageText("startx = 30", ""))) << rig.errors();
    CameraPlayers players(-300, 300);
    Engine::MCamera& camera = *Engine::g_system->camera;
    camera.reset(rig.stage(), Engine::g_system->screenSize());
    // Fixed by hand so that the expected height is plain: stage y -10 lands on screen row 190 - 10
    // = 180.
    camera.groundY = 190;
    camera.follow(rig.stage(), *Engine::g_system->playerList, Engine::g_system->screenSize(), 1, 2);
    EXPECT_FLOAT_EQ(camera.cameraX, 30);
    EXPECT_FLOAT_EQ(camera.viewLeft, -130);
    // Both conversions change the point in place. It lies 40 - 30 = 10 right of the camera, and
    // converting back must restore 40 and -10.
    Engine::MPointF p{40, -10};
    Engine::g_system->stageToScreen(p);
    // The game's centre is (320 - 1) / 2 in whole pixels.
    EXPECT_FLOAT_EQ(p.x, 159 + 10);
    EXPECT_FLOAT_EQ(p.y, 180);
    Engine::g_system->screenToStage(p);
    EXPECT_FLOAT_EQ(p.x, 40);
    EXPECT_FLOAT_EQ(p.y, -10);
}

} // namespace
