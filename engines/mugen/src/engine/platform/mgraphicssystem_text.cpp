// The graphics system's text drawing: line breaking, alignment, colour banks and glyphs.
#include "mgraphicssystem.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfont.h"
#include "engine/platform/msprites.h"
#include "engine/platform/truetypefont.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mfontitem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Engine {

// Breaks texts into lines and draws them with bitmap or TrueType fonts. The drawText overloads
// reduce their arguments to a packet, a font and a colour and meet in the packet form, which calls
// drawTextEx with the global mode. For the wrapping modes that function measures each line with
// lineLength; drawTextLineEx then aligns and draws it, through fontDraw or glyph by glyph through
// sprDraw. Bitmap glyphs get their colour from a palette effect built on s_prevPalFX, so bitmap
// text has to enter through the packet form, which saves it.
int g_textMode = 0;
int g_textCurrLine = 0;

namespace {

// The palette effect in force when a bitmap-font text started.
const MPalFXInfo* s_prevPalFX = nullptr;

bool isBreak(char c)
{
    return c == ' ' || c == '-';
}

// The length of the next line from `text` (at least 1) that fits `width` font units.
int lineLength(const MFont& font, int mode, const char* text, float width)
{
    const int n = int(std::strlen(text));
    if (font.m_type == MFont::TrueTypeFont) {
        int candidate = 0;
        while (candidate < n && text[candidate] != '\n')
            ++candidate;
        if (candidate < n)
            ++candidate;
        // Starts at 1 so that a character wider than the whole line is still consumed and the
        // caller moves on.
        int fits = 1;
        int lastBreak = 0;
        for (int length = 1; length <= candidate; ++length) {
            if (float(font.textWidth(text, length)) > width)
                break;
            fits = length;
            if (isBreak(text[length - 1]))
                lastBreak = length;
        }
        // With "ab cd" and room for four characters, the last break is after the space, so 3 is
        // returned and "cd" starts the next line. A word without a break before the limit is cut
        // where it stops fitting.
        if (mode == 2 && fits < candidate && lastBreak > 0)
            return lastBreak;
        return fits;
    }
    const int cell = font.m_size.width + font.m_spacing.x;
    float h = 0;
    int i = 0;
    bool overflowed = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++i;
            break;
        }
        // A tab moves to the next multiple of four cells: with a cell of 8, h 10 becomes 32 and h
        // 40 becomes 64. The test on cell also keeps the division from a zero divisor.
        if (c == '\t' && cell > 0) {
            h = float(cell * 4 * ((int(h) / cell) / 4 + 1));
        } else {
            h += float(font.characterWidth(c));
        }
        // Tested before the spacing is added, so the gap after the last character never causes an
        // overflow.
        if (h > width) {
            // The space that did not fit is consumed with this line, so the next one does not
            // begin with it.
            if (mode == 1 && c == ' ') {
                ++i;
            }
            overflowed = true;
            break;
        }
        h += float(font.m_spacing.x);
    }
    // Here i is the index of the character that did not fit. If it is inside a word, the cut moves
    // back to just after the nearest break: in "ab cd" an overflow at index 4 gives 3. Without an
    // earlier break the word is cut at i.
    if (mode == 2 && overflowed && i < n) {
        const char c = text[i];
        if (!isBreak(c) && c != 127) {
            int back = i;
            while (back > 0 && !isBreak(text[back - 1]))
                --back;
            if (back > 0)
                i = back;
        }
    }
    // A first character that is too wide leaves i at 0, and returning that would keep the loop in
    // drawTextEx on the same spot forever.
    return std::max(i, 1);
}

void setTint(const MPalFXInfo* effect)
{
    MGraphicsSystem::setPaletteFX(effect);
}

} // namespace

