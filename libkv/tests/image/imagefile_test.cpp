/*
 * Saves small generated images through the KV image functions into byte arrays, loads or probes
 * them again, and compares size, pixels and palette. The save and load helpers wrap a byte array
 * in an opened QBuffer, while the local loadPCX hands over a closed one that the loader opens
 * itself. PCX files are also put together by hand from pcxHeader plus packed bytes, so that
 * planes, padding, palette position and broken headers can be chosen freely.
 */
#include "image/imagetestutil.h"

#include "kv/extension/extensionmanager.h"
#include "kv/image/gifimage.h"
#include "kv/image/imagefile.h"
#include "kv/image/imageinfo.h"
#include "kv/extension/imagereaderextension.h"
#include "kv/extension/imagewriterextension.h"
#include "kv/image/pcx.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

using namespace ImageTest;

namespace {

QByteArray save(const char* format, const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(KV::saveImage(&buffer, format, image)) << format;
    return out;
}

// The result of loadImage is dropped: the image starts out null, so callers recognise a failed
// load by isNull(). The data come by value because QBuffer needs an array it may modify.
QImage load(const char* format, QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    KV::loadImage(&buffer, format, image);
    return image;
}

// Red depends on x and green on y, so swapped channels, rows or columns show in a comparison. With
// alpha, column 0 is fully transparent and column 3 has alpha 120.
QImage trueColour(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 20 % 256, y * 30 % 256, (x * y) % 256, alpha ? (x * 40) % 256 : 255));
    return image;
}

// A true-colour image of few colours (exactly representable with a palette).
QImage fewColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(10, 20, 30), qRgb(250, 250, 5)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(x + 2 * y) % 4]);
    return image;
}

// An ASSERT in here leaves this helper, not the calling test. The formats of the two images are
// not compared, so a true-colour source may come back indexed as long as the colours agree.
void expectSamePixels(const QImage& actual, const QImage& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.format() == QImage::Format_Indexed8 || expected.depth() == 1) {
                ASSERT_EQ(actual.pixelIndex(x, y), expected.pixelIndex(x, y)) << what << " at " << x << "," << y;
                // Palette entries are compared with alpha forced to 255, so a reader that leaves
                // the alpha byte at zero still matches.
                ASSERT_EQ(actual.color(actual.pixelIndex(x, y)) | 0xFF000000u,
                          expected.color(expected.pixelIndex(x, y)) | 0xFF000000u)
                    << what;
            } else {
                ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << what << " at " << x << "," << y;
            }
        }
}

// Sizes are given as the last column and row, so xMax 2 means three columns. Values are cut to 16
// bits: 0xFFFF is stored as -1. The colour map counts up from 1, which makes entry 0 (1, 2, 3) and
// entry 15 (46, 47, 48).
QByteArray pcxHeader(int planes, int bitsPerPixel, int xMax, int yMax, int bytesPerLine)
{
    KV::QPCXHeader header;
    header.planes = qint8(planes);
    header.bitsPerPixel = qint8(bitsPerPixel);
    header.xMax = qint16(xMax);
    header.yMax = qint16(yMax);
    header.bytesPerLine = qint16(bytesPerLine);
    for (int i = 0; i < 48; ++i)
        header.colormap[i] = char(i + 1);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << header;
    return out;
}

bool loadPCX(QByteArray data, QImage& image, bool* own)
{
    QBuffer buffer(&data);
    return KV::loadPCX(image, &buffer, own);
}

} // namespace

TEST(ImageFile, RoundTripsEveryFormat)
{
    QImage twoColours = randomSprite(11, 6, 2, 3);
    twoColours.setColorCount(2);
    struct Case {
        const char* format;
        const char* what;
        QImage image;
    };
    // At 13 pixels wide, an 8-bit QImage row takes 16 bytes, so a codec that mixes up width and
    // row length fails.
    const Case cases[] = {
        {"PCX", "indexed", randomSprite(13, 7, 256, 1)},
        {"PCX", "true colour", trueColour(13, 7, false)},
        {"PCX", "true colour with alpha", trueColour(13, 7, true)},
        {"PNG", "indexed", randomSprite(13, 7, 256, 2)},
        {"PNG", "true colour", trueColour(13, 7, false)},
        {"PNG", "true colour with alpha", trueColour(13, 7, true)},
        {"BMP", "indexed", randomSprite(13, 7, 256, 3)},
        {"BMP", "true colour", trueColour(13, 7, false)},
        {"GIF", "indexed", randomSprite(13, 7, 256, 4)},
        {"GIF", "two colours", twoColours},
        {"GIF", "true colour of few colours", fewColours(13, 7)},
    };
    for (const Case& c : cases) {
        const QImage back = load(c.format, save(c.format, c.image));
        ASSERT_FALSE(back.isNull()) << c.format << " " << c.what;
        expectSamePixels(back, c.image, (std::string(c.format) + " " + c.what).c_str());
    }
}

