/*
 * Checks how images and palettes become KV::Texture data: padded or exact sizes, the bytes stored
 * for each pixel format, and the names given by OpenGL. The switch set by setOpenGLEnabled is
 * shared by the whole process, so the order of these tests matters: the first needs the untouched
 * state, and the later ones set the switch themselves where they depend on it.
 */
#include "kv/render/texture.h"
#include "kv/core/rgba.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs first: nothing has switched OpenGL or made a context yet, so sizes are padded.
TEST(Texture, PadsToPowersOfTwoWithoutNPOTSupport)
{
    ASSERT_FALSE(KV::Texture::hasNPOT());
    QImage image(3, 5, QImage::Format_Indexed8);
    image.fill(7);
    KV::Texture::ImageData data;
    KV::Texture::dataFromImage(image, data);
    EXPECT_EQ(data.imageSize, QSize(3, 5));
    // Each side goes up to the next power of two, 3 to 4 and 5 to 8, which at one byte per pixel
    // makes 32 bytes.
    EXPECT_EQ(data.textureSize, QSize(4, 8));
    ASSERT_EQ(data.pixels.size(), 32);
    // Rows are 4 bytes apart, the padded width, so the image's last pixel (column 2, row 4) is
    // byte 18.
    EXPECT_EQ(data.pixels[4 * 4 + 2], 7);
    KV::Texture texture(data);
    EXPECT_EQ(texture.textureId(), 0u);
    EXPECT_EQ(texture.texCoordScale(), QPointF(0.75, 0.625));
    EXPECT_EQ(texture.type(), KV::Texture::Luminance);
}

TEST(Texture, WithOpenGLOffTexturesKeepSizesAndNoName)
{
    KV::Texture::setOpenGLEnabled(false);
    EXPECT_FALSE(KV::Texture::isOpenGLEnabled());
    EXPECT_TRUE(KV::Texture::hasNPOT());
    QImage image(3, 5, QImage::Format_Indexed8);
    image.fill(1);
    KV::Texture texture(image);
    EXPECT_EQ(texture.textureId(), 0u);
    EXPECT_EQ(texture.imageSize(), QSize(3, 5));
    EXPECT_EQ(texture.texCoordScale(), QPointF(1, 1));
    EXPECT_EQ(texture.type(), KV::Texture::Luminance);

    KV::RGBA colours[256];
    KV::Texture palette(colours);
    EXPECT_EQ(palette.type(), KV::Texture::Palette);
    EXPECT_EQ(palette.imageSize(), QSize(256, 1));
    EXPECT_EQ(palette.texCoordScale(), QPointF(1, 1));
    EXPECT_EQ(palette.textureId(), 0u);
}

TEST(Texture, StoredPixelFormats)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 10, 0, 128));
    argb.setPixel(1, 0, qRgba(255, 255, 255, 0));
    KV::Texture::ImageData data;
    KV::Texture::dataFromImage(argb, data);
    ASSERT_EQ(data.pixels.size(), 8);
    // Colours are premultiplied by alpha: red 255 * 128 / 255 = 0x80, green 10 * 128 / 255 = 5.
    // The length is given because the literal contains a zero byte.
    EXPECT_EQ(QByteArray(data.pixels.constData(), 4), QByteArray("\x80\x05\x00\x80", 4));
    EXPECT_EQ(QByteArray(data.pixels.constData() + 4, 4), QByteArray(4, 0));

    QImage rgb16(2, 2, QImage::Format_RGB16);
    rgb16.fill(QColor(255, 0, 0));
    KV::Texture::dataFromImage(rgb16, data);
    // Rows are packed without alignment: 2 * 2 pixels of 3 bytes.
    ASSERT_EQ(data.pixels.size(), 12);
    EXPECT_EQ(quint8(data.pixels[0]), 255);
    EXPECT_EQ(quint8(data.pixels[1]), 0);
    KV::Texture texture(rgb16);
    EXPECT_EQ(texture.type(), KV::Texture::RGB);

    KV::Texture::dataFromImage(QImage(), data);
    EXPECT_TRUE(data.pixels.isEmpty());
}

// Making a thread's context gives up after a bounded number of attempts: a thread without
// usable OpenGL neither hangs nor gets GL names it cannot use.
TEST(Texture, ContextCreationIsBounded)
{
    KV::Texture::setOpenGLEnabled(true);
    bool valid = false;
    unsigned name = 1;
    qint64 elapsed = 0;
    QThread* thread = QThread::create([&] {
        QElapsedTimer timer;
        timer.start();
        valid = KV::localGL()->isValid();
        QImage image(4, 4, QImage::Format_Indexed8);
        image.fill(3);
        KV::Texture texture(image);
        name = texture.textureId();
        elapsed = timer.elapsed();
    });
    thread->start();
    // The thread writes the locals by reference, so they are read only after it has ended.
    ASSERT_TRUE(thread->wait(30000));
    delete thread;
    EXPECT_LT(elapsed, 5000 + QLocalGL::ContextAttempts * 10);
    // With a context (xcb under Xvfb) the upload gives a name; without one it gives none.
    EXPECT_EQ(name != 0, valid);
    KV::Texture::setOpenGLEnabled(false);
}

} // namespace