void MGraphicsSystem::drawText(const MRenderPacket& packet, const MFont* font, int bank, int alignment, MColor color,
                               const char* text)
{
    if (!font || !text)
        return;
    if (font->m_type == MFont::TrueTypeFont) {
        resetStateForBitmap();
        setProjectionMode(false);
    } else {
        // Only bitmap fonts need this, because fontDraw takes the colour as an argument.
        s_prevPalFX = m_userPalFX;
    }
    TextDrawInfo info;
    info.font = font;
    info.bank = bank;
    info.alignment = alignment;
    info.color = color;
    drawTextEx(info, g_textMode, text, packet, m_clipRect);
    if (font->m_type != MFont::TrueTypeFont)
        setTint(s_prevPalFX);
}

void MGraphicsSystem::drawText(MPointF position, MPointF scale, const MFont* font, int bank, int alignment,
                               MColor color, const char* text)
{
    MRenderPacket packet;
    packet.posX = position.x;
    packet.posY = position.y;
    packet.scaleX = scale.x;
    packet.scaleY = scale.y;
    drawText(packet, font, bank, alignment, color, text);
}

void MGraphicsSystem::drawText(MPointF position, const MFont* font, int bank, int alignment, MColor color,
                               const char* text, MPointF scale)
{
    drawText(position, scale, font, bank, alignment, color, text);
}

namespace {

// The font slot an item names; null outside 0..9, without the game or its fight screen.
const MFont* itemFont(const MFontItem& item)
{
    if (!g_system || item.font < 0 || item.font > 9)
        return nullptr;
    if (!item.fightFont)
        return g_system->motifFonts[item.font];
    return g_system->fightScreen ? g_system->fightScreen->fonts[item.font] : nullptr;
}

// A component outside 0 to 255 becomes full intensity and is not clamped to the nearer end: -1
// gives 255, not 0.
unsigned itemComponent(std::int32_t value)
{
    return value < 0 || value > 255 ? 255u : unsigned(value);
}

} // namespace

void MGraphicsSystem::drawText(MPoint position, const MFontItem& item, const char* text)
{
    const MFont* font = itemFont(item);
    if (!font)
        return;
    // The game system exists at this point, since itemFont returns null without it.
    const float scale = g_system->motifScale;
    const MColor color = mColor(itemComponent(item.red), itemComponent(item.green), itemComponent(item.blue));
    drawText(MPointF{position.x * scale, position.y * scale}, MPointF{scale, scale}, font, item.bank,
             item.alignment, color, text);
}

void MGraphicsSystem::drawTextFmt(MPointF position, const MFont* font, int bank, int alignment, MColor color,
                                  const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to 4095 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    drawText(position, MPointF{1, 1}, font, bank, alignment, color, text);
}

void MGraphicsSystem::drawTextEx(const TextDrawInfo& info, int mode, const char* text, const MRenderPacket& packet,
                                 MRect clip)
{
    g_textCurrLine = 0;
    // The whole text goes down in one call, which splits it at line feeds itself; the line count
    // is set to 1 however many lines that makes.
    if (mode == 0) {
        drawTextLineEx(info, text, -1, packet, clip);
        g_textCurrLine = 1;
        return;
    }
    const MFont& font = *info.font;
    const float width = std::floor(float(clip.x2) - packet.posX / packet.scaleX);
    MRenderPacket line = packet;
    for (const char* p = text; *p;) {
        const int length = std::min(lineLength(font, mode, p, width), int(std::strlen(p)));
        int drawn = length;
        // The space at the wrap is left undrawn so that its width does not shift centred or
        // right-aligned lines; p still moves past it by the full length.
        if (mode == 2 && drawn > 1 && p[drawn - 1] == ' ')
            --drawn;
        drawTextLineEx(info, p, drawn, line, clip);
        line.posY += float(font.m_size.height + font.m_spacing.y) * packet.scaleY;
        ++g_textCurrLine;
        p += length;
    }
}

