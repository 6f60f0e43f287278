/*
 * Tests reading and writing of SFF archives in versions 1.01, 2.00 and 2.01. Real fixture files
 * and a small archive built in memory are written, read back and compared, and header, node and
 * data fields are checked at fixed byte offsets. Other tests overwrite such fields or cut the
 * file, then expect a failed load with an error, a message for one sprite or palette, or content
 * that survives another save. The helpers share this layout knowledge: the version 1 chain of
 * subheaders and the version 2 tables with their data block.
 */
#include "media/sfffile.h"
#include "sff/countingstats.h"
#include "media/sffcodec.h"

#include "support/kvtest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// One real archive and what loading it must give. The path also supplies the test's name, so base
// names have to stay distinct.
struct Fixture
{
    const char* path;
    quint32 version;
    int sprites;
    // Passed to read as its second argument, which turns on the character palette rules.
    bool character;
};

const Fixture Fixtures[] = {
    {"chars/raptor/raptor.sff", SFFFile::V101, 246, true},
    {"chars/sonic/sonic.sff", SFFFile::V201, 116, true},
    {"chars/ryuu/ryuu.sff", SFFFile::V200, 157, true},
    {"chars/EvilKen/storyboard/evilkenintro.sff", SFFFile::V101, 23, false},
    {"stages/pacman.sff", SFFFile::V101, 35, false},
    {"stages/LightHouse.sff", SFFFile::V200, 14, false},
    {"stages/mrhodesert.sff", SFFFile::V200, 11, false},
    {"data/3S/system.sff", SFFFile::V101, 41, false},
    {"data/3S/sf3ts_lifebars.sff", SFFFile::V101, 121, false},
    {"data/3S/intro.sff", SFFFile::V200, 137, false},
    {"data/fightfx.sff", SFFFile::V101, 104, false},
    {"font/f-4x6.sff", SFFFile::V200, 94, false},
    {"font/COMBOP1.sff", SFFFile::V201, 11, false},
    {"font/TIMER.sff", SFFFile::V201, 11, false},
    {"font/NAME_LIFEBAR.sff", SFFFile::V201, 94, false},
    {"font/POWERBAR_P1.sff", SFFFile::V201, 10, false},
    {"font/POWERBAR_P2.sff", SFFFile::V201, 10, false},
};

// Reads four little-endian bytes at any alignment. There is no bounds check, so the caller must
// make sure that offset + 4 lies within the array.
quint32 u32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Packs the rows without padding, so images compare equal whatever their padding holds. Pixels are
// raw: an indexed image gives its indices and not its colours, and a null image gives an empty
// array.
QByteArray imagePixels(const QImage& image)
{
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                     image.width() * image.depth() / 8);
    return bytes;
}

// Same numbers, axes and shared image for sprite `i`.
void expectSameHead(const SFFFile& a, const SFFFile& b, int i)
{
    const SFFFile::Sprite& x = a.sprites[i];
    const SFFFile::Sprite& y = b.sprites[i];
    EXPECT_EQ(x.group, y.group);
    EXPECT_EQ(x.index, y.index);
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.y, y.y);
    // Compares positions and not addresses: subtracting the start of each array turns the sprite
    // that owns the image into an index, which is comparable between two archives.
    EXPECT_EQ(&a.imageSprite(i) - a.sprites.constData(), &b.imageSprite(i) - b.sprites.constData());
}

// Same sprites: numbers, axes, pixels, palette colours and shared images.
void expectSameSprites(const SFFFile& a, const SFFFile& b)
{
    // An ASSERT in a helper leaves only the helper. Here it keeps the loop from indexing past the
    // shorter list.
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    for (int i = 0; i < a.sprites.size(); ++i) {
        SCOPED_TRACE(i);
        const SFFFile::Sprite& x = a.sprites[i];
        const SFFFile::Sprite& y = b.sprites[i];
        expectSameHead(a, b, i);
        // Only the presence of a link is compared, since expectSameHead has already compared the
        // sprite it finally leads to.
        EXPECT_EQ(x.link >= 0, y.link >= 0);
        EXPECT_EQ(imagePixels(a.imageSprite(i).image), imagePixels(b.imageSprite(i).image));
        // Palette positions may differ between the archives, so only having one and its counted
        // colours must agree. Entries past the count are ignored, unlike in expectSameContent.
        ASSERT_EQ(x.palette >= 0, y.palette >= 0);
        if (x.palette >= 0)
            EXPECT_EQ(a.palettes[x.palette].rgba.left(a.palettes[x.palette].colours * 4),
                      b.palettes[y.palette].rgba.left(b.palettes[y.palette].colours * 4));
    }
}

class SFFFixtureTest : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(SFFFixtureTest, LoadsSavesAndLoadsAgain)
{
    const Fixture& fixture = GetParam();
    const QByteArray bytes = KVTest::readFile(KVTest::fixturePath(fixture.path));
    ASSERT_FALSE(bytes.isEmpty());
    SFFFile file;
    QString error;
    ASSERT_TRUE(file.read(bytes, fixture.character, &error)) << error.toStdString();
    EXPECT_EQ(file.version, fixture.version);
    EXPECT_EQ(file.sprites.size(), fixture.sprites);
    EXPECT_TRUE(file.messages.isEmpty()) << file.messages.join('\n').toStdString();
    // Linked sprites count through the sprite that owns their image, so the total must reach the
    // full sprite count.
    int withPixels = 0;
    for (int i = 0; i < file.sprites.size(); ++i)
        withPixels += !file.imageSprite(i).image.isNull();
    EXPECT_EQ(withPixels, file.sprites.size());

    const QByteArray saved = file.write(&error);
    ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
    SFFFile again;
    ASSERT_TRUE(again.read(saved, fixture.character, &error)) << error.toStdString();
    EXPECT_EQ(again.version, fixture.version);
    expectSameSprites(file, again);

    // An unedited archive is written as the file it was read from, byte for byte.
    EXPECT_TRUE(saved == bytes) << "unedited save differs from the file";
    // The second archive comes from the saved bytes, so writing it must be stable as well.
    EXPECT_EQ(again.write(&error), saved);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SFFFixtureTest, ::testing::ValuesIn(Fixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // loop below turns f-4x6 into f_4x6.
                             std::string name = QFileInfo(info.param.path).completeBaseName().toStdString();
                             for (char& c : name)
                                 if (!isalnum(uchar(c)))
                                     c = '_';
                             return name;
                         });

