// Real characters and stages through the engine's sprite view: sprites of every SFF version
// at their axes, a tiled stage layer over the screen, and the pixmap cache across repaints
// and a palette edit. The OpenGL cases need a display (xvfb-run).
#include "graphics/mgraphicsrenderer.h"

#include "media/mpalette.h"
#include "media/msprites.h"
#include "support/spriterecords.h"

#include "kv/archive/filesystemarchive.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clears to the same black that reference() fills its image with, so that pixels around the sprite
// compare equal.
class Black : public MGraphicsRenderer
{
public:
    QColor clearColor() const override { return Qt::black; }
};

// Gives null when the file cannot be read, so callers assert the result before using it.
std::unique_ptr<MSprites> load(const char* file)
{
    auto sprites = std::make_unique<MSprites>(1);
    if (!sprites->fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(file), 0, nullptr))
        return nullptr;
    return sprites;
}

// The sprite's palette image at its axis over black, as the painter draws it at a whole zoom.
QImage reference(const MSprite* sprite, QPoint origin, int zoom, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    const QImage image = sprite->image();
    // The offset counts sprite pixels and so grows with the zoom: with origin (160, 200), offset
    // (10, 20) and zoom 2 the image starts at (140, 160).
    const QPoint at = origin - sprite->offset() * zoom;
    painter.drawImage(QRect(at, image.size() * zoom), image);
    return out;
}

// The painter's frame is held against reference(), and the OpenGL frame against the painter's, so
// a mismatch tells which of the two paths differs.
TEST(RealSprites, EachVersionDrawsItsPaletteImageAtItsAxis)
{
    // Asked once up front: without OpenGL the painter half still runs instead of the whole test
    // being skipped.
    const bool openGL = KVTest::openGLAvailable();
    KVTest::TexturesOn on;
    KVTest::ResetView reset;
    const QPoint origin(160, 200);
    for (const char* file : {"chars/raptor/raptor.sff", "chars/ryuu/ryuu.sff", "chars/sonic/sonic.sff"}) {
        SCOPED_TRACE(file);
        const std::unique_ptr<MSprites> sprites = load(file);
        ASSERT_TRUE(sprites);
        // Every 25th sprite keeps the run short and still spans the file.
        for (unsigned i = 0; i < sprites->count(); i += 25) {
            MSprite* sprite = sprites->sprite(i);
            if (sprite->isEmpty())
                continue;
            KVTest::SpriteRecords records;
            records.add(sprite);
            for (int zoom : {1, 2}) {
                Black renderer;
                renderer.setVisibility(false, false, false, false, false, false, false);
                renderer.setSprites(&records);
                // Zoom levels are steps, not factors: level 3 draws at 1 and level 5 at 2.
                renderer.setZoomLevel(zoom == 1 ? 3 : 5);
                // The origin is static state of the base class, not a property of this renderer.
                KV::GraphicsRenderer::setOrigin(origin);
                const QImage painted = KVTest::frame(renderer, false, QSize(320, 240));
                EXPECT_LE(KVTest::difference(painted, reference(sprite, origin, zoom, QSize(320, 240))), 1)
                    << i << " zoom " << zoom;
                // A sprite that has no texture is left out of the OpenGL comparison.
                if (openGL && sprite->texture())
                    EXPECT_LE(KVTest::difference(KVTest::frame(renderer, true, QSize(320, 240)), painted), 1)
                        << i << " zoom " << zoom << " OpenGL";
            }
        }
    }
}

TEST(RealSprites, ATextureMadeInsideAnOffScreenFrameShows)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    KVTest::ResetView reset;
    // Loaded after the switch, so every texture waits for its first use in the frame.
    const std::unique_ptr<MSprites> sprites = load("chars/raptor/raptor.sff");
    ASSERT_TRUE(sprites);
    MSprite* sprite = sprites->sprite(0);
    // The precondition of the test: with a texture made earlier, the frame below would prove
    // nothing about making one while drawing.
    ASSERT_TRUE(sprite->data()->isTextureDue());
    KVTest::SpriteRecords records;
    records.add(sprite);
    Black renderer;
    renderer.setVisibility(false, false, false, false, false, false, false);
    renderer.setSprites(&records);
    KV::GraphicsRenderer::setOrigin(QPoint(160, 200));
    const QImage drawn = KVTest::frame(renderer, true, QSize(320, 240));
    // One frame has to both make the texture and show it; the painter's frame then serves as the
    // expected picture.
    EXPECT_FALSE(sprite->data()->isTextureDue());
    EXPECT_LE(KVTest::difference(drawn, KVTest::frame(renderer, false, QSize(320, 240))), 1);
}

