// Fonts: every FNT and font definition of both fixture sets loads; colour banks, map lines,
// widths, the line breaking of bitmap texts and the error ring drawn with them.
#include "support/fixturefiles.h"
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mfontitem.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "support/gamefolder.h"
#include "support/ringtext.h"
#include "kv/render/offscreenrenderwidget.h"
#include "support/kvtest.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using Engine::MFont;
using Engine::MColor;
using Engine::MGraphicsSystem;
using Engine::MPointF;

// Fonts are given back through release(), not delete. unique_ptr does not call its deleter for
// null, so a failed load needs no extra check.
struct FontDeleter
{
    void operator()(MFont* font) const { font->release(); }
};
using FontPtr = std::unique_ptr<MFont, FontDeleter>;

// A height of 0 keeps the size from the definition; another height asks for the font at that size.
FontPtr load(const QString& path, int height = 0)
{
    return FontPtr(MFont::load(QFile::encodeName(path).constData(), height));
}

// FNT files, and the definitions that are FNT v2 texts.
std::vector<std::string> fontPaths()
{
    // Other definitions also end in .def, so those files are kept only if their text holds the
    // font section, compared in lower case.
    std::vector<std::string> paths;
    for (const std::string& path : EngineTest::fixtureFiles({QStringLiteral("*.fnt"), QStringLiteral("*.def")})) {
        const QString name = QString::fromStdString(path);
        if (!name.endsWith(QLatin1String(".def"), Qt::CaseInsensitive)
            || KVTest::readFile(name).toLower().contains("[fnt v2]"))
            paths.push_back(path);
    }
    return paths;
}

class FontFiles : public testing::TestWithParam<std::string>
{
protected:
    // Each load starts from a released graphics system, so that it does not depend on what an
    // earlier test left set up.
    void SetUp() override { MGraphicsSystem::release(); }
};

TEST_P(FontFiles, Load)
{
    const FontPtr font = load(QString::fromStdString(GetParam()));
    ASSERT_NE(font, nullptr);
    // Only bitmap fonts carry a glyph archive. It needs more than one sprite, and the width of "0"
    // shows that characters were really mapped to glyphs. For other types a successful load is
    // enough.
    if (font->m_type == MFont::BitmapFont) {
        ASSERT_NE(font->m_glyphs, nullptr);
        EXPECT_GT(font->m_glyphs->m_sprites->count(), 1u);
        EXPECT_GT(font->textWidth("0", -1), 0);
    }
}

// Without any font files the parameter list is empty, which gtest would report as a suite never
// instantiated. This allows it and leaves the complaint to the count in CoverBothSets.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FontFiles);

INSTANTIATE_TEST_SUITE_P(Fonts, FontFiles, testing::ValuesIn(fontPaths()), EngineTest::fixtureTestName);

TEST(Fonts, CoverBothSets)
{
    EXPECT_GE(fontPaths().size(), 7u + 5u + 13u);
}

