// How the engine's sprite view draws one record: passes, tiling, the tile count, the pixmap
// cache and the neutral parallax, on the painter path.
#include "graphics/mgraphicsrenderer.h"
#include "support/spriterecords.h"

#include "support/imagesprite.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A true-colour sprite of one colour.
class SolidSprite : public KVTest::ImageSprite
{
public:
    SolidSprite(QSize size, QColor colour) : ImageSprite(QImage(size, QImage::Format_RGB32))
    {
        // A QImage made from a size and a format has undefined pixels until it is filled.
        stored.fill(colour);
    }
    KV::ImageInfo imageInformation() const override
    {
        // Read from the stored image at each call, so a test that replaces stored changes the
        // reported size and format with it; a null image reports 0 × 0.
        return KV::ImageInfo{quint16(stored.width()), quint16(stored.height()), stored.format()};
    }
};

// Notes the order in which records reach the painter.
class RecordingRenderer : public MGraphicsRenderer
{
public:
    std::vector<const KV::Sprite*> drawn;

protected:
    void renderSprite(QPainter& painter, KV::SpriteProvider::Info& info) override
    {
        // Noted before the base class draws, so the list holds the order of the calls, and the
        // record is still painted as usual.
        drawn.push_back(info.sprite);
        MGraphicsRenderer::renderSprite(painter, info);
    }
};

TEST(SpritePasses, LayersDrawInThreePassesAndNegativeNever)
{
    KVTest::ResetView reset;
    const int layers[] = {2, -1, 0, 1, 7, 0};
    std::vector<std::unique_ptr<SolidSprite>> sprites;
    KVTest::SpriteRecords records;
    for (int layer : layers) {
        // Sprites are held by pointer because the records keep their addresses, which must stay
        // valid while the vector grows.
        sprites.push_back(std::make_unique<SolidSprite>(QSize(2, 2), Qt::white));
        records.add(sprites.back().get()).layer = layer;
    }
    RecordingRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    int updates = 0;
    QObject::connect(&renderer, &MGraphicsRenderer::spritesUpdated, [&updates] { ++updates; });
    KVTest::frame(renderer, false, QSize(32, 32));
    // By index: 2 and 5 have layer 0, 3 has layer 1, then 0 and 4 with layers 2 and 7 share the
    // last pass. Within a pass the records keep their order, and index 1 with layer -1 is missing.
    const std::vector<const KV::Sprite*> expected = {sprites[2].get(), sprites[5].get(), sprites[3].get(),
                                                     sprites[0].get(), sprites[4].get()};
    EXPECT_EQ(renderer.drawn, expected);
    // One signal for the frame, not one for each of the three passes.
    EXPECT_EQ(updates, 1);

    // No provider: nothing to draw, no signal, no crash.
    renderer.setSprites(nullptr);
    KVTest::frame(renderer, false, QSize(32, 32));
    EXPECT_EQ(updates, 1);
}

// The columns of a row where the frame shows the colour.
std::vector<int> columnsOf(const QImage& image, int row, QRgb colour)
{
    // Filled from left to right, so a test can compare it with an ascending list; a column counts
    // on an exact colour match.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, row) == colour)
            columns.push_back(x);
    return columns;
}

