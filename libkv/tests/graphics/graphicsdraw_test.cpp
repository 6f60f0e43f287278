// Drawing a frame: rulers, box borders, crosses, background, and sprites alike on the
// painter and the OpenGL path.
#include "support/glsupport.h"
#include "graphics/graphicstestsupport.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using KV::GraphicsRenderer;

namespace {

// Origin, zoom table, background and cross hair are static in the renderer, so they outlive any
// one renderer object. The fixture resets them on both sides of a test, which lets a test leave
// them changed at its end.
class GraphicsDraw : public ::testing::Test
{
protected:
    void SetUp() override { KVTest::resetSharedView(); }
    void TearDown() override { KVTest::resetSharedView(); }
};

// Renders one frame offscreen and returns a copy of it. The RGB32 conversion makes every pixel
// opaque, so values compare directly with qRgb(). The renderer is detached before the target goes
// away, so a test can pass the same renderer in again.
QImage frame(GraphicsRenderer& renderer, QSize size, bool openGL = false)
{
    KV::OffScreenRenderWidget target(openGL, size);
    target.setRenderer(&renderer);
    target.update();
    QImage out = target.output().convertToFormat(QImage::Format_RGB32);
    target.setRenderer(nullptr);
    return out;
}

void hideAll(GraphicsRenderer& renderer)
{
    // The sprites have no flag here: SpritesAlikeOnBothPaths hides all seven and still expects its
    // sprite in the frame.
    renderer.setVisibility(false, false, false, false, false, false, false);
}

} // namespace

TEST_F(GraphicsDraw, RulerTicks)
{
    struct Case
    {
        bool table;
        int level;
        int pixelsPerTick;
    };
    // Factors 0.25, 3 and 14: 40, 3 and 1 units a tick.
    const Case cases[] = {{false, 0, 10}, {false, 9, 9}, {true, 15, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerTick);
        GraphicsRenderer::setZoomTable(c.table);
        KVTest::TestRenderer renderer;
        renderer.setVisibility(false, false, false, false, false, true, false);
        renderer.setZoomLevel(quint8(c.level));
        GraphicsRenderer::setOrigin(QPoint(30, 30));
        const QImage out = frame(renderer, QSize(300, 200));
        const QRgb tick = qRgb(255, 255, 255);
        for (int k = 0; k < 5; ++k) {
            // The origin is 30 on both axes, so one coordinate serves the horizontal ruler in row
            // 27 and the vertical one in column 27. At 9 pixels a tick, k = 4 gives 30 + 36 = 66.
            // The check at x + 1 holds the tick to one pixel's width.
            const int x = 30 + k * c.pixelsPerTick;
            EXPECT_EQ(out.pixel(x, 27), tick) << k;
            EXPECT_NE(out.pixel(x + 1, 27), tick) << k;
            EXPECT_EQ(out.pixel(27, x), tick) << k;
        }
        // Every fifth tick is long.
        EXPECT_EQ(out.pixel(30 + 5 * c.pixelsPerTick, 21), tick);
        // At 14 pixels a tick the fifth one, at 100, reaches up to row 21, while the fourth, at
        // 86, stops short of it.
        EXPECT_NE(out.pixel(30 + 4 * c.pixelsPerTick, 21), tick);
    }
}

TEST_F(GraphicsDraw, BoxBordersAndCrossesGrowWithTheFactor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage green(32, 32, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString file = dir.filePath(QStringLiteral("cross.png"));
    ASSERT_TRUE(green.save(file));
    GraphicsRenderer::setCrossHair(GraphicsRenderer::CustomCrossHair, file, dir.filePath(QStringLiteral("gone.png")),
                                   QString());

    KVTest::TestRenderer renderer;
    KVTest::FakeBoxes attack(KV::ContactBoxCode::Attack);
    // Both corners belong to the box, so 0 to 9 is 10 units, which factor 2 turns into pixels 40
    // to 59.
    attack.add(QRect(QPoint(0, 0), QPoint(9, 9)));
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, &attack);
    renderer.setZoomLevel(5);
    ASSERT_FLOAT_EQ(renderer.zoomFactor(), 2.0f);

    // Boxes hang on the main cross at the origin (40, 40): 20 by 20 pixels.
    GraphicsRenderer::setOrigin(QPoint(40, 40));
    renderer.setVisibility(false, false, false, true, false, false, false);
    QImage out = frame(renderer, QSize(200, 200));
    const QRgb red = qRgb(255, 0, 0);
    for (int x : {40, 41, 58, 59})
        EXPECT_EQ(out.pixel(x, 50), red) << x;
    // The border is two pixels thick at factor 2, so 42 and 57 are the first pixels inside it.
    // There the fill is red at about half strength over black, with a tolerance of 2 for rounding.
    for (int x : {42, 57}) {
        EXPECT_NE(out.pixel(x, 50), red) << x;
        EXPECT_NEAR(qRed(out.pixel(x, 50)), 128, 2) << x;
    }
    EXPECT_EQ(out.pixel(50, 40), red);
    EXPECT_EQ(out.pixel(50, 59), red);
    EXPECT_EQ(out.pixel(60, 50), qRgb(0, 0, 0));

    // A 32 by 32 cross is drawn 64 by 64 around its point.
    GraphicsRenderer::setOrigin(QPoint(100, 100));
    renderer.setVisibility(true, false, false, false, false, false, false);
    out = frame(renderer, QSize(200, 200));
    const QRgb crossColor = QColor(Qt::green).rgb();
    // The 64 pixels run from 100 - 32 = 68 to 100 + 31 = 131, so 67 and 132 are the first ones
    // outside.
    EXPECT_EQ(out.pixel(68, 68), crossColor);
    EXPECT_EQ(out.pixel(131, 131), crossColor);
    EXPECT_NE(out.pixel(67, 100), crossColor);
    EXPECT_NE(out.pixel(132, 100), crossColor);
}

