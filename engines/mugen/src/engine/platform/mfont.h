#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

#include <cstdint>

class QFont;

namespace Engine {

class MFile;
class MSprites;
class MTextFile;

// One loaded font: a bitmap font (glyph sprites with palette or sprite colour banks) from
// an FNT version 1 file, its text form or an FNT version 2 text, or a TrueType font family.
class MFont
{
public:
    enum AlignmentType { Right = -1, Center = 0, Left = 1 };
    enum Type { BitmapFont = 0, TrueTypeFont = 1 };
    enum BankType { PaletteBanks = 0, SpriteBanks = 1 };

    // The font in the file, or null; `height` (pixels, 0 for the file's own) sizes a
    // TrueType font.
    static MFont* load(const char* fileName, int height);
    // The fonts "font0" to "font9" of the text's current section into fonts[0..9], each
    // tried against the null-ended folders in order (null: as given); entries without a
    // name stay as they are.
    static void load(MTextFile& text, const char* const* folders, MFont** fonts);
    void release();

    // A space's or an unmapped character's width is the cell's.
    int characterWidth(char c) const;
    // The widest line's width; `length` below 0 runs to the end of the text.
    int textWidth(const char* text, int length) const;
    // The glyph sprite of a code in a bank (sprite banks) or null.
    const struct MSprite* glyph(int bank, int code) const;

    std::int32_t m_type = BitmapFont;
    std::int32_t m_bankType = PaletteBanks;
    MPoint m_offset;
    MSize m_size;
    std::int32_t m_proportional = 1;
    MPoint m_spacing;
    std::int32_t m_blend = 0;
    MSprites* m_glyphs = nullptr;
    QFont* m_qfont = nullptr;
    char m_name[64] = {};

private:
    MFont() = default;
    ~MFont();
    MFont(const MFont&) = delete;
    MFont& operator=(const MFont&) = delete;

    // The version 1 description; its glyph image is `image` (the binary form's) or the file
    // its "sprites" key names.
    bool readV1Text(MTextFile& text, const char* folder, MFile* image);
    bool buildGlyphs(unsigned colorCount, const int (&starts)[128], const int (&widths)[128]);
    bool readV2(MTextFile& text, const char* folder, int height);
};

} // namespace Engine
