/*
 * Checks reading and writing palette files and editing the 256 colours in memory. A PaletteRig
 * holds the colour array and a PaletteObject working on it, so a test fills or reads the array
 * while load and save pass bytes through in-memory buffers. Many binary files are built piece by
 * piece here, so that odd or damaged ones can be tried as well as good ones. Two small extensions
 * with a format of their own show how other formats are passed on; they are registered in a list
 * shared by the tests and must be taken out again.
 */
#include "support/kvtest.h"

#include "kv/image/paletteobject.h"
#include "kv/extension/extensionmanager.h"
#include "kv/image/imagefile.h"
#include "kv/extension/palettereaderextension.h"
#include "kv/extension/palettewriterextension.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using KV::RGBA;

// The object works on this array in place: what it changes shows in colours at once, and what a
// test writes there is what the object saves. The starting colours are all different, opaque and
// known, so an untouched entry can be recognised.
struct PaletteRig
{
    RGBA colours[256];
    KV::PaletteObject object{colours};

    PaletteRig()
    {
        for (int i = 0; i < 256; ++i)
            colours[i] = RGBA(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 255);
    }

    bool load(const QByteArray& bytes, const char* format)
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return object.fromFile(&buffer, format);
    }

    QByteArray save(const char* format, bool* ok = nullptr)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool written = object.toFile(&buffer, format);
        if (ok)
            *ok = written;
        return bytes;
    }

    std::vector<RGBA> entries() const { return std::vector<RGBA>(colours, colours + 256); }
};

RGBA rgb(int r, int g, int b, int a = 255)
{
    return RGBA(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a));
}

// Triple k is (k, k / 2, 255 - k), so its place in the file can be read off the red byte. 256
// triples make the 768 bytes of an ACT palette.
QByteArray actBytes(int triples)
{
    QByteArray bytes;
    for (int k = 0; k < triples; ++k) {
        bytes.append(char(k));
        bytes.append(char(k / 2));
        bytes.append(char(255 - k % 256));
    }
    return bytes;
}

QByteArray bigEndian(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // QDataStream writes floats as doubles by default; single precision gives the four-byte values
    // that the ASE swatches hold.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    write(out);
    return bytes;
}

} // namespace

namespace KV {
// Readable failure output.
void PrintTo(const RGBA& c, std::ostream* os)
{
    *os << "rgba(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha) << ")";
}
} // namespace KV

TEST(PaletteFiles, FixtureActPalettesReadReversed)
{
    PaletteRig ryuu;
    ASSERT_TRUE(ryuu.load(KVTest::readFile(KVTest::fixturePath("chars/ryuu/ryuu.act")), "ACT"));
    // The file's last triple is the transparent entry 0.
    EXPECT_EQ(ryuu.colours[0], rgb(255, 0, 220, 0));
    // File triple k lands in entry 255 - k, so entries 1, 2 and 3 are the triples just before the
    // last.
    EXPECT_EQ(ryuu.colours[1], rgb(0, 0, 0));
    EXPECT_EQ(ryuu.colours[2], rgb(128, 128, 128));
    EXPECT_EQ(ryuu.colours[3], rgb(0xce, 0x8d, 0x67));
    EXPECT_EQ(ryuu.colours[4], rgb(240, 240, 240));
    EXPECT_EQ(ryuu.colours[255], rgb(0, 0, 0));

    PaletteRig raptor;
    ASSERT_TRUE(raptor.load(KVTest::readFile(KVTest::fixturePath("chars/raptor/raptor.act")), "ACT"));
    EXPECT_EQ(raptor.colours[0], rgb(0, 0, 0, 0));
    EXPECT_EQ(raptor.colours[1], rgb(32, 0, 0));
    EXPECT_EQ(raptor.colours[2], rgb(96, 0, 0));
    EXPECT_EQ(raptor.colours[3], rgb(128, 32, 32));
}

