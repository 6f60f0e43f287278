// Render targets: attaching clients, input forwarding, painter and OpenGL off-screen output,
// render packets and the palette shaders.
#include "support/glsupport.h"

#include "kv/core/rgba.h"
#include "kv/render/glrenderwidget.h"
#include "kv/render/offscreenrenderwidget.h"
#include "kv/render/renderer.h"
#include "kv/render/renderwidget.h"
#include "kv/render/texture.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QThread>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Records what reaches it; draws one texture at `at` through OpenGL, or fills a rectangle
// with the painter.
class Client : public KV::Renderer
{
public:
    // Draws one frame in whichever mode the target has. The painter branch ignores the image, the
    // palette and the blend settings and fills a 4 by 4 green square at `at`.
    void render(QPainter& painter) override
    {
        // Counted before the mode is looked at, so a frame in which nothing is drawn counts too.
        ++frames;
        if (!isOpenGL()) {
            painter.fillRect(QRect(at, QSize(4, 4)), Qt::green);
            return;
        }
        // glBeginDrawImage() and glEndDrawImage() bracket the OpenGL calls made while a QPainter
        // is active. The second must run even if no packet was made, which is why it stands
        // outside the condition.
        glBeginDrawImage(painter);
        KV::Renderer::RenderPacket packet;
        QMatrix4x4 model;
        // The model matrix moves the image, so its top left corner lands on pixel `at` of the
        // target.
        model.translate(float(at.x()), float(at.y()));
        // Fills the packet's vertices and texture coordinates. A stretch of 1.0 leaves the image a
        // plain rectangle; without an image or a usable packet the frame shows just the clear
        // colour.
        if (image && glRenderPacket(packet, model, image, palette, flip, 1.0f, 0.5f)) {
            // Effect and opacity are not arguments of glRenderPacket(), so they are set on the
            // packet between filling and drawing it.
            packet.effect = effect;
            packet.opacity = opacity;
            glSetBlend(blend);
            glSetBlendFunction(SrcAlpha, OneMinusSrcAlpha);
            glDrawImage(packet);
        }
        glEndDrawImage(painter);
    }
    void sizeChanged(int width, int height) override { sizes.push_back(QSize(width, height)); }
    void keyPressed(int key, Qt::KeyboardModifiers, bool autoRepeat) override
    {
        keyPresses.push_back({key, autoRepeat});
    }
    void keyReleased(int key, Qt::KeyboardModifiers) override { releases.push_back(key); }
    void keyString(QString text, int) override { strings += text; }
    void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers) override
    {
        presses.push_back(point);
        buttons.push_back(button);
    }
    void mouseMoved(QPoint point, Qt::KeyboardModifiers) override { moves.push_back(point); }
    void mouseWheel(int delta) override { wheels.push_back(delta); }

    int frames = 0;
    QPoint at;
    // Both textures are borrowed and must stay alive as long as this client may be asked to draw.
    const KV::Texture* image = nullptr;
    const KV::Texture* palette = nullptr;
    quint8 flip = 0;
    quint8 effect = 0;
    float opacity = 1.0f;
    bool blend = false;
    std::vector<QSize> sizes;
    std::vector<int> releases;
    // Each entry is a key and whether the press was an automatic repeat.
    std::vector<std::pair<int, bool>> keyPresses;
    QString strings;
    std::vector<QPoint> presses;
    std::vector<Qt::MouseButton> buttons;
    std::vector<QPoint> moves;
    std::vector<int> wheels;
};

// A clear colour that none of the drawn pixels has, so background and image can be told apart.
// Index 10, for example, is drawn as (10, 245, 5).
class Clear : public Client
{
public:
    QColor clearColor() const override { return QColor(10, 20, 30); }
};

// Entry i is (i, 255 - i, i / 2), so 40 gives (40, 215, 20). Entry 0 alone has alpha 0. The three
// channels differ so that swapped channels are noticed, and paletteColor() must keep to the same
// formula.
std::vector<KV::RGBA> grayPalette()
{
    std::vector<KV::RGBA> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = KV::RGBA{quint8(i), quint8(255 - i), quint8(i / 2), quint8(i ? 255 : 0)};
    return colors;
}

