// A fixture stage in the shared graphics pane, on whichever target the pane makes (OpenGL
// under a display, else the painter). KV_SCREENSHOT_OUT names a PNG file for the picture.
#include "graphics/mgraphicsrenderer.h"

#include "media/msprites.h"
#include "support/spriterecords.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/graphics/graphicsworkspace.h"
#include "support/glsupport.h"
#include "support/kvtest.h"
#include "support/workspaceinterface.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(StagePane, ShowsTheStageLayersInsideItsScreen)
{
    KVTest::TexturesOn on;
    KVTest::ResetView reset;
    MSprites sprites(1);
    ASSERT_TRUE(sprites.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath("stages/mrhodesert.sff"), 0,
                                 nullptr));
    struct Layer
    {
        int group;
        QPointF start;
        bool mask;
        QPoint tile;
        QSizeF spacing;
    };
    // Sky, sun, clouds and back hills of the stage's DEF, the ground line 240 below the top.
    const Layer layers[] = {{3, {0, 200}, false, {1, 1}, {0, 0}},
                            {4, {0, -30}, true, {0, 0}, {0, 0}},
                            {5, {0, 60}, true, {1, 1}, {100, 0}},
                            {6, {0, 140}, true, {1, 0}, {0, 0}}};
    KVTest::SpriteRecords records;
    for (const Layer& layer : layers)
        for (unsigned i = 0; i < sprites.count(); ++i) {
            MSprite* sprite = sprites.sprite(i);
            if (sprite->properties().group != layer.group || sprite->properties().index != 0)
                continue;
            sprite->texture();
            MGraphicsRenderer::SpriteInfo& info = records.add(sprite);
            info.position = layer.start;
            info.transparent = layer.mask;
            info.tiling = layer.tile;
            info.tileSpacing = info.size + layer.spacing;
            break;
        }
    ASSERT_EQ(records.count(), 4u);

    WorkspaceInterface interface;
    KV::GraphicsWorkspace workspace(interface);
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.stageMode = true;
    renderer.stageInfo.loadDefaults(MGraphicsRenderer::StageInfo::LocalSize);
    renderer.backgroundColor = QColor(1, 2, 3);
    workspace.setRenderer(&renderer);
    renderer.setZoomLevel(3);
    QWidget* pane = workspace.widget();
    pane->resize(800, 600);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    KV::GraphicsRenderer::setOrigin(QPoint(400, 40));
    workspace.update();
    QApplication::processEvents();
    const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QByteArray out = qgetenv("KV_SCREENSHOT_OUT");
    if (!out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
    ASSERT_FALSE(shot.isNull());

    // The screen is in widget pixels of the render target; it lies inside the pane.
    const QRectF screen = renderer.screenRect;
    ASSERT_GT(screen.width(), 0);
    QWidget* target = renderer.widget();
    ASSERT_TRUE(target);
    const QPoint topLeft = target->mapTo(pane, screen.topLeft().toPoint());
    int uncovered = 0;
    for (int y = 0; y < int(screen.height()); y += 7)
        for (int x = 0; x < int(screen.width()); x += 7)
            uncovered += shot.pixel(topLeft + QPoint(x, y)) == qRgb(1, 2, 3);
    EXPECT_EQ(uncovered, 0);
    // Around the screen the pane shows its background colour, on either target.
    const QPoint below = target->mapTo(pane, QPoint(int(screen.center().x()), int(screen.bottom()) + 20));
    EXPECT_EQ(QColor(shot.pixel(below)), QColor(1, 2, 3));
    workspace.setRenderer(nullptr);
}

} // namespace