namespace {

// Reads and writes "TXT" images as one text line "width height"; a failing twin comes first
// (its key is another character array, or the manager would not file it).
const char failingKey[] = "TXT";
const char workingKey[] = "TXT";

// m_works picks both the key and the outcome of read(). release() has nothing to free, as the test
// keeps its objects in static storage.
class TextImageReader : public KV::ImageReaderExtension
{
public:
    explicit TextImageReader(bool works) : m_works(works) {}
    void release() override {}
    const char* extension() const override { return m_works ? workingKey : failingKey; }
    const char* extensionName() const override { return "Text image"; }
    bool read(QIODevice* device, QImage& image) override
    {
        if (!m_works)
            return false;
        // "7 3" splits into two parts; a doubled space would give three and be refused. The new
        // image's pixels are not initialised, so tests can rely on its size alone.
        const QList<QByteArray> parts = device->readLine().trimmed().split(' ');
        if (parts.size() != 2)
            return false;
        image = QImage(parts[0].toInt(), parts[1].toInt(), QImage::Format_RGB32);
        return true;
    }

private:
    bool m_works;
};

class TextImageWriter : public KV::ImageWriterExtension
{
public:
    void release() override {}
    const char* extension() const override { return "TXT"; }
    const char* extensionName() const override { return "Text image"; }
    bool write(const QImage& image, QIODevice* device) override
    {
        return device->write(QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height())) > 0;
    }
};

} // namespace

TEST(ImageFile, OtherFormatsGoToTheExtensions)
{
    // Static, because the manager is given their addresses and they are not removed when the test
    // ends.
    static TextImageReader failing(false);
    static TextImageReader reader(true);
    static TextImageWriter writer;
    KV::ExtensionManager::add(&failing);
    KV::ExtensionManager::add(&reader);
    KV::ExtensionManager::add(&writer);
    const QByteArray text = save("TXT", QImage(7, 3, QImage::Format_RGB32));
    EXPECT_EQ(text, "7 3");
    EXPECT_EQ(load("TXT", text).size(), QSize(7, 3));
    // Names are compared case-sensitively: "txt" and "png" are no known format.
    EXPECT_TRUE(load("txt", text).isNull());
    EXPECT_TRUE(load("png", save("PNG", randomSprite(4, 4, 256, 1))).isNull());
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(KV::saveImage(&buffer, "png", randomSprite(4, 4, 256, 1)));
    EXPECT_FALSE(KV::saveImage(&buffer, "PNG", QImage()));
}

// The bytes are a valid PNG, so the closed device is the reason for the refusal; loadImage must
// not open it itself, unlike KV::loadPCX.
TEST(ImageFile, LeavesUnopenedDevicesAlone)
{
    QByteArray png = save("PNG", randomSprite(4, 4, 256, 1));
    QBuffer buffer(&png);
    QImage image;
    EXPECT_FALSE(KV::loadImage(&buffer, "PNG", image));
    EXPECT_FALSE(buffer.isOpen());
}

TEST(ImageFile, FilterStrings)
{
    EXPECT_STREQ(KV::imageFileExtension(KV::ImageFilterAll), " (*.pcx *.png *.gif *.bmp);;");
    EXPECT_STREQ(KV::imageFileExtension(KV::PaletteSaveFilters), "Adobe Color Table (*.act)");
    EXPECT_EQ(KV::imageFileExtension(KV::ImageExtensionType(6)), nullptr);
}

