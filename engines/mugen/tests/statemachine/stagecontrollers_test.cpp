// Controllers that leave their mark on the stage: GameMakeAnim's animations of the common
// effects, kept on their spot of the stage until they end, and a character's ModifyBG.
#include "gameplay/airtext.h"
#include "support/machinerig.h"
#include "support/nullrenderer.h"
#include "support/rendererscope.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/persistanim/mpersistanims.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"
#include "engine/support/version.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::MPersistAnims;
using Engine::MPlayer;

// Action 0 lasts 7 ticks, action 1 never ends.
const char* const CommonFx = "[Begin Action 0]\n0,0, 0,0, 3\n0,1, 0,0, 4\n"
                             "[Begin Action 1]\n1,0, 0,0, -1\n";

// A 320 x 240 game whose camera stands at x 40, y -10 over the ground line 200 with a stage
// cut of 3, and whose fight screen's common effects are the actions above at scale 0.5, on a
// screenpack drawn three times larger.
class StageControllers : public testing::Test, protected MachineTest::MachineRig
{
protected:
    void SetUp() override
    {
        Engine::MGameSystem& s = *Engine::g_system;
        s.gameCoord.set(320, 240);
        m_stage.loaded = true;
        m_stage.localWidth = 320;
        m_stage.localHeight = 240;
        m_stage.topScale = m_stage.botScale = 1;
        m_camera.cameraX = 40;
        m_camera.cameraY = -10;
        m_camera.groundY = 200;
        m_camera.screenOffsetY = 3;
        s.stage = &m_stage;
        s.camera = &m_camera;
        s.roundInfo = &m_round;
        m_effects = GameplayTest::parseAir(CommonFx);
        ASSERT_TRUE(m_effects);
        m_fight.reset(new Engine::MFightScreen());
        m_fight->commonFxAnimations = m_effects.get();
        m_fight->commonFxScale = 0.5f;
        s.motifScale = 3;
        s.fightScreen = m_fight.get();
        ASSERT_TRUE(s.createPersistAnims());
    }

    void TearDown() override
    {
        Engine::MGameSystem& s = *Engine::g_system;
        s.stage = nullptr;
        s.camera = nullptr;
        s.roundInfo = nullptr;
        s.fightScreen = nullptr;
        s.stageBG = nullptr;
    }

    // A player at x 30 facing the way given, in a state that runs the controller once.
    MPlayer& runner(const std::string& controller, int facing, unsigned version = 0x01000000u)
    {
        const std::string states = "[Statedef 3]\ntype = S\nphysics = N\n[State t]\n" + controller
                                   + "\ntrigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\n"
                                     "type = Null\ntrigger1 = 1\n";
        Engine::MCharacterData* data = character(states, "kfm", version);
        EXPECT_TRUE(data) << controller;
        MPlayer& p = place(1, data, 1);
        p.pos.x = 30;
        p.facing = facing;
        // A player's turn ends with the camera's step, which recomputes the cut.
        m_camera.screenOffsetY = 3;
        p.changeState(3);
        return p;
    }

    static MPersistAnims& anims() { return *Engine::g_system->persistAnims; }

    // The slot of the map's only animation, or -1.
    static int onlySlot()
    {
        if (anims().count() != 1)
            return -1;
        for (int slot = 0; slot < int(anims().capacity()); ++slot)
            if (anims().placeAt(slot))
                return slot;
        return -1;
    }

    Engine::MStage m_stage;
    Engine::MCamera m_camera;
    Engine::MRoundInfo m_round;
    std::unique_ptr<Engine::MAnimations> m_effects;
    std::unique_ptr<Engine::MFightScreen> m_fight;
};