TEST(Fonts, TheBinaryFormAndATrueTypeSubstitute)
{
    MGraphicsSystem::release();
    const FontPtr versus = load(KVTest::corpusPath("font/versus_p1.fnt"));
    ASSERT_NE(versus, nullptr);
    EXPECT_EQ(versus->m_proportional, 1);
    EXPECT_EQ(versus->characterWidth('A'), 12);
    EXPECT_EQ(versus->characterWidth(' '), 3);
    EXPECT_EQ(versus->textWidth("AB\nI", -1), 20);
    const Engine::MSprite* a = versus->glyph(0, 'B');
    ASSERT_NE(a, nullptr);
    const auto* image = static_cast<const QImage*>(a->bitmap().get());
    ASSERT_NE(image, nullptr);
    // Texture coordinates are fractions of the glyph sheet; times its width they give the pixel
    // column, so B starts at column 13.
    EXPECT_FLOAT_EQ(a->m_texCoords[0] * float(image->width()), 13.0f);

    const FontPtr system = load(KVTest::fixturePath("font/SYSTEM_FONT.def"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->m_type, MFont::TrueTypeFont);
    ASSERT_NE(system->m_qfont, nullptr);
    EXPECT_EQ(system->m_qfont->pixelSize(), 35);
    EXPECT_GT(system->textWidth("Korvane", -1), 0);
    const FontPtr sized = load(KVTest::fixturePath("font/SYSTEM_FONT.def"), 14);
    ASSERT_NE(sized, nullptr);
    // The cell width follows the requested height in proportion: 30 wide at 35 high becomes 14 *
    // 30 / 35 = 12 at 14 high.
    EXPECT_EQ(sized->m_size.width, 14 * 30 / 35);
}

// Truncated and damaged binary fonts load or give null, never leaving their buffers; one
// without its whole header is no font.
TEST(Fonts, TruncatedAndRandomFontFiles)
{
    MGraphicsSystem::release();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.fnt"));
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(114);
    for (const QString& source : {KVTest::fixturePath(QStringLiteral("font/f-4x6.fnt")),
                                  KVTest::corpusPath(QStringLiteral("font/versus_p1.fnt"))}) {
        const QByteArray whole = KVTest::readFile(source);
        ASSERT_GT(whole.size(), 64);
        for (int round = 0; round < 60; ++round) {
            // The remainder is below the size, so at least the last byte is always cut off, and
            // the result may even be empty.
            QByteArray bytes = whole.left(int(random() % std::uint32_t(whole.size())));
            const bool headerOnly = bytes.size() < 64;
            // Every third round is only cut; the others also have six random bytes written over.
            // The size does not change here, so the header check made above still holds.
            for (int k = 0; round % 3 != 0 && k < 6 && !bytes.isEmpty(); ++k)
                bytes[int(random() % std::uint32_t(bytes.size()))] = char(random());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            const FontPtr font = load(path);
            // Only a missing header has a certain result. In the other rounds the load may succeed
            // or fail, and the test is that it returns at all.
            if (headerOnly) {
                EXPECT_EQ(font, nullptr) << bytes.size();
            }
        }
    }
}

// FNT v2 values beside the fixture's glyph archive: the two value errors are logged with the
// value, other damage loads or gives null.
TEST(Fonts, DefinitionValuesAndDamagedDefinitions)
{
    MGraphicsSystem::release();
    QTemporaryDir dir;
    // The definitions name the archive without a folder, so it has to stand in the same folder as
    // they do.
    ASSERT_TRUE(QFile::copy(KVTest::fixturePath(QStringLiteral("font/f-4x6.sff")), dir.filePath(QStringLiteral("f-4x6.sff"))));
    const QString path = dir.filePath(QStringLiteral("font.def"));
    const auto loadText = [&](const QByteArray& text) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return load(path);
    };
    struct Case
    {
        const char* def;
        bool loads;
        const char* logged;
    };
    // The first row shows that the values are read without regard to case. The two wrong values
    // are logged by name, while a definition without an archive, or with one that does not exist,
    // only has to give null.
    const Case cases[] = {
        {"type = Bitmap\nbanktype = Sprite\nfile = f-4x6.sff", true, nullptr},
        {"type = bitmapz\nfile = f-4x6.sff", false, "Invalid font type: bitmapz\n"},
        {"banktype = palettes\nfile = f-4x6.sff", false, "Invalid font bank type: palettes\n"},
        {"type = bitmap", false, nullptr},
        {"file = missing.sff", false, nullptr},
    };
    for (const Case& c : cases) {
        const FontPtr font = loadText(QByteArray("[FNT v2]\n[Def]\nsize = 3,6\n") + c.def + '\n');
        EXPECT_EQ(font != nullptr, c.loads) << c.def;
        if (c.logged) {
            // The ring also holds the messages of earlier loads, so the text is searched for
            // anywhere in it and not only in the last line.
            EXPECT_NE(EngineTest::ringText(Engine::MLogger::clipboard()).find(c.logged), std::string::npos) << c.def;
        }
    }

    const QByteArray whole = KVTest::readFile(KVTest::fixturePath(QStringLiteral("font/f-4x6.def")));
    ASSERT_FALSE(whole.isEmpty());
    std::mt19937 random(214);
    for (int round = 0; round < 100; ++round) {
        // Here the remainder can equal the size, so some rounds may keep the whole text and others
        // nothing.
        QByteArray bytes = whole.left(int(random() % std::uint32_t(whole.size() + 1)));
        for (int k = 0; k < 6 && !bytes.isEmpty(); ++k)
            bytes[int(random() % std::uint32_t(bytes.size()))] = char(random());
        // The returned pointer is dropped and frees the font at once; only the load and the
        // release themselves are tested.
        loadText(bytes);
    }
}