TEST(PCX, WritesOnePlaneWithItsPalette)
{
    const QImage image = randomSprite(5, 2, 256, 7);
    QByteArray out;
    QBuffer buffer(&out);
    ASSERT_TRUE(KV::savePCX(image, &buffer));
    // Bytes 66 and 67 hold the line length low byte first; the shift binds tighter than the |, so
    // 5 and 0 give 5.
    EXPECT_EQ(quint8(out[66]) | quint8(out[67]) << 8, 5) << "bytesPerLine is the width";
    EXPECT_EQ(out[65], 1);
    // The palette block is one marker byte, 12, and 256 entries of three bytes, 769 in total; the
    // red of entry 200 is at 1 + 600.
    const QByteArray tail = out.right(769);
    EXPECT_EQ(tail[0], 12);
    EXPECT_EQ(quint8(tail[1 + 3 * 200]), qRed(image.color(200)));
}

TEST(PCX, KeepsOnlyTheImageWidthOfEachPlaneLine)
{
    // 24-bit, width 3, bytesPerLine 4: the fourth byte of each plane line is dropped.
    QByteArray file = pcxHeader(3, 8, 2, 0, 4);
    // The planes come as a red, a green and a blue line. Bytes below 0xC0 stand for themselves in
    // PCX packing, so these need no run codes.
    file += bytes({10, 11, 12, 0x99, 20, 21, 22, 0x99, 30, 31, 32, 0x99});
    QImage image;
    bool own = true;
    ASSERT_TRUE(loadPCX(file, image, &own));
    EXPECT_FALSE(own);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(2, 0), qRgb(12, 22, 32));
}

// Decoded bytes, padding included, feed identity hashes: a reused image keeps nothing of
// its old content, also where the width is odd and the rows are padded.
TEST(PCX, ARedecodedImageHasZeroPadding)
{
    const QImage source = randomSprite(13, 7, 256, 3);
    const QByteArray file = save("PCX", source);
    QImage image(13, 7, QImage::Format_Indexed8);
    std::memset(image.bits(), 0xEE, size_t(image.sizeInBytes()));
    ASSERT_TRUE(loadPCX(file, image, nullptr));
    for (int y = 0; y < image.height(); ++y) {
        // The source's own padding is 0xEE, so the comparison stops after the 13 pixel bytes; the
        // remaining 3 of the 16-byte row are checked against zero.
        EXPECT_EQ(std::memcmp(image.constScanLine(y), source.constScanLine(y), 13), 0) << y;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)) + 13, 3), QByteArray(3, '\0')) << y;
    }
}

TEST(PCX, PaletteFromTheEndOrTheHeader)
{
    // 0xC4 is a run of 0xC4 & 0x3F = 4 bytes, so these two bytes fill the 2 x 2 image across both
    // rows.
    QByteArray pixels = bytes({0xC4, 7});
    QImage image;
    bool own = true;
    ASSERT_TRUE(loadPCX(pcxHeader(1, 8, 1, 1, 2) + pixels, image, &own));
    EXPECT_FALSE(own) << "no marker";
    EXPECT_EQ(image.color(0), qRgb(1, 2, 3));
    EXPECT_EQ(image.color(15), qRgb(46, 47, 48));
    EXPECT_EQ(image.color(16), qRgb(0, 0, 0));

    QByteArray palette(1, char(12));
    // Entry 1 uses i = 3, 4 and 5, which gives 252, 251 and 250.
    for (int i = 0; i < 768; ++i)
        palette += char(255 - i % 256);
    ASSERT_TRUE(loadPCX(pcxHeader(1, 8, 1, 1, 2) + pixels + QByteArray(50, 'x') + palette, image, &own));
    EXPECT_TRUE(own) << "extra bytes before the palette";
    EXPECT_EQ(image.color(1), qRgb(252, 251, 250));
    EXPECT_EQ(image.pixelIndex(1, 1), 7);
}

