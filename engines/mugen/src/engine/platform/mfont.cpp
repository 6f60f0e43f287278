/*
 * Turns a font file into an MFont and measures text with it. Loading first looks for the binary
 * header; without it the whole file is read as text, where an "fnt v2" section picks the newer
 * reader and its absence the older one. The older reader cuts one sheet image into glyph sprites
 * by a character map, while the newer one takes a ready sprite file or creates a Qt font.
 * Measuring then works from the widths of the glyph sprites or asks the Qt font. A failed step
 * gives up the half-built font, whose destructor releases what it had gained.
 */
#include "mfont.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/platform/truetypefont.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"

#include <QFont>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Engine {

namespace {

constexpr std::size_t FntHeaderBytes = 64;

using FilePtr = std::unique_ptr<MFile, void (*)(MFile*)>;

FilePtr openFile(const char* name, const char* mode)
{
    // MFile objects made by create() end through release(), so the pointer carries that as its
    // deleter. On failure a null pointer is returned, for which unique_ptr runs no deleter.
    FilePtr file(MFile::create(), [](MFile* f) { f->release(); });
    if (!file || !file->open(name, mode))
        return FilePtr(nullptr, [](MFile*) {});
    return file;
}

// Assembled byte by byte, so neither the host's byte order nor alignment matters: 00 01 00 00
// gives 0x100.
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Keeps the last separator of either kind: "data/big.fnt" gives "data/", a bare name an empty
// folder.
std::string folderOf(const char* name)
{
    std::string folder(name);
    const std::size_t slash = folder.find_last_of("/\\");
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder;
}

// Rounds up to a power of two, at most 256: 20 gives 32 and 300 gives 256. A count of 1 means 256,
// and a negative one becomes a huge unsigned value that ends at 256 too.
unsigned powerOfTwoColours(int colors)
{
    if (colors == 1)
        return 256;
    unsigned count = 1;
    while (count < unsigned(colors) && count < 256)
        count <<= 1;
    return count;
}

// Two integers "%i,%i" of a key; both stay as they are when absent.
void readPair(MTextFile& text, const char* key, std::int32_t& a, std::int32_t& b)
{
    // Starting from the current values lets a key with a single number change a alone: b is then
    // written back unchanged.
    int x = a;
    int y = b;
    if (text.parameterVariadicValue(key, "%i,%i", &x, &y) >= 1) {
        a = x;
        b = y;
    }
}

} // namespace

MFont::~MFont()
{
    if (m_glyphs)
        m_glyphs->release();
    destroyFont(m_qfont);
}

void MFont::release()
{
    delete this;
}

MFont* MFont::load(const char* fileName, int height)
{
    FilePtr file = openFile(fileName, "rb");
    if (!file)
        return nullptr;
    std::uint8_t header[FntHeaderBytes] = {};
    const std::size_t read = file->read(header, 1, sizeof header);
    std::unique_ptr<MFont, void (*)(MFont*)> font(new MFont, [](MFont* f) { f->release(); });
    const std::string folder = folderOf(fileName);
    // Twelve bytes take in the literal's closing zero, so the file must have it as well. A file
    // shorter than the header cannot match and is tried as text.
    if (read == sizeof header && std::memcmp(header, "ElecbyteFnt", 12) == 0) {
        if (u32(header + 12) != 0x00000100)
            return nullptr;
        const std::uint32_t imageOffset = u32(header + 16);
        const std::uint32_t imageLength = u32(header + 20);
        const std::uint32_t textOffset = u32(header + 24);
        const qint64 size = file->size();
        // Both offsets must lie inside the file, which also keeps size - imageOffset below above
        // zero.
        if (textOffset >= size || imageOffset >= size || !file->seek(textOffset, MFile::SeekStart))
            return nullptr;
        std::unique_ptr<MTextFile, void (*)(MTextFile*)> text(MTextFile::create(), [](MTextFile* t) { t->release(); });
        if (!text || !text->load(*file, MTextFile::KeepNothing))
            return nullptr;
        // The image ends where its length, the text part or the file says.
        std::uint64_t length = std::min<std::uint64_t>(imageLength ? imageLength : std::uint64_t(size), size - imageOffset);
        // With size 5000, image at 64, no stated length and text at 4000, the length goes from
        // 5000 to 4936 (the rest of the file) and here to 3936.
        if (textOffset > imageOffset)
            length = std::min<std::uint64_t>(length, textOffset - imageOffset);
        auto* image = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(std::max<std::uint64_t>(length, 1))));
        if (!image || !file->seek(imageOffset, MFile::SeekStart) || file->read(image, 1, std::size_t(length)) != length) {
            MMemory::free(image);
            return nullptr;
        }
        // The block passes to imageFile, which frees it with MMemory::free on closing; hence the
        // allocation through MMemory, and no free on the paths below.
        MFile imageFile;
        imageFile.open(image, std::size_t(length), true);
        if (!font->readV1Text(*text, folder.c_str(), &imageFile))
            return nullptr;
        return font.release();
    }
    // Reading the header moved the position, and the text form starts at the first byte.
    if (!file->seek(0, MFile::SeekStart))
        return nullptr;
    std::unique_ptr<MTextFile, void (*)(MTextFile*)> text(MTextFile::create(), [](MTextFile* t) { t->release(); });
    if (!text || !text->load(*file, MTextFile::KeepNothing))
        return nullptr;
    const bool ok = text->selectSectionLocalized("fnt v2") ? font->readV2(*text, folder.c_str(), height)
                                                           : font->readV1Text(*text, folder.c_str(), nullptr);
    return ok ? font.release() : nullptr;
}