TEST(SpriteTiling, CountedAndEndlessCopies)
{
    KVTest::ResetView reset;
    KV::GraphicsRenderer::setOrigin(QPoint(20, 10));
    SolidSprite sprite(QSize(4, 4), Qt::white);
    KVTest::SpriteRecords records;
    MGraphicsRenderer::SpriteInfo& info = records.add(&sprite);
    // The distance between the starts of two copies, not the gap between them: sprites 4 wide
    // leave 6 free columns.
    info.tileSpacing = QSizeF(10, 10);
    info.tiling = QPoint(3, 0);
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    const QRgb white = qRgb(255, 255, 255);

    // A tiling of 3 means three copies in all, covering columns 20 to 23, 30 to 33 and 40 to 43.
    // Row 12 lies within the sprite's rows 10 to 13.
    std::vector<int> expected;
    for (int copy = 0; copy < 3; ++copy)
        for (int x = 0; x < 4; ++x)
            expected.push_back(20 + copy * 10 + x);
    EXPECT_EQ(columnsOf(KVTest::frame(renderer, false, QSize(100, 30)), 12, white), expected);

    // Endless along x over a 320-wide screen: from at or before its left edge to past its right.
    renderer.stageInfo.localSize = QSize(80, 30);
    // In stage mode the 80 wide local size is centred on the origin at 50, so the screen covers
    // columns 10 to 89.
    renderer.stageMode = true;
    KV::GraphicsRenderer::setOrigin(QPoint(50, 0));
    records.infos[0].tiling = QPoint(1, 0);
    const QImage endless = KVTest::frame(renderer, false, QSize(100, 30));
    std::vector<int> covered;
    // Copies step by 10 from the origin at 50 in both directions, so the visible ones start at 10,
    // 20 and so on to 80. Copies at 0 or 90 would lie outside the screen.
    for (int x = 10; x < 90; ++x)
        if ((x - 10) % 10 < 4)
            covered.push_back(x);
    EXPECT_EQ(columnsOf(endless, 2, white), covered);

    // A spacing of 0 on either axis draws one copy.
    records.infos[0].tileSpacing = QSizeF(10, 0);
    // Back to the view of the first frame. The tiling is still the endless (1, 0), yet with a y
    // spacing of 0 just the copy at 20 to 23 remains.
    renderer.stageMode = false;
    renderer.stageInfo.localSize = QSize(-1, -1);
    KV::GraphicsRenderer::setOrigin(QPoint(20, 10));
    EXPECT_EQ(columnsOf(KVTest::frame(renderer, false, QSize(100, 30)), 12, white),
              (std::vector<int>{20, 21, 22, 23}));
}

// A tiling of 1 is endless both ways and may move the start back; -1 is endless from the start
// onwards and leaves it; 2 or more is a fixed count. Second case: from 25 the start goes back
// three steps to -5, the last position at or before the edge 0, and 10 more copies reach 95, whose
// tile ends past 100.
TEST(SpriteTiling, TileCountMovesTheStartForEndlessTiles)
{
    struct Case
    {
        QPoint tiling;
        QSizeF spacing;
        QPointF start;
        // The copies besides the first one, so a tiling of 3 gives 2 and no tiling gives 0.
        QPoint extra;
        QPointF movedStart;
    };
    // Area (0, 0) 100 × 50, zoom 1, no screen offset.
    const Case cases[] = {
        {{3, 2}, {10, 10}, {5, 5}, {2, 1}, {5, 5}},
        {{1, 0}, {10, 10}, {25, 5}, {10, 0}, {-5, 5}},
        {{1, 1}, {10, 20}, {0, 0}, {9, 2}, {0, 0}},
        {{-1, 0}, {10, 10}, {25, 5}, {7, 0}, {25, 5}},
        {{0, -1}, {10, 10}, {5, 5}, {0, 4}, {5, 5}},
        {{3, 3}, {0, 10}, {5, 5}, {0, 0}, {5, 5}},
    };
    // The fourth case keeps its start at 25 and needs 7 more copies to reach 95. In the last one
    // the x spacing of 0 stops the tiling on both axes, though y has a spacing of 10.
    for (const Case& c : cases) {
        MGraphicsRenderer::SpriteInfo info;
        info.tiling = c.tiling;
        info.tileSpacing = c.spacing;
        info.screenScale = QPointF(1, 1);
        // tileCount() moves the start in place, so it gets a copy and the case keeps its input.
        QPointF start = c.start;
        QSizeF size;
        EXPECT_EQ(info.tileCount(start, QPointF(0, 0), QSizeF(100, 50), &size), c.extra) << c.tiling.x();
        EXPECT_EQ(start, c.movedStart) << c.tiling.x();
        // The step on the screen, which equals the spacing at a scale of 1.
        EXPECT_EQ(size, c.spacing);
    }
}