TEST_F(StageControllers, GameMakeAnimPlacesTheEffectOnTheStage)
{
    // The player's screen point is (149, 207) and the camera's screen origin (40, -7): an
    // animation without offsets stands at (189, 200), where the stage keeps it. The random
    // numbers drawn after seed 1 are 16807 and 282475249.
    struct Case
    {
        const char* keys;
        int facing;
        float x;
        float y;
        int group;
        int action;
        int draws;
        const char* warning;
    };
    const Case cases[] = {
        {"value = 1", 1, 189.0f, 200, MPersistAnims::Over, 1, 0, nullptr},
        {"value = 1\nunder = 1", 1, 189.0f, 200, MPersistAnims::Under, 1, 0, nullptr},
        {"value = -3", 1, 189.0f, 200, MPersistAnims::Over, 0, 0, "made negative gameanim"},
        {"value = 1\npos = 10, -5", 1, 199.0f, 195, MPersistAnims::Over, 1, 0, nullptr},
        {"value = 1\npos = 10, -5", -1, 179.0f, 195, MPersistAnims::Over, 1, 0, nullptr},
        // x moves by 16807 mod 4 - 2 toward the front, y by 282475249 mod 8 - 4.
        {"value = 1\nrandom = 8", 1, 190.0f, 197, MPersistAnims::Over, 1, 2, nullptr},
        {"value = 1\nrandom = 8", -1, 188.0f, 197, MPersistAnims::Over, 1, 2, nullptr},
        {"value = 1\nrandom = 5", 1, 189.0f, 202, MPersistAnims::Over, 1, 2, nullptr},
        // Without a spread across there is nothing to draw from.
        {"value = 1\nrandom = 1", 1, 189.0f, 200, MPersistAnims::Over, 1, 0, nullptr},
        {"value = 1\nrandom = -4", 1, 189.0f, 200, MPersistAnims::Over, 1, 0,
         "negative random param for GameMakeAnim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " facing " << c.facing);
        anims().clear();
        MPlayer& p = runner(std::string("type = GameMakeAnim\n") + c.keys, c.facing);
        Engine::g_system->rng.seed(1);
        Engine::MGameRandom expected = Engine::g_system->rng;
        clearReports();
        tick(p);
        const int slot = onlySlot();
        ASSERT_GE(slot, 0);
        const MPersistAnims::Place& place = *anims().placeAt(slot);
        EXPECT_FLOAT_EQ(place.at.x, c.x);
        EXPECT_FLOAT_EQ(place.at.y, c.y);
        EXPECT_EQ(place.flip, c.facing != 1);
        EXPECT_FLOAT_EQ(place.scale.x, 1.5f);
        EXPECT_FLOAT_EQ(place.scale.y, 1.5f);
        EXPECT_EQ(anims().groupAt(slot), c.group);
        EXPECT_EQ(int(anims().animationAt(slot)->actionNo), c.action);
        for (int i = 0; i < c.draws; ++i)
            expected.next();
        EXPECT_EQ(Engine::g_system->rng.next(), expected.next());
        if (c.warning) {
            EXPECT_NE(log().find(c.warning), std::string::npos) << log();
        }
    }
}

TEST_F(StageControllers, GameMakeAnimOfAMissingActionAddsNothing)
{
    tick(runner("type = GameMakeAnim\nvalue = 7", 1));
    EXPECT_EQ(anims().count(), 0u);
    Engine::g_system->fightScreen = nullptr;
    tick(runner("type = GameMakeAnim\nvalue = 1", 1));
    EXPECT_EQ(anims().count(), 0u);
}

TEST_F(StageControllers, AnAnimationLeavesTheMapWhenItsActionEnds)
{
    // Action 0 is made, then ticked as the fight frame ticks it; action 1 stays.
    struct Case
    {
        int action;
        int ticks;
        unsigned left;
    };
    const Case cases[] = {{0, 7, 1}, {0, 8, 0}, {1, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " after " << c.ticks);
        anims().clear();
        tick(runner("type = GameMakeAnim\nvalue = " + std::to_string(c.action), 1));
        ASSERT_EQ(anims().count(), 1u);
        for (int t = 0; t < c.ticks; ++t)
            Engine::g_system->tickPersistAnims();
        EXPECT_EQ(anims().count(), c.left);
    }
}

TEST_F(StageControllers, AFullMapGrowsAndFreedSlotsAreTakenAgain)
{
    MPlayer& p = runner("type = GameMakeAnim\nvalue = 0", 1);
    for (int i = 0; i < 40; ++i) {
        p.changeState(3);
        tick(p);
    }
    EXPECT_EQ(anims().count(), 40u);
    EXPECT_EQ(anims().capacity(), 64u);
    for (int t = 0; t < 8; ++t)
        Engine::g_system->tickPersistAnims();
    EXPECT_EQ(anims().count(), 0u);
    p.changeState(3);
    tick(p);
    ASSERT_EQ(onlySlot(), 0);
    EXPECT_EQ(int(anims().animationAt(0)->time), 0) << "the slot's playback starts afresh";
}

struct SpritesRelease
{
    void operator()(Engine::MSprites* set) const { set->release(); }
};

// What the fight's drawing hands the renderer, in order: screen clears ("clear" and the
// colour) and sprites ("sprite" and the x they are drawn at).
class OrderRecorder : public EngineTest::NullRenderer
{
public:
    void clearScreen(Engine::MColor c) override { events.push_back("clear " + std::to_string(c)); }
    void drawSprite(const Engine::MSprite*, const Engine::MPalette*, const Engine::MRenderPacket& packet,
                    const Engine::MPalFXInfo&) override
    {
        events.push_back("sprite " + std::to_string(int(packet.posX)));
    }

    std::vector<std::string> events;
};

TEST_F(StageControllers, EveryAnimationIsDrawnUnderAndOverThePlayers)
{
    // The effects' sprites, without pixels.
    const std::unique_ptr<Engine::MSprites, SpritesRelease> sprites(Engine::MSprites::create(4, 1, 0));
    for (int group : {0, 1})
        sprites->m_sprites->add(group, 0, Engine::MSprite());
    m_fight->commonFxSprites = sprites.get();
    Engine::MGameSystem& s = *Engine::g_system;
    s.drawBackgrounds = true;
    // Made at x 100 under the players and at x 200 over them (the camera stands at x 40).
    ASSERT_TRUE(s.makePersistAnim(1, Engine::MPointF{100, 50}, false, true));
    ASSERT_TRUE(s.makePersistAnim(1, Engine::MPointF{200, 50}, true, false));
    struct Case
    {
        int colourTime;
        bool colourUnder;
        std::vector<std::string> events;
    };
    const std::string red = "clear " + std::to_string(0xFF);
    // Both drawings take every animation, whatever its group; a running screen colour hides
    // the first, and time -1 draws no colour at all.
    const Case cases[] = {
        {0, false, {"sprite 100", "sprite 200", "sprite 100", "sprite 200"}},
        {5, true, {red, "sprite 100", "sprite 200"}},
        {5, false, {red, "sprite 100", "sprite 200"}},
        {-1, false, {"sprite 100", "sprite 200"}},
    };
    OrderRecorder recorder;
    const EngineTest::RendererScope drawing(recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour time " << c.colourTime << " under " << c.colourUnder);
        s.envColor.time = c.colourTime;
        s.envColor.under = c.colourUnder;
        s.envColor.color[0] = 255;
        s.envColor.color[1] = s.envColor.color[2] = 0;
        recorder.events.clear();
        s.gameLoopRender();
        EXPECT_EQ(recorder.events, c.events);
    }
    s.envColor.time = 0;
}

// A background of three dummy elements over an empty sprite set: two of id 5, one of id 6.
std::unique_ptr<Engine::MBGDef> threeElements(Engine::MSprites* sprites)
{
    QByteArray text = "[BGDef]\n[BG a]\ntype = dummy\nid = 5\n[BG b]\ntype = dummy\nid = 6\n"
                      "[BG c]\ntype = dummy\nid = 5\n";
    Engine::MFile file;
    Engine::MTextFile reader;
    if (!file.open(text.data(), std::size_t(text.size()), false) || !reader.load(file, Engine::MTextFile::KeepNothing))
        return nullptr;
    return std::unique_ptr<Engine::MBGDef>(Engine::MBGDef::parse(nullptr, &reader, "BG", "", false, sprites,
                                                                 nullptr, nullptr));
}

TEST_F(StageControllers, ModifyBGChangesTheStageElementsOfItsId)
{
    const std::unique_ptr<Engine::MSprites, SpritesRelease> sprites(Engine::MSprites::create(4, 1, 0));
    std::unique_ptr<Engine::MBGDef> background = threeElements(sprites.get());
    ASSERT_TRUE(background);
    Engine::g_system->stageBG = background.get();
    tick(runner("type = ModifyBG\nid = 2 + 3\nvisible = 0\npos = 7, 8", 1, Engine::VersionVel010));
    const bool visible[] = {false, true, false};
    const float x[] = {7, 0, 7};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Engine::MBG* e = background->elements->itemAt(i);
        ASSERT_TRUE(e);
        EXPECT_EQ(bool(e->visible), visible[i]);
        EXPECT_FLOAT_EQ(float(e->positionX), x[i]);
    }
    // Without a stage background the controller has nothing to change.
    Engine::g_system->stageBG = nullptr;
    tick(runner("type = ModifyBG\nid = 5\nvisible = 1", 1, Engine::VersionVel010));
    EXPECT_FALSE(bool(background->elements->itemAt(0)->visible));
}

} // namespace