// A 3×2 indexed image whose index grows along the rows.
QImage indexedImage()
{
    // QImage pads each row to a multiple of four bytes, so a width of 3 makes the row length
    // differ from the width. Code that reads the rows as one continuous run would shift the second
    // row.
    QImage image(3, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    // All six indices differ, so any flip or shift changes the picture. The transparent index 0
    // sits in the last corner, at (2, 1).
    const uchar rows[2][3] = {{10, 20, 30}, {40, 50, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

QRgb paletteColor(int index)
{
    return qRgb(index, 255 - index, index / 2);
}

} // namespace

TEST(RenderTargets, ClientDefaultsAndNames)
{
    // This client is never attached to a target, so everything here must work from its own
    // defaults.
    Client client;
    EXPECT_EQ(client.clearColor(), QColor(Qt::magenta));
    EXPECT_EQ(KV::Renderer::name(true), QStringLiteral("Native painter"));
    EXPECT_EQ(KV::Renderer::name(false), QStringLiteral("OpenGL"));
    EXPECT_EQ(client.widget(), nullptr);
    EXPECT_EQ(client.glState(nullptr), nullptr);
    EXPECT_TRUE(client.viewProjectionMatrix().isIdentity());
    // Detached: every GL helper does nothing.
    KV::Texture texture;
    KV::Renderer::RenderPacket packet;
    EXPECT_FALSE(client.glRenderPacket(packet, QMatrix4x4(), &texture, nullptr, 0, 1.0f, 0.5f));
    EXPECT_FALSE(client.glRenderPacketTiled(packet, QPoint(1, 1), QSizeF(2, 2), QMatrix4x4(), &texture, nullptr, 0));
    client.glDrawImage(packet);
    client.glSetBlend(true);
    // With no target there is nothing to repaint or to focus, and neither call may fail for it.
    client.update();
    client.setFocus();
}

TEST(RenderTargets, AClientBelongsToOneTarget)
{
    Client client;
    Client other;
    KV::RenderWidget first;
    first.resize(40, 30);
    KV::OffScreenRenderWidget second(false, QSize(16, 8));

    first.setRenderer(&client);
    EXPECT_EQ(first.renderer(), &client);
    EXPECT_EQ(client.target(), &first);
    EXPECT_EQ(client.widget(), &first);
    EXPECT_FALSE(client.isOpenGL());
    // Attaching reports the target's current size at once, so a client can set up its view before
    // the first frame.
    ASSERT_FALSE(client.sizes.empty());
    EXPECT_EQ(client.sizes.back(), QSize(40, 30));

    // Moving the client leaves the first target empty.
    second.setRenderer(&client);
    // Attaching to the second target must undo the link on both sides. If the first kept its
    // pointer, it would go on drawing a client that now belongs elsewhere.
    EXPECT_EQ(first.renderer(), nullptr);
    EXPECT_EQ(client.target(), &second);
    // An off-screen target is no QWidget, so widget() is null although target() is set.
    EXPECT_EQ(client.widget(), nullptr);
    EXPECT_EQ(client.sizes.back(), QSize(16, 8));

    // Another client replaces it.
    second.setRenderer(&other);
    EXPECT_EQ(client.target(), nullptr);

    // A destroyed client leaves its target; a destroyed target its client.
    {
        // Leaving the block destroys the client while it is attached, and the target must not keep
        // the dangling pointer. The next block does the same the other way round, with the target
        // going first.
        Client shortLived;
        first.setRenderer(&shortLived);
    }
    EXPECT_EQ(first.renderer(), nullptr);
    {
        KV::RenderWidget shortLived;
        shortLived.setRenderer(&client);
    }
    EXPECT_EQ(client.target(), nullptr);
}

TEST(RenderTargets, PainterWidgetForwardsInput)
{
    Client client;
    KV::RenderWidget widget;
    widget.resize(50, 40);
    widget.setRenderer(&client);

    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    // Built by hand because QTest takes whole positions only. The point (12.4, 2.6) must arrive as
    // (12, 3): cutting off the fraction would give (12, 2).
    QMouseEvent move(QEvent::MouseMove, QPointF(12.4, 2.6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    ASSERT_EQ(client.presses.size(), 1u);
    EXPECT_EQ(client.presses[0], QPoint(7, 9));
    EXPECT_EQ(client.buttons[0], Qt::RightButton);
    ASSERT_FALSE(client.moves.empty());
    EXPECT_EQ(client.moves.back(), QPoint(12, 3));

    // A held key: presses carry the repeat flag, repeated releases (and their text) stay.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    QKeyEvent repeatedPress(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // This is the order a held key produces: press, repeated release, repeated press, final
    // release. All four events carry the text "a", yet the client must get it once, along with two
    // presses and a single release.
    for (QKeyEvent* event : {&press, &repeatedRelease, &repeatedPress, &release})
        QCoreApplication::sendEvent(&widget, event);
    EXPECT_EQ(client.keyPresses, (std::vector<std::pair<int, bool>>{{Qt::Key_A, false}, {Qt::Key_A, true}}));
    EXPECT_EQ(client.releases, std::vector<int>{Qt::Key_A});
    EXPECT_EQ(client.strings, QStringLiteral("a"));

    // The vertical angle of 240, two steps of an ordinary wheel, is handed on unscaled.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
    EXPECT_EQ(client.wheels, std::vector<int>{240});

    widget.resize(70, 20);
    // The widget is never shown, and Qt holds back the resize event of a hidden widget until then,
    // so the event is sent by hand.
    QResizeEvent resize(QSize(70, 20), QSize(50, 40));
    QCoreApplication::sendEvent(&widget, &resize);
    EXPECT_EQ(client.sizes.back(), QSize(70, 20));
}

TEST(RenderTargets, PainterOffScreenOutput)
{
    Clear client;
    // The square covers x from 2 to 5 and y from 1 to 4. The pixels checked below are its first
    // and last corners and two points outside it.
    client.at = QPoint(2, 1);
    KV::OffScreenRenderWidget target(false, QSize(8, 6));
    EXPECT_FALSE(target.isOpenGL());
    // Updating a target without a client must be harmless; the frame count shows that nothing was
    // drawn.
    target.update();
    EXPECT_EQ(client.frames, 0);
    target.setRenderer(&client);
    target.update();
    const QImage out = target.output();
    ASSERT_EQ(out.size(), QSize(8, 6));
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(2, 1), QColor(Qt::green).rgb());
    EXPECT_EQ(out.pixel(5, 4), QColor(Qt::green).rgb());
    EXPECT_EQ(out.pixel(6, 5), qRgb(10, 20, 30));
    // Painter mode: the GL helpers do nothing.
    KV::Renderer::RenderPacket packet;
    KV::Texture texture(indexedImage());
    // Even with a filled texture the packet is refused, because the target paints with QPainter.
    EXPECT_FALSE(client.glRenderPacket(packet, QMatrix4x4(), &texture, nullptr, 0, 1.0f, 0.5f));
}

TEST(RenderTargets, BadTargetsNeitherCrashNorHang)
{
    Client client;
    QElapsedTimer clock;
    // Started before the first target so that the time limit covers every attempt to get a
    // context.
    clock.start();
    // A size of zero has no pixels to draw into, so the output must be a null image, not an error.
    KV::OffScreenRenderWidget empty(true, QSize(0, 0));
    empty.setRenderer(&client);
    empty.update();
    EXPECT_TRUE(empty.output().isNull());
    // Without OpenGL the target gives up after its bounded retries and paints instead.
    KV::OffScreenRenderWidget target(true, QSize(4, 4));
    // OpenGL is asked for, but the target reports the mode it really got. Its output below must
    // have the right size in either mode.
    EXPECT_EQ(target.isOpenGL(), KVTest::openGLAvailable());
    target.setRenderer(&client);
    target.update();
    EXPECT_EQ(target.output().size(), QSize(4, 4));
    EXPECT_LT(clock.elapsed(), 5000);

    // A GL widget without a context drops the client.
    Client fresh;
    // The widget has not been shown or grabbed yet, so its context does not exist. The client has
    // to be let go on both sides, which leaves it free to be attached again later.
    KV::GLRenderWidget widget;
    widget.setRenderer(&fresh);
    EXPECT_EQ(widget.renderer(), nullptr);
    EXPECT_EQ(fresh.target(), nullptr);
}

// Images of fewer than 8 bits a pixel become a byte an index; their rows are read within them.
TEST(RenderPackets, ImagesBelowEightBitsGiveAByteAPixel)
{
    // The two formats differ in which end of a byte holds the first pixel, so one shared way of
    // unpacking would fail for one of them.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
        // A row of 100 pixels takes 13 bytes, padded to 16. Reading it as one byte a pixel would
        // run far past its end, and 100 is no multiple of 8, so the last byte is only partly used.
        QImage image(100, 9, format);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // The pattern moves by one pixel from row to row, so a wrong row length cannot pass
        // unnoticed.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, uint((x + y) % 3 == 0));
        KV::Texture::ImageData data;
        KV::Texture::dataFromImage(image, data);
        EXPECT_EQ(data.bitsPerPixel, 8u);
        ASSERT_EQ(data.imageSize, image.size());
        // Rows of the result are spaced by the width of the texture, not of the image; the texture
        // may be wider.
        const int stride = data.textureSize.width();
        ASSERT_GE(data.pixels.size(), stride * image.height());
        // Mismatches are added up so that a failure prints one number instead of hundreds of
        // lines.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += data.pixels.at(y * stride + x) != char((x + y) % 3 == 0);
        EXPECT_EQ(wrong, 0) << format;
    }
}

TEST(RenderPackets, TiledAndCulled)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    Client client;
    KV::OffScreenRenderWidget target(true, QSize(64, 48));
    ASSERT_TRUE(target.isOpenGL());
    target.setRenderer(&client);
    ASSERT_TRUE(client.isOpenGL());
    ASSERT_NE(client.glState(nullptr), nullptr);

    KV::Texture image(indexedImage());
    ASSERT_NE(image.textureId(), 0u);
    const std::vector<KV::RGBA> colors = grayPalette();
    KV::Texture palette(colors.data());
    KV::Renderer::RenderPacket packet;
    // A palette is a lookup table and not a picture, so it is refused when passed as the image.
    EXPECT_FALSE(client.glRenderPacket(packet, QMatrix4x4(), &palette, nullptr, 0, 1.0f, 0.5f));

    KV::Renderer::RenderPacket single;
    ASSERT_TRUE(client.glRenderPacket(single, QMatrix4x4(), &image, &palette, 1, 1.0f, 0.5f));
    KV::Renderer::RenderPacket untiled;
    // The point gives the number of extra tiles each way. With (0, 0) a single tile is left, the 9
    // by 9 spacing has no effect, and the packet must match the untiled one with its four
    // vertices.
    ASSERT_TRUE(client.glRenderPacketTiled(untiled, QPoint(0, 0), QSizeF(9, 9), QMatrix4x4(), &image, &palette, 1));
    ASSERT_EQ(untiled.vertices.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(untiled.vertices[i].x, single.vertices[i].x);
        EXPECT_EQ(untiled.vertices[i].y, single.vertices[i].y);
        EXPECT_EQ(untiled.texCoords[i].s, single.texCoords[i].s);
    }
    // Flip bit 0 swaps s.
    EXPECT_EQ(single.texCoords[0].s, float(image.texCoordScale().x()));
    EXPECT_EQ(single.texCoords[1].s, 0.0f);

    // The perspective stretch widens only the top edge.
    KV::Renderer::RenderPacket stretched;
    // The image is 3 wide, so with the centre at 0.5 the top edge is stretched around x = 1.5.
    // Twice the width gives 1.5 - 3 = -1.5 and 1.5 + 3 = 4.5, while the bottom edge stays at 0 and
    // 3.
    ASSERT_TRUE(client.glRenderPacket(stretched, QMatrix4x4(), &image, &palette, 0, 2.0f, 0.5f));
    EXPECT_EQ(stretched.vertices[0].x, -1.5f);
    EXPECT_EQ(stretched.vertices[1].x, 4.5f);
    EXPECT_EQ(stretched.vertices[2].x, 0.0f);
    EXPECT_EQ(stretched.vertices[3].x, 3.0f);

    // Spacing unlike the image size: six vertices a tile.
    KV::Renderer::RenderPacket tiled;
    // One extra tile each way makes 2 by 2 tiles, and six vertices for each of the four give 24.
    ASSERT_TRUE(client.glRenderPacketTiled(tiled, QPoint(1, 1), QSizeF(5, 7), QMatrix4x4(), &image, &palette, 0));
    EXPECT_EQ(tiled.vertexMode, 0);
    ASSERT_EQ(tiled.vertices.size(), 24);
    EXPECT_EQ(tiled.texCoords.size(), 24);
    // The second row's first tile: its (x, y) corner is vertex 1 of tile 2.
    EXPECT_EQ(tiled.vertices[13].x, 0.0f);
    EXPECT_EQ(tiled.vertices[13].y, 7.0f);

    // Culling in normalised coordinates, y down.
    const QRectF visible(-1, -1, 2, 2);
    EXPECT_FALSE(client.glCullRenderPacket(single, visible));
    KV::Renderer::RenderPacket left;
    QMatrix4x4 model;
    // Moved by -100, the image covers x from -100 to -97, entirely left of the target. A packet
    // without vertices counts as culled too.
    model.translate(-100, 0);
    ASSERT_TRUE(client.glRenderPacket(left, model, &image, &palette, 0, 1.0f, 0.5f));
    EXPECT_TRUE(client.glCullRenderPacket(left, visible));
    EXPECT_TRUE(client.glCullRenderPacket(KV::Renderer::RenderPacket(), visible));
}

// The palette shader gives the image's own colours, in place, with flips; index 0 is
// transparent.
TEST(RenderPackets, PaletteShaderDrawsThePixels)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    const std::vector<KV::RGBA> colors = grayPalette();
    KV::Texture palette(colors.data());
    KV::Texture image(indexedImage());
    // A second copy of the same image, used to look up which index each output pixel should show.
    const QImage source = indexedImage();

    struct Case
    {
        quint8 flip;
        bool blend;
    };
    // The flips are none, horizontal, vertical and both. Blending is on only in the last case, so
    // the first three show that index 0 stays transparent without it.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(int(c.flip));
        Clear client;
        client.image = &image;
        client.palette = &palette;
        client.at = QPoint(5, 4);
        client.flip = c.flip;
        client.blend = c.blend;
        KV::OffScreenRenderWidget target(true, QSize(16, 12));
        // The client is fully set up before it is attached, as it may be asked to draw from then
        // on.
        target.setRenderer(&client);
        target.update();
        const QImage out = target.output();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Goes back from an output pixel to its source pixel. With flip 1 the output's x =
                // 0 comes from x = 2, index 30; with flip 3 the output's (0, 0) comes from (2, 1),
                // the transparent index 0.
                const int sx = c.flip & 1 ? 2 - x : x;
                const int sy = c.flip & 2 ? 1 - y : y;
                const int index = source.pixelIndex(sx, sy);
                const QRgb expected = index ? paletteColor(index) : qRgb(10, 20, 30);
                const QRgb got = out.pixel(5 + x, 4 + y);
                // One step of difference is allowed, as colours pass through floating point on the
                // graphics side.
                EXPECT_NEAR(qRed(got), qRed(expected), 1) << x << "," << y;
                EXPECT_NEAR(qGreen(got), qGreen(expected), 1) << x << "," << y;
                EXPECT_NEAR(qBlue(got), qBlue(expected), 1) << x << "," << y;
            }
        }
        // The image covers x from 5 to 7, so these are the pixels directly left and right of it. A
        // picture drawn too wide or half a pixel off would spill into them.
        EXPECT_EQ(out.pixel(4, 4), qRgb(10, 20, 30));
        EXPECT_EQ(out.pixel(8, 4), qRgb(10, 20, 30));
    }
}