// Needs a "def" section and then a "map" section. What it stores in the font before failing is
// left for the destructor.
bool MFont::readV1Text(MTextFile& text, const char* folder, MFile* image)
{
    if (!text.selectSection("def"))
        return false;
    const int colors = text.parameterValueAsInt("colors", 0);
    // A missing key reads as 0 too, so the colour count is required.
    if (colors == 0)
        return false;
    const unsigned colorCount = powerOfTwoColours(colors);
    char sprites[256] = {};
    // Keeps the sheet's file open for as long as image points to it.
    FilePtr own(nullptr, [](MFile*) {});
    if (!image && text.parameterValueAsString("sprites", sprites, sizeof sprites) && sprites[0]) {
        char path[1024];
        if (!MFile::absoluteFileName(path, sizeof path, sprites, folder))
            return false;
        own = openFile(path, "r");
        if (!own)
            return false;
        image = own.get();
    }
    // With neither a passed image nor a "sprites" key, m_glyphs stays null and buildGlyphs refuses
    // the font.
    if (image) {
        m_glyphs = MSprites::fromImage(image, colorCount);
        if (!m_glyphs)
            return false;
    }
    readPair(text, "offset", m_offset.x, m_offset.y);
    readPair(text, "size", m_size.width, m_size.height);
    readPair(text, "spacing", m_spacing.x, m_spacing.y);
    // The sign is turned for version 1 only; readV2 keeps the offset as written.
    m_offset.y = -m_offset.y;
    const char* type = text.parameterValue("type");
    m_proportional = !type || !*type || type[0] == 'v' || type[0] == 'V';

    if (!text.selectSection("map"))
        return false;
    // A width left at 0 marks a code the map does not mention, and buildGlyphs makes no glyph for
    // it.
    int starts[128] = {};
    int widths[128] = {};
    int sum = 0;
    while (const char* line = text.nextParameter()) {
        // The signed cast makes bytes from 0x80 up negative, so they fail the range check below
        // but still widen the running sum.
        int code = static_cast<signed char>(line[0]);
        const char* rest = line + 1;
        // "0x41" names code 65. The hex digit test leaves a line such as "0 12" to mean the
        // character 0 itself.
        if (line[0] == '0' && (line[1] == 'x' || line[1] == 'X') && std::isxdigit(static_cast<unsigned char>(line[2]))) {
            char* end = nullptr;
            code = int(std::strtol(line + 2, &end, 16));
            rest = end;
        }
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        int start = sum;
        int width = m_size.width;
        // With a cell width of 8, the lines "A", "B 20 5" and "C" give A start 0 width 8, B start
        // 20 width 5 and C start 13 width 8. Fixed-width fonts ignore the numbers and step by the
        // cell.
        if (m_proportional) {
            const int values = std::sscanf(rest, "%i %i", &start, &width);
            if (values < 1)
                start = sum;
            if (values < 2)
                width = m_size.width;
        }
        // A start of its own does not move the running sum: only the width adds to it.
        sum += width;
        if (code >= 0 && code < 128) {
            starts[code] = start;
            widths[code] = width;
        }
    }
    return buildGlyphs(colorCount, starts, widths);
}

