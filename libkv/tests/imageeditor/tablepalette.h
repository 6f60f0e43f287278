/*
 * Gives tests an image palette they can inspect: the colour table and the foreground and
 * background indexes are public members, so a test sets or reads them directly while other code
 * goes through the virtual methods.
 */
#pragma once

#include "kv/image/paletteobject.h"
#include "kv/imageeditor/imagepalette.h"

#include <algorithm>
#include <iterator>

// An image palette over a table of its own: entry i is grey i, opaque, unless a test sets it.
class TablePalette : public KV::ImagePalette
{
public:
    TablePalette()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = KV::RGBA(uchar(i), uchar(i), uchar(i), 255);
    }

    unsigned char background() const override { return back; }
    unsigned char foreground() const override { return fore; }
    QRgb color(unsigned char i) const override { return table[i].toArgb(); }
    unsigned char index(QColor c) const override
    {
        // PaletteObject takes a mutable array, so const is cast away here; only its colour search
        // is used.
        KV::PaletteObject object(const_cast<KV::RGBA*>(table));
        return object.index(KV::RGBA(uchar(c.red()), uchar(c.green()), uchar(c.blue()), uchar(c.alpha())));
    }
    void setForeground(unsigned char i) override { fore = i; }
    void setBackground(unsigned char i) override { back = i; }
    const KV::RGBA* palette() const override { return table; }
    void toRGBPal(KV::RGBA (&out)[256]) const override { std::copy(std::begin(table), std::end(table), out); }

    KV::RGBA table[256];
    unsigned char fore = 255;
    unsigned char back = 0;
};