TEST(RenderPackets, EffectsAndOpacity)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(qRgb(100, 150, 200));
    KV::Texture image(pixel);
    struct Case
    {
        quint8 effect;
        float opacity;
        // From (100, 150, 200), effect 2 adds 128 to each channel and stops at 255, giving (228,
        // 255, 255); effect 3 takes 128 away and stops at 0, giving (0, 22, 72). Opacity 0.5
        // scales both colour and alpha, so a quarter is left over black: (25, 37, 50).
        QRgb expected;
    };
    // Black clear colour: opacity scales the colour under the usual alpha blend.
    const Case cases[] = {{0, 1.0f, qRgb(100, 150, 200)},
                          {1, 1.0f, qRgb(100, 100, 100)},
                          {2, 1.0f, qRgb(228, 255, 255)},
                          {3, 1.0f, qRgb(0, 22, 72)},
                          {0, 0.5f, qRgb(25, 37, 50)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.effect));
        // Replaces the default magenta, which would add its own red and blue to the half
        // transparent case.
        class Black : public Client
        {
        public:
            QColor clearColor() const override { return Qt::black; }
        } client;
        client.image = &image;
        client.effect = c.effect;
        client.opacity = c.opacity;
        // At full opacity the colour is written as it is, so blending is needed only for the last
        // case.
        client.blend = c.opacity < 1.0f;
        KV::OffScreenRenderWidget target(true, QSize(4, 4));
        target.setRenderer(&client);
        target.update();
        const QRgb got = target.output().pixel(0, 0);
        EXPECT_NEAR(qRed(got), qRed(c.expected), 1);
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1);
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1);
    }
}