TEST(PCX, RejectsHostileHeadersWithoutTouchingTheImage)
{
    struct Case {
        const char* what;
        QByteArray header;
    };
    const Case cases[] = {
        {"absurd size", pcxHeader(1, 8, 0xFFFF, 0xFFFF, 0xFFFF)},
        {"eight one-bit planes", pcxHeader(8, 1, 3, 3, 4)},
        {"two planes of an indexed image", pcxHeader(2, 4, 3, 3, 4)},
        {"no bytes per line", pcxHeader(1, 8, 3, 3, 0)},
        {"unknown depth", pcxHeader(1, 4, 3, 3, 4)},
    };
    for (const Case& c : cases) {
        // The headers other than the absurd one describe 4 x 4 pixels, so a loader that replaced
        // the image before checking would change its size from 2 x 2.
        QImage image(2, 2, QImage::Format_Indexed8);
        image.fill(9);
        EXPECT_FALSE(loadPCX(c.header + QByteArray(64, char(0xC1)), image, nullptr)) << c.what;
        EXPECT_EQ(image.size(), QSize(2, 2)) << c.what;
    }
    QImage untouched(2, 2, QImage::Format_Indexed8);
    EXPECT_FALSE(loadPCX(pcxHeader(1, 8, 3, 3, 4).left(100), untouched, nullptr)) << "short header";
    EXPECT_EQ(untouched.size(), QSize(2, 2));
    // xMin beyond xMax.
    QByteArray inverted = pcxHeader(1, 8, 1, 3, 4);
    // Byte 4 is the low byte of xMin; with xMax 1 the width would come out as 1 - 5 + 1 = -3.
    inverted[4] = 5;
    QImage image;
    EXPECT_FALSE(loadPCX(inverted, image, nullptr));
}

TEST(PCX, TruncatedDataMakeTheImageNull)
{
    const QByteArray file = save("PCX", randomSprite(30, 20, 256, 9));
    QImage image;
    // The 128-byte header is whole, so the loader gets as far as the pixels and runs out after 100
    // packed bytes, short of the 600 pixels.
    EXPECT_FALSE(loadPCX(file.left(128 + 100), image, nullptr));
    EXPECT_TRUE(image.isNull());
}

TEST(ImageInfo, ProbesHeaders)
{
    struct Case {
        const char* format;
        QImage image;
        QImage::Format expected;
    };
    // A width of 300 does not fit one byte, so reading just the low byte of the size would give
    // 44.
    const Case cases[] = {
        {"PCX", randomSprite(300, 7, 256, 1), QImage::Format_Indexed8},
        {"PCX", trueColour(31, 2, false), QImage::Format_RGB32},
        {"PNG", trueColour(31, 2, false), QImage::Format_RGB32},
        {"PNG", trueColour(31, 2, true), QImage::Format_ARGB32},
        {"PNG", randomSprite(5, 9, 256, 1), QImage::Format_Indexed8},
        {"BMP", randomSprite(5, 9, 256, 1), QImage::Format_Indexed8},
        {"BMP", trueColour(31, 2, false), QImage::Format_RGB32},
        {"GIF", randomSprite(5, 9, 256, 1), QImage::Format_Indexed8},
    };
    for (const Case& c : cases) {
        QByteArray file = save(c.format, c.image);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        const KV::ImageInfo info = KV::imageInfoFromFile(&buffer, c.format);
        EXPECT_EQ(info.width, c.image.width()) << c.format;
        EXPECT_EQ(info.height, c.image.height()) << c.format;
        EXPECT_EQ(info.format, c.expected) << c.format;
    }
}

TEST(ImageInfo, FailsOnBadHeaders)
{
    QByteArray bmp = save("BMP", randomSprite(5, 9, 256, 1));
    // The width is stored low byte first, so 0x80 in the last of its four bytes sets the sign bit
    // alone. Such a value has no positive counterpart in an int.
    bmp[18] = 0; // biWidth = INT_MIN
    bmp[19] = 0;
    bmp[20] = 0;
    bmp[21] = char(0x80);
    // 24 bytes reach through the width and height of the IHDR chunk, and one signature letter is
    // wrong, so the signature itself has to be checked.
    QByteArray notPng("\x89PNX\r\n\x1a\n0000IHDR00000000", 24);
    QByteArray shortGif("GIF8", 4);
    const std::pair<const char*, QByteArray> cases[] = {
        {"BMP", bmp}, {"PNG", notPng}, {"GIF", shortGif}, {"png", save("PNG", randomSprite(2, 2, 256, 1))}};
    for (const auto& c : cases) {
        QByteArray data = c.second;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const KV::ImageInfo info = KV::imageInfoFromFile(&buffer, c.first);
        // Failure shows as a zero size; the format reads Indexed8 even then, so it says nothing
        // about success.
        EXPECT_EQ(info.width, 0) << c.first;
        EXPECT_EQ(info.height, 0) << c.first;
        EXPECT_EQ(info.format, QImage::Format_Indexed8) << c.first;
    }
    QImage image;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(KV::loadImage(&buffer, "BMP", image)) << "absurd BMP size refused";
}