void MGraphicsSystem::drawTextLineEx(const TextDrawInfo& info, const char* text, int maxCharacters,
                                     const MRenderPacket& packet, MRect clip)
{
    const MFont* font = info.font;
    const float sx = packet.scaleX;
    const float sy = packet.scaleY;
    // Scales must be positive, so mirrored text cannot be asked for through a negative scale.
    if (!font || sx <= 0 || sy <= 0 || !text || !*text || maxCharacters == 0)
        return;
    MRenderPacket p = packet;
    const float step = sy * float(font->m_size.height + font->m_spacing.y);
    float lineY = p.posY;
    // A negative value means no limit; it is never reduced, so the loop then ends only at the end
    // of the text or at the clip's bottom.
    int left = maxCharacters;
    const char* line = text;
    while (*line && left != 0) {
        // A line whose top would start at or below the clip's bottom is not drawn.
        if (lineY - sy * float(font->m_size.height) + 1 >= float(clip.y2))
            break;
        int length = 0;
        while (line[length] && line[length] != '\n' && (left < 0 || length < left))
            ++length;
        float x = packet.posX;
        if (info.alignment != MFont::Left) {
            const float w = float(font->textWidth(line, length)) * sx;
            x -= info.alignment == MFont::Right ? w : w / 2;
        }
        if (font->m_type == MFont::TrueTypeFont) {
            // The line is copied because it usually ends inside the text, without a terminator;
            // beyond 4095 characters it is cut.
            char buffer[4096];
            const int count = std::min(length, 4095);
            std::memcpy(buffer, line, std::size_t(count));
            buffer[count] = 0;
            fontDraw(font->m_qfont, buffer,
                     info.color, MPointF{x + float(font->m_offset.x) * sx, float(font->m_offset.y - fontAscent(font->m_qfont)) * sy + lineY},
                     MPointF{sx, sy});
        } else if (font->m_glyphs) {
            float pen = x + float(font->m_offset.x) * sx;
            // lineY is the bottom row of the line: with height 8, scale 1, no offset and lineY
            // 100, the glyph's top is at 93.
            const float glyphY = float(font->m_offset.y - font->m_size.height) * sy + lineY + 1;
            const MSprites& glyphs = *font->m_glyphs;
            const MPalette* bankPalette = nullptr;
            if (font->m_bankType == MFont::PaletteBanks) {
                // A bank without its own palette falls back to bank 0; if that is absent too, the
                // palette is null.
                int slot = glyphs.m_palettes->find(0, info.bank);
                if (slot < 0)
                    slot = glyphs.m_palettes->find(0, 0);
                bankPalette = slot >= 0 ? glyphs.m_palettes->itemAt(slot) : nullptr;
            }
            const float cell = float(font->m_size.width + font->m_spacing.x) * sx;
            // Checked once per line, for its start only; glyphs further along that pass the right
            // edge are still submitted.
            if (pen < float(clip.x2) && glyphY < float(clip.y2)) {
                for (int i = 0; i < length; ++i) {
                    const char c = line[i];
                    // Spaces and characters without a glyph advance by a full cell, a drawn glyph
                    // by its own width plus spacing, and a carriage return by nothing. With size
                    // 8, spacing 1 and scale 2 a cell is 18, while a glyph 5 wide advances 12.
                    if (c == ' ') {
                        pen += cell;
                    } else if (c == '\r') {
                    } else if (c == '\t') {
                        pen += cell * 4;
                    } else if (const MSprite* g = font->glyph(info.bank, static_cast<signed char>(c))) {
                        p.posX = pen;
                        p.posY = glyphY;
                        const MPalette* palette =
                            font->m_bankType == MFont::PaletteBanks ? bankPalette : glyphs.remappedPalette(g->m_palette);
                        sprDraw(g, palette, p, info.color);
                        pen += float(g->m_width + font->m_spacing.x) * sx;
                    } else {
                        pen += cell;
                    }
                }
            }
        }
        if (left > 0)
            left -= length;
        lineY += step;
        line += length;
        if (*line == '\n')
            ++line;
    }
}

void MGraphicsSystem::sprDraw(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet,
                              MColor color)
{
    // Starts from the saved effect rather than the current one, so that the colour is not
    // multiplied in again with each glyph.
    MPalFXInfo tint = s_prevPalFX ? *s_prevPalFX : MPalFXInfo();
    tint.mul(mRed(color), mGreen(color), mBlue(color));
    setTint(&tint);
    drawSprite(sprite, palette, packet);
    // Must happen before returning, because the tint set above is a local object.
    setTint(s_prevPalFX);
}

} // namespace Engine
