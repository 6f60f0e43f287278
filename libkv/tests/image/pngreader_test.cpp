#include "image/imagetestutil.h"
#include "image/sffsprites.h"
#include "support/kvtest.h"

#include "kv/cache/crc.h"
#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace ImageTest;

// KV::loadPNG decodes through libpng itself; whatever it gives must be what Qt's own reader
// gives for the same bytes, for every kind of file (uncovered kinds go to Qt's reader).
namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, 0);
    qToBigEndian(value, out.data());
    return out;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    // The file's CRC is the inverted identity hash.
    return bigEndian(quint32(data.size())) + body + bigEndian(~CRC32(body.constData(), body.size()));
}

struct PNGCase
{
    const char* name;
    int width, height, depth, colourType, interlace;
    int colours;      // PLTE entries, 0 for none
    int transparent;  // tRNS entries of a palette image, 0 for none
    int rowBytes;     // bytes of one unfiltered row
    int cut;          // bytes cut off the end of the file
};

QByteArray build(const PNGCase& c)
{
    QByteArray header = bigEndian(quint32(c.width)) + bigEndian(quint32(c.height));
    header += char(c.depth);
    header += char(c.colourType);
    header += QByteArray(2, 0);
    header += char(c.interlace);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    if (c.colours) {
        QByteArray plte;
        for (int i = 0; i < c.colours; ++i)
            plte += bytes({(i * 3) & 0xFF, 255 - i, (i * 7) & 0xFF});
        png += chunk("PLTE", plte);
    }
    if (c.transparent) {
        QByteArray alphas;
        for (int i = 0; i < c.transparent; ++i)
            alphas += char(i * 40);
        png += chunk("tRNS", alphas);
    }
    // Interlaced files get one row per pass line; the decoder only has to agree with Qt's.
    const int rows = c.interlace ? c.height * 2 : c.height;
    QByteArray raw;
    for (int y = 0; y < rows; ++y) {
        raw += char(y % 5); // every filter type
        for (int x = 0; x < c.rowBytes; ++x)
            raw += char((x * 37 + y * 11) ^ (x >> 2));
    }
    png += chunk("IDAT", qCompress(raw).mid(4));
    png += chunk("tEXt", QByteArray("Comment\0after", 13));
    png += chunk("IEND", {});
    return png.left(png.size() - c.cut);
}

struct Decoded
{
    bool ok;
    QImage image;
};

Decoded ours(const QByteArray& png)
{
    QByteArray copy(png.constData(), png.size());
    QBuffer buffer(&copy);
    Decoded d{false, QImage()};
    d.ok = KV::loadPNG(d.image, &buffer);
    return d;
}

Decoded qts(const QByteArray& png)
{
    QImage image;
    const bool ok = image.loadFromData(png, "PNG");
    return {ok, image};
}

void expectSame(const QByteArray& png, const std::string& name)
{
    const Decoded a = ours(png);
    const Decoded b = qts(png);
    ASSERT_EQ(a.ok, b.ok) << name;
    ASSERT_EQ(a.image.isNull(), b.image.isNull()) << name;
    if (b.image.isNull())
        return;
    EXPECT_EQ(a.image.format(), b.image.format()) << name;
    EXPECT_EQ(a.image.size(), b.image.size()) << name;
    EXPECT_EQ(a.image.colorTable(), b.image.colorTable()) << name;
    EXPECT_EQ(pixelBytes(a.image), pixelBytes(b.image)) << name;
}

} // namespace

TEST(PNGReader, DecodesEveryKindAsQtsReader)
{
    const PNGCase cases[] = {
        {"palette 8", 13, 7, 8, 3, 0, 256, 0, 13, 0},
        {"short palette", 13, 7, 8, 3, 0, 16, 0, 13, 0},
        {"palette with alpha", 13, 7, 8, 3, 0, 200, 9, 13, 0},
        {"palette 4", 13, 7, 4, 3, 0, 16, 3, 7, 0},
        {"palette 2", 13, 7, 2, 3, 0, 4, 0, 4, 0},
        {"palette 1", 13, 7, 1, 3, 0, 2, 0, 2, 0},
        {"palette interlaced", 13, 7, 8, 3, 1, 256, 0, 13, 0},
        {"rgb", 11, 5, 8, 2, 0, 0, 0, 33, 0},
        {"rgba", 11, 5, 8, 6, 0, 0, 0, 44, 0},
        {"grey", 11, 5, 8, 0, 0, 0, 0, 11, 0},
        {"grey alpha", 11, 5, 8, 4, 0, 0, 0, 22, 0},
        {"rgb 16", 11, 5, 16, 2, 0, 0, 0, 66, 0},
        {"without IEND", 13, 7, 8, 3, 0, 256, 0, 13, 12},
        {"cut in the text", 13, 7, 8, 3, 0, 256, 0, 13, 20},
        {"cut in the pixels", 13, 7, 8, 3, 0, 256, 0, 13, 60},
        {"rgba cut in the pixels", 11, 5, 8, 6, 0, 0, 0, 44, 60},
    };
    for (const PNGCase& c : cases)
        expectSame(build(c), c.name);
    QByteArray badCrc = build(cases[0]);
    badCrc[badCrc.indexOf("IDAT") + 6] = char(badCrc[badCrc.indexOf("IDAT") + 6] ^ 0x55);
    expectSame(badCrc, "IDAT with a wrong CRC");
    expectSame(build(cases[0]) + "trailing bytes", "bytes after IEND");
}

TEST(PNGReader, DecodesEveryRealSpriteAsQtsReader)
{
    int checked = 0;
    for (const QString& root : {KVTest::fixturePath(QString()), KVTest::corpusPath(QString())}) {
        QDirIterator it(root, {"*.sff", "*.SFF"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray sff = KVTest::readFile(it.next());
            if (sff.size() < 16 || sff.at(15) != 2)
                continue;
            for (int compression : {10, 11, 12})
                for (const EncodedSprite& s : v2Sprites(sff, compression)) {
                    expectSame(s.data, it.filePath().toStdString());
                    ++checked;
                }
        }
    }
    EXPECT_GT(checked, 1000);
}