TEST(RenderTargets, GLWidgetTakesClientsOnceItHasAContext)
{
    KV_REQUIRE_OPENGL();
    Clear client;
    client.at = QPoint(1, 1);
    KV::GLRenderWidget widget;
    widget.resize(40, 30);
    // Connected before the framebuffer is read, since that call is what sends the signal.
    QSignalSpy initialized(&widget, &KV::GLRenderWidget::initialize);
    // Reading the framebuffer makes the context and runs initializeGL.
    widget.grabFramebuffer();
    ASSERT_EQ(initialized.count(), 1);
    // The same call that drops the client on a widget without a context now keeps it and reports
    // the size.
    widget.setRenderer(&client);
    EXPECT_EQ(client.target(), &widget);
    EXPECT_TRUE(client.isOpenGL());
    EXPECT_EQ(client.sizes.back(), QSize(40, 30));
    const QImage frame = widget.grabFramebuffer();
    // The top byte, alpha, is masked out, because what a framebuffer returns there depends on its
    // format.
    EXPECT_EQ(frame.pixel(0, 0) & 0xffffff, qRgb(10, 20, 30) & 0xffffff);
    // Auto-repeated releases stay with the GL widget.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    // The repeated release of A must not be passed on, while the real release of B and the
    // repeated press of B must be, the latter with its repeat flag set.
    QCoreApplication::sendEvent(&widget, &repeat);
    EXPECT_TRUE(client.releases.empty());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(&widget, &release);
    EXPECT_EQ(client.releases, std::vector<int>{Qt::Key_B});
    QKeyEvent repeatedPress(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QCoreApplication::sendEvent(&widget, &repeatedPress);
    EXPECT_EQ(client.keyPresses, (std::vector<std::pair<int, bool>>{{Qt::Key_B, true}}));
    // Lets go of the client while both objects are still whole; the widget is destroyed before the
    // client.
    widget.setRenderer(nullptr);
}

// A thread's first texture makes its hidden upload context; the context the thread was
// drawing with must be current again afterwards.
TEST(RenderTargets, FirstTextureOfAThreadKeepsItsContextCurrent)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn on;
    // Made here and not in the thread, because Qt requires an off-screen surface to be created in
    // the main thread.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    // Written by the thread and read only after wait() has returned, so it needs no lock.
    bool stillCurrent = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // A failed ASSERT_TRUE leaves only this lambda. The flag then stays false, so the check at
        // the end fails as well.
        ASSERT_TRUE(context.makeCurrent(&surface));
        // The colours do not matter, only that a texture is created in this thread for the first
        // time.
        const KV::RGBA colors[256] = {};
        KV::Texture palette(colors);
        stillCurrent = QOpenGLContext::currentContext() == &context;
        // Released before the thread ends, so that the context is current nowhere when it is
        // destroyed at the end of the test.
        context.doneCurrent();
    }));
    // A context can be made current only in the thread it belongs to, and only its present thread
    // may give it away, so this comes before start().
    context.moveToThread(thread.get());
    thread->start();
    // The limit of 10 seconds turns a deadlock between the contexts into a failed test.
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_TRUE(stillCurrent);
}