// A text FNT v1 beside a 16 x 2 PCX of index i at column i.
class TextFont : public testing::Test
{
protected:
    void SetUp() override
    {
        MGraphicsSystem::release();
        QImage image(16, 2, QImage::Format_Indexed8);
        QVector<QRgb> table;
        // Entry i has red i and the sheet has index x in column x. The red of a drawn pixel
        // therefore tells which column of the sheet it came from.
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, 0, 0);
        image.setColorTable(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 16; ++x)
                image.scanLine(y)[x] = uchar(x);
        // The handwritten file is the fallback for when Qt refuses the format.
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("glyphs.pcx")), "PCX") || savePCX(image));
    }

    // Qt writes no PCX: the few bytes by hand, one literal or run of one a value.
    bool savePCX(const QImage& image)
    {
        QByteArray bytes(128, 0);
        bytes[0] = 10;
        bytes[2] = 1;
        bytes[3] = 8;
        bytes[8] = char(image.width() - 1);
        bytes[10] = char(image.height() - 1);
        bytes[65] = 1;
        bytes[66] = char(image.width());
        // PCX marks a run by setting the two highest bits of a byte. The indexes here stay below
        // 16, so each byte stands for itself and no run marks are needed.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                bytes += char(image.constScanLine(y)[x]);
        // The marker byte in front of the palette of 256 colours at the end of the file. Each
        // colour is three bytes, of which only the red is replaced by the index.
        bytes += char(12);
        for (int i = 0; i < 256; ++i)
            bytes += QByteArray::fromRawData("\0\0\0", 3).replace(0, 1, QByteArray(1, char(i)));
        QFile file(dir.filePath(QStringLiteral("glyphs.pcx")));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Stands beside glyphs.pcx, as the text names the sheet without a folder. The result is null
    // both when the file cannot be written and when the font does not load, so tests for a font
    // that loads check it first.
    FontPtr write(const char* text)
    {
        QFile file(dir.filePath(QStringLiteral("font.fnt")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            return nullptr;
        file.close();
        return load(file.fileName());
    }

    QTemporaryDir dir;
};

TEST_F(TextFont, TwelveColoursMakeSixteenBanksOfSixteen)
{
    // Twelve colours do not divide the palette evenly; the banks hold 16, and 256 / 16 makes 16 of
    // them. The map shows three forms of line: a character by its code (0x41 is A) with start and
    // width, a plain character with both, and one with neither.
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 12\nsize = 2,2\nspacing = 1,0\n"
                               "[Map]\n0x41 10 5\nb 3 7\nc\n");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->m_glyphs->m_palettes->count(), 16u);
    const auto* bank0 = static_cast<const QImage*>(font->m_glyphs->m_palettes->itemAt(0)->bitmap().get());
    ASSERT_NE(bank0, nullptr);
    // Bank 0 is entries 240 to 255, its first colour clear.
    EXPECT_EQ(qRed(bank0->pixel(1, 0)), 241);
    // Since red equals the index, the 241 at column 1 proves the bank's place in the palette.
    // Column 0 is the transparent colour.
    EXPECT_EQ(qAlpha(bank0->pixel(0, 0)), 0);
    EXPECT_EQ(font->characterWidth('A'), 5);
    EXPECT_EQ(font->characterWidth('b'), 7);
    // A line with neither start nor width takes the running sum and the cell width.
    EXPECT_EQ(font->characterWidth('c'), 2);
    // Each character adds its width and the spacing of 1, the last one too: 5 + 1 + 7 + 1 = 14.
    EXPECT_EQ(font->textWidth("Ab", -1), 14);
    // Sixteen colours fit into 4 bits a pixel.
    EXPECT_EQ(font->glyph(0, 'A')->m_depth, 4);
}

TEST_F(TextFont, AMapLineWithAStartAddsOnlyItsWidthToTheRunningSum)
{
    // The line for a has start 10 and width 5. The running sum takes only the 5, so b, which has
    // no start of its own, begins at column 5 and not at 15.
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 256\nsize = 2,2\n[Map]\na 10 5\nb\n");
    ASSERT_NE(font, nullptr);
    const Engine::MSprite* b = font->glyph(0, 'b');
    ASSERT_NE(b, nullptr);
    const auto* image = static_cast<const QImage*>(b->storedBitmap());
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(b->m_texCoords[0] * float(image->width()), 5.0f);
    EXPECT_EQ(font->characterWidth('b'), 2);
}