TEST(SpriteCache, NeutralParallaxAndRebuilds)
{
    KVTest::ResetView reset;
    SolidSprite sprite(QSize(6, 3), QColor(10, 200, 30));
    KVTest::SpriteRecords records;
    records.add(&sprite);
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    KV::GraphicsRenderer::setOrigin(QPoint(4, 4));
    const QImage first = KVTest::frame(renderer, false, QSize(16, 16));
    const qint64 key = records.infos[0].cache.pixmaps->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey();
    EXPECT_EQ(first.pixel(4, 4), qRgb(10, 200, 30));
    // The 6 × 3 sprite at (4, 4) covers columns 4 to 9 and rows 4 to 6, so this is its last pixel
    // and column 10 the first beside it.
    EXPECT_EQ(first.pixel(9, 6), qRgb(10, 200, 30));
    EXPECT_EQ(first.pixel(10, 6), qRgb(0, 0, 0));

    // The same again rebuilds nothing; a new image does.
    KVTest::frame(renderer, false, QSize(16, 16));
    EXPECT_EQ(records.infos[0].cache.pixmaps->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey(), key);
    // The sprite object stays the same and just its pixels change, so the cache can't go by the
    // sprite's address alone.
    sprite.stored.fill(QColor(1, 2, 3));
    const QImage changed = KVTest::frame(renderer, false, QSize(16, 16));
    EXPECT_NE(records.infos[0].cache.pixmaps->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey(), key);
    EXPECT_EQ(changed.pixel(4, 4), qRgb(1, 2, 3));

    // A null image draws nothing.
    sprite.stored = QImage();
    EXPECT_EQ(KVTest::frame(renderer, false, QSize(16, 16)).pixel(4, 4), qRgb(0, 0, 0));
}

// Pixmaps are found by what they are made of: records of one sprite share them, records that
// change places (an element deleted before them) convert nothing, a parallax warp makes its
// own and the warp going back finds the first again.
TEST(SpriteCache, RecordsFindWhatAnyFrameConverted)
{
    KVTest::ResetView reset;
    SolidSprite green(QSize(6, 3), QColor(10, 200, 30));
    SolidSprite red(QSize(4, 4), QColor(200, 10, 30));
    KVTest::SpriteRecords records;
    records.add(&green);
    records.add(&red);
    records.add(&green);
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    KVTest::frame(renderer, false, QSize(16, 16));
    // Compares pixmap objects by address: equal pointers mean that two records share one entry.
    auto pixmapOf = [&records](size_t i) { return records.infos[i].cache.pixmaps.get(); };
    EXPECT_EQ(pixmapOf(0), pixmapOf(2));
    const auto* first = pixmapOf(0);
    const auto* second = pixmapOf(1);
    const qint64 greenKey = first->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey();

    // The red record moves from 1 to 0 and the second green one from 2 to 1, so what the records
    // find must not depend on their index.
    records.infos.erase(records.infos.begin());
    KVTest::frame(renderer, false, QSize(16, 16));
    EXPECT_EQ(pixmapOf(0), second);
    EXPECT_EQ(pixmapOf(1), first);

    // Taken after the erase above, which invalidates references to the records behind the erased
    // one.
    MGraphicsRenderer::SpriteInfo& warped = records.infos[1];
    warped.parallaxTopScale = 0.5f;
    warped.parallaxTopOffset = 0.25f;
    KVTest::frame(renderer, false, QSize(16, 16));
    EXPECT_NE(pixmapOf(1)->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey(), greenKey);
    // 1 and 0 are the neutral values the record had before the warp.
    warped.parallaxTopScale = 1.0f;
    warped.parallaxTopOffset = 0.0f;
    KVTest::frame(renderer, false, QSize(16, 16));
    EXPECT_EQ(pixmapOf(1)->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey(), greenKey);
}