TEST(SFFFile, CharacterSpritesTakeTheCharacterPalette)
{
    SFFFile file;
    QString error;
    ASSERT_TRUE(file.read(KVTest::readFile(KVTest::fixturePath("chars/raptor/raptor.sff")), true, &error));
    // Gives the position of the first sprite with these numbers, or -1 if there is none, which
    // must be ruled out before it is used as an index.
    auto find = [&file](int group, int index) {
        for (int i = 0; i < file.sprites.size(); ++i)
            if (file.sprites[i].group == group && file.sprites[i].index == index)
                return i;
        return -1;
    };
    const int standing = find(0, 0), smallPortrait = find(9000, 0), portrait = find(9000, 1);
    ASSERT_GE(standing, 0);
    ASSERT_GE(smallPortrait, 0);
    ASSERT_GE(portrait, 0);
    const int palette = file.sprites[standing].palette;
    ASSERT_GE(palette, 0);
    // The palette of the standing sprite 0,0 must be the one numbered 1,1, and the small portrait
    // 9000,0 must use the same entry.
    EXPECT_EQ(file.palettes[palette].group, 1);
    EXPECT_EQ(file.palettes[palette].index, 1);
    EXPECT_EQ(file.sprites[smallPortrait].palette, palette);
    // The big portrait brings colours of its own and keeps them apart.
    ASSERT_GE(file.sprites[portrait].palette, 0);
    EXPECT_NE(file.sprites[portrait].palette, palette);
    // A body sprite stored after the portraits, in the shared-palette chain, still takes the
    // character palette.
    EXPECT_EQ(file.sprites[find(0, 4)].palette, palette);

    // The palette comes from the first sprite, the head of the shared-palette chain that the
    // standing sprite belongs to, not from the portrait's own PCX colours.
    const QVector<QRgb> first = file.imageSprite(0).image.colorTable();
    const QVector<QRgb> colours = sffColourTable(file.palettes[palette].rgba);
    const QVector<QRgb> portraitOwn = file.imageSprite(portrait).image.colorTable();
    bool differsFromPortrait = false;
    // Starts at 1 and masks the alpha away: colour 0 is left out of the comparison, and only red,
    // green and blue have to agree.
    for (int c = 1; c < 256; ++c) {
        ASSERT_EQ(colours[c] & 0xffffff, first[c] & 0xffffff) << c;
        differsFromPortrait |= (colours[c] & 0xffffff) != (portraitOwn[c] & 0xffffff);
    }
    EXPECT_TRUE(differsFromPortrait);
    // Both images hold the same pixel indices and differ only in their colour table, so the loop
    // compares what the two tables show for the pixels in use. Pixels of index 0 are skipped as
    // above.
    QImage rendered = file.imageSprite(standing).image;
    rendered.setColorTable(colours);
    QImage expected = rendered;
    expected.setColorTable(first);
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            if (rendered.pixelIndex(x, y)) {
                ASSERT_EQ(rendered.pixel(x, y) & 0xffffff, expected.pixel(x, y) & 0xffffff);
            }

    // Shared-palette sprites of the body follow the character palette.
    int shared = 0;
    for (const SFFFile::Sprite& sprite : file.sprites)
        shared += sprite.palette == palette;
    EXPECT_GT(shared, file.sprites.size() / 2);
}

// Makes indices from 0 to 31, so the image fits LZ5 too: x = 5, y = 0, seed 0 gives 35 % 32 = 3.
// The colour table is all black, so colours found in a written file must come from the archive's
// palettes. Padding stays unset, which is fine for imagePixels but not for a comparison of whole
// scan lines.
QImage indexedImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(QVector<QRgb>(256, qRgb(0, 0, 0)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 3 + seed) % 32);
    return image;
}

// Each entry can be recognised by its position: colour 200 is red 200, green 55, blue 100. Alpha
// is 0 for colour 0 and for entries from `colours` on, but their red, green and blue are still
// filled in.
QByteArray rampPalette(int colours)
{
    QByteArray rgba(1024, 0);
    for (int i = 0; i < 256; ++i) {
        rgba[4 * i] = char(i);
        rgba[4 * i + 1] = char(255 - i);
        rgba[4 * i + 2] = char(i / 2);
        rgba[4 * i + 3] = char(i == 0 || i >= colours ? 0 : 255);
    }
    return rgba;
}

// Three sprites: the third shares the first's image; two palettes, the second linked.
SFFFile smallArchive(quint32 version)
{
    SFFFile file;
    file.version = version;
    SFFFile::Palette palette;
    palette.group = 1;
    palette.index = 1;
    palette.rgba = rampPalette(256);
    file.palettes << palette;
    // The same object is appended again, so the second palette keeps the colours of the first
    // along with its link to it.
    palette.index = 2;
    palette.link = 0;
    file.palettes << palette;
    SFFFile::Sprite sprite;
    sprite.group = 0;
    sprite.index = 0;
    sprite.x = -3;
    sprite.y = 40;
    sprite.palette = 0;
    sprite.image = indexedImage(10, 6, 0);
    sprite.comment = "standing";
    file.sprites << sprite;
    sprite.group = 5;
    sprite.index = 2;
    sprite.x = 7;
    sprite.image = indexedImage(3, 9, 1);
    sprite.comment.clear();
    file.sprites << sprite;
    // Position and palette carry over from the sprite before. Only the numbers change, and the
    // null image with link 0 makes this sprite borrow the 10 x 6 image.
    sprite.group = 5;
    sprite.index = 3;
    sprite.image = QImage();
    sprite.link = 0;
    file.sprites << sprite;
    return file;
}

