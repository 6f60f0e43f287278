// The fight drawn as the view draws it: stage, players and texts on an offscreen painter
// target. The pictures are kept in the temporary folder to be looked at.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "match/matchrig.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

void drawMatch()
{
    if (Engine::g_system)
        Engine::g_system->render();
}

// The rig's current frame on the target, of the game's size.
QImage picture(KV::OffScreenRenderWidget& target)
{
    Engine::MGraphicsSystem::setResolution(Engine::MSize{320, 240});
    Engine::MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
    Engine::MGraphicsSystem::s_drawFrame = drawMatch;
    target.update();
    Engine::MGraphicsSystem::s_drawFrame = nullptr;
    return target.output().convertToFormat(QImage::Format_RGB32);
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

TEST(Drawing, ShowsTheStageBehindTheFight)
{
    const Shot shots[] = {{"raptor", "stages/pacman.def", 0, "raptor-sonic-pacman"},
                          {"ryuu", "stages/LightHouse1.1.def", 400, "ryuu-lighthouse-edge"}};
    for (const Shot& shot : shots) {
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch(shot.first, "sonic", shot.stage)) << rig.failure();
        ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
        MatchRig::key('a', true);
        ASSERT_TRUE(rig.runFrames(shot.walkLeft)) << rig.failure();
        MatchRig::key('a', false);
        KV::OffScreenRenderWidget target(false, QSize(320, 240));
        target.setRenderer(&Engine::g_sys);
        const QImage image = picture(target);
        target.setRenderer(nullptr);
        ASSERT_FALSE(image.isNull()) << shot.name;
        image.save(QDir::temp().filePath(QStringLiteral("match-%1.png").arg(QLatin1String(shot.name))));
        // The stage's layers, not a cleared screen.
        EXPECT_GT(colours(image), 32) << shot.name;
    }
}

} // namespace