TEST(RealStage, EndlessLayerCoversTheScreen)
{
    KVTest::TexturesOn on;
    KVTest::ResetView reset;
    const std::unique_ptr<MSprites> sprites = load("stages/mrhodesert.sff");
    ASSERT_TRUE(sprites);
    MSprite* sky = nullptr;
    // The search ends at the first sprite numbered 3, 0, as the condition also tests sky; a later
    // duplicate would not replace it.
    for (unsigned i = 0; i < sprites->count() && !sky; ++i)
        if (sprites->sprite(i)->properties().group == 3 && sprites->sprite(i)->properties().index == 0)
            sky = sprites->sprite(i);
    ASSERT_TRUE(sky);
    // "BG Sky": spriteno = 3, 0; start = 0, -40; mask = 0; tile = 1, 1; tilespacing = 0, 0.
    KVTest::SpriteRecords records;
    MGraphicsRenderer::SpriteInfo& info = records.add(sky);
    info.position = QPointF(0, -40);
    info.transparent = false;
    info.tiling = QPoint(1, 1);
    // The stage file's tilespacing is the gap between tiles, while tileSpacing is the step from
    // one copy's start to the next. A gap of 0 is therefore a step of the sprite's own size.
    info.tileSpacing = info.size;
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    renderer.stageMode = true;
    renderer.stageInfo.loadDefaults(MGraphicsRenderer::StageInfo::LocalSize);
    // The test finds holes by this colour, so it has to be one the sky does not contain: a sky
    // pixel of exactly (1, 2, 3) would count as uncovered.
    renderer.backgroundColor = QColor(1, 2, 3);
    KV::GraphicsRenderer::setOrigin(QPoint(320, 100));
    const QRgb background = qRgb(1, 2, 3);
    // The painter comes first, so its checks are done before OpenGL is required.
    for (bool openGL : {false, true}) {
        if (openGL)
            KV_REQUIRE_OPENGL();
        if (openGL && !sky->texture())
            continue;
        SCOPED_TRACE(openGL ? "OpenGL" : "painter");
        const QImage out = KVTest::frame(renderer, openGL, QSize(640, 480));
        // The 320 wide screen is centred on the origin's x and starts at its y: 320 - 160 = 160,
        // and 100. It spans columns 160 to 479 and rows 100 to 339, which the loops below visit.
        ASSERT_EQ(renderer.screenRect, QRectF(160, 100, 320, 240));
        int uncovered = 0;
        for (int y = 100; y < 340; ++y)
            for (int x = 160; x < 480; ++x)
                uncovered += out.pixel(x, y) == background;
        EXPECT_EQ(uncovered, 0);
        // Clipped to the screen.
        EXPECT_EQ(out.pixel(159, 200), background);
        // Column 480 and row 340 are the first ones past the screen, just as 159 and 99 are the
        // last ones before it.
        EXPECT_EQ(out.pixel(480, 200), background);
        EXPECT_EQ(out.pixel(300, 99), background);
        EXPECT_EQ(out.pixel(300, 340), background);
    }
}

TEST(RealSprites, RepaintKeepsPixmapsAndAPaletteEditRebuildsItsUsers)
{
    KVTest::ResetView reset;
    const std::unique_ptr<MSprites> sprites = load("chars/raptor/raptor.sff");
    ASSERT_TRUE(sprites);
    KVTest::SpriteRecords records;
    for (unsigned i = 0; i < sprites->count() && records.count() < 40; ++i)
        if (!sprites->sprite(i)->isEmpty())
            records.add(sprites->sprite(i));
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    KV::GraphicsRenderer::setOrigin(QPoint(160, 200));
    // The first frame fills the records' caches; keys() dereferences cache.pixmaps and needs a
    // frame before it.
    KVTest::frame(renderer, false, QSize(320, 240));
    // A cacheKey identifies a pixmap's contents, so an equal key after a repaint means that
    // nothing was converted anew.
    auto keys = [&records] {
        std::vector<qint64> all;
        for (const MGraphicsRenderer::SpriteInfo& info : records.infos)
            all.push_back(info.cache.pixmaps->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey());
        return all;
    };
    const std::vector<qint64> before = keys();
    KVTest::frame(renderer, false, QSize(320, 240));
    EXPECT_EQ(keys(), before);

    KV::Palette* edited = records.infos.back().cache.key.palette;
    ASSERT_TRUE(edited);
    KV::RGBA colours[256];
    ASSERT_TRUE(edited->colors(colours));
    // Inverting the bits gives 255 minus the old red, for example 10 becomes 245, which can't
    // equal the old value. The palette is thus sure to change, whatever the file holds.
    colours[7] = KV::RGBA(colours[7].red ^ 0xff, 1, 2, 255);
    edited->setColors(colours, KV::NoShare);
    KVTest::frame(renderer, false, QSize(320, 240));
    const std::vector<qint64> after = keys();
    int rebuilt = 0;
    for (size_t i = 0; i < records.infos.size(); ++i) {
        const bool uses = records.infos[i].cache.key.palette == edited;
        // Checks both directions: a user of the palette that kept its pixmap fails, and so does
        // another record that was rebuilt without need.
        EXPECT_EQ(after[i] != before[i], uses) << i;
        rebuilt += uses;
    }
    // Without a single user of the palette the loop above would pass without having tested a
    // rebuild.
    EXPECT_GT(rebuilt, 0);
}

} // namespace