// Expects the whole sheet as the first sprite. Glyphs are copies of its record with narrower
// texture coordinates, so they share one bitmap; they go in under group 0 with the character code
// as number.
bool MFont::buildGlyphs(unsigned colorCount, const int (&starts)[128], const int (&widths)[128])
{
    if (!m_glyphs)
        return false;
    // A font without a cell size counts as loaded, but gets no banks and no glyphs.
    if (m_size.width == 0 || m_size.height == 0)
        return true;
    MGroupedMap<MPalette>& palettes = *m_glyphs->m_palettes;
    MGroupedMap<MSprite>& sprites = *m_glyphs->m_sprites;
    if (sprites.count() == 0 || palettes.count() == 0)
        return false;
    MSprite* image = sprites.itemAt(0);
    // With 16 colours, bank 0 takes entries 240 to 255, bank 1 takes 224 to 239, and so on down to
    // bank 15 with 0 to 15. A 256-colour font keeps its palette whole.
    if (colorCount <= 255) {
        // Bank k: the colourCount colours from entry 256 - (k + 1) colourCount, the first clear.
        MPalette source = *palettes.itemAt(0);
        palettes.removeAt(0);
        const MHiColor* colours = source.colors();
        int made = 0;
        int numbers = 0;
        for (int k = 0; 256 - (k + 1) * int(colorCount) >= 0; ++k, ++numbers) {
            MHiColor bank[256] = {};
            if (colours)
                std::memcpy(bank, colours + 256 - (k + 1) * int(colorCount), colorCount * sizeof(MHiColor));
            bank[0].a = 0;
            MPalette palette(bank, colorCount, MPalette::CopyColors);
            if (palette.m_data && palettes.add(0, k, palette) >= 0)
                ++made;
            else
                palette.destroy();
        }
        source.destroy();
        // All banks must have gone in, and nothing but them may be in the map: a sheet that came
        // with further palettes is refused.
        if (made != numbers || unsigned(made) != palettes.count())
            return false;
        unsigned depth = 0;
        // The depth is the exponent of the colour count: 16 colours give 4.
        while ((1u << depth) < colorCount)
            ++depth;
        image->m_depth = std::uint16_t(depth);
    }
    // Taken after the depth is set, so the glyphs inherit it.
    const MSprite copy = *image;
    // The full sheet width is the divisor for texture coordinates. Without a stored bitmap it is
    // worked back from the sprite: width 100 at scale 1 with a right coordinate of 0.5 means 200.
    const float width = image->storedBitmap() ? float(MGraphicsSystem::bitmapWidth(image->storedBitmap()))
                                        : float(image->m_width) / (image->m_scaleX * image->m_texCoords[2]);
    for (int i = 0; i < 128; ++i) {
        if (widths[i] <= 0)
            continue;
        MSprite glyph = copy;
        // The sheet sprite alone keeps ownership of the shared data; a glyph with the flag would
        // free it again.
        glyph.m_storage = std::uint16_t(copy.m_storage & ~MSprite::OwnsData);
        glyph.m_width = widths[i];
        // On a sheet 200 wide, start 20 and width 5 give 0.1 to 0.125.
        glyph.m_texCoords[0] = float(starts[i]) / width;
        glyph.m_texCoords[2] = float(starts[i] + widths[i]) / width;
        glyph.m_palette = palettes.find(0, 0);
        if (sprites.add(0, i, glyph) < 0)
            return false;
    }
    return true;
}