TEST_F(TextFont, FixedWidthAndBanksOfOne)
{
    // One colour a bank does not make 256 banks but a single one. As a fixed font it takes the
    // cell width of 3 for its characters.
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 1\nsize = 3,2\ntype = Fixed\n[Map]\nab\n");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_proportional, 0);
    EXPECT_EQ(font->m_glyphs->m_palettes->count(), 1u);
    EXPECT_EQ(font->characterWidth('a'), 3);
    // A colour count of 0 cannot be divided into banks and has to fail the load.
    EXPECT_EQ(write("[Def]\ncolors = 0\n[Map]\n"), nullptr);
}

// Draws inside a painter frame of the graphics system, clipped to the game's 22 x 40.
template <typename Draw>
QImage drawn(Draw draw)
{
    // The graphics system draws through this widget for the length of one picture. The renderer is
    // a global that outlives the widget, so it is detached again before the widget goes.
    KV::OffScreenRenderWidget target(false, QSize(64, 40));
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{64, 40});
    // The edges of the rectangle are included, so 0 to 21 is 22 columns.
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 21, 39});
    QImage picture(64, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is returned; an image should not be
        // handed on while a painter is still active on it.
        QPainter painter(&picture);
        MGraphicsSystem::beginFrame(&painter);
        draw();
        MGraphicsSystem::endFrame();
    }
    target.setRenderer(nullptr);
    return picture;
}

TEST_F(TextFont, LinesBreakAtWordsOrAtTheLastCharacterThatFits)
{
    // Cells of 2 with spacing 1: seven characters take 20 units, eight 23; the clip allows 21.
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 256\nsize = 2,2\nspacing = 1,0\n"
                               "type = fixed\n[Map]\nh\ne\nl\no\nw\nr\nd\n");
    ASSERT_NE(font, nullptr);
    MGraphicsSystem::TextDrawInfo info;
    info.font = font.get();
    Engine::MRenderPacket packet;
    packet.posY = 5;
    const Engine::MRect clip{0, 0, 21, 39};
    // Mode 2 breaks at words, mode 1 at characters and mode 0 not at all. The line counter left by
    // the drawing shows it: 2 after a break, otherwise 1.
    for (int mode : {2, 1, 0}) {
        drawn([&] { MGraphicsSystem::drawTextEx(info, mode, "hello world", packet, clip); });
        EXPECT_EQ(Engine::g_textCurrLine, mode == 0 ? 1 : 2) << mode;
    }
    // Word breaking leaves "w" off the first line, character breaking keeps it there.
    const QImage words = drawn([&] { MGraphicsSystem::drawTextEx(info, 2, "hello world", packet, clip); });
    const QImage characters = drawn([&] { MGraphicsSystem::drawTextEx(info, 1, "hello world", packet, clip); });
    // Characters start every 3 units, so the w of "hello w" is the seventh and covers columns 18
    // and 19. The second column is looked at because the first column of a glyph may be index 0,
    // which cannot be told from the background.
    EXPECT_EQ(words.pixel(19, 4), qRgb(0, 0, 0));
    EXPECT_NE(characters.pixel(19, 4), qRgb(0, 0, 0));

    // Three characters start at 0, 3 and 6, so column 7 belongs to the last one drawn and column
    // 10 to the fourth, which the limit leaves out. A limit of 0 draws nothing rather than the
    // whole text.
    const QImage limited = drawn([&] { MGraphicsSystem::drawTextLineEx(info, "hellow", 3, packet, clip); });
    EXPECT_NE(limited.pixel(7, 4), qRgb(0, 0, 0));
    EXPECT_EQ(limited.pixel(10, 4), qRgb(0, 0, 0));
    const QImage none = drawn([&] { MGraphicsSystem::drawTextLineEx(info, "hellow", 0, packet, clip); });
    EXPECT_EQ(none.pixel(1, 4), qRgb(0, 0, 0));

    // Right-aligned lines end at the packet's x.
    info.alignment = MFont::Right;
    packet.posX = 20;
    // Both lines are aligned on their own: the short "l" ends at the same x as "he". The second
    // line is one cell height of 2 lower, on row 6 instead of 4.
    const QImage right = drawn([&] { MGraphicsSystem::drawTextEx(info, 0, "he\nl", packet, clip); });
    EXPECT_NE(right.pixel(18, 4), qRgb(0, 0, 0));
    EXPECT_NE(right.pixel(18, 6), qRgb(0, 0, 0));
    EXPECT_EQ(right.pixel(20, 4), qRgb(0, 0, 0));
}