TEST(SFFFile, WritesTheVersion1Layout)
{
    QString error;
    const QByteArray bytes = smallArchive(SFFFile::V101).write(&error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    // The array is 12 bytes long because the signature includes its closing zero.
    EXPECT_EQ(bytes.left(12), QByteArray("ElecbyteSpr", 12));
    EXPECT_EQ(QByteArray(bytes.constData() + 12, 4), QByteArray("\x00\x01\x00\x01", 4));
    EXPECT_EQ(u32(bytes, 16), 2u);  // groups 0 and 5
    EXPECT_EQ(u32(bytes, 20), 3u);
    // The first subheader starts at 512, right after the header, and each subheader takes 32
    // bytes.
    EXPECT_EQ(u32(bytes, 24), 512u);
    EXPECT_EQ(u32(bytes, 28), 32u);
    EXPECT_EQ(quint8(bytes[32]), 1);  // one palette for all
    EXPECT_EQ(bytes.mid(33, 3), QByteArray(3, 0));

    // Subheader chain: each next offset is right after its data, the last one at the end.
    quint32 pos = 512;
    const quint32 next0 = u32(bytes, pos);
    const quint32 length0 = u32(bytes, pos + 4);
    // The next offset counts from the start of the file, so it equals this subheader's position
    // plus 32 plus the data length.
    EXPECT_EQ(next0, pos + 32 + length0);
    EXPECT_EQ(qint16(u16(bytes, pos + 8)), -3);
    EXPECT_EQ(u16(bytes, pos + 10), 40);
    EXPECT_EQ(u16(bytes, pos + 12), 0);
    // u16 also picks up byte 19, the first letter of the comment, so the mask leaves only the flag
    // in byte 18.
    EXPECT_EQ(u16(bytes, pos + 18) & 0xff, 0);  // first sprite: its own palette
    EXPECT_EQ(QByteArray(bytes.constData() + pos + 19, 8), QByteArray("standing"));
    EXPECT_EQ(quint8(bytes[pos + 32]), 10);  // PCX manufacturer byte
    // The palette colours close the PCX.
    EXPECT_EQ(quint8(bytes[next0 - 768 + 3 * 200]), 200);
    pos = next0;
    const quint32 next1 = u32(bytes, pos);
    const quint32 length1 = u32(bytes, pos + 4);
    EXPECT_EQ(next1, pos + 32 + length1);
    EXPECT_EQ(u16(bytes, pos + 12), 5);
    EXPECT_EQ(u16(bytes, pos + 14), 2);
    EXPECT_EQ(quint8(bytes[pos + 18]), 1);  // same palette as the sprite before
    pos = next1;
    EXPECT_EQ(u32(bytes, pos + 4), 0u);  // linked: no data
    EXPECT_EQ(u16(bytes, pos + 16), 0);  // to sprite 0
    // With no data behind it, the last subheader ends the file, and its next offset is the file
    // size.
    EXPECT_EQ(u32(bytes, pos), quint32(bytes.size()));

    SFFFile back;
    ASSERT_TRUE(back.read(bytes, true, &error)) << error.toStdString();
    expectSameSprites(smallArchive(SFFFile::V101), back);
    EXPECT_EQ(back.sprites[2].link, 0);
    EXPECT_EQ(back.sprites[0].comment, "standing");
}

class SFFVersion2Test : public ::testing::TestWithParam<quint32>
{
};

TEST_P(SFFVersion2Test, WritesTheLayout)
{
    const quint32 version = GetParam();
    QString error;
    const QByteArray bytes = smallArchive(version).write(&error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    EXPECT_EQ(u32(bytes, 12), version);
    EXPECT_EQ(u32(bytes, 16), 0u);
    EXPECT_EQ(u32(bytes, 20), 0u);
    EXPECT_EQ(u32(bytes, 24), version);
    const quint32 spriteOffset = u32(bytes, 36);
    // Palette nodes start at 512 with 16 bytes each, so two of them put the sprite nodes at 544.
    // Three sprite nodes of 28 bytes then put the data block at 628.
    EXPECT_EQ(spriteOffset, 512u + 2 * 16);
    EXPECT_EQ(u32(bytes, 40), 3u);
    EXPECT_EQ(u32(bytes, 44), 512u);
    EXPECT_EQ(u32(bytes, 48), 2u);
    const quint32 literal = u32(bytes, 52);
    EXPECT_EQ(literal, spriteOffset + 3 * 28);
    const quint32 literalLength = u32(bytes, 56);
    // The second data block starts where the first ends and is empty, so all data lie in the first
    // one.
    EXPECT_EQ(u32(bytes, 60), literal + literalLength);
    EXPECT_EQ(u32(bytes, 64), 0u);
    EXPECT_EQ(u32(bytes, 60) + u32(bytes, 64), quint32(bytes.size()));

    // Palette nodes: the second shares the first's colours with length 0.
    EXPECT_EQ(u16(bytes, 512), 1);
    EXPECT_EQ(u16(bytes, 514), 1);
    EXPECT_EQ(u16(bytes, 516), 256);
    EXPECT_EQ(u32(bytes, 520), 0u);
    EXPECT_EQ(u32(bytes, 524), 1024u);
    // 528 is the second palette node, 512 + 16. It has its own index but link 0 and no stored
    // bytes.
    EXPECT_EQ(u16(bytes, 528 + 2), 2);
    EXPECT_EQ(u16(bytes, 528 + 6), 0);
    EXPECT_EQ(u32(bytes, 528 + 12), 0u);
    // Colours take 4 bytes here, so colour 200 starts 800 bytes into the data block.
    EXPECT_EQ(quint8(bytes[literal + 4 * 200]), 200);

    // Sprite nodes.
    const int s0 = int(spriteOffset), s1 = s0 + 28, s2 = s1 + 28;
    EXPECT_EQ(u16(bytes, s0 + 4), 10);
    EXPECT_EQ(u16(bytes, s0 + 6), 6);
    EXPECT_EQ(qint16(u16(bytes, s0 + 8)), -3);
    EXPECT_EQ(u16(bytes, s0 + 10), 40);
    // The same indexed image is stored as RLE8, code 2, in version 2.00 and as PNG, code 10, in
    // version 2.01.
    const quint8 code = version == SFFFile::V200 ? 2 : 10;
    EXPECT_EQ(quint8(bytes[s0 + 14]), code);
    EXPECT_EQ(quint8(bytes[s0 + 15]), 8);
    // Data offsets count from the start of the data block and not of the file. The palette fills
    // the first 1024 bytes, so sprite 0 starts there.
    EXPECT_EQ(u32(bytes, s0 + 16), 1024u);  // after the colours
    const quint32 length0 = u32(bytes, s0 + 20);
    // 10 x 6 pixels give 60 bytes. This size word belongs to the stored length, so data of length0
    // bytes include it.
    EXPECT_EQ(u32(bytes, literal + 1024), 60u);  // uncompressed size in front of the data
    EXPECT_EQ(u32(bytes, s1 + 16), 1024 + length0);
    // The second sprite's data must end exactly where the block does, which leaves no room for a
    // copy of the image for the linked third sprite.
    EXPECT_EQ(u32(bytes, s1 + 16) + u32(bytes, s1 + 20), literalLength);
    EXPECT_EQ(u16(bytes, s2 + 12), 0);
    EXPECT_EQ(quint8(bytes[s2 + 14]), code);
    EXPECT_EQ(u32(bytes, s2 + 20), 0u);

    SFFFile back;
    ASSERT_TRUE(back.read(bytes, false, &error)) << error.toStdString();
    expectSameSprites(smallArchive(version), back);
    EXPECT_EQ(back.palettes[1].link, 0);
    EXPECT_EQ(back.sprites[2].link, 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, SFFVersion2Test, ::testing::Values(SFFFile::V200, SFFFile::V201));

TEST(SFFFile, ThirtyTwoColourPalettesGiveLZ5)
{
    SFFFile file = smallArchive(SFFFile::V201);
    file.palettes[0].colours = 32;
    // Colours past the count as reading leaves them: opaque black.
    for (int i = 32 * 4; i < 1024; ++i)
        file.palettes[0].rgba[i] = char(i % 4 == 3 ? 255 : 0);
    QString error;
    const QByteArray bytes = file.write(&error);
    const int s0 = int(u32(bytes, 36));
    // The 32-colour palette and pixels of at most 31 choose code 4 with a depth of 5 bits. Since
    // the rest of the palette is only opaque black, 32 * 4 = 128 bytes are stored instead of 1024.
    EXPECT_EQ(quint8(bytes[s0 + 14]), 4);
    EXPECT_EQ(quint8(bytes[s0 + 15]), 5);
    EXPECT_EQ(u16(bytes, 516), 32);
    EXPECT_EQ(u32(bytes, 524), 128u);
}

// The writer stores each sprite under a code that holds every pixel: LZ5 only for a
// 32-colour palette whose sprite has no index past 31, whatever the palette's size.
TEST(SFFFile, EveryPixelComesBackUnderEveryPaletteSize)
{
    struct Pixels {
        const char* name;
        int highest;
    };
    // 31 and 32 lie on both sides of the LZ5 limit, and 255 is the highest index a byte can hold.
    const Pixels pixelSets[] = {{"indices 0-31", 31}, {"up to 32", 32}, {"up to 255", 255}};
    for (quint32 version : {quint32(SFFFile::V200), quint32(SFFFile::V201)}) {
        for (int colours : {16, 32, 256}) {
            for (const Pixels& set : pixelSets) {
                SCOPED_TRACE(::testing::Message() << SFFFile::versionText(version).toStdString() << ", "
                                                  << colours << " colours, " << set.name);
                SFFFile file;
                file.version = version;
                SFFFile::Palette palette;
                palette.group = 1;
                palette.index = 1;
                palette.colours = quint16(colours);
                // The colours are complete even when the count is 16 or 32, so the count alone
                // varies between the runs.
                palette.rgba = rampPalette(256);
                file.palettes << palette;
                SFFFile::Sprite sprite;
                sprite.palette = 0;
                // One column for each index makes every row contain every value: a highest index
                // of 32 gives 33 columns, and each row starts one value later than the row above.
                sprite.image = QImage(set.highest + 1, 3, QImage::Format_Indexed8);
                sprite.image.setColorTable(QVector<QRgb>(256, 0));
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x <= set.highest; ++x)
                        sprite.image.scanLine(y)[x] = uchar((x + y) % (set.highest + 1));
                file.sprites << sprite;
                QString error;
                const QByteArray bytes = file.write(&error);
                ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
                const int node = int(u32(bytes, 36));
                // Both conditions are needed. 32 colours with an index of 32 fall back to the
                // 8-bit form of the version, and so do 16 colours with indices up to 31.
                const bool lz5 = colours == 32 && set.highest < 32;
                EXPECT_EQ(quint8(bytes[node + 14]), lz5 ? 4 : version == SFFFile::V200 ? 2 : 10);
                EXPECT_EQ(quint8(bytes[node + 15]), lz5 ? 5 : 8);
                SFFFile back;
                ASSERT_TRUE(back.read(bytes, false, &error)) << error.toStdString();
                EXPECT_EQ(imagePixels(back.sprites[0].image), imagePixels(sprite.image));
            }
        }
    }
}

// A version 1.01 character numbers the palettes of group-1 sprites past the character
// palette 1,1, and matches own colours only against palettes outside group 1.
TEST(SFFFile, GroupOneSpritesNeverMakeASecondCharacterPalette)
{
    SFFFile file;
    file.version = SFFFile::V101;
    // The last field says which of the three palettes below the sprite uses. Sprites 1,5 and 7,0
    // share palette 1 on purpose.
    const struct {
        quint16 group, index;
        int colours;
    } sprites[] = {{0, 0, 0}, {1, 5, 1}, {1, 6, 2}, {7, 0, 1}};
    for (int c = 0; c < 3; ++c) {
        SFFFile::Palette palette;
        palette.group = quint16(10 + c);
        palette.rgba = rampPalette(256);
        // Sets the red of colour 1 to 1, 2 or 3, the one difference between the palettes. Without
        // it they would count as the same colours.
        palette.rgba[4] = char(c + 1);
        file.palettes << palette;
    }
    for (const auto& s : sprites) {
        SFFFile::Sprite sprite;
        sprite.group = s.group;
        sprite.index = s.index;
        sprite.palette = s.colours;
        sprite.image = indexedImage(4, 4, s.colours);
        file.sprites << sprite;
    }
    QString error;
    const QByteArray bytes = file.write(&error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    SFFFile back;
    ASSERT_TRUE(back.read(bytes, true, &error)) << error.toStdString();
    QList<QPair<int, int>> ids;
    for (const SFFFile::Palette& palette : qAsConst(back.palettes))
        ids << qMakePair(int(palette.group), int(palette.index));
    // The groups 10 to 12 given above do not come back: after loading, the numbers follow from the
    // sprites. 0,0 brings 1,1, the two group-1 sprites take the next indices 2 and 3, and sprite
    // 7,0 gives its own numbers to its palette.
    EXPECT_EQ(ids, (QList<QPair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {7, 0}}));
    EXPECT_EQ(back.sprites[3].palette, 3) << "the colours of sprite 1,5 are not shared outside group 1";
}

TEST(SFFFile, TrueColourNeedsVersion201)
{
    SFFFile file = smallArchive(SFFFile::V200);
    file.sprites[1].image = QImage(4, 4, QImage::Format_ARGB32);
    file.sprites[1].image.fill(qRgba(1, 2, 3, 4));
    QString error;
    EXPECT_TRUE(file.write(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Only the version changes before the second try, so a refused write must leave the archive
    // fit to be written again.
    file.version = SFFFile::V201;
    const QByteArray bytes = file.write(&error);
    ASSERT_FALSE(bytes.isEmpty());
    // Byte 14 of the second node is its code, and 12 stands for the 32-bit PNG form.
    EXPECT_EQ(quint8(bytes[int(u32(bytes, 36)) + 28 + 14]), 12);
    SFFFile back;
    ASSERT_TRUE(back.read(bytes, false, &error));
    EXPECT_EQ(back.sprites[1].image.pixel(2, 2), qRgba(1, 2, 3, 4));
    // The sprite still named palette 0 when it was written, but a true colour image comes back
    // without a palette.
    EXPECT_EQ(back.sprites[1].palette, -1);
}

// A version 2 file with one raw 4 x 2 sprite whose data are `data`.
QByteArray rawFile(const QByteArray& data)
{
    // The writer produces a valid file first, and then only the sprite's data and the fields that
    // describe them are replaced. Node, data offset and palette stay as written.
    SFFFile file = smallArchive(SFFFile::V200);
    file.sprites.resize(1);
    file.sprites[0].image = indexedImage(4, 2, 0);
    QString error;
    QByteArray bytes = file.write(&error);
    const int node = int(u32(bytes, 36));
    const quint32 literal = u32(bytes, 52);
    // Keeps the header, the tables and the 1024 palette bytes, so the new data land at offset 1024
    // of the block, where the node already points.
    bytes.truncate(int(literal + 1024));
    bytes.append(data);
    bytes[node + 14] = 0;
    // Three fields must agree with the new size: the sprite's length, the length of the data block
    // and the start of the empty second block. Otherwise the file would fail for another reason
    // than its rows.
    qToLittleEndian<quint32>(quint32(data.size()), bytes.data() + node + 20);
    qToLittleEndian<quint32>(quint32(1024 + data.size()), bytes.data() + 56);
    qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 60);
    return bytes;
}

TEST(SFFFile, RawSpritesWithAndWithoutSize)
{
    const QByteArray rows("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // The rows may come bare, 8 bytes, or behind a size word, 12 bytes. Both must give the same
    // pixels.
    for (const QByteArray& data : {rows, QByteArray("\x08\x00\x00\x00", 4) + rows}) {
        SFFFile file;
        QString error;
        ASSERT_TRUE(file.read(rawFile(data), false, &error)) << error.toStdString();
        EXPECT_EQ(imagePixels(file.sprites[0].image), rows);
    }
    // Rows of another length fail their sprite alone.
    SFFFile file;
    QString error;
    ASSERT_TRUE(file.read(rawFile(rows.left(7)), false, &error)) << error.toStdString();
    EXPECT_FALSE(file.sprites[0].hasPixels());
    EXPECT_EQ(file.messages, QStringList("Sprite 0 has no pixels: raw data of 7 bytes do not fit the image of 4 x 2."));
}

TEST(SFFFile, RefusesLengthsAndOffsetsOutsideTheFile)
{
    QString error;
    const QByteArray v2 = smallArchive(SFFFile::V201).write(&error);
    const int s0 = int(u32(v2, 36));
    const QByteArray v1 = smallArchive(SFFFile::V101).write(&error);
    // One 32-bit field to overwrite in an otherwise valid file. Unlike a damaged image, each of
    // these values must make the whole load fail.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int offset;
        quint32 value;
    };
    // The values sit close to or far beyond a limit. A length of 3 cannot hold the 4-byte size
    // word, and offset 0xfffffff0 wraps to a small number once 16 or more is added in 32 bits. In
    // version 1 a next offset equal to the file size is legal for the last subheader, so the test
    // uses one more.
    const Case cases[] = {
        {"v2 sprite length below 4", v2, s0 + 20, 3},
        {"v2 sprite data past the block", v2, s0 + 20, 0x10000},
        {"v2 sprite offset past the block", v2, s0 + 16, 0xfffffff0},
        {"v2 sprite count past the file", v2, 40, 0x40000000},
        {"v2 palette count past the file", v2, 48, 0xffffffff},
        {"v2 palette colours past the block", v2, 524, 0x7fffffff},
        {"v2 literal block past the file", v2, 56, quint32(v2.size())},
        {"v1 next offset before the current one", v1, 512, 100},
        {"v1 next offset past the file", v1, 512, quint32(v1.size() + 1)},
        {"v1 first subheader past the file", v1, 24, quint32(v1.size())},
        {"v1 image count beyond the chain", v1, 20, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        qToLittleEndian<quint32>(c.value, bytes.data() + c.offset);
        SFFFile file;
        error.clear();
        EXPECT_FALSE(file.read(bytes, false, &error));
        EXPECT_FALSE(error.isEmpty());
        // A failed load must not leave sprites or a version behind in the object.
        EXPECT_TRUE(file.sprites.isEmpty());
        EXPECT_EQ(file.version, 0u);
    }
}

TEST(SFFFile, BrokenLinksAreReported)
{
    QString error;
    QByteArray bytes = smallArchive(SFFFile::V201).write(&error);
    qToLittleEndian<quint16>(1, bytes.data() + 528 + 6);  // palette 1 linked to itself
    // Two nodes of 28 bytes lie before sprite 2, so 56 leads to it, and going back 28 leads to
    // sprite 1.
    const int s2 = int(u32(bytes, 36)) + 56;
    qToLittleEndian<quint16>(2, bytes.data() + s2 + 12);  // sprite 2 linked to itself
    qToLittleEndian<quint16>(9, bytes.data() + s2 - 28 + 24);  // sprite 1: palette 9
    SFFFile file;
    ASSERT_TRUE(file.read(bytes, false, &error));
    // The load goes on past all three links, and the messages come with palettes before sprites.
    EXPECT_EQ(file.messages, QStringList({"Palette 1 incorrectly linked to index 1",
                                          "Sprite 1 incorrectly linked to palette index 9",
                                          "Sprite 2 incorrectly linked to index 2"}));
}

// Content as loaded: sprites with their image, pixels and palette position, and palettes
// with all their colours.
void expectSameContent(const SFFFile& a, const SFFFile& b)
{
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    for (int i = 0; i < a.sprites.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameHead(a, b, i);
        // Stricter than expectSameSprites: the palette position itself and all colour bytes must
        // agree, even those past the count.
        EXPECT_EQ(a.sprites[i].palette, b.sprites[i].palette);
        // Sprites without pixels are legal here, but both archives must agree on which ones they
        // are.
        EXPECT_EQ(a.imageSprite(i).hasPixels(), b.imageSprite(i).hasPixels());
        EXPECT_EQ(imagePixels(a.imageSprite(i).pixels()), imagePixels(b.imageSprite(i).pixels()));
    }
    ASSERT_EQ(a.palettes.size(), b.palettes.size());
    for (int i = 0; i < a.palettes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.palettes[i].colours, b.palettes[i].colours);
        EXPECT_EQ(a.palettes[i].rgba, b.palettes[i].rgba);
    }
    // Compares how many messages there are, not their wording.
    EXPECT_EQ(a.messages.size(), b.messages.size());
}

// Offset of the data of sprite `index` in a version 1.01 file.
int v1SpriteData(const QByteArray& bytes, int index)
{
    // Follows the chain from the first subheader: the first word of each gives the position of the
    // next. Adding 32 steps over the subheader, so index 0 gives 544. The index must belong to an
    // existing sprite, since nothing stops the walk at the end of the file.
    int pos = 512;
    for (int i = 0; i < index; ++i)
        pos = int(u32(bytes, pos));
    return pos + 32;
}

int v2SpriteNode(const QByteArray& bytes, int index)
{
    // Takes the start of the table from the header, so it also works on fixture files, whose table
    // need not start where the writer puts it.
    return int(u32(bytes, 36)) + 28 * index;
}

int v2PaletteNode(int index)
{
    // Assumes the palette table right after the 512-byte header, which is where the writer places
    // it.
    return 512 + 16 * index;
}

// Small files with one odd or damaged spot each: what loads is saved without changing its
// content, again byte for byte, or the save is refused.
TEST(SFFFile, DamagedFilesKeepTheirContentOrRefuseTheSave)
{
    struct Case
    {
        const char* name;
        quint32 version;
        // Changes the bytes of a freshly written archive in place, before they are read.
        std::function<void(QByteArray&)> damage;
        std::function<void(const SFFFile&)> expect;
        // False where the archive loads but writing must be refused with an error.
        bool saves;
    };
    const Case cases[] = {
        {"v2 node without data and link 0, compression and size set, links to sprite 0", SFFFile::V201,
         [](QByteArray& b) { b[v2SpriteNode(b, 2) + 14] = 1; },
         [](const SFFFile& f) { EXPECT_EQ(f.sprites[2].link, 0); },
         true},
        {"v2 node without data and without size is an empty sprite", SFFFile::V201,
         [](QByteArray& b) {
             const int node = v2SpriteNode(b, 2);
             // One 32-bit write clears width and height together. With a size of zero the node
             // stands for an empty sprite, whereas in the case above the same node with its size
             // kept is a link to sprite 0.
             qToLittleEndian<quint32>(0, b.data() + node + 4);
             b[node + 14] = 1;
         },
         [](const SFFFile& f) {
             EXPECT_EQ(f.sprites[2].link, -1);
             EXPECT_FALSE(f.sprites[2].hasPixels());
         },
         true},
        {"v1 sprite whose PCX does not decode", SFFFile::V101,
         [](QByteArray& b) { b[v1SpriteData(b, 1)] = 0; },
         [](const SFFFile& f) { EXPECT_FALSE(f.sprites[1].hasPixels()); },
         false},
        {"v1 PCX whose pixels run into its palette", SFFFile::V101,
         [](QByteArray& b) { qToLittleEndian<quint16>(6, b.data() + v1SpriteData(b, 0) + 10); },
         [](const SFFFile& f) {
             // The field holds the last row and not the height, so 6 means seven rows. The colours
             // are still expected from the end of the PCX, whatever the extra row reads.
             EXPECT_EQ(f.sprites[0].image.height(), 7);
             EXPECT_EQ(f.palettes[f.sprites[0].palette].rgba.mid(4 * 200, 3), rampPalette(256).mid(4 * 200, 3));
         },
         true},
        {"v2 palette count below the stored colours", SFFFile::V201,
         [](QByteArray& b) { qToLittleEndian<quint16>(16, b.data() + v2PaletteNode(0) + 4); },
         [](const SFFFile& f) {
             // The count says 16, yet all 256 stored colours stay in memory, so that a save does
             // not lose them.
             EXPECT_EQ(f.palettes[0].colours, 16);
             EXPECT_EQ(f.palettes[0].rgba, rampPalette(256));
         },
         true},
        {"v2 palette count above the stored colours", SFFFile::V200,
         [](QByteArray& b) { qToLittleEndian<quint32>(64, b.data() + v2PaletteNode(0) + 12); },
         [](const SFFFile& f) { EXPECT_EQ(f.palettes[0].rgba.mid(4 * 16, 4), QByteArray("\0\0\0\xff", 4)); },
         true},
        {"v2 sprite with a palette index past the palettes", SFFFile::V201,
         [](QByteArray& b) { qToLittleEndian<quint16>(9, b.data() + v2SpriteNode(b, 1) + 24); },
         [](const SFFFile& f) { EXPECT_EQ(f.sprites[1].palette, -1); },
         true},
        {"v2 palette linked to itself", SFFFile::V201,
         [](QByteArray& b) { qToLittleEndian<quint16>(1, b.data() + v2PaletteNode(1) + 6); },
         [](const SFFFile& f) { EXPECT_TRUE(f.palettes[1].rgba.isEmpty()); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        QByteArray bytes = smallArchive(c.version).write(&error);
        c.damage(bytes);
        SFFFile file;
        // Damage of this kind must not stop the load, whether or not the archive can be saved
        // later.
        ASSERT_TRUE(file.read(bytes, false, &error)) << error.toStdString();
        c.expect(file);
        error.clear();
        const QByteArray saved = file.write(&error);
        // A refusal shows as an empty array together with an error text.
        if (!c.saves) {
            EXPECT_TRUE(saved.isEmpty());
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        SFFFile again;
        ASSERT_TRUE(again.read(saved, false, &error)) << error.toStdString();
        expectSameContent(file, again);
        EXPECT_EQ(again.write(&error), saved);
    }
}

// Peak resident memory of the process so far, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this value in kilobytes. It is a high-water mark that never falls, so the
    // difference of two calls shows only growth beyond the earlier peak.
    return qint64(usage.ru_maxrss) * 1024;
}

// Real files with fields of one sprite damaged: the sprite fails alone with its message (or
// the load fails with its error) in well under a second, no image of the damaged size is
// made, and every other sprite loads as in the undamaged file.
TEST(SFFFile, DamagedSpriteSizesFailTheirSprite)
{
    enum Field { V2Node, V2Data, V1Data };
    // Bytes of one field, little-endian, at an offset in the node, the sprite's data (its
    // size word first) or its PCX header.
    struct Damage
    {
        Field field;
        // Counts from the place the field names, and may be negative: -32 from the PCX data
        // reaches the next offset in the subheader.
        int offset;
        int bytes;
        quint32 value;
    };
    struct Case
    {
        const char* name;
        const char* path;
        int sprite;
        std::vector<Damage> damages;
    };
    const Damage tallerPNG = {V2Node, 6, 2, 0xFFFF};
    // The PNG header height is 4 + 20 bytes into the data: size word, 8 signature, 4 length, 4
    // type and 4 width bytes. PNG numbers are big-endian, so 0xFFFF0000 written little-endian
    // gives the bytes 00 00 FF FF, a height of 65535. The cases named "alike" change two fields to
    // the same false size, so comparing them with each other finds nothing wrong. In the PCX
    // header, 8 and 10 are the last column and row, 3 the bits per pixel and 66 the bytes per row.
    const Case cases[] = {
        {"v2 RLE8 width", "chars/ryuu/ryuu.sff", 0, {{V2Node, 4, 2, 0xFFFF}}},
        {"v2 RLE8 height", "chars/ryuu/ryuu.sff", 0, {{V2Node, 6, 2, 0xFFFF}}},
        {"v2 RLE8 height 0x7FFF", "chars/ryuu/ryuu.sff", 0, {{V2Node, 6, 2, 0x7FFF}}},
        {"v2 RLE8 depth 32", "chars/ryuu/ryuu.sff", 0, {{V2Node, 15, 1, 32}}},
        {"v2 RLE8 depth 7", "chars/ryuu/ryuu.sff", 0, {{V2Node, 15, 1, 7}}},
        {"v2 RLE8 decoded length", "chars/ryuu/ryuu.sff", 0, {{V2Data, 0, 4, 0x7FFFFFFF}}},
        {"v2 RLE8 height and decoded length alike", "chars/ryuu/ryuu.sff", 0,
         {{V2Node, 6, 2, 0xFFFF}, {V2Data, 0, 4, 46 * 0xFFFF}}},
        {"v2 LZ5 height", "chars/ryuu/ryuu.sff", 27, {{V2Node, 6, 2, 0xFFFF}}},
        {"v2 LZ5 decoded length", "chars/ryuu/ryuu.sff", 27, {{V2Data, 0, 4, 0}}},
        {"v2 PNG8 height", "chars/sonic/sonic.sff", 0, {tallerPNG}},
        {"v2 PNG8 header height", "chars/sonic/sonic.sff", 0, {{V2Data, 4 + 20, 4, 0xFFFF0000}}},
        {"v2 PNG8 height and header height alike", "chars/sonic/sonic.sff", 0,
         {tallerPNG, {V2Data, 4 + 20, 4, 0xFFFF0000}}},
        {"v2 PNG32 width", "chars/sonic/sonic.sff", 115, {{V2Node, 4, 2, 0xFFFF}}},
        {"v2 raw height", "font/f-4x6.sff", 0, {{V2Node, 6, 2, 0xFFFF}}},
        {"v2 data offset", "chars/ryuu/ryuu.sff", 0, {{V2Node, 16, 4, 0xFFFFFFF0}}},
        {"v2 data length", "chars/ryuu/ryuu.sff", 0, {{V2Node, 20, 4, 0x7FFFFFFF}}},
        {"v1 PCX width", "chars/raptor/raptor.sff", 1, {{V1Data, 8, 2, 0xFFFF}}},
        {"v1 PCX height", "chars/raptor/raptor.sff", 1, {{V1Data, 10, 2, 0xFFFF}}},
        {"v1 PCX depth", "chars/raptor/raptor.sff", 1, {{V1Data, 3, 1, 24}}},
        {"v1 PCX row bytes", "chars/raptor/raptor.sff", 1, {{V1Data, 66, 2, 0xFFFF}}},
        {"v1 next offset", "chars/raptor/raptor.sff", 1, {{V1Data, -32, 4, 0x7FFFFFFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray original = KVTest::readFile(KVTest::fixturePath(c.path));
        ASSERT_FALSE(original.isEmpty());
        SFFFile intact;
        QString error;
        ASSERT_TRUE(intact.read(original, false, &error));
        // The sprite must load from the intact file, or its later failure would prove nothing
        // about the damage.
        ASSERT_TRUE(intact.sprites[c.sprite].hasPixels());
        QByteArray bytes = original;
        // Each position is worked out from the bytes as already changed, so a damage that moves
        // the data or the chain has to come last in its list.
        for (const Damage& d : c.damages) {
            int at = d.offset;
            if (d.field == V1Data) {
                at += v1SpriteData(bytes, c.sprite);
            } else {
                const int node = v2SpriteNode(bytes, c.sprite);
                // Data positions add the start of the data block, the header word at 52, to the
                // offset in the sprite's node.
                at += d.field == V2Node ? node : int(u32(bytes, 52) + u32(bytes, node + 16));
            }
            for (int k = 0; k < d.bytes; ++k)
                bytes[at + k] = char(d.value >> (8 * k));
        }

        const qint64 memory = peakMemory();
        QElapsedTimer timer;
        timer.start();
        SFFFile file;
        error.clear();
        const bool read = file.read(bytes, false, &error);
        // Asks for the pixels of each sprite inside the measured span, so decoding that happens
        // only on demand counts towards time and memory too.
        for (const SFFFile::Sprite& sprite : qAsConst(file.sprites))
            sprite.pixels();
        EXPECT_LT(timer.elapsed(), 1000);
        // The limit is 64 MiB, while an image of 65535 x 65535 indexed pixels would need about 4
        // GiB.
        EXPECT_LT(peakMemory() - memory, qint64(64) << 20);
        // Damage to offsets and lengths may fail the whole load instead, which is accepted as long
        // as an error is given.
        if (!read) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_EQ(file.sprites.size(), intact.sprites.size());
        EXPECT_FALSE(file.sprites[c.sprite].hasPixels());
        // Exactly one message more than the intact file gives, and it must be the last one.
        ASSERT_EQ(file.messages.size(), intact.messages.size() + 1) << file.messages.join('|').toStdString();
        EXPECT_TRUE(file.messages.last().startsWith(QStringLiteral("Sprite %1 has no pixels: ").arg(c.sprite)))
            << file.messages.last().toStdString();
        // Leaves out the damaged sprite and those that borrow its image, as they lose their pixels
        // with it.
        for (int i = 0; i < file.sprites.size(); ++i)
            if (i != c.sprite && &intact.imageSprite(i) != &intact.sprites[c.sprite])
                EXPECT_EQ(imagePixels(file.imageSprite(i).pixels()), imagePixels(intact.imageSprite(i).pixels())) << i;
    }
}

TEST(SFFFile, SignatureAndVersion)
{
    QByteArray bytes = smallArchive(SFFFile::V201).write(nullptr);
    QByteArray sound = bytes;
    // Changes 11 characters and keeps the closing zero, so only the name differs from a real
    // signature.
    std::memcpy(sound.data(), "ElecbyteSnd", 11);
    SFFFile file;
    QString error;
    EXPECT_FALSE(file.read(sound, false, &error));
    // The version bytes are stored lowest part first, so a 3 in the last of them reads as 3.0.0.0.
    bytes[12] = 0;
    bytes[13] = 0;
    bytes[14] = 0;
    bytes[15] = 3;
    EXPECT_FALSE(file.read(bytes, false, &error));
    EXPECT_EQ(error, "SFF version '3.0.0.0' not supported yet");
}

// Truncated and randomly damaged files end in a load error or a loaded archive, never a crash.
TEST(SFFFile, SurvivesTruncatedAndRandomFiles)
{
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    QRandomGenerator random(1234);
    for (const char* path : {"chars/raptor/raptor.sff", "chars/ryuu/ryuu.sff", "font/COMBOP1.sff",
                             "font/f-4x6.sff"}) {
        const QByteArray original = KVTest::readFile(KVTest::fixturePath(path));
        ASSERT_FALSE(original.isEmpty());
        // The cuts fall on and next to the limits of the format: 12 ends the signature, 16 the
        // version and 512 the header.
        for (int cut : {0, 11, 12, 16, 100, 511, 512, 530, original.size() / 3, original.size() - 1}) {
            SFFFile file;
            QString error;
            // Without its whole signature the file is no SFF, refused without a word.
            if (!file.read(original.left(cut), false, &error))
                EXPECT_EQ(error.isEmpty(), cut < 12) << cut;
        }
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = original;
            const int flips = 1 + int(random.bounded(8));
            for (int f = 0; f < flips; ++f) {
                // Mostly the header and node tables, where offsets and lengths live.
                const int span = round % 2 ? bytes.size() : qMin(bytes.size(), 4096);
                bytes[int(random.bounded(span))] = char(random.bounded(256));
            }
            SFFFile file;
            QString error;
            // Whatever loads is also written. The result does not matter, only that both calls
            // return.
            if (file.read(bytes, round % 3 == 0, &error))
                file.write(&error);
        }
    }
    for (int round = 0; round < 100; ++round) {
        QByteArray bytes(int(random.bounded(4096)), 0);
        for (char& c : bytes)
            c = char(random.bounded(256));
        // From 16 bytes on, the noise gets a valid signature and one of the three versions in
        // turn, which takes it past the first checks into the parsing of the tables. Shorter input
        // stays pure noise and must be refused without an error text.
        if (bytes.size() >= 16) {
            std::memcpy(bytes.data(), "ElecbyteSpr", 12);
            const quint32 versions[] = {SFFFile::V101, SFFFile::V200, SFFFile::V201};
            qToLittleEndian<quint32>(versions[round % 3], bytes.data() + 12);
        }
        SFFFile file;
        QString error;
        if (!file.read(bytes, false, &error))
            EXPECT_EQ(error.isEmpty(), bytes.size() < 16);
    }
}

// The writer copies stored bytes it can keep and decodes only those it must encode again: a
// sprite held as (broken) PNG bytes is written to 2.01 as it is, and refused by 2.00, which
// must turn it into RLE8.
TEST(SFFFile, WritesStoredBytesWithoutDecodingThem)
{
    for (quint32 version : {SFFFile::V200, SFFFile::V201}) {
        SCOPED_TRACE(version);
        SFFFile file = smallArchive(version);
        SFFFile::Sprite& stored = file.sprites[1];
        // With no image held, the size in the file can come only from this info.
        stored.info = KV::ImageInfo{3, 9, QImage::Format_Indexed8};
        stored.image = QImage();
        stored.codec = SFFFile::PNG;
        stored.data = QByteArray("not a PNG but has a PLTE");
        QString error;
        const QByteArray bytes = file.write(&error);
        if (version == SFFFile::V200) {
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_EQ(error, "Sprite 1 could not be encoded.");
            continue;
        }
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        const int node = int(u32(bytes, 36)) + 28;
        EXPECT_EQ(u16(bytes, node + 4), 3);
        EXPECT_EQ(u16(bytes, node + 6), 9);
        EXPECT_EQ(bytes[node + 14], char(10));
        // The 24 stored bytes follow a 4-byte size word, so the node's length is 28 and the
        // comparison below skips 4 bytes.
        EXPECT_EQ(u32(bytes, node + 20), unsigned(stored.data.size()) + 4u);
        EXPECT_EQ(bytes.mid(int(u32(bytes, 52) + u32(bytes, node + 16)) + 4, stored.data.size()), stored.data);
    }
    // Stored bytes that decode are encoded again where the version needs another form.
    SFFFile file = smallArchive(SFFFile::V201);
    const QImage image = file.sprites[1].image;
    file.sprites[1].info = KV::ImageInfo{quint16(image.width()), quint16(image.height()), image.format()};
    // Now the stored bytes are valid RLE8, which version 2.01 does not keep for this sprite, so
    // the writer has to decode them and encode them as PNG.
    file.sprites[1].data = SFFCodec::encodeImage(SFFFile::RLE8, image);
    file.sprites[1].codec = SFFFile::RLE8;
    file.sprites[1].image = QImage();
    SFFFile again;
    QString error;
    ASSERT_TRUE(again.read(file.write(&error), false, &error)) << error.toStdString();
    EXPECT_EQ(again.sprites[1].codec, unsigned(SFFFile::PNG));
    EXPECT_EQ(imagePixels(again.sprites[1].image), imagePixels(image));
}

// A version 1.01 character whose sprite 0,0 brings no colours asks for the character palette.
TEST(SFFFile, AsksForMissingCharacterColours)
{
    QString error;
    QByteArray bytes = smallArchive(SFFFile::V101).write(&error);
    // Makes sure that 512 + 32 really is the first byte of sprite 0's PCX before it is broken.
    ASSERT_EQ(bytes[512 + 32], char(10));
    bytes[512 + 32] = 0;  // sprite 0,0: not a PCX any more
    SFFFile file;
    int asked = 0;
    // The callback receives all 256 colours by reference, already filled with opaque black, and
    // changes them in place. Setting only colour 7 is enough to show that the changes reach
    // palette 1,1.
    file.characterColours = [&asked](KV::RGBA(&colours)[256]) {
        ++asked;
        EXPECT_EQ(colours[7].red, 0);
        EXPECT_EQ(colours[7].alpha, 255);
        colours[7] = KV::RGBA(0xff102030u);
    };
    ASSERT_TRUE(file.read(bytes, true, &error)) << error.toStdString();
    EXPECT_EQ(asked, 1);
    const int palette = file.sprites[0].palette;
    ASSERT_GE(palette, 0);
    EXPECT_EQ(file.palettes[palette].group, 1);
    EXPECT_EQ(file.palettes[palette].index, 1);
    EXPECT_EQ(sffColourTable(file.palettes[palette].rgba)[7], qRgba(0x10, 0x20, 0x30, 0xff));

    // Without a character nobody is asked.
    ASSERT_TRUE(file.read(bytes, false, &error));
    EXPECT_EQ(asked, 1);
}

TEST(SFFFile, ReportsProgress)
{
    for (const char* path : {"chars/raptor/raptor.sff", "chars/ryuu/ryuu.sff"}) {
        SCOPED_TRACE(path);
        CountingStats decoding;
        SFFFile file;
        // The archive keeps a plain pointer, so the counter has to outlive the calls to read and
        // write.
        file.progress = &decoding;
        QString error;
        ASSERT_TRUE(file.read(KVTest::readFile(KVTest::fixturePath(path)), false, &error));
        // Linked sprites take a step as well, since the maximum is the full sprite count.
        EXPECT_EQ(decoding.maximum, unsigned(file.sprites.size()));
        EXPECT_EQ(decoding.increments, unsigned(file.sprites.size()));
        EXPECT_EQ(decoding.value, decoding.maximum);

        // Writing: a step a sprite; version 2 also a step a palette and one for the header.
        CountingStats writing;
        // Writing gets a fresh counter. Otherwise the steps of the load would be added to its own.
        file.progress = &writing;
        ASSERT_FALSE(file.write(&error).isEmpty());
        const unsigned steps = unsigned(file.sprites.size() + (file.version == SFFFile::V101 ? 0 : file.palettes.size() + 1));
        EXPECT_EQ(writing.maximum, steps);
        EXPECT_EQ(writing.increments, steps);
    }
    // A failed write completes the progress.
    SFFFile file = smallArchive(SFFFile::V200);
    // A true colour image cannot be stored in version 2.00, so this write stops at sprite 1.
    file.sprites[1].image = QImage(2, 2, QImage::Format_RGB32);
    CountingStats writing;
    file.progress = &writing;
    QString error;
    EXPECT_TRUE(file.write(&error).isEmpty());
    EXPECT_EQ(writing.value, writing.maximum);
    // Three sprites, two palettes and the header make 6 steps, and the value must reach 6 even
    // though the write ended early.
    EXPECT_EQ(writing.maximum, 6u);
}

} // namespace
