#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QObject>

class QIODevice;

namespace KV {

// The effects of PaletteObject::applyEffect, in the palette editor's order.
enum RGBPaletteEffect : int {
    EffectBlueToRed = 1,
    EffectBlueToGreen = 2,
    EffectGreenToRed = 3,
    EffectGreenToBlue = 4,
    EffectRedToGreen = 5,
    EffectRedToBlue = 6,
    EffectLighter = 7,
    EffectDarker = 8,
    EffectMonochrome = 9,
    EffectFire = 10,
    EffectSapphire = 11,
    EffectStone = 12,
    EffectMuchLighter = 13,
    EffectMuchDarker = 14
};

// The save dialog's filters of every format a palette can be written in: the built-in
// ones, then each palette-writer extension's name and suffix.
KV_EXPORT QString paletteSaveFilters();

// Reads, writes and edits a table of 256 colours that belongs to the caller: the object
// neither copies nor frees it, and the table must outlive it. Entry 0 is the transparent
// colour. Every edit and every successful load is bracketed by changing() and changed(),
// also when nothing changes; toPalette, index and empty emit nothing, and neither does a
// failed load.
//
// A mask is 256 flags, one per entry; a null mask selects every entry.
class KV_EXPORT PaletteObject : public QObject
{
    Q_OBJECT

public:
    explicit PaletteObject(RGBA* palette, QObject* parent = nullptr);

    // The table edited from now on; a changing() receiver may move it, and the edit that
    // emitted the signal lands in the new table.
    void setTable(RGBA* palette) { m_palette = palette; }
    RGBA* table() const { return m_palette; }

    // Formats are upper-case names ("ACT", "PNG", ...); the image formats take the colour
    // table of an 8-bit indexed image; names that are not built in are recognised by the
    // content or go to the palette-reader extensions. On success entry 0 has alpha 0; on
    // failure the palette is untouched and false is returned.
    bool fromFile(QIODevice* device, const char* format);
    // ACT, RIFF ("PAL"), ACO, ASE and Painter ("TXT") are written here, any other format by
    // the palette-writer extensions.
    bool toFile(QIODevice* device, const char* format) const;

    void fromPalette(const RGBA* colours);
    void toPalette(RGBA (&colours)[256]) const;

    void setColor(unsigned char index, RGBA colour);
    void setColor(const bool* mask, RGBA colour);

    // Entries first to last - 1 run from `from` to `to`; nothing changes when last <= first.
    void gradient(unsigned char first, const RGBA& from, unsigned char last, const RGBA& to);
    // The selected entries, in index order, run from `from` to `to`.
    void gradient(const bool* mask, RGBA from, RGBA to);

    // Every earlier copy of a colour that occurs again later is replaced by `colour`.
    void clearDuplicated(RGB colour);
    // Writes the given colours that the palette lacks into the entries from 255 down.
    void addColors(const RGBA* colours);
    void applyEffect(RGBPaletteEffect effect, const bool* mask);
    // Reverses the order of the selected entries; with swapEndAlphas the alphas of entries 0
    // and 255 change places afterwards.
    void switchColors(const bool* mask, bool swapEndAlphas);
    // Orders entries 1 to 254 so that each is the nearest remaining colour to the one before.
    void sortByTones();
    void addHueSaturation(const bool* mask, short hue, short saturation);
    void addRGB(const bool* mask, short red, short green, short blue);

    // The entry nearest to the colour in red, green and blue; among equally near entries
    // the alpha decides.
    unsigned char index(RGBA colour) const;
    // All entries transparent black, without notification.
    void empty();

signals:
    void changing();
    void changed();

private:
    RGBA* m_palette;
};

} // namespace KV
