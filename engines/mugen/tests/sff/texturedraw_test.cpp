// Real sprites drawn through their textures by the graphics renderer: the OpenGL path gives the
// painter's pixels of the palette image at its axis, at zoom 1 and 2, for every SFF version. Runs
// after the texture tests, which need a process where OpenGL was never switched on.
#include "media/msprites.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"
#include "support/spriterenderer.h"

#include <gtest/gtest.h>

namespace {

class OneSprite : public KV::SpriteProvider
{
public:
    unsigned count() const override { return 1; }
    Info& get(unsigned int) override { return info; }
    const Info& get(unsigned int) const override { return info; }
    Info info;
};

class Black : public KVTest::SpriteRenderer
{
public:
    QColor clearColor() const override { return Qt::black; }
};

QImage frame(KVTest::SpriteRenderer& renderer, bool openGL)
{
    KV::OffScreenRenderWidget target(openGL, QSize(320, 240));
    target.setRenderer(&renderer);
    target.update();
    const QImage out = target.output().convertToFormat(QImage::Format_RGB32);
    target.setRenderer(nullptr);
    return out;
}

// The largest difference of one channel over the frame.
int difference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return worst;
}

} // namespace

TEST(SpriteDrawing, BothPathsGiveThePaletteImageAtItsAxis)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    KV::GraphicsRenderer::setBackground(Qt::black, Qt::black, KV::GraphicsRenderer::GradientBackground, QPoint(),
                                        QString(), QSize());
    for (const char* file : {"chars/raptor/raptor.sff", "chars/ryuu/ryuu.sff", "chars/sonic/sonic.sff"}) {
        SCOPED_TRACE(file);
        MSprites sprites(1);
        ASSERT_TRUE(sprites.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(file), 0, nullptr));
        // Every 25th sprite keeps the run short and still spans the file. Textures are made
        // before the frame: one uploaded in the middle of an off-screen frame is not drawn.
        for (unsigned i = 0; i < sprites.count(); i += 25) {
            KV::Sprite* sprite = sprites.sprite(i);
            if (sprite->isEmpty() || !sprite->texture())
                continue;
            OneSprite provider;
            provider.info.modeByte = 1;
            provider.info.position = QPointF(-sprite->offset());
            const KV::ImageInfo image = sprite->imageInformation();
            provider.info.size = QSizeF(image.width, image.height);
            provider.info.sprite = sprite;
            for (int level : {3, 5}) {
                Black renderer;
                renderer.setVisibility(false, false, false, false, false, false, false);
                renderer.setSprites(&provider);
                renderer.setZoomLevel(quint8(level));
                KV::GraphicsRenderer::setOrigin(QPoint(160, 200));
                const QImage painted = frame(renderer, false);
                const QImage drawn = frame(renderer, true);
                EXPECT_LE(difference(painted, drawn), 1) << i << " level " << level;
            }
        }
    }
    KV::GraphicsRenderer::setOrigin(QPoint());
}
