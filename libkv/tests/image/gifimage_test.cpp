/*
 * Writes GIF files from GIFImage objects, reads them back and compares, looking at raw bytes where
 * the format itself matters. write() and read() wrap saving and loading, and oneFrame() gives the
 * small picture that the tests vary. Some tests alter the written bytes to imitate files from
 * other programs. The last one checks that writing frame by frame through Writer gives the same
 * bytes as save().
 */
#include "image/imagetestutil.h"

#include "kv/image/gifimage.h"
#include "kv/image/imagefile.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace ImageTest;

namespace {

// The buffer is not opened here, as save() opens the device itself; read() relies on load() in the
// same way.
QByteArray write(const KV::GIFImage& gif)
{
    QByteArray out;
    QBuffer buffer(&out);
    EXPECT_TRUE(gif.save(&buffer));
    return out;
}

KV::GIFImage read(QByteArray data)
{
    QBuffer buffer(&data);
    KV::GIFImage gif;
    EXPECT_TRUE(gif.load(&buffer));
    return gif;
}

// -1 stands for no transparency. The palette has 16 entries, so an index above 15 lies outside it.
// Calling this again yields the same picture, which lets tests compare against a fresh copy.
KV::GIFImage oneFrame(qint16 transparent)
{
    KV::GIFImage gif;
    gif.width = 6;
    gif.height = 3;
    for (int i = 0; i < 16; ++i)
        gif.palette.append(KV::RGB(quint8(i * 10), quint8(i * 5), quint8(i)));
    KV::GIFImage::SubImage frame;
    frame.image = randomSprite(6, 3, 16, 8);
    frame.transparent = transparent;
    gif.frames.append(frame);
    return gif;
}

// The file with its graphics control blocks cut out, as some foreign writers produce it.
QByteArray withoutControlBlocks(QByteArray file)
{
    const QByteArray gcb("\x21\xF9\x04", 3);
    // A control block is 8 bytes long: introducer, label, size, four data bytes and terminator.
    // The search starts over after each removal and ends when indexOf() gives -1.
    for (int at; (at = file.indexOf(gcb)) >= 0;)
        file.remove(at, 8);
    return file;
}

} // namespace

TEST(GIFImage, OneFrameKeepsItsTransparencyInAControlBlock)
{
    const QByteArray file = write(oneFrame(5));
    EXPECT_TRUE(file.contains(QByteArray("\x21\xF9\x04", 3)));
    // 6 signature bytes, 2 each for width and height and 1 flag byte come first, which puts the
    // background index at offset 11.
    EXPECT_EQ(quint8(file[11]), 5) << "background index";
    const KV::GIFImage back = read(file);
    ASSERT_EQ(back.frames.size(), 1);
    EXPECT_EQ(back.frames[0].transparent, 5);
    EXPECT_EQ(pixelBytes(back.frames[0].image), pixelBytes(oneFrame(5).frames[0].image));
    EXPECT_EQ(back.palette, oneFrame(5).palette);
}

TEST(GIFImage, TransparencyComesOnlyFromTheControlBlock)
{
    // A foreign file without control blocks whose background index is 5: every colour stays.
    const QByteArray file = withoutControlBlocks(write(oneFrame(5)));
    const KV::GIFImage back = read(file);
    ASSERT_EQ(back.frames.size(), 1);
    EXPECT_EQ(back.frames[0].transparent, -1);
    QByteArray data = file;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    ASSERT_TRUE(KV::loadImage(&buffer, "GIF", image));
    for (QRgb c : image.colorTable())
        EXPECT_EQ(qAlpha(c), 255);
}

TEST(GIFImage, TransparentIndexOnlyWithinTheTable)
{
    // 300 is beyond the 16 colours, so it must come back as no transparency, not as a wrapped or
    // clipped index.
    const KV::GIFImage back = read(write(oneFrame(300)));
    EXPECT_EQ(back.frames[0].transparent, -1);
    QByteArray file = write(oneFrame(5));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    ASSERT_TRUE(KV::loadImage(&buffer, "GIF", image));
    // loadImage() expresses transparency as alpha 0 in the colour table; the neighbouring entry 4
    // must stay opaque.
    EXPECT_EQ(qAlpha(image.color(5)), 0);
    EXPECT_EQ(qAlpha(image.color(4)), 255);
}

TEST(GIFImage, SavingAnOpaqueImageWritesNoTransparency)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(KV::saveImage(&buffer, "GIF", randomSprite(4, 4, 256, 2)));
    EXPECT_EQ(read(out).frames[0].transparent, -1);
}

