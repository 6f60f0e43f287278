// A player placed by the match's camera and stage: its screen packet, the depth scale of a
// stage without depth, its edge distances, the screen and stage bounds and the relative
// positions of its controllers.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerbind.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

#include "gameplay/charactertext.h"
#include "gameplay/gamefolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Engine::MPlayer;

// A 320-wide game with a stage of the same width, its view from 0 to 320 around camera x
// 160, ground at 220, screen margins 15; a player of a 320-wide character at x 150.
class PlayerSpace : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, but TearDown still runs, so
    // TearDown must cope with a missing system, stage or player.
    void SetUp() override
    {
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(Engine::g_system->stage && Engine::g_system->camera);
        Engine::MStage& stage = *Engine::g_system->stage;
        stage.loaded = true;
        stage.localWidth = 320;
        // Both ends of the depth range are 0 and both scales are 1, so depth changes nothing
        // unless a test sets other values.
        stage.topZ = stage.botZ = 0;
        stage.topScale = stage.botScale = 1;
        stage.screenLeft = stage.screenRight = 15;
        stage.leftBound = -100;
        stage.rightBound = 100;
        Engine::MCamera& camera = *Engine::g_system->camera;
        camera.cameraX = 160;
        camera.cameraY = 0;
        camera.viewLeft = 0;
        camera.viewRight = 320;
        camera.groundY = 220;
        camera.screenOffsetY = 0;
        camera.zoom = camera.appliedZoom = 1;
        data.reset(new Engine::MCharacterData);
        std::strcpy(data->name, "kfm");
        data->coordinateWidth = 320;
        data->constants.life = 1000;
        data->constants.defence = 100;
        data->constants.attack = 100;
        data->constants.xscale = data->constants.yscale = 1;
        player.reset(MPlayer::create(data.get()));
        ASSERT_TRUE(player);
        // With the camera at x 160 and the ground at 220, this place is 10 left of the screen's
        // centre and 20 above the ground.
        player->pos = {150, -20, 0};
    }
    void TearDown() override
    {
        // The player was created from data, so it goes first, while data and the loaded stage are
        // still there.
        player.reset();
        if (Engine::g_system && Engine::g_system->stage)
            Engine::g_system->stage->loaded = false;
    }

    GameFolder game{"content"};
    Engine::MReleased<Engine::MCharacterData> data;
    Engine::MReleased<MPlayer> player;
};

TEST_F(PlayerSpace, TheCameraPlacesTheScreenPacket)
{
    player->facing = -1;
    player->updateScreenSpacePacket(false);
    const double centre = Engine::g_system->gameCoord.centerX;
    // The x offset is 150 - 160 = -10 from the centre, and y is groundY 220 plus the player's -20,
    // which gives 200.
    EXPECT_FLOAT_EQ(player->screenPacket.posX, float(centre - 10));
    EXPECT_FLOAT_EQ(player->screenPacket.posY, 200);
    EXPECT_EQ(player->screenPacket.flip, 1);
    EXPECT_EQ(player->screenPacket.flags, 319u);
    const Engine::MPointF back = player->screenPosition();
    EXPECT_FLOAT_EQ(back.x, float(centre - 10));
    EXPECT_FLOAT_EQ(back.y, 200);
    // Without a match the placement is the player's own position.
    Engine::g_system->stage->loaded = false;
    // The packet keeps its last placement until it is updated again, so the changed stage flag
    // shows only after this second call.
    player->updateScreenSpacePacket(false);
    EXPECT_FLOAT_EQ(player->screenPacket.posX, 150);
    EXPECT_FLOAT_EQ(player->screenPacket.posY, -20);
}

TEST_F(PlayerSpace, AStageWithoutDepthScalesByOne)
{
    // The depth range runs backwards, from 0 to -1, and neither scale is 1. A depth scale taken
    // from either end would therefore fail the check for 1.
    Engine::MStage& stage = *Engine::g_system->stage;
    stage.topZ = 0;
    stage.botZ = -1;
    stage.topScale = 0.5f;
    stage.botScale = 2;
    player->updateScreenSpacePacket(false);
    EXPECT_FLOAT_EQ(player->depthScale, 1);
    EXPECT_TRUE(std::isfinite(player->screenPacket.posX));
    EXPECT_FLOAT_EQ(player->screenPacket.scaleX, 1);
}