bool MFont::readV2(MTextFile& text, const char* folder, int height)
{
    // Has to come before "def" is selected, because the name is read from the "fnt v2" section.
    text.parameterValueAsQuotedString("name", m_name, sizeof m_name, false);
    if (!text.selectSection("def"))
        return false;
    char value[256] = {};
    m_type = BitmapFont;
    if (text.parameterValueAsString("type", value, sizeof value)) {
        // strcmp_ci is true on a match, unlike strcmp. A missing type means bitmap, while an
        // unknown one fails the load.
        if (strcmp_ci(value, "truetype")) {
            m_type = TrueTypeFont;
        } else if (!strcmp_ci(value, "bitmap")) {
            MLogger::log(3, "Invalid font type: %s\n", value);
            return false;
        }
    }
    m_bankType = PaletteBanks;
    if (text.parameterValueAsString("banktype", value, sizeof value)) {
        if (strcmp_ci(value, "sprite")) {
            m_bankType = SpriteBanks;
        } else if (!strcmp_ci(value, "palette")) {
            MLogger::log(3, "Invalid font bank type: %s\n", value);
            return false;
        }
    }
    readPair(text, "offset", m_offset.x, m_offset.y);
    readPair(text, "size", m_size.width, m_size.height);
    readPair(text, "spacing", m_spacing.x, m_spacing.y);
    m_blend = text.parameterValueAsInt("blend", 0);
    char file[256] = {};
    if (!text.parameterValueAsString("file", file, sizeof file) || !file[0])
        return false;
    if (m_type == TrueTypeFont) {
        int pixels = m_size.height;
        if (height != 0) {
            // Must run before the height is replaced: an 8 by 16 cell asked for at height 20
            // becomes 20 * 8 / 16 = 10 wide, and never less than 1.
            if (m_size.height != 0)
                m_size.width = std::max(1, height * m_size.width / m_size.height);
            m_size.height = height;
            pixels = height;
        }
        m_qfont = createFont(file, folder, pixels, m_blend != 0);
        return m_qfont != nullptr;
    }
    char path[1024];
    if (!MFile::absoluteFileName(path, sizeof path, file, folder))
        return false;
    // The sprite file already holds separate glyphs, so nothing is cut here and the requested
    // height has no effect.
    m_glyphs = MSprites::fromFile(path, nullptr);
    return m_glyphs != nullptr;
}

void MFont::load(MTextFile& text, const char* const* folders, MFont** fonts)
{
    // Stands in for a null list, so that each name is still tried once.
    static const char* const noFolders[] = {"", nullptr};
    if (!folders)
        folders = noFolders;
    for (int i = 0; i < 10; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "font%i.height", i);
        const int height = text.parameterValueAsInt(key, 0);
        std::snprintf(key, sizeof key, "font%i", i);
        char name[256] = {};
        if (!text.parameterValueAsString(key, name, sizeof name) || !name[0])
            continue;
        MFont* loaded = nullptr;
        if (name[1] == ':') {
            loaded = load(name, height);
        } else {
            // The first folder whose file really loads wins; a file that exists but cannot be read
            // as a font lets the next folder have its turn.
            for (const char* const* folder = folders; *folder && !loaded; ++folder) {
                char path[1024];
                if (MFile::absoluteFileName(path, sizeof path, name, *folder))
                    loaded = load(path, height);
            }
        }
        // A named font that loads nowhere stores null, whereas an entry without a name was skipped
        // above.
        fonts[i] = loaded;
    }
}

const MSprite* MFont::glyph(int bank, int code) const
{
    if (!m_glyphs)
        return nullptr;
    // The bank picks the sprite group only with sprite banks; with palette banks the glyph is the
    // same for any bank.
    const int slot = m_glyphs->m_sprites->find(m_bankType == SpriteBanks ? bank : 0, code);
    return slot >= 0 ? m_glyphs->m_sprites->itemAt(slot) : nullptr;
}

int MFont::characterWidth(char c) const
{
    if (m_type == TrueTypeFont) {
        const char text[2] = {c, 0};
        return fontTextWidth(m_qfont, text);
    }
    if (c == ' ')
        return m_size.width;
    // Widths come from bank 0 whatever bank is drawn. A code without a glyph measures 0, though
    // textWidth still adds the spacing for it.
    const MSprite* g = glyph(0, static_cast<signed char>(c));
    return g ? g->m_width : 0;
}

int MFont::textWidth(const char* text, int length) const
{
    if (!text)
        return 0;
    // A given length is not checked against the text's end, so it must not run past it.
    const int n = length < 0 ? int(std::strlen(text)) : length;
    if (n < 1)
        return 0;
    int widest = 0;
    if (m_type == TrueTypeFont) {
        for (int start = 0; start <= n;) {
            int end = start;
            while (end < n && text[end] != '\n')
                ++end;
            // TrueType lines are measured whole, not as a sum of characters; bytes after the first
            // 4095 of a line do not count.
            char line[4096];
            const int count = std::min(end - start, 4095);
            std::memcpy(line, text + start, std::size_t(count));
            line[count] = 0;
            widest = std::max(widest, fontTextWidth(m_qfont, line));
            start = end + 1;
        }
        return widest;
    }
    int width = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] == '\n') {
            widest = std::max(widest, width);
            width = 0;
            continue;
        }
        // Spacing follows the last character as well: two 8-wide glyphs with spacing 1 measure 18.
        width += characterWidth(text[i]) + m_spacing.x;
    }
    return std::max(widest, width);
}

} // namespace Engine
