// Every SFF of both fixture sets loads into an emulator sprite set with the sizes, axes,
// pixels and palette colours the editor's reader gives.
#include "engine/spritesetptr.h"
#include "support/fixturefiles.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "media/sfffile.h"
#include "support/kvtest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using Engine::MGraphicsSystem;

// Feeds both the test parameters and the count check at the end, so the two look at the same list.
std::vector<std::string> archivePaths()
{
    return EngineTest::fixtureFiles({QStringLiteral("*.sff")});
}

using EngineTest::SetPtr;

// Null when the file cannot be opened or the loader refuses it. The file is released on return,
// before the test reads any bitmap of the set.
SetPtr load(const std::string& path)
{
    std::unique_ptr<Engine::MFile, void (*)(Engine::MFile*)> file(Engine::MFile::create(),
                                                                   [](Engine::MFile* f) { f->release(); });
    if (!file->open(path.c_str(), "rb"))
        return nullptr;
    return SetPtr(Engine::MSprites::fromFile(file.get(), nullptr, nullptr, nullptr));
}

// The 256 colours of an emulator palette bitmap, as the editor keeps them (0xAARRGGBB).
QVector<QRgb> coloursOf(const Engine::MPalette* palette)
{
    // Without a palette or its bitmap all colours stay zero, so a sprite that shows anything but
    // black then fails the comparison.
    QVector<QRgb> colours(256, 0);
    const Engine::MDrawBitmap drawn = palette ? palette->bitmap() : Engine::MDrawBitmap();
    const auto* bitmap = static_cast<const QImage*>(drawn.get());
    if (!bitmap)
        return colours;
    // The bitmap holds one 32-bit pixel per colour in its first row, so it must be at least 256
    // pixels wide.
    for (int i = 0; i < 256; ++i)
        colours[i] = reinterpret_cast<const QRgb*>(bitmap->constScanLine(0))[i];
    return colours;
}

class SpriteSetContent : public testing::TestWithParam<std::string>
{
protected:
    // Painter bitmaps: QImages the test can read.
    void SetUp() override { MGraphicsSystem::release(); }
};

// Walks both readers' sprites by the same index, so the order of the archive has to be kept too.
// Indexed sprites are compared by index and then by the colours they use, the others by their
// pixels within a small tolerance.
TEST_P(SpriteSetContent, MatchesTheEditorsReader)
{
    const QString path = QString::fromStdString(GetParam());
    SFFFile reference;
    QString error;
    ASSERT_TRUE(reference.read(KVTest::readFile(path), false, &error)) << error.toStdString();
    const SetPtr set = load(GetParam());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_version, reference.version);
    // Fatal, because the loop below uses the index of one reader on the other.
    ASSERT_EQ(set->m_sprites->count(), unsigned(reference.sprites.size()));
    for (int i = 0; i < reference.sprites.size(); ++i) {
        const SFFFile::Sprite& expected = reference.sprites[i];
        const Engine::MGroupedMapRAW::Slot* slot = set->m_sprites->slotAt(i);
        const Engine::MSprite* sprite = set->m_sprites->itemAt(i);
        ASSERT_TRUE(slot->used) << i;
        ASSERT_EQ(slot->group, expected.group) << i;
        ASSERT_EQ(slot->number, expected.index) << i;
        ASSERT_EQ(sprite->m_axis.x, expected.x) << i;
        ASSERT_EQ(sprite->m_axis.y, expected.y) << i;
        const QImage pixels = reference.imageSprite(i).pixels();
        const auto* bitmap = static_cast<const QImage*>(sprite->bitmap().get());
        ASSERT_NE(bitmap, nullptr) << i;
        ASSERT_EQ(bitmap->size(), pixels.size()) << i;
        // The drawn size is kept apart from the bitmap and has to agree with it.
        ASSERT_EQ(QSize(sprite->m_width, sprite->m_height), pixels.size()) << i;
        if (pixels.format() == QImage::Format_Indexed8) {
            ASSERT_EQ(bitmap->format(), QImage::Format_Indexed8) << i;
            // The indices that occur in this sprite. Palettes may differ in entries that it does
            // not show.
            std::set<int> used;
            for (int y = 0; y < pixels.height(); ++y) {
                // Compares just the width of the row: QImage pads its lines to four bytes, and the
                // padding is no part of the picture.
                ASSERT_EQ(std::memcmp(bitmap->constScanLine(y), pixels.constScanLine(y), size_t(pixels.width())), 0)
                    << i << " row " << y;
                for (int x = 0; x < pixels.width(); ++x)
                    used.insert(pixels.constScanLine(y)[x]);
            }
            // The colours the sprite shows, without alpha (2.00 palettes differ there).
            if (expected.palette < 0)
                continue;
            // Four bytes for each colour, red first, hence the 4 * index below.
            const QByteArray rgba = reference.palettes[expected.palette].rgba;
            const QVector<QRgb> colours = coloursOf(set->remappedPalette(sprite->m_palette));
            for (int index : used) {
                // Colour 0 is the transparent one, so its red, green and blue are not compared.
                if (index == 0)
                    continue;
                const auto* c = reinterpret_cast<const uchar*>(rgba.constData()) + 4 * index;
                ASSERT_EQ(colours[index] & 0xFFFFFF, qRgb(c[0], c[1], c[2]) & 0xFFFFFF) << i << " colour " << index;
            }
        } else {
            // The emulator's bitmaps hold colours already multiplied by alpha, so the editor's
            // pixels are brought to that form first.
            const QImage premultiplied = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x) {
                    const QRgb a = reinterpret_cast<const QRgb*>(bitmap->constScanLine(y))[x];
                    const QRgb b = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y))[x];
                    // The four channels together may differ by 3, which allows for rounding: one
                    // off in red, green and blue passes, one off in alpha as well does not.
                    ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                                  + std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b)),
                              3)
                        << i << " at " << x << "," << y;
                }
        }
    }
}

// With no archives found the parameter list is empty, which GoogleTest would otherwise report as a
// failure of its own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SpriteSetContent);

// Catches missing archives, which the allowance above lets pass: at least 45 paths must be found.
TEST(SpriteSetContents, CoverFixturesAndCorpus)
{
    EXPECT_GE(archivePaths().size(), 17u + 28u);
}

// The paths are collected when the tests are registered, so the archives must be in place before
// the program starts.
INSTANTIATE_TEST_SUITE_P(Archives, SpriteSetContent, testing::ValuesIn(archivePaths()), EngineTest::fixtureTestName);

} // namespace
