// The stage definitions as a match reads them: real stages of the fixture set, the defaults
// and derived values of the keys, and the sections a stage must have.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/support/mlogger.h"

#include "match/stagerig.h"
#include "support/ringtext.h"

#include <gtest/gtest.h>

namespace {

// The sections a stage needs, with the keys given; extra text is appended.
QByteArray stageDefinition(const QByteArray& camera, const QByteArray& stageInfo, const QByteArray& extra = {})
{
    // RefusesMissingSections edits this text by searching for its section headers and for the
    // p2facing line, so their spelling here must match the strings there. The extra text goes
    // between the stage's own keys and [BGDef], so it can add keys to [StageInfo] or open a
    // section of its own.
    return "[Info]\nname = \"Own\"\nmugenversion = 1.1\n[Camera]\n" + camera
           + "\n[PlayerInfo]\np1startx = -70\np2startx = 70\np1starty = 0\np2starty = 0\np1facing = 1\np2facing = -1\n"
             "leftbound = -1000\nrightbound = 1000\n[Bound]\nscreenleft = 15\nscreenright = 15\n[StageInfo]\n"
           + stageInfo + "\n" + extra + "\n[BGDef]\nspr = stages/pacman.sff\n[BG black]\ntype = normal\nspriteno = 0, 0\n";
}

TEST(Stage, ReadsRealStages)
{
    {
        // Each stage gets a block of its own so that its rig is gone, and the current folder is
        // back, before the next one is built.
        StageRig rig;
        ASSERT_TRUE(rig.loadFixture("pacman.def")) << rig.errors();
        const Engine::MStage& s = rig.stage();
        EXPECT_NE(EngineTest::ringText(Engine::MLogger::clipboard())
                      .find("Info: stage Pac-Man loading in pre-1.0 compatible mode"),
                  std::string::npos);
        EXPECT_EQ(s.leftBound, -1000);
        EXPECT_EQ(s.rightBound, 1000);
        EXPECT_EQ(s.cutLow, 33);
        // The start arrays count players from 0: indices 2 and 3 are players three and four.
        EXPECT_EQ(s.startPosX[2], -95);
        EXPECT_EQ(s.startPosX[3], 95);
        EXPECT_EQ(s.startFacing[2], 1);
        EXPECT_EQ(s.startFacing[3], -1);
        EXPECT_TRUE(s.autoTurn);
        EXPECT_FLOAT_EQ(s.shadowYScale, 0.3f);
        EXPECT_EQ(s.shadowColor[3], 0);
        EXPECT_TRUE(s.bgDef->integerCameraX);
    }
    {
        StageRig rig;
        ASSERT_TRUE(rig.loadFixture("LightHouse1.1.def")) << rig.errors();
        const Engine::MStage& s = rig.stage();
        EXPECT_EQ(s.localWidth, 640);
        EXPECT_EQ(s.localHeight, 480);
        EXPECT_EQ(s.cutLow, 11);
        EXPECT_FLOAT_EQ(s.zoomOut, 1.0f);
        EXPECT_FLOAT_EQ(s.zoomIn, 1.0f);
        EXPECT_FLOAT_EQ(s.startZoom, 1.0f);
    }
    {
        StageRig rig;
        ASSERT_TRUE(rig.loadFixture("mrhodesert.def")) << rig.errors();
        const Engine::MStage& s = rig.stage();
        EXPECT_EQ(s.localWidth, 1280);
        EXPECT_EQ(s.localHeight, 720);
        EXPECT_EQ(s.leftBound, -4000);
        EXPECT_EQ(s.rightBound, 4000);
    }
}

TEST(Stage, DerivesItsDefaults)
{
    struct Case
    {
        const char* what;
        QByteArray camera;
        QByteArray stageInfo;
        float zoomOut;
        float zoomIn;
        int cutLow;
    };
    // The second and third rows name no zoffset and still expect the cutLow of 38 that zoffset 190
    // gives. A zoomout of 0 is lifted to 0.001 so that the zoom stays above zero, and a zoomin of
    // 0.5 under a zoomout of 0.8 is raised to 0.8 so that the range never runs backwards.
    const Case cases[] = {
        {"zoffset 190 on 320x240", "", "zoffset = 190", 1, 1, 38},
        {"zoomout 0 is raised", "zoomout = 0", "", 0.001f, 1, 38},
        {"zoomin below zoomout", "zoomout = 0.8\nzoomin = 0.5", "", 0.8f, 0.8f, 38},
        {"a z offset link cuts nothing", "", "zoffsetlink = 3", 1, 1, 0},
        {"a given cutlow stays", "cutlow = 5", "", 1, 1, 5},
    };
    for (const Case& c : cases) {
        StageRig rig;
        ASSERT_TRUE(rig.loadText(stageDefinition(c.camera, c.stageInfo))) << c.what << rig.errors();
        const Engine::MStage& s = rig.stage();
        EXPECT_FLOAT_EQ(s.zoomOut, c.zoomOut) << c.what;
        EXPECT_FLOAT_EQ(s.zoomIn, c.zoomIn) << c.what;
        EXPECT_EQ(s.cutLow, c.cutLow) << c.what;
        // No row has a [Scaling] section, so these two are the depth range a stage gets without
        // one.
        EXPECT_EQ(s.topZ, 0) << c.what;
        EXPECT_EQ(s.botZ, 50) << c.what;
        // Player three's start is not in the text either; -95 lies 25 further out than p1startx at
        // -70.
        EXPECT_EQ(s.startPosX[2], -95) << c.what;
    }
}

TEST(Stage, RefusesMissingSections)
{
    struct Case
    {
        QByteArray text;
        const char* message;
    };
    const QByteArray full = stageDefinition("", "");
    // Each row spoils one thing in a text that is otherwise complete, so the message can only come
    // from that. Renaming a header hides the section and gives "Missing"; dropping p2facing, or
    // adding a [Scaling] with topz alone, leaves a section that is found but incomplete and gives
    // "Can't read". The rows copy the text first because QByteArray's replace changes it in place.
    const Case cases[] = {
        {QByteArray(full).replace("[Camera]", "[Kamera]"), "Missing camera info: "},
        {QByteArray(full).replace("[PlayerInfo]", "[Players]"), "Missing player info: "},
        {QByteArray(full).replace("p2facing = -1\n", ""), "Can't read player info: "},
        {QByteArray(full).replace("[Bound]", "[Bounds]"), "Missing bound info: "},
        {QByteArray(full).replace("[StageInfo]", "[Stage]"), "Missing stage info: "},
        {QByteArray(full).replace("[BGDef]", "[Backgrounds]"), "BG error reading "},
        {full + "[Scaling]\ntopz = 0\n", "Can't read Scaling info: "},
    };
    for (const Case& c : cases) {
        StageRig rig;
        EXPECT_FALSE(rig.loadText(c.text)) << c.message;
        // A refusal alone is not enough: the load must also fail for the row's own reason.
        EXPECT_NE(rig.errors().find(c.message), std::string::npos) << c.message << rig.errors();
    }
}

} // namespace
