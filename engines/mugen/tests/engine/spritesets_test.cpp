// Sprite sets: bitmaps within the texture size, palette remapping, the priority draw list,
// PCX images, ACT palettes, version checks, and truncated and random files.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/glrenderer.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"
#include "engine/platform/spritedecoders.h"
#include "engine/spritesetptr.h"
#include "engine/support/mmemory.h"
#include "support/gamefolder.h"
#include "support/kvtest.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Engine::MGraphicsSystem;
using Engine::MSprite;
using Bytes = std::vector<std::uint8_t>;

using EngineTest::SetPtr;

// A file in memory over a copy of the bytes.
struct MemoryFile
{
    // The extra byte keeps the allocation from being empty when a damaged input is cut down to
    // nothing; the file is still told the real length. The copy is handed to the file and not
    // freed here.
    explicit MemoryFile(const Bytes& bytes)
    {
        void* copy = Engine::MMemory::alloc(bytes.size() + 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        file.open(copy, bytes.size(), true);
    }
    // The loaders take a pointer to this member, so the struct must live until the load returns.
    Engine::MFile file;
};

QByteArray KVTestFixture(const char* name)
{
    return KVTest::readFile(KVTest::fixturePath(QString::fromLatin1(name)));
}

class SpriteSets : public testing::Test
{
protected:
    // Bitmaps are then QImages, which the tests cast to and read.
    void SetUp() override { MGraphicsSystem::release(); }
    // The limit is a global that one test lowers; left low, it would shrink the bitmaps of later
    // tests.
    void TearDown() override { Engine::g_maxTextureSize = 0x7FFFFFFF; }
};

// Both sides shrink by the one factor that brings the larger side to the limit: 5000 / 4096 =
// 1.2207, and 3000 / 1.2207 = 2457.6, rounded to 2458.
TEST_F(SpriteSets, BitmapsShrinkToTheLargestTexture)
{
    Engine::g_maxTextureSize = 4096;
    // Comes from the engine's allocator because TakeData hands the block to the sprite, whose
    // destroy() releases it.
    auto* pixels = static_cast<std::uint8_t*>(Engine::MMemory::allocArray(5000 * 3000, 1));
    ASSERT_NE(pixels, nullptr);
    // Column 4095 samples source column int(4095 * 1.2207...) = 4998.
    pixels[4998] = 7;
    MSprite sprite(pixels, 5000 * 3000, MSprite::Raw, Engine::MSize{5000, 3000}, 8, Engine::MPoint{1, 2},
                   Engine::MRect{0, 0, 5000, 3000}, MSprite::TakeData);
    ASSERT_NE(sprite.bitmap().get(), nullptr);
    const auto* image = static_cast<const QImage*>(sprite.bitmap().get());
    EXPECT_EQ(image->size(), QSize(4096, 2458));
    EXPECT_EQ(sprite.m_scaleX, 1.220703125f);
    EXPECT_EQ(sprite.m_scaleY, 1.220703125f);
    // Just the bitmap shrinks. The sprite keeps its size, and the scale leads from bitmap to
    // sprite pixels.
    EXPECT_EQ(sprite.m_width, 5000);
    EXPECT_EQ(image->constScanLine(0)[4095], 7);
    sprite.destroy();
}

TEST_F(SpriteSets, ForcePotPadsOrStretchesBitmapsToPowersOfTwo)
{
    FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
    // The flag belongs to the block of this scope, so it is set before the first bitmap is made.
    scope.block().forcePot = true;
    // Three by two, each pixel its index + 1.
    const auto made = [](unsigned padding) {
        // The array is gone when the lambda returns, so the sprite must copy it.
        std::uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
        return MSprite(pixels, sizeof pixels, MSprite::Raw, Engine::MSize{3, 2}, 8, Engine::MPoint{},
                       Engine::MRect{0, 0, 3, 2}, MSprite::CopyData | (padding << 8));
    };
    // The padding argument is the fill index plus one: 10 fills with index 9, and 0 asks for
    // stretching instead. The width 3 grows to 4, while the height 2 is a power of two already.
    MSprite padded = made(10);
    ASSERT_NE(padded.bitmap().get(), nullptr);
    const auto* image = static_cast<const QImage*>(padded.bitmap().get());
    ASSERT_EQ(image->size(), QSize(4, 2));
    EXPECT_EQ(image->constScanLine(1)[2], 6);
    EXPECT_EQ(image->constScanLine(1)[3], 9);
    // Just 3 of the 4 columns belong to the sprite, so drawing stops at 3 / 4 and the padding does
    // not show.
    EXPECT_EQ(padded.m_texCoords[2], 0.75f);
    EXPECT_EQ(padded.m_scaleX, 1.0f);
    padded.destroy();

    MSprite stretched = made(0);
    ASSERT_NE(stretched.bitmap().get(), nullptr);
    image = static_cast<const QImage*>(stretched.bitmap().get());
    ASSERT_EQ(image->size(), QSize(4, 2));
    // Column k takes source column k * 3 / 4.
    const std::uint8_t row[4] = {4, 4, 5, 6};
    EXPECT_EQ(std::memcmp(image->constScanLine(1), row, 4), 0);
    // Each bitmap column now stands for 3 / 4 of a sprite pixel, and the whole texture is drawn.
    EXPECT_EQ(stretched.m_scaleX, 0.75f);
    EXPECT_EQ(stretched.m_texCoords[2], 1.0f);
    stretched.destroy();
}

TEST_F(SpriteSets, CompressedDataIsCheckedAgainstTheImage)
{
    // A size prefix claiming more than the image, a stream too short for its prefix.
    std::uint8_t rle[7] = {0xFF, 0xFF, 0xFF, 0x7F, 0x42, 0x07, 0x80};
    // The first four bytes are the prefix, 0x7FFFFFFF in little-endian order. The remaining three
    // decode to 7, 7, 0x80, just the three pixels of the image, so the size comes from the image
    // and not from the prefix.
    MSprite decoded(rle, sizeof rle, MSprite::RLE8, Engine::MSize{3, 1}, 8, Engine::MPoint{}, Engine::MRect{0, 0, 3, 1},
                    MSprite::DecodeNow);
    ASSERT_NE(decoded.bitmap().get(), nullptr);
    EXPECT_EQ(static_cast<const QImage*>(decoded.bitmap().get())->constScanLine(0)[2], 0x80);
    decoded.destroy();
    // Three bytes do not even hold the prefix. DecodeNow makes the failure show at once as a
    // sprite without data.
    MSprite shortData(rle, 3, MSprite::RLE8, Engine::MSize{3, 1}, 8, Engine::MPoint{}, Engine::MRect{0, 0, 3, 1},
                      MSprite::DecodeNow);
    EXPECT_FALSE(shortData.hasData());
    // Raw data has to cover the image as well: two bytes for three pixels are refused.
    MSprite shortRaw(rle, 2, MSprite::Raw, Engine::MSize{3, 1}, 8, Engine::MPoint{}, Engine::MRect{0, 0, 3, 1}, 0);
    EXPECT_FALSE(shortRaw.hasData());
}

TEST(PaletteRemapTable, RemapsWithoutSelfMappingsAndChangesFullTables)
{
    Engine::MPaletteRemapTable table;
    // Mapping a palette to itself succeeds but takes no entry.
    EXPECT_TRUE(table.remap({1, 1, 1, 1}));
    EXPECT_EQ(table.m_entryCount, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(table.remap({1, i, 2, i}));
    // The table holds eight entries; a ninth source is refused.
    EXPECT_FALSE(table.remap({1, 8, 2, 8}));
    // A full table still changes an entry it holds, and drops one mapped to group -1.
    EXPECT_TRUE(table.remap({1, 3, 5, 5}));
    // Entries stand in the order they were added, and a change keeps the place: source 1,3 is
    // still entry 3.
    EXPECT_EQ(table.m_entries[3].destinationGroup, 5);
    EXPECT_TRUE(table.remap({1, 0, -1, 0}));
    EXPECT_EQ(table.m_entryCount, 7);
    // The later entries moved down to close the gap, so source 1,1 is first now.
    EXPECT_EQ(table.m_entries[0].sourceNumber, 1);
}

TEST_F(SpriteSets, RemappedPalettes)
{
    SetPtr set(Engine::MSprites::create(1, 2, 0));
    ASSERT_NE(set, nullptr);
    Engine::MHiColor colours[2] = {};
    set->m_palettes->add(1, 1, Engine::MPalette(colours, 2, Engine::MPalette::CopyColors));
    set->m_palettes->add(1, 2, Engine::MPalette(colours, 2, Engine::MPalette::CopyColors));
    EXPECT_EQ(set->remappedPalette(-1), nullptr);
    EXPECT_EQ(set->remappedPalette(0), set->m_palettes->itemAt(0));
    Engine::MPaletteRemapTable table;
    table.remap({1, 1, 1, 2});
    // A plain pointer to a local table, so it has to be cleared before the test ends or later
    // lookups would read a dead object.
    Engine::MSprites::s_remapTable = &table;
    // The slot is turned into its id, mapped and looked up again: slot 0 is 1,1, which maps to 1,2
    // in slot 1.
    EXPECT_EQ(set->remappedPalette(0), set->m_palettes->itemAt(1));
    Engine::MSprites::s_remapTable = nullptr;
    // Two palettes fill slots 0 and 1, so 2 is past the end and gives null, as -1 does above.
    EXPECT_EQ(set->remappedPalette(2), nullptr);
}

TEST(PrioritySprites, OrderedByKeyNewestFirst)
{
    std::unique_ptr<Engine::MPrioritySprites, void (*)(Engine::MPrioritySprites*)> list(
        Engine::MPrioritySprites::create(4), [](Engine::MPrioritySprites* l) { l->release(); });
    ASSERT_NE(list, nullptr);
    // Priority, secondary key and a number to recognise the record by, in the order of insertion.
    const int keys[4][3] = {{5, 0, 1}, {1, 0, 2}, {5, 0, 3}, {5, -1, 4}};
    for (const auto& k : keys) {
        Engine::MPrioritySprite record;
        record.priority = k[0];
        record.secondary = k[1];
        record.sprite = k[2];
        EXPECT_TRUE(list->insert(record));
    }
    // The list was made for four records and refuses a fifth.
    EXPECT_FALSE(list->insert(Engine::MPrioritySprite()));
    // Priority 1 comes first. Among those of 5 the secondary key -1 goes ahead of 0, and of the
    // two equal records the later one, 3, precedes 1.
    const int order[4] = {2, 4, 3, 1};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(list->at(i)->sprite, order[i]) << i;
    list->clear();
    EXPECT_EQ(list->count(), 0u);
}

// A PCX image of `width` x `height` with `planes` planes of `bytesPerLine` each, every value
// stored as a literal (values below 192) or a run of one.
Bytes pcx(int width, int height, int bits, int planes, int bytesPerLine, const Bytes& values, bool palette)
{
    Bytes file(128, 0);
    file[0] = 10;
    file[2] = 1;
    file[3] = std::uint8_t(bits);
    // One byte for each upper bound, with the lower bounds at zero, so this makes sides of up to
    // 256 pixels.
    file[8] = std::uint8_t(width - 1);
    file[10] = std::uint8_t(height - 1);
    file[65] = std::uint8_t(planes);
    file[66] = std::uint8_t(bytesPerLine);
    // The 16 colours of the header are the bytes 1 to 48, so colour 1 starts with red 4.
    for (int i = 0; i < 48; ++i)
        file[16 + i] = std::uint8_t(i + 1);
    for (std::uint8_t v : values) {
        // A byte with both top bits set is read as a run count, so such a value needs the count
        // 0xC1, a run of one, before it.
        if (v >= 192)
            file.push_back(0xC1);
        file.push_back(v);
    }
    // The marker, then values falling from 255: entry 1 has red 255 - 3 = 252, which tells this
    // palette from the one in the header.
    if (palette) {
        file.push_back(12);
        for (int i = 0; i < 768; ++i)
            file.push_back(std::uint8_t(255 - i % 256));
    }
    return file;
}

TEST(PCXImages, HeadersPlanesAndPalettes)
{
    // One image file, whether it loads, and the pixels it must then give; the pixels are left
    // empty for files that fail.
    struct Case
    {
        const char* name;
        Bytes file;
        bool ok;
        Bytes pixels;
    };
    Bytes noLines = pcx(2, 1, 8, 1, 0, {1, 2}, false);
    Bytes swapped = pcx(2, 1, 8, 1, 2, {1, 2}, false);
    // With the lower bound 1 and the upper bound 0 the width would come to zero.
    swapped[8] = 0;
    swapped[4] = 1; // xmax below xmin
    // 4000 x 4000 pixels from lines of 2 bytes: the 254 bytes of runs fill every line, but
    // the 16 MB image would be all padding.
    Bytes wide = pcx(2, 1, 8, 1, 2, {}, false);
    wide[8] = wide[10] = std::uint8_t(3999 & 0xFF);
    wide[9] = wide[11] = std::uint8_t(3999 >> 8);
    // Each pair repeats the value 1 for 63 bytes, and 127 * 63 = 8001 just covers the 4000 lines
    // of 2 bytes. The file therefore does not fail for want of data.
    for (int run = 0; run < 127; ++run)
        wide.insert(wide.end(), {0xFF, 1});
    // In `padded_lines` two of the four bytes of the line are dropped. In `rgb` the line holds the
    // planes one after another, 10, 11 then 20, 21 then 30, 31, and the result has them mixed
    // pixel by pixel.
    const Case cases[] = {
        {"indexed", pcx(2, 2, 8, 1, 2, {1, 200, 3, 4}, true), true, {1, 200, 3, 4}},
        {"padded_lines", pcx(2, 1, 8, 1, 4, {5, 6, 7, 8}, false), true, {5, 6}},
        {"rgb", pcx(2, 1, 8, 3, 2, {10, 11, 20, 21, 30, 31}, false), true, {10, 20, 30, 11, 21, 31}},
        {"four_bits", pcx(2, 1, 4, 1, 2, {1, 2}, false), false, {}},
        {"one_bit_four_planes", pcx(2, 1, 1, 4, 2, {1, 2}, false), false, {}},
        // Depth 8 from planes of one bit: each plane would write a byte of its own.
        {"one_bit_eight_planes", pcx(2, 1, 1, 8, 1, {1, 2, 3, 4, 5, 6, 7, 8}, false), false, {}},
        {"wider_than_its_lines", wide, false, {}},
        {"xmax_below_xmin", swapped, false, {}},
        // Lines of no bytes would never fill a row.
        {"no_bytes_per_line", noLines, false, {}},
        {"data_ends_early", pcx(2, 2, 8, 1, 2, {1, 2, 3}, false), false, {}},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        MemoryFile memory(c.file);
        Engine::MImage image;
        ASSERT_EQ(Engine::loadImage(&memory.file, image, false, false), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(Bytes(image.pixels, image.pixels + image.length), c.pixels) << c.name;
        if (image.depth == 8) {
            ASSERT_NE(image.palette, nullptr);
            if (std::strcmp(c.name, "indexed") == 0) {
                EXPECT_EQ(image.palette[1].r, 252);
                // Entry 0 is transparent in a palette from the end of the file, but opaque in one
                // from the header.
                EXPECT_EQ(image.palette[0].a, 0);
            } else {
                // No marker: the header's 16 colours, entry 0 opaque.
                EXPECT_EQ(image.palette[1].r, 4);
                EXPECT_EQ(image.palette[0].a, 255);
                // The header has colours just for entries 0 to 15; the first one after them is
                // left without alpha.
                EXPECT_EQ(image.palette[16].a, 0);
            }
        }
        // A loaded image leaves its pixels and palette to the caller, who frees them with the
        // engine's allocator.
        Engine::MMemory::free(image.pixels);
        Engine::MMemory::free(image.palette);
    }
}

TEST_F(SpriteSets, SingleImagesAndActPalettes)
{
    MemoryFile memory(pcx(2, 1, 8, 1, 2, {7, 9}, true));
    SetPtr set(Engine::MSprites::fromImage(&memory.file, 4));
    ASSERT_NE(set, nullptr);
    const auto* image = static_cast<const QImage*>(set->m_sprites->itemAt(0)->bitmap().get());
    ASSERT_NE(image, nullptr);
    // The 4 passed above limits the indices, which wrap around: 7 becomes 7 - 4 = 3, and 9 becomes
    // 9 - 8 = 1.
    EXPECT_EQ(image->constScanLine(0)[0], 3);
    EXPECT_EQ(image->constScanLine(0)[1], 1);
    EXPECT_EQ(set->m_palettes->itemAt(0)->m_isBitmap, 0);

    Bytes act;
    // The red of each triple is its place in the file, so a colour read back tells which triple it
    // came from.
    for (int i = 0; i < 256; ++i)
        act.insert(act.end(), {std::uint8_t(i), 0, 0});
    MemoryFile palette(act);
    const int slot = set->loadPalette(&palette.file, 1, 1);
    ASSERT_GE(slot, 0);
    const auto* bitmap = static_cast<const QImage*>(set->m_palettes->itemAt(slot)->bitmap().get());
    ASSERT_NE(bitmap, nullptr);
    // The first triple is the last colour; colour 0 is transparent.
    EXPECT_EQ(qRed(reinterpret_cast<const QRgb*>(bitmap->constScanLine(0))[255]), 0);
    // The order is reversed, so index i takes triple 255 - i: index 1 has red 254.
    EXPECT_EQ(qRed(reinterpret_cast<const QRgb*>(bitmap->constScanLine(0))[1]), 254);
    EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(bitmap->constScanLine(0))[0]), 0);
}

Bytes sffHeader(std::uint32_t version, std::uint32_t compatible)
{
    Bytes h(512, 0);
    // The text has 11 letters; the twelfth byte copied is its closing zero. The version follows at
    // 12 and the lowest compatible version at 24. All other fields stay zero, which makes an
    // archive without sprites.
    std::memcpy(h.data(), "ElecbyteSpr", 12);
    std::memcpy(h.data() + 12, &version, 4);
    std::memcpy(h.data() + 24, &compatible, 4);
    return h;
}

TEST_F(SpriteSets, VersionsAreChecked)
{
    // Major versions 1 and 3 with nothing after them are refused, whatever else the header says.
    for (std::uint32_t version : {0x01000000u, 0x03000000u}) {
        MemoryFile memory(sffHeader(version, 0));
        EXPECT_EQ(Engine::MSprites::fromFile(&memory.file, nullptr, nullptr, nullptr), nullptr) << version;
    }
    // The archive asks for a reader one step newer than 0x02000100 and is refused; with the equal
    // number below it loads.
    MemoryFile newer(sffHeader(0x02000100, 0x02000101));
    EXPECT_EQ(Engine::MSprites::fromFile(&newer.file, nullptr, nullptr, nullptr), nullptr);
    MemoryFile empty(sffHeader(0x02000100, 0x02000100));
    SetPtr set(Engine::MSprites::fromFile(&empty.file, nullptr, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    // An archive without sprites is a valid, empty set, not a failure.
    EXPECT_EQ(set->m_sprites->count(), 0u);
}

// A character's DEF adds act palettes that its version 2 archive lacks.
TEST_F(SpriteSets, AVersion2SetTakesActPalettesItLacks)
{
    MemoryFile empty(sffHeader(0x02000100, 0x02000100));
    SetPtr set(Engine::MSprites::fromFile(&empty.file, nullptr, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    // 256 triples of zeros, the full size of an act palette.
    MemoryFile palette(Bytes(768, 0));
    EXPECT_GE(set->loadPalette(&palette.file, 1, 2), 0);
}

// The bytes this process has read from files so far.
long long bytesRead()
{
    // The kernel's counters for this process. rchar counts what read calls return, even when it
    // comes from the page cache, so an earlier load of the same file does not lower the figure.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of zero, so the text is read in one go and split, not read
    // until an end is reached.
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Null as `filter` loads all sprites. Otherwise it points to pairs of group and number closed by
// -1.
SetPtr loadSet(const QString& path, const int* filter)
{
    Engine::MFile file;
    if (!file.open(QFile::encodeName(path).constData(), "rb"))
        return nullptr;
    return SetPtr(Engine::MSprites::fromFile(&file, nullptr, nullptr, filter));
}

// The select screen's portraits of a version 2.01 archive: the same sprites and palettes as
// the whole load's, read without the rest of the data block (240 kB of it here).
TEST_F(SpriteSets, AFilteredVersion2LoadReadsOnlyItsSpritesData)
{
    const QString path = KVTest::corpusPath(QStringLiteral("chars/jahlil/jahlil.sff"));
    // Where the counters cannot be read the result is -1, and the test fails here rather than
    // comparing meaningless numbers.
    ASSERT_GE(bytesRead(), 0);
    // Loaded before the first reading of the counter, so its bytes are not part of the
    // measurement.
    const SetPtr whole = loadSet(path, nullptr);
    ASSERT_NE(whole, nullptr);
    const int filter[] = {9000, 0, 9000, 1, -1};
    const long long before = bytesRead();
    const SetPtr portraits = loadSet(path, filter);
    // The difference also holds the bytes of the first look at the counter file, which are few
    // against the limit of 48 kB.
    const long long read = bytesRead() - before;
    ASSERT_NE(portraits, nullptr);
    EXPECT_LT(read, 48 * 1024);
    EXPECT_EQ(portraits->m_sprites->count(), 2u);
    // The palettes are all kept, so the slot numbers of the two sets stay comparable below.
    EXPECT_EQ(portraits->m_palettes->count(), whole->m_palettes->count());
    for (const int number : {0, 1}) {
        // The same sprite sits in different slots of the two sets, so it is looked up by group and
        // number in each.
        const MSprite* own = portraits->m_sprites->itemAt(portraits->m_sprites->find(9000, number));
        const MSprite* all = whole->m_sprites->itemAt(whole->m_sprites->find(9000, number));
        ASSERT_NE(own, nullptr);
        ASSERT_NE(all, nullptr);
        // Compares the pictures and not the pointers, as each set has its own bitmaps.
        EXPECT_EQ(*static_cast<const QImage*>(own->storedBitmap()), *static_cast<const QImage*>(all->storedBitmap()));
        EXPECT_EQ(own->m_palette, all->m_palette);
        const Engine::MDrawBitmap ownColours = portraits->remappedPalette(own->m_palette)->bitmap();
        const Engine::MDrawBitmap allColours = whole->remappedPalette(all->m_palette)->bitmap();
        EXPECT_EQ(*static_cast<const QImage*>(ownColours.get()), *static_cast<const QImage*>(allColours.get()));
    }
}

// Truncated and damaged copies of real archives fail or load, never leaving their buffers.
TEST_F(SpriteSets, TruncatedAndRandomFiles)
{
    std::mt19937 random(116);
    for (const char* name : {"font/f-4x6.sff", "chars/ryuu/ryuu.sff", "stages/pacman.sff"}) {
        const QByteArray content = KVTestFixture(name);
        // A fixture that is absent or empty is skipped; the remainder by its size below would be
        // undefined.
        if (content.isEmpty())
            continue;
        const Bytes whole(content.begin(), content.end());
        for (int round = 0; round < 40; ++round) {
            // Between 0 and size - 1 bytes remain, so each copy lacks at least its last byte
            // before up to eight others are overwritten.
            Bytes damaged(whole.begin(), whole.begin() + std::ptrdiff_t(random() % whole.size()));
            for (int k = 0; k < 8 && !damaged.empty(); ++k)
                damaged[random() % damaged.size()] = std::uint8_t(random());
            MemoryFile memory(damaged);
            // Either outcome is accepted. A set that did load is released at the end of the round,
            // so freeing what came from damaged data is tried as well.
            SetPtr set(Engine::MSprites::fromFile(&memory.file, nullptr, nullptr, nullptr));
        }
    }
    for (int round = 0; round < 200; ++round) {
        // Alternates between a version 1 and a version 2 header, so that both kinds of archive are
        // tried.
        Bytes bytes = sffHeader(round % 2 ? 0x01000100 : 0x02000000, 0x02000000);
        bytes.resize(512 + random() % 600);
        // Signature and version, the first 16 bytes, stay intact so that the loader gets past
        // them. About three bytes in four are zero, which keeps many of the counts and offsets
        // small enough to lead further into the file.
        for (std::size_t i = 16; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(random() % 4 == 0 ? random() : 0);
        MemoryFile memory(bytes);
        SetPtr set(Engine::MSprites::fromFile(&memory.file, nullptr, nullptr, nullptr));
        Bytes image = pcx(3, 2, 8, 1, 3, {1, 2, 3, 4, 5, 6}, round % 3 == 0);
        // Cuts at least one byte off, anywhere from the palette back into the header; every third
        // image had a palette to lose.
        image.resize(random() % image.size());
        MemoryFile pcxFile(image);
        SetPtr single(Engine::MSprites::fromImage(&pcxFile.file, 0));
    }
}

} // namespace