TEST(PaletteFiles, FixtureActPalettesSaveBackByteForByte)
{
    QStringList files;
    for (const QString& folder : {QStringLiteral("chars/raptor"), QStringLiteral("chars/ryuu"), QStringLiteral("chars/sonic")}) {
        const QDir dir(KVTest::fixturePath(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.act")}, QDir::Files))
            files << dir.filePath(name);
    }
    // The count is checked because an empty or misplaced folder would otherwise leave the loop
    // without work and the test passing.
    ASSERT_EQ(files.size(), 14);
    for (const QString& file : files) {
        const QByteArray original = KVTest::readFile(file);
        PaletteRig p;
        ASSERT_TRUE(p.load(original, "ACT")) << file.toStdString();
        // Entry 0 becomes transparent on reading, yet the bytes match, since the format has no
        // place for alpha: 256 * 3 = 768.
        EXPECT_EQ(p.save("ACT"), original) << file.toStdString();
    }
}

TEST(PaletteFiles, WrittenFormatsRoundTrip)
{
    struct Case
    {
        const char* name;
        std::function<void(RGBA*)> fill;
    };
    const Case cases[] = {
        {"gradient", [](RGBA* c) { for (int i = 0; i < 256; ++i) c[i] = rgb(i, 255 - i, (i * 37) % 256); }},
        {"extremes", [](RGBA* c) { for (int i = 0; i < 256; ++i) c[i] = i % 2 ? rgb(255, 255, 255) : rgb(0, 0, 0); }},
        {"one colour", [](RGBA* c) { std::fill(c, c + 256, rgb(12, 34, 56)); }},
        // Palettes of 16 and 32 colours leave the other entries opaque black.
        {"16 colours",
         [](RGBA* c) {
             std::fill(c, c + 256, rgb(0, 0, 0));
             for (int i = 0; i < 16; ++i)
                 c[i] = rgb(i * 17, 255 - i * 17, 128);
         }},
        {"32 colours",
         [](RGBA* c) {
             std::fill(c, c + 256, rgb(0, 0, 0));
             for (int i = 0; i < 32; ++i)
                 c[i] = rgb(i * 8, 7, 255 - i * 8);
         }},
        {"all byte values", [](RGBA* c) { for (int i = 0; i < 256; ++i) c[i] = rgb(i, (i + 85) % 256, (i + 170) % 256); }},
    };
    for (const char* format : {"ACT", "PAL", "ACO", "ASE", "TXT"}) {
        for (const Case& c : cases) {
            PaletteRig source;
            c.fill(source.colours);
            // Reading makes entry 0 transparent, so the source must start that way or the
            // comparison would fail on its alpha.
            source.colours[0].alpha = 0;
            bool ok = false;
            const QByteArray bytes = source.save(format, &ok);
            ASSERT_TRUE(ok) << format << " " << c.name;
            PaletteRig back;
            ASSERT_TRUE(back.load(bytes, format)) << format << " " << c.name;
            EXPECT_EQ(back.entries(), source.entries()) << format << " " << c.name;
        }
    }
}

TEST(PaletteFiles, ActReadsExactly768Bytes)
{
    PaletteRig longer;
    // Bytes after the 768th are ignored. The last triple, k = 255, gives (255, 127, 0) in entry 0,
    // and the first gives (0, 0, 255) in entry 255.
    ASSERT_TRUE(longer.load(actBytes(256) + "tail", "ACT"));
    EXPECT_EQ(longer.colours[0], rgb(255, 127, 0, 0));
    EXPECT_EQ(longer.colours[255], rgb(0, 0, 255));

    PaletteRig shorter;
    const std::vector<RGBA> before = shorter.entries();
    QSignalSpy changing(&shorter.object, &KV::PaletteObject::changing);
    // One missing byte must be noticed before the edit begins: no changing signal and no entry
    // overwritten.
    EXPECT_FALSE(shorter.load(actBytes(256).left(767), "ACT"));
    EXPECT_EQ(shorter.entries(), before);
    EXPECT_EQ(changing.count(), 0);
}

TEST(PaletteFiles, RiffPalette)
{
    // Builds a RIFF palette whose chunk size and number of stored entries can disagree. Entry k is
    // (k, 2 * k, 255 - k) cut to bytes, followed by a fourth byte that must not be read as alpha.
    // The count in the header says 256 whatever is stored.
    auto riff = [](quint32 chunkSize, int entries) {
        QByteArray bytes = "RIFF";
        bytes += QByteArray("\0\0\0\0", 4) + "PAL data";
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char(chunkSize >> shift));
        bytes += QByteArray("\x00\x03\x00\x01", 4);
        for (int k = 0; k < entries; ++k)
            bytes += QByteArray(1, char(k)) + char(2 * k) + char(255 - k) + char(0x7f);
        return bytes;
    };
    PaletteRig full;
    // The chunk holds 4 bytes of version and count plus 256 * 4 bytes of entries, 1028 in all.
    // Entries are reversed: k = 254 becomes entry 1, with green 508 - 256 = 252.
    ASSERT_TRUE(full.load(riff(1028, 256), "PAL"));
    EXPECT_EQ(full.colours[255], rgb(0, 0, 255));
    EXPECT_EQ(full.colours[1], rgb(254, 252, 1));
    EXPECT_EQ(full.colours[0], rgb(255, 254, 0, 0));

    PaletteRig few;
    // The number of colours follows the chunk size, (12 - 4) / 4 = 2, and not the count of 256
    // beside it. The two go to entries 255 and 254, and the rest are opaque black.
    ASSERT_TRUE(few.load(riff(4 + 2 * 4, 2), "PAL"));
    EXPECT_EQ(few.colours[255], rgb(0, 0, 255));
    EXPECT_EQ(few.colours[254], rgb(1, 2, 254));
    EXPECT_EQ(few.colours[1], rgb(0, 0, 0));

    for (quint32 bad : {1032u, 3u}) {
        PaletteRig p;
        EXPECT_FALSE(p.load(riff(bad, 256), "PAL")) << bad;
    }
    PaletteRig truncated;
    EXPECT_FALSE(truncated.load(riff(1028, 200), "PAL"));
}

TEST(PaletteFiles, JascPalette)
{
    const QByteArray text = "JASC-PAL\r\n0100\r\n256\r\n"
                            "1 2 3\r\n"
                            "300 20 10\r\n"
                            "4 5 6 7\r\n"
                            "8 9 10\r\n"
                            "not a colour\r\n"
                            "11 12 13\r\n";
    PaletteRig p;
    ASSERT_TRUE(p.load(text, "PAL"));
    // Lines fill the entries in file order. 300 is clamped to 255, a fourth number is taken as
    // alpha, and the line that is no colour still uses up entry 4, left transparent black, so that
    // 11 12 13 lands in entry 5. Entries without a line are transparent black too.
    EXPECT_EQ(p.colours[0], rgb(1, 2, 3, 0));
    EXPECT_EQ(p.colours[1], rgb(255, 20, 10));
    EXPECT_EQ(p.colours[2], rgb(4, 5, 6, 7));
    EXPECT_EQ(p.colours[3], rgb(8, 9, 10));
    EXPECT_EQ(p.colours[4], rgb(0, 0, 0, 0));
    EXPECT_EQ(p.colours[5], rgb(11, 12, 13));
    EXPECT_EQ(p.colours[6], rgb(0, 0, 0, 0));

    PaletteRig lf;
    EXPECT_FALSE(lf.load(QByteArray(text).replace("\r\n", "\n"), "PAL"));
    PaletteRig version;
    EXPECT_FALSE(version.load(QByteArray(text).replace("0100", "0200"), "PAL"));
}

TEST(PaletteFiles, AcoSwatches)
{
    // A swatch is five 16-bit words, the colour space and four values. Full scale is 0xffff for
    // RGB, so 257 * 128 reads as 128. Hue is scaled so that 359 gives about 65535, and grey runs
    // the other way, 10000 being black.
    const QByteArray bytes = bigEndian([](QDataStream& out) {
        out << quint16(1) << quint16(6);
        out << quint16(0) << quint16(0xffff) << quint16(257 * 128) << quint16(0) << quint16(0); // RGB
        out << quint16(7) << quint16(1) << quint16(2) << quint16(3) << quint16(0);              // Lab: skipped
        out << quint16(1) << quint16(qRound(120 * 182.5487)) << quint16(0xffff) << quint16(0xffff)
            << quint16(0);                                                                     // HSB green
        out << quint16(2) << quint16(0xffff) << quint16(0) << quint16(0xffff) << quint16(0xffff); // CMYK
        out << quint16(8) << quint16(10000) << quint16(0) << quint16(0) << quint16(0);         // grey: black
        out << quint16(8) << quint16(5000) << quint16(0) << quint16(0) << quint16(0);          // grey: half
    });
    PaletteRig p;
    ASSERT_TRUE(p.load(bytes, "ACO"));
    EXPECT_EQ(p.colours[0], rgb(255, 128, 0, 0));
    // The Lab swatch takes no entry, so the green one moves up to entry 1 and the six swatches
    // fill entries 0 to 4. Entry 5 ends opaque black.
    EXPECT_EQ(p.colours[1], rgb(0, 255, 0));
    // CMYK written as 255 minus the stored value: cyan 0, magenta 255, yellow 0, black 0.
    EXPECT_EQ(p.colours[2], rgb(255, 0, 255));
    EXPECT_EQ(p.colours[3], rgb(0, 0, 0));
    EXPECT_EQ(p.colours[4], rgb(128, 128, 128));
    EXPECT_EQ(p.colours[5], rgb(0, 0, 0));

    PaletteRig empty;
    EXPECT_TRUE(empty.load(bigEndian([](QDataStream& out) { out << quint16(1) << quint16(0); }), "ACO"));
    PaletteRig version2;
    EXPECT_FALSE(version2.load(bigEndian([](QDataStream& out) { out << quint16(2) << quint16(0); }), "ACO"));
    PaletteRig cut;
    EXPECT_FALSE(cut.load(bytes.left(bytes.size() - 4), "ACO"));
}

TEST(PaletteFiles, AseSwatches)
{
    // Writes one colour block: type, length, a name counted in 16-bit units including its zero,
    // the four-letter model, the floats and the colour type. The length is left 0, so the reader
    // has to find the block's end from its contents.
    auto colour = [](QDataStream& out, const char* model, std::vector<float> values) {
        out << quint16(1) << quint32(0);
        out << quint16(2) << quint16('A') << quint16(0);
        out.writeRawData(model, 4);
        for (float v : values)
            out << v;
        out << quint16(2);
    };
    const QByteArray bytes = "ASEF" + bigEndian([&](QDataStream& out) {
        out << quint16(1) << quint16(0) << quint32(6);
        out << quint16(0xc001) << quint32(8) << quint16(3) << quint16('G') << quint16('r') << quint16(0);
        colour(out, "RGB ", {1.0f, 0.5f, 0.0f});
        colour(out, "LAB ", {0.1f, 0.2f, 0.3f});
        colour(out, "CMYK", {0.0f, 1.0f, 0.0f, 0.0f});
        colour(out, "Gray", {0.25f});
        out << quint16(0xc002) << quint32(0);
    });
    PaletteRig p;
    ASSERT_TRUE(p.load(bytes, "ASE"));
    EXPECT_EQ(p.colours[0], rgb(255, 128, 0, 0));
    // LAB takes no entry, so CMYK follows RGB directly. Grey 0.25 * 255 = 63.75 is rounded to 64,
    // as 127.5 is to 128.
    EXPECT_EQ(p.colours[1], rgb(255, 0, 255));
    EXPECT_EQ(p.colours[2], rgb(64, 64, 64));
    EXPECT_EQ(p.colours[3], rgb(0, 0, 0, 0));

    PaletteRig version;
    QByteArray wrong = bytes;
    wrong[5] = 2;
    EXPECT_FALSE(version.load(wrong, "ASE"));
}

TEST(PaletteFiles, PainterSwatches)
{
    const QByteArray text = "ROWS 2\nR: 10, G: 20, B: 30\nR:1,G:2,B:3 A:4\nnoise\nR: 400, G: 0, B: 0\n";
    PaletteRig p;
    ASSERT_TRUE(p.load(text, "TXT"));
    // Unlike in a JASC palette, the noise line takes no entry, so 400, clamped to 255, lands in
    // entry 2. An A value is used when present; without it the first colour is transparent and the
    // later one opaque.
    EXPECT_EQ(p.colours[0], rgb(10, 20, 30, 0));
    EXPECT_EQ(p.colours[1], rgb(1, 2, 3, 4));
    EXPECT_EQ(p.colours[2], rgb(255, 0, 0));
    EXPECT_EQ(p.colours[3], rgb(0, 0, 0, 0));
}

TEST(PaletteFiles, UnknownContentAndUnusableDevicesFail)
{
    PaletteRig p;
    const std::vector<RGBA> before = p.entries();
    EXPECT_FALSE(p.load("XXXX something", "FOO"));
    QBuffer closed;
    EXPECT_FALSE(p.object.fromFile(&closed, "ACT"));
    EXPECT_FALSE(p.object.toFile(&closed, "ACT"));
    EXPECT_EQ(p.entries(), before);
    bool ok = true;
    p.save("FOO", &ok);
    EXPECT_FALSE(ok);
}

TEST(PaletteObject, EditsAreBracketedBySignals)
{
    PaletteRig p;
    std::vector<const char*> order;
    QObject::connect(&p.object, &KV::PaletteObject::changing, [&] { order.push_back("changing"); });
    QObject::connect(&p.object, &KV::PaletteObject::changed, [&] { order.push_back("changed"); });
    p.object.addRGB(nullptr, 0, 0, 0);
    ASSERT_TRUE(p.load(actBytes(256), "ACT"));
    EXPECT_EQ(order, (std::vector<const char*>{"changing", "changed", "changing", "changed"}));
    order.clear();
    RGBA out[256];
    p.object.toPalette(out);
    p.object.index(rgb(1, 2, 3));
    p.object.empty();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(p.colours[17], rgb(0, 0, 0, 0));
}

TEST(PaletteObject, Gradient)
{
    PaletteRig p;
    const RGBA keep = p.colours[255];
    // The end index is not part of the range: entry 254 gets the end colour and 255 keeps its own.
    // Over 254 steps entry 127 is 255 * 127 / 254 = 127.5, cut to 127.
    p.object.gradient(0, rgb(0, 0, 0), 255, rgb(255, 255, 255));
    EXPECT_EQ(p.colours[0], rgb(0, 0, 0));
    EXPECT_EQ(p.colours[127], rgb(127, 127, 127));
    EXPECT_EQ(p.colours[254], rgb(255, 255, 255));
    EXPECT_EQ(p.colours[255], keep);

    // A range of one entry takes the start colour.
    p.object.gradient(9, rgb(10, 20, 30, 40), 10, rgb(200, 200, 200, 200));
    EXPECT_EQ(p.colours[9], rgb(10, 20, 30, 40));
    EXPECT_EQ(p.colours[10], rgb(10, 10, 10));

    const std::vector<RGBA> before = p.entries();
    p.object.gradient(10, rgb(1, 1, 1), 10, rgb(2, 2, 2));
    EXPECT_EQ(p.entries(), before);

    bool mask[256] = {};
    mask[3] = mask[50] = mask[200] = true;
    // With a mask the steps count the chosen entries, not their indexes: 50 is the second of three
    // and gets the exact middle, (255 + 55) / 2 = 155 for alpha. Here the last chosen entry is
    // included.
    p.object.gradient(mask, rgb(200, 0, 100, 255), rgb(0, 200, 100, 55));
    EXPECT_EQ(p.colours[3], rgb(200, 0, 100, 255));
    EXPECT_EQ(p.colours[50], rgb(100, 100, 100, 155));
    EXPECT_EQ(p.colours[200], rgb(0, 200, 100, 55));
    EXPECT_EQ(p.colours[4], before[4]);

    bool one[256] = {};
    one[7] = true;
    p.object.gradient(one, rgb(9, 8, 7), rgb(1, 2, 3));
    EXPECT_EQ(p.colours[7], rgb(9, 8, 7));
}

TEST(PaletteObject, SwitchColors)
{
    PaletteRig p;
    p.colours[0].alpha = 0;
    const std::vector<RGBA> before = p.entries();
    // A null mask means the whole palette, mirrored so that entry i swaps with 255 - i. With true,
    // the alphas of entries 0 and 255 stay in place while their colours swap, so entry 0 remains
    // the transparent one.
    p.object.switchColors(nullptr, true);
    for (int i = 1; i < 255; ++i)
        EXPECT_EQ(p.colours[i], before[255 - i]);
    EXPECT_EQ(p.colours[0].alpha, 0);
    EXPECT_EQ(p.colours[255].alpha, 255);
    EXPECT_EQ(p.colours[0].red, before[255].red);

    bool mask[256] = {};
    // The chosen entries are mirrored among themselves: 2 and 9 swap, and 5, in the middle, stays.
    mask[2] = mask[5] = mask[9] = true;
    PaletteRig q;
    const std::vector<RGBA> original = q.entries();
    q.object.switchColors(mask, false);
    EXPECT_EQ(q.colours[2], original[9]);
    EXPECT_EQ(q.colours[5], original[5]);
    EXPECT_EQ(q.colours[9], original[2]);
}

TEST(PaletteObject, IndexPrefersTheNearerAlphaAmongEqualColours)
{
    PaletteRig p;
    std::fill(p.colours, p.colours + 256, rgb(200, 200, 200));
    p.colours[10] = rgb(5, 5, 5, 0);
    p.colours[20] = rgb(5, 5, 5, 255);
    EXPECT_EQ(p.object.index(rgb(5, 5, 5, 255)), 20);
    // Entries 10 and 20 are equally far in colour, so alpha decides. In the next check the many
    // equal greys tie fully and the lowest index wins.
    EXPECT_EQ(p.object.index(rgb(6, 5, 4, 255)), 20);
    EXPECT_EQ(p.object.index(rgb(190, 200, 210)), 0);
}

TEST(PaletteObject, ClearDuplicatedKeepsTheLastOccurrence)
{
    PaletteRig p;
    p.colours[0] = p.colours[3] = p.colours[7] = p.colours[9] = rgb(1, 1, 1);
    // Entry 0 is left alone although its colour is repeated; among the others 9, the last, keeps
    // the colour while 3 and 7 take the replacement.
    p.object.clearDuplicated(KV::RGB(9, 9, 9));
    EXPECT_EQ(p.colours[0], rgb(1, 1, 1));
    EXPECT_EQ(p.colours[3], rgb(9, 9, 9));
    EXPECT_EQ(p.colours[7], rgb(9, 9, 9));
    EXPECT_EQ(p.colours[9], rgb(1, 1, 1));
}

TEST(PaletteObject, AddColorsFillsFromTheEnd)
{
    PaletteRig p;
    RGBA add[256];
    // The added palette differs from the present one in three entries, and two of those are equal,
    // so just two new colours remain. They go to 255 and then 254, over what was there.
    std::copy(p.colours, p.colours + 256, add);
    add[4] = rgb(1, 2, 3, 4);
    add[5] = rgb(1, 2, 3, 4);
    add[6] = rgb(7, 7, 7);
    const RGBA first = p.colours[0];
    p.object.addColors(add);
    EXPECT_EQ(p.colours[255], rgb(1, 2, 3, 4));
    EXPECT_EQ(p.colours[254], rgb(7, 7, 7));
    EXPECT_EQ(p.colours[0], first);
}

TEST(PaletteObject, SortByTonesChainsNearestColours)
{
    PaletteRig p;
    std::fill(p.colours, p.colours + 256, rgb(255, 255, 255));
    p.colours[0] = rgb(0, 0, 0);
    p.colours[1] = rgb(200, 200, 200);
    p.colours[2] = rgb(10, 10, 10);
    p.colours[3] = rgb(100, 100, 100);
    // Entry 0 stays as the start, and the nearest colour left follows each time: from 0 to 10, to
    // 100, to 200, with the white rest after them.
    p.object.sortByTones();
    EXPECT_EQ(p.colours[0], rgb(0, 0, 0));
    EXPECT_EQ(p.colours[1], rgb(10, 10, 10));
    EXPECT_EQ(p.colours[2], rgb(100, 100, 100));
    EXPECT_EQ(p.colours[3], rgb(200, 200, 200));
}

TEST(PaletteObject, Effects)
{
    struct Case
    {
        KV::RGBPaletteEffect effect;
        RGBA in, out;
    };
    // Lighter and darker shift by 32 and the stronger pair by 128, clamped to 0 and 255: 230 + 32
    // gives 255, 200 - 128 gives 72. Monochrome is the mean, (10 + 20 + 40) / 3 = 23. The last row
    // casts a number with no effect behind it and expects no change.
    const Case cases[] = {
        {KV::EffectBlueToRed, rgb(1, 2, 3, 9), rgb(3, 2, 1, 9)},
        {KV::EffectGreenToBlue, rgb(1, 2, 3), rgb(1, 3, 2)},
        {KV::EffectRedToGreen, rgb(1, 2, 3), rgb(2, 1, 3)},
        {KV::EffectLighter, rgb(10, 230, 223), rgb(42, 255, 255)},
        {KV::EffectDarker, rgb(40, 32, 20), rgb(8, 0, 0)},
        {KV::EffectMonochrome, rgb(10, 20, 40), rgb(23, 23, 23)},
        {KV::EffectFire, rgb(200, 200, 200), rgb(255, 100, 0)},
        {KV::EffectSapphire, rgb(30, 30, 30), rgb(67, 0, 75)},
        {KV::EffectStone, rgb(200, 200, 200), rgb(150, 150, 150)},
        {KV::EffectStone, rgb(10, 10, 10), rgb(60, 60, 60)},
        {KV::EffectMuchLighter, rgb(100, 200, 0), rgb(228, 255, 128)},
        {KV::EffectMuchDarker, rgb(100, 200, 255), rgb(0, 72, 127)},
        {KV::RGBPaletteEffect(99), rgb(1, 2, 3), rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        PaletteRig p;
        bool mask[256] = {};
        mask[1] = true;
        p.colours[1] = c.in;
        const RGBA untouched = p.colours[2];
        p.object.applyEffect(c.effect, mask);
        EXPECT_EQ(p.colours[1], c.out) << int(c.effect);
        EXPECT_EQ(p.colours[2], untouched);
    }
}

TEST(PaletteObject, AddRgbAndHueSaturation)
{
    PaletteRig p;
    p.colours[1] = rgb(250, 5, 100, 30);
    p.colours[2] = rgb(255, 0, 0, 40);
    bool mask[256] = {};
    mask[1] = true;
    p.object.addRGB(mask, 10, -10, 5);
    EXPECT_EQ(p.colours[1], rgb(255, 0, 105, 30));

    bool second[256] = {};
    second[2] = true;
    // Red turned by 120 degrees is green (within the 8-bit HSL rounding).
    p.object.addHueSaturation(second, 120, 0);
    EXPECT_NEAR(p.colours[2].red, 0, 1);
    EXPECT_EQ(p.colours[2].green, 255);
    EXPECT_NEAR(p.colours[2].blue, 0, 1);
    EXPECT_EQ(p.colours[2].alpha, 40);
    // No saturation left: the grey of its lightness.
    p.object.addHueSaturation(second, 0, -255);
    EXPECT_EQ(p.colours[2].red, p.colours[2].green);
    EXPECT_EQ(p.colours[2].green, p.colours[2].blue);
    EXPECT_NEAR(p.colours[2].red, 128, 1);
    EXPECT_EQ(p.colours[1].alpha, 30);
}

namespace {

// A palette format "XPL": the bytes "XPL" then red, green, blue of entry 1; the writer
// refuses when told to.
class XplReader : public KV::PaletteReaderExtension
{
public:
    void release() override {}
    const char* extension() const override { return "XPL"; }
    const char* extensionName() const override { return "Test palette"; }
    bool read(QIODevice* device, RGBA (&colors)[256]) override
    {
        const QByteArray bytes = device->readAll();
        if (!bytes.startsWith("XPL") || bytes.size() < 6)
            return false;
        colors[1] = rgb(uchar(bytes[3]), uchar(bytes[4]), uchar(bytes[5]));
        return true;
    }
};

class XplWriter : public KV::PaletteWriterExtension
{
public:
    bool refuse = false;
    void release() override {}
    const char* extension() const override { return "XPL"; }
    const char* extensionName() const override { return "Test palette"; }
    bool write(const RGBA* colors, QIODevice* device) override
    {
        if (refuse)
            return false;
        const char bytes[] = {'X', 'P', 'L', char(colors[1].red), char(colors[1].green), char(colors[1].blue)};
        return device->write(bytes, sizeof bytes) == qint64(sizeof bytes);
    }
};

// Registers for one test and takes itself out again.
template <typename T>
struct Registered
{
    // The manager's list holds a pointer to this member, so the destructor has to remove it;
    // otherwise the list would keep pointing to a dead object when later tests run.
    T extension;
    Registered() { KV::ExtensionManager::add(&extension); }
    ~Registered() { KV::ExtensionManager::list(extension.type()).removeAll(&extension); }
};

} // namespace

TEST(PaletteFiles, OtherFormatsGoToTheExtensions)
{
    PaletteRig p;
    EXPECT_FALSE(p.load("XPL\x01\x02\x03", "XPL"));
    bool ok = true;
    p.save("XPL", &ok);
    EXPECT_FALSE(ok);

    Registered<XplReader> reader;
    Registered<XplWriter> writer;
    p.colours[1] = rgb(10, 20, 30);
    const QByteArray bytes = p.save("XPL", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes, QByteArray("XPL\x0a\x14\x1e"));

    PaletteRig back;
    ASSERT_TRUE(back.load(bytes, "XPL"));
    // The reader starts from transparent black and entry 0 ends transparent.
    EXPECT_EQ(back.colours[1], rgb(10, 20, 30));
    EXPECT_EQ(back.colours[2], rgb(0, 0, 0, 0));
    EXPECT_EQ(back.colours[0].alpha, 0);
    // Only the extension of the asked format is used.
    EXPECT_FALSE(back.load(bytes, "XPM"));

    writer.extension.refuse = true;
    p.save("XPL", &ok);
    EXPECT_FALSE(ok);
}

TEST(PaletteFiles, TheSaveFiltersOfferEveryWriter)
{
    const QString builtIn = QStringLiteral("Adobe Color Table (*.act);;RIFF Palette (*.pal);;Adobe Color Swatch (*.aco);;"
                                           "Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
    EXPECT_EQ(KV::paletteSaveFilters(), builtIn);
    // An added writer comes after the built-in ones, with its name and its extension in lower
    // case. The check before relies on no earlier test having left a writer registered.
    Registered<XplWriter> writer;
    EXPECT_EQ(KV::paletteSaveFilters(), builtIn + QStringLiteral(";;Test palette (*.xpl)"));
}

TEST(PaletteFiles, WrittenFilesCarryTheirFormatsHeaders)
{
    // The reader of ".pal" and ".txt" goes by the content, so each file must name its format.
    const struct
    {
        const char* format;
        QByteArray head;
        int size;
    } cases[] = {
        {"ACT", QByteArray::fromHex("ff00f9"), 768},
        {"PAL", QByteArray("RIFF\x10\x04\x00\x00PAL data\x04\x04\x00\x00\x00\x03\x00\x01", 24), 24 + 1024},
        {"ACO", QByteArray::fromHex("00010100"), 4 + 256 * 10},
        {"ASE", QByteArray("ASEF\x00\x01\x00\x00\x00\x00\x01\x00", 12), 12 + 256 * 28},
        {"TXT", QByteArray("ROWS 16\n"), -1},
    };
    // The rig's starting colours decide the ACT bytes: entry 255 is written first, and it is (255,
    // 0, 249), as 255 * 7 mod 256 = 249, hex ff00f9. In the PAL header the RIFF size 0x410 = 1040
    // is the file's 1048 bytes less 8, and the chunk size 0x404 is 1028. A size of -1 skips the
    // size check.
    PaletteRig p;
    for (const auto& c : cases) {
        bool ok = false;
        const QByteArray bytes = p.save(c.format, &ok);
        ASSERT_TRUE(ok) << c.format;
        EXPECT_TRUE(bytes.startsWith(c.head)) << c.format << " " << bytes.left(24).toHex().toStdString();
        if (c.size >= 0) {
            EXPECT_EQ(bytes.size(), c.size) << c.format;
        }
    }
}

TEST(PaletteFiles, ImageColourTables)
{
    PaletteRig shadow;
    ASSERT_TRUE(shadow.load(KVTest::readFile(KVTest::fixturePath("data/3S/shadow.png")), "PNG"));
    EXPECT_EQ(shadow.colours[0], rgb(0, 0, 0, 0));
    EXPECT_EQ(shadow.colours[1], rgb(128, 0, 0));
    EXPECT_EQ(shadow.colours[2], rgb(0, 128, 0));
    EXPECT_EQ(shadow.colours[3], rgb(128, 128, 0));

    QImage image(4, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(10 * i, 255 - 10 * i, 7 * i);
    image.setColorTable(table);
    image.fill(3);
    for (const char* format : {"PNG", "BMP", "GIF", "PCX"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(KV::saveImage(&buffer, format, image)) << format;
        PaletteRig p;
        ASSERT_TRUE(p.load(bytes, format)) << format;
        // Entries are taken in table order, not reversed as in an ACT file, and entry 0 becomes
        // transparent even though the image's own table is opaque.
        EXPECT_EQ(p.colours[0], rgb(0, 255, 0, 0)) << format;
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(p.colours[i], RGBA(table[i])) << format << " " << i;
    }

    QByteArray truecolour;
    QBuffer buffer(&truecolour);
    buffer.open(QIODevice::WriteOnly);
    // An ARGB32 image has no colour table, so the file offers no palette to read.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG"));
    PaletteRig p;
    EXPECT_FALSE(p.load(truecolour, "PNG"));
}