TEST_F(TextFont, TheErrorRingDrawsItsLastLinesDownTheScreen)
{
    // Glyphs of index 8 (a) and 12 (c); lines 3 apart; from x 10 the clip allows "ab " only.
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 256\nsize = 2,2\nspacing = 1,1\n"
                               "[Map]\na 8 2\nb 10 2\nc 12 2\nd 14 2\n");
    ASSERT_NE(font, nullptr);
    Engine::MErrorClipboard* ring = Engine::MErrorClipboard::create(8, 16, false);
    ASSERT_NE(ring, nullptr);
    ring->append("ab ab\ncd\nab");
    // Set to something other than 0, so that the check further down can see that drawing the ring
    // leaves the global mode as it was.
    Engine::g_textMode = 1;
    // The red of the glyph starting at x 10 on each row of the glyphs' tops.
    const auto column = [&](int last) {
        const QImage picture = drawn([&] { ring->draw(5, last, font.get()); });
        std::vector<int> reds;
        for (int y = 4; y <= 16; y += 3)
            reds.push_back(qRed(picture.pixel(10, y)));
        return reds;
    };
    // The first line wraps at its space and takes two lines; the current line comes last.
    EXPECT_EQ(column(-1), (std::vector<int>{8, 8, 12, 8, 0}));
    // With 1 only one line before the current one is drawn: "cd" and "ab". The -1 above sets no
    // such limit.
    EXPECT_EQ(column(1), (std::vector<int>{12, 8, 0, 0, 0}));
    EXPECT_EQ(Engine::g_textMode, 1);
    // An empty current line draws nothing.
    ring->append("\n");
    // The line break made an empty current line, so the one line before it, "ab", is all that
    // shows.
    EXPECT_EQ(column(1), (std::vector<int>{8, 0, 0, 0, 0}));
    ring->release();
    // Other tests draw with the same global mode.
    Engine::g_textMode = 0;
}

TEST_F(TextFont, AScreenTextItemDrawsWithTheGamesFontAndScreenScale)
{
    const FontPtr font = write("[Def]\nsprites = glyphs.pcx\ncolors = 256\nsize = 2,2\nspacing = 1,1\n"
                               "[Map]\na 8 2\n");
    ASSERT_NE(font, nullptr);
    // Declared after the font, so the block that holds a plain pointer to the font is gone before
    // the font is released.
    FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
    scope.block().motifFonts[2] = font.get();
    scope.block().motifScale = 2;
    // The expected picture, drawn with the numbers already worked out: a screen scale of 2 turns
    // the item's point 3, 1 into 6, 2 and doubles the glyphs.
    const auto direct = [&](MColor color) {
        return drawn([&] { MGraphicsSystem::drawText(MPointF{6, 2}, MPointF{2, 2}, font.get(), 0, 1, color, "a"); });
    };
    const QImage black = drawn([] {});
    Engine::MFontItem item;
    item.font = 2;
    item.alignment = 1;
    // Components outside 0..255 draw as 255.
    item.red = 300;
    item.green = -5;
    const auto viaItem = [&] { return drawn([&] { MGraphicsSystem::drawText(Engine::MPoint{3, 1}, item, "a"); }); };
    EXPECT_EQ(viaItem(), direct(Engine::mColor(255, 255, 255)));
    // Guards the comparison above, which two empty pictures would also pass.
    EXPECT_NE(viaItem(), black);
    // A value inside the range is used as it is, while green is still -5 and goes on drawing as
    // 255.
    item.red = 128;
    EXPECT_EQ(viaItem(), direct(Engine::mColor(128, 255, 255)));

    // No such slot, or the fight screen's slot without a fight screen, draws nothing.
    for (int slot : {-1, 3, 10}) {
        item.font = slot;
        EXPECT_EQ(viaItem(), black) << slot;
    }
    // Slot 2 is filled in the motif's fonts, but the flag sends the lookup to the fight screen's
    // fonts, so nothing may be drawn from the motif's.
    item.font = 2;
    item.fightFont = true;
    EXPECT_EQ(viaItem(), black);
}

} // namespace
