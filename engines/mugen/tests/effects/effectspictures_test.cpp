// Pictures of the effects in a match on OpenGL: raptor's dino in flight, sonic's after-image
// trail, explods on layers 0 and 2. They go to the test output folder to be looked at.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mvector3d.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/mgraphicssystem.h"
#include "match/matchrig.h"

#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::g_system;
using Engine::MGraphicsSystem;
using Engine::MPlayer;

constexpr int Width = 320;
constexpr int Height = 240;

void drawFight()
{
    g_system->gameLoopRender();
}

// The fight as it stands, drawn once on the target.
QImage shot(KV::OffScreenRenderWidget& target, const char* name)
{
    MGraphicsSystem::s_drawFrame = drawFight;
    target.update();
    MGraphicsSystem::s_drawFrame = nullptr;
    const QImage picture = target.output().convertToFormat(QImage::Format_RGB32);
    picture.save(KVTest::outputPath(QStringLiteral("effects_%1.png").arg(QLatin1String(name))));
    return picture;
}

bool flying(const MPlayer& p)
{
    return p.projectiles->count(0) > 0;
}

class EffectsPictures : public testing::Test
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_OPENGL();
        // Sprites get their textures as the match loads them, in the target's context; the
        // renderer is chosen afresh for it.
        MGraphicsSystem::release();
        textures.reset(new KVTest::TexturesOn);
        target.reset(new KV::OffScreenRenderWidget(true, QSize(Width, Height)));
        target->setRenderer(&Engine::g_sys);
        MGraphicsSystem::setResolution(Engine::MSize{Width, Height});
        MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, Width - 1, Height - 1});
        rig.reset(new MatchRig);
        ASSERT_TRUE(rig->started()) << rig->failure();
        ASSERT_TRUE(rig->startMatch("raptor", "sonic", "stages/pacman.def")) << rig->failure();
        raptor = rig->player(1);
        sonic = rig->player(2);
        ASSERT_TRUE(raptor && sonic);
        for (int i = 0; i < 600 && g_system->roundState != Engine::MGameSystem::RoundFight; ++i)
            ASSERT_TRUE(rig->runFrames(1)) << rig->failure();
        ASSERT_EQ(g_system->roundState, Engine::MGameSystem::RoundFight);
    }

    void TearDown() override
    {
        // The game frees its sprites' textures while the renderer that made them runs.
        rig.reset();
        if (target)
            target->setRenderer(nullptr);
        target.reset();
        textures.reset();
        // The bitmaps are gone with the context: the next test chooses its renderer afresh.
        MGraphicsSystem::release();
    }

    QImage shot(const char* name) const { return ::shot(*target, name); }

    std::unique_ptr<KVTest::TexturesOn> textures;
    std::unique_ptr<KV::OffScreenRenderWidget> target;
    std::unique_ptr<MatchRig> rig;
    MPlayer* raptor = nullptr;
    MPlayer* sonic = nullptr;
};

TEST_F(EffectsPictures, ProjectileTrailAndExplodsOnOpenGL)
{
    const QImage before = shot("fight");

    raptor->changeState(1000);
    for (int i = 0; i < 60 && !flying(*raptor); ++i)
        ASSERT_TRUE(rig->runFrames(1)) << rig->failure();
    ASSERT_TRUE(flying(*raptor));
    ASSERT_TRUE(rig->runFrames(8));
    EXPECT_NE(shot("projectile"), before);

    // The jumping kick records a trail; the fight's physics is not needed to spread it. The
    // trail records sonic's screen packet, placed here as the frame does not place it yet.
    sonic->changeState(420);
    for (int i = 0; i < 24; ++i) {
        sonic->pos.x = sonic->pos.x - 3;
        sonic->updateScreenSpacePacket(false);
        ASSERT_TRUE(rig->runFrames(1)) << rig->failure();
    }
    ASSERT_TRUE(sonic->afterImage && sonic->afterImage->active);
    shot("afterimage");

    Engine::MExplods& pool = *g_system->explods;
    const int front = pool.createFromPlayer(*raptor, 1001, true, Engine::MVector3D{-40, -120, 0}, 0, false);
    const int back = pool.createFromPlayer(*raptor, 1001, true, Engine::MVector3D{40, -120, 0}, 0, false);
    ASSERT_GE(front, 0);
    ASSERT_GE(back, 0);
    pool.slot(back)->layer = 0;
    const QImage withExplods = shot("explods");
    pool.clear();
    EXPECT_NE(withExplods, shot("explods_gone"));
}

} // namespace
