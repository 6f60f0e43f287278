// The fight drawn as the view draws it: stage, players and texts on an offscreen target, on
// the painter and on OpenGL. The pictures are kept in the temporary folder to be looked at.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "match/matchrig.h"
#include "support/gametarget.h"
#include "support/screencapture.h"

#include "support/glsupport.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Engine::MGraphicsSystem;

void drawMatch()
{
    if (Engine::g_system)
        Engine::g_system->render();
}

int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

struct Shot
{
    const char* first;
    const char* stage;
    // Player 1 walks left this long first.
    int walkLeft;
    const char* name;
};

struct Renderer
{
    bool openGL;
    int mode;
    const char* name;
};

void PrintTo(const Renderer& r, std::ostream* out)
{
    *out << r.name;
}

class Drawing : public testing::TestWithParam<Renderer>
{
};

INSTANTIATE_TEST_SUITE_P(Renderers, Drawing,
                         testing::Values(Renderer{false, MGraphicsSystem::PainterMode, "painter"},
                                         Renderer{true, MGraphicsSystem::OpenGLMode, "opengl"}),
                         [](const testing::TestParamInfo<Renderer>& info) { return std::string(info.param.name); });

TEST_P(Drawing, ShowsTheStageBehindTheFight)
{
    const Renderer& renderer = GetParam();
    // Raptor walks the camera off the middle, so pacman's parallax floor is sheared.
    const Shot shots[] = {{"raptor", "stages/pacman.def", 200, "raptor-sonic-pacman"},
                          {"ryuu", "stages/LightHouse1.1.def", 400, "ryuu-lighthouse-edge"}};
    for (const Shot& shot : shots) {
        // The target before the game: its sprites are made for the target's renderer.
        EngineTest::GameTarget target(renderer.openGL, Engine::MSize{320, 240});
        if (renderer.openGL)
            KV_REQUIRE_OPENGL();
        {
            MatchRig rig;
            ASSERT_TRUE(rig.started()) << rig.failure();
            ASSERT_TRUE(rig.startMatch(shot.first, "sonic", shot.stage)) << rig.failure();
            ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
            MatchRig::key('a', true);
            ASSERT_TRUE(rig.runFrames(shot.walkLeft)) << rig.failure();
            MatchRig::key('a', false);
            int mode = -1;
            const QImage image = target.frame(drawMatch, &mode);
            ASSERT_FALSE(image.isNull()) << shot.name;
            EXPECT_EQ(mode, renderer.mode) << shot.name;
            image.save(QDir::temp().filePath(
                QStringLiteral("match-%1-%2.png").arg(QLatin1String(shot.name), QLatin1String(renderer.name))));
            // The stage's layers, not a cleared screen.
            EXPECT_GT(colours(image), 32) << shot.name;
        }
        // The released game leaves no bitmap behind (its textures would outlive it).
        EXPECT_EQ(MGraphicsSystem::m_bitmapCount, 0) << shot.name;
    }
}

// The pacman fight after the intro, raptor walked left for `walkLeft` frames, drawn on a
// target of the kind.
QImage pacmanFight(bool openGL, int walkLeft, int* mode)
{
    EngineTest::GameTarget target(openGL, Engine::MSize{320, 240});
    MatchRig rig;
    if (!rig.started() || !rig.startMatch("raptor", "sonic", "stages/pacman.def") || !rig.runFrames(300)) {
        ADD_FAILURE() << rig.failure();
        return QImage();
    }
    MatchRig::key('a', true);
    const bool walked = rig.runFrames(walkLeft);
    MatchRig::key('a', false);
    if (!walked) {
        ADD_FAILURE() << rig.failure();
        return QImage();
    }
    return target.frame(drawMatch, mode);
}

// Both renderers on one fight: a blank, shifted or missing layer would differ in most of the
// pixels. With the camera in the middle only a fractional layer position rounds its last row
// differently (one row of 320); with pacman's parallax floor sheared the two sample the
// slanted edges at other rows (about 6 % of the pixels).
TEST(DrawingOnBoth, TheRenderersDrawTheSameFight)
{
    const struct
    {
        int walkLeft;
        int percent;
    } cases[] = {{0, 1}, {200, 10}};
    KV_REQUIRE_OPENGL();
    for (const auto& c : cases) {
        int paintedMode = -1;
        int glMode = -1;
        const QImage painted = pacmanFight(false, c.walkLeft, &paintedMode);
        const QImage gl = pacmanFight(true, c.walkLeft, &glMode);
        EXPECT_EQ(glMode, MGraphicsSystem::OpenGLMode);
        EXPECT_EQ(paintedMode, MGraphicsSystem::PainterMode);
        ASSERT_EQ(painted.size(), gl.size());
        EXPECT_LT(EngineTest::differingPixels(painted, gl, 8), painted.width() * painted.height() * c.percent / 100)
            << "walked left " << c.walkLeft;
    }
}

} // namespace