// The cache keeps what a frame draws and, of the rest, what fits its budget of 64 MiB, the
// least recently drawn going first.
TEST(SpriteCache, IdlePixmapsGoBeyondTheBudget)
{
    constexpr qint64 Budget = qint64(64) << 20;
    const QSize size(1200, 1200);
    // 1200 × 1200 pixels of 4 bytes are 5,760,000 bytes. The budget of 67,108,864 holds 11 such
    // pixmaps (63,360,000), while 12 would need 69,120,000.
    const qint64 each = qint64(size.width()) * size.height() * 4;
    std::vector<std::unique_ptr<SolidSprite>> sprites;
    std::vector<MSpritePixmaps::Key> keys;
    for (int i = 0; i < 14; ++i) {
        sprites.push_back(std::make_unique<SolidSprite>(size, QColor(i, 0, 0)));
        keys.push_back(MSpritePixmaps::keyOf(sprites.back().get(), nullptr, {}));
    }
    MSpritePixmaps cache;
    for (const MSpritePixmaps::Key& key : keys)
        cache.pixmaps(key);
    // All 14 pixmaps were asked for in this frame, so none is idle and 80,640,000 bytes stay, more
    // than the budget.
    cache.endFrame();
    EXPECT_EQ(cache.bytes(), 14 * each) << "a frame's own pixmaps stay";

    // One sprite a frame, the first one first.
    qint64 last = 0;
    // Now 13 pixmaps are idle in each frame, so endFrame() can drop the oldest ones; last ends up
    // as the key of the sprite drawn last.
    for (const MSpritePixmaps::Key& key : keys) {
        last = cache.pixmaps(key)->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey();
        cache.endFrame();
    }
    EXPECT_LE(cache.bytes(), Budget);
    // Together with the check above this leaves room for exactly 11 pixmaps: no more was dropped
    // than the budget asks for.
    EXPECT_GT(cache.bytes(), Budget - each);
    EXPECT_EQ(cache.pixmaps(keys.back())->form(MSpritePixmaps::Pixmaps::Transparent).cacheKey(), last);
    const qint64 before = cache.bytes();
    // No endFrame() follows, so the newly converted pixmap adds its full size even though that
    // exceeds the budget.
    cache.pixmaps(keys.front());
    EXPECT_EQ(cache.bytes(), before + each) << "the least recently drawn went and is converted again";
}

TEST(SpriteBlending, AdditiveDarkensBelowAndSubtractiveTakesAway)
{
    KVTest::ResetView reset;
    // A gradient between two equal colours is a flat grey of 100, which makes the blended values
    // easy to work out.
    KV::GraphicsRenderer::setBackground(QColor(100, 100, 100), QColor(100, 100, 100),
                                        KV::GraphicsRenderer::GradientBackground, QPoint(), QString(), QSize());
    SolidSprite sprite(QSize(4, 4), QColor(40, 80, 120));
    KVTest::SpriteRecords records;
    MGraphicsRenderer::SpriteInfo& info = records.add(&sprite);
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.setVisibility(false, false, false, false, false, false, false);
    KV::GraphicsRenderer::setOrigin(QPoint(2, 2));
    struct Case
    {
        int mode;
        double source;
        double destination;
        QRgb expected;
    };
    // Additive: below × destination + sprite × source (no channel saturates); subtractive: below -
    // sprite, not below 0.
    for (const Case& c : {Case{1, 1.0, 0.5, qRgb(90, 130, 170)}, Case{1, 0.5, 1.0, qRgb(120, 140, 160)},
                          Case{2, 1.0, 1.0, qRgb(60, 20, 0)}}) {
        // First case: 100 × 0.5 plus (40, 80, 120) is (90, 130, 170). Second: 100 plus half the
        // sprite is (120, 140, 160). Third: 100 minus the sprite is (60, 20, -20), the last
        // channel stopping at 0.
        records.infos[0].blendMode = c.mode;
        records.infos[0].sourceAlpha = c.source;
        records.infos[0].destinationAlpha = c.destination;
        const QRgb got = KVTest::frame(renderer, false, QSize(8, 8)).pixel(3, 3);
        // A difference of 1 allows for rounding in the blend.
        EXPECT_NEAR(qRed(got), qRed(c.expected), 1) << c.mode << " " << c.source;
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1) << c.mode << " " << c.source;
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1) << c.mode << " " << c.source;
    }
    (void)info;
}

} // namespace