TEST_F(GraphicsDraw, Backgrounds)
{
    GraphicsRenderer::setBackground(Qt::red, Qt::blue, GraphicsRenderer::ResolutionBackground, QPoint(5, 5),
                                    QString(), QSize(1280, 720));
    KVTest::TestRenderer renderer;
    hideAll(renderer);
    const QImage out = frame(renderer, QSize(64, 300));
    // The gradient runs over the view's height.
    EXPECT_GT(qRed(out.pixel(2, 0)), 250);
    EXPECT_GT(qBlue(out.pixel(2, 299)), 250);
    // Unreadable pictures are simply not drawn.
    GraphicsRenderer::setBackground(Qt::black, Qt::black, GraphicsRenderer::ImageBackground, QPoint(), QStringLiteral("/nonexistent.png"), QSize());
    EXPECT_EQ(frame(renderer, QSize(8, 8)).pixel(4, 4), qRgb(0, 0, 0));
}

TEST_F(GraphicsDraw, NothingToDrawIsNoFault)
{
    KVTest::TestRenderer renderer;
    KVTest::Provider provider;
    provider.infos.resize(2);
    renderer.setSprites(&provider);
    renderer.setSelectedSprite(1);
    renderer.setOnionSkin(true, GraphicsRenderer::Lighter, 0.5f);
    renderer.setOnionSkinSprite(nullptr, QPoint());
    EXPECT_FALSE(frame(renderer, QSize(40, 40)).isNull());
    EXPECT_EQ(renderer.paintedSprites, 2);
    KVTest::TestRenderer empty;
    EXPECT_FALSE(empty.updateSprites());
    // An empty target has no pixels to check, so the test is that update() returns. The target is
    // declared after the renderer it holds and is therefore destroyed first.
    KV::OffScreenRenderWidget zero(false, QSize(0, 0));
    zero.setRenderer(&empty);
    zero.update();
}

// The OpenGL path gives the painter's pixels, flipped and zoomed.
TEST_F(GraphicsDraw, SpritesAlikeOnBothPaths)
{
    KV_REQUIRE_OPENGL();
    // Textures are uploaded while OpenGL is on, so this guard has to exist before the sprite is
    // built. Declared first, it also outlives the sprite's textures.
    KVTest::TexturesOn on;
    QImage image(5, 3, QImage::Format_Indexed8);
    QVector<QRgb> table;
    // Red equals the index, so no two indices share a colour and a wrong palette lookup shows up
    // as a different pixel.
    for (int i = 0; i < 256; ++i)
        table << (i ? qRgb(i, 200 - i / 2, 255 - i) : qRgba(0, 0, 0, 0));
    image.setColorTable(table);
    // Index 0, the transparent one, falls on (0, 0) and, through 74 + 182 = 256, on (2, 2), so
    // see-through pixels are compared too.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, uint((x * 37 + y * 91) % 256));
    KVTest::TexturedSprite sprite(image);

    for (int level : {3, 5}) {
        for (quint8 flip = 0; flip < 4; ++flip) {
            SCOPED_TRACE(level * 10 + flip);
            KVTest::Provider provider;
            KV::SpriteProvider::Info info;
            info.modeByte = 1;
            info.position = QPointF(-2, -1);
            info.size = QSizeF(5, 3);
            info.flipFlags = flip;
            info.sprite = &sprite;
            provider.infos.push_back(info);
            KVTest::TestRenderer renderer;
            hideAll(renderer);
            renderer.setSprites(&provider);
            renderer.setZoomLevel(quint8(level));
            GraphicsRenderer::setOrigin(QPoint(20, 12));
            const QImage painted = frame(renderer, QSize(40, 24), false);
            const QImage drawn = frame(renderer, QSize(40, 24), true);
            ASSERT_EQ(painted.size(), drawn.size());
            int differences = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    differences += painted.pixel(x, y) != drawn.pixel(x, y);
            EXPECT_EQ(differences, 0);
            // Two blank frames would also agree. With position (-2, -1) the middle of the 5 by 3
            // image lies on the origin, unflipped index 2 * 37 + 91 = 165, so this pixel must have
            // a colour.
            EXPECT_NE(painted.pixel(20, 12), qRgb(0, 0, 0));
        }
    }
}