TEST_F(PlayerSpace, EdgesAndBounds)
{
    // The margins of 15 leave 15 to 305 of the view. From x 150 that is 305 - 150 = 155 in front
    // and 150 - 15 = 135 behind.
    EXPECT_FLOAT_EQ(player->edgeDist(false, true), 155);
    EXPECT_FLOAT_EQ(player->edgeDist(false, false), 135);
    player->edgeFront = 10;
    player->stateType = 3;
    // With the first argument true, the player's own edgeFront of 10 is taken off, and 1 more.
    EXPECT_FLOAT_EQ(player->edgeDist(true, true), 155 - 10 - 1);
    player->pos.x = 300;
    player->edgeFront = 16;
    // At 300 with 16 in front the player would reach 316, past the limit of 305, so it is pulled
    // back to 289.
    player->constrainInsideScreen();
    EXPECT_DOUBLE_EQ(player->pos.x, 305 - 16);
    EXPECT_FALSE(player->onCorner());
    player->pos.x = 17;
    EXPECT_TRUE(player->onCorner());
    // A character older than 1.1 keeps within the stage's bounds.
    player->pos.x = 250;
    // The stage's rightBound of 100 decides here. The screen limit alone would have let x 250
    // stand.
    player->constrainInsideBounds();
    EXPECT_DOUBLE_EQ(player->pos.x, 100);
}

TEST_F(PlayerSpace, RelativePositions)
{
    Engine::MVector3F position;
    Engine::MPointF off;
    // Starting from 0, which is no direction, shows that the 1 expected below was written by the
    // call.
    int facing = 0;
    player->relativePosition(nullptr, nullptr, MPlayer::RelativeFront, MPlayer::SpaceStage, position, off, facing);
    EXPECT_FLOAT_EQ(position.x, 160);
    // The offset is counted from the returned position: 160 + 159 = 319, one short of the view's
    // right edge at 320.
    EXPECT_FLOAT_EQ(off.x, -160 + 320 - 1);
    EXPECT_EQ(facing, 1);
    player->relativePosition(nullptr, nullptr, MPlayer::RelativeLeft, MPlayer::SpaceScreen, position, off, facing);
    EXPECT_FLOAT_EQ(position.x, 0);
    EXPECT_FLOAT_EQ(off.x, 0);
    player->relativePosition(nullptr, nullptr, MPlayer::RelativeBack, MPlayer::SpaceScreen, position, off, facing);
    EXPECT_FLOAT_EQ(off.x, 0) << "facing right, the back edge is the left one";

    player->active = true;
    Engine::MPlayerBind bind;
    Reports reports;
    // There is no second player, so the call warns and measures from the player itself, which
    // explains the 150 and -20 below.
    player->relativePosition(&bind, nullptr, MPlayer::RelativeP2, MPlayer::SpaceStage, position, off, facing);
    EXPECT_NE(Reports::log().find("tried to use relative pos of non-existent p2"), std::string::npos);
    EXPECT_FLOAT_EQ(position.x, 150);
    EXPECT_FLOAT_EQ(position.y, -20);
    EXPECT_TRUE(bind.bound) << "the binding takes the player it measured from";
}

// On a stage of half the game's width, start places scale by 2.
TEST_F(PlayerSpace, PlayersGoBackToTheStartPlaces)
{
    Engine::MStage& stage = *Engine::g_system->stage;
    stage.localWidth = 160;
    const int xs[4] = {-70, 70, -100, 100};
    for (int n = 0; n < 4; ++n) {
        stage.startPosX[n] = xs[n];
        stage.startPosY[n] = 0;
        stage.startPosZ[n] = n;
        stage.startFacing[n] = n % 2 ? -1 : 1;
    }
    Engine::MPlayerList& list = *Engine::g_system->playerList;
    // The list takes the player over from the fixture, so TearDown has none left to reset. The
    // slot is cleared at the end of the test, before data is destroyed.
    list.setSlot(2, player.release());
    MPlayer& p = *list.at(2);
    // Facing, turn lock and speed all start different from what the reset must leave, so each
    // check below proves a change.
    p.facing = 1;
    p.turnLock = true;
    p.vel = {3, 4, 0};
    Engine::g_system->resetPlayersPos();
    // Slot 2 takes entry 1 of the start arrays: x 70 * 2 = 140, z 1 * 2 = 2 and facing -1.
    EXPECT_DOUBLE_EQ(p.pos.x, 140);
    EXPECT_DOUBLE_EQ(p.pos.z, 2);
    EXPECT_EQ(int(p.facing), -1);
    EXPECT_FALSE(p.turnLock);
    EXPECT_DOUBLE_EQ(p.vel.x, 0);
    list.clearSlot(2);
}

} // namespace