TEST(GIFImage, LoopBlockAndDelays)
{
    KV::GIFImage gif = oneFrame(-1);
    gif.loop = 1;
    gif.frames.append(gif.frames[0]);
    gif.frames[0].delay = 2.5f;
    gif.frames[1].delay = 2.5f;
    gif.frames[1].left = 2;
    gif.frames[1].transparent = 3;
    const QByteArray file = write(gif);
    // The explicit length of 15 is needed because the block contains zero bytes, at which a plain
    // string would end: 11 characters of name plus 4 bytes.
    EXPECT_TRUE(file.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15)));
    const KV::GIFImage back = read(file);
    EXPECT_EQ(back.loop, 1);
    ASSERT_EQ(back.frames.size(), 2);
    EXPECT_EQ(back.frames[0].delay, 2.f) << "the half is carried on";
    EXPECT_EQ(back.frames[1].delay, 3.f);
    EXPECT_EQ(back.frames[1].left, 2);
    EXPECT_EQ(back.frames[1].transparent, 3);
    // The second frame is moved 2 to the right and reaches column 8, yet the canvas keeps the
    // width that was set.
    EXPECT_EQ(back.width, 6);
}

TEST(GIFImage, RefusesFramesItCannotWrite)
{
    KV::GIFImage gif = oneFrame(-1);
    // The frame must be an indexed image; a true-colour one is refused, and so is an object
    // without frames below.
    gif.frames[0].image = QImage(3, 3, QImage::Format_RGB32);
    QByteArray out;
    QBuffer buffer(&out);
    EXPECT_FALSE(gif.save(&buffer));
    EXPECT_FALSE(KV::GIFImage().save(&buffer));
}

TEST(GIFImage, TwoColourFilesReadAsOneBit)
{
    KV::GIFImage gif = oneFrame(-1);
    // The image is replaced together with the palette, as the 16-colour one would use indexes
    // beyond the two entries left.
    gif.palette.resize(2);
    gif.frames[0].image = randomSprite(6, 3, 2, 4);
    const KV::GIFImage back = read(write(gif));
    EXPECT_EQ(back.frames[0].image.format(), QImage::Format_Mono);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(back.frames[0].image.pixelIndex(x, 1), gif.frames[0].image.pixelIndex(x, 1));
}

TEST(GIFImage, ColourResolutionDoesNotTruncateLargerTables)
{
    // A writer that leaves the colour resolution at 1 bit but stores 16 colours.
    QByteArray file = write(oneFrame(-1));
    // Clears the three bits of colour resolution in the flag byte at offset 10 and leaves the
    // table size in the low bits alone.
    file[10] = char(file[10] & ~0x70);
    const KV::GIFImage back = read(file);
    EXPECT_EQ(back.frames[0].image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(pixelBytes(back.frames[0].image), pixelBytes(oneFrame(-1).frames[0].image));
}

// Frame by frame, the writer gives the file save() gives; a frame it cannot write fails the
// rest.
TEST(GIFImage, TheWriterWritesWhatSaveWrites)
{
    KV::GIFImage gif = oneFrame(-1);
    gif.loop = 1;
    gif.frames.append(gif.frames[0]);
    gif.frames[0].delay = 2.5f;
    gif.frames[1].delay = 2.5f;
    // The second frame gets a palette of its own, so the comparison covers frames with and without
    // one.
    gif.frames[1].palette = gif.palette;
    QByteArray streamed;
    QBuffer buffer(&streamed);
    KV::GIFImage::Writer writer(&buffer);
    // begin() needs the first frame and the number of frames before any frame is written.
    ASSERT_TRUE(writer.begin(gif, gif.frames[0], gif.frames.size()));
    for (const KV::GIFImage::SubImage& frame : gif.frames)
        ASSERT_TRUE(writer.write(frame));
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(streamed, write(gif));

    QByteArray refused;
    QBuffer second(&refused);
    KV::GIFImage::Writer failing(&second);
    ASSERT_TRUE(failing.begin(gif, gif.frames[0], 2));
    KV::GIFImage::SubImage wrong = gif.frames[0];
    wrong.image = QImage(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(failing.write(wrong));
    // The same writer must now refuse even a valid frame, and finish() must report the failure, so
    // a caller who checks only finish() still learns of it.
    EXPECT_FALSE(failing.write(gif.frames[0]));
    EXPECT_FALSE(failing.finish());
}
