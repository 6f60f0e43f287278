#pragma once

#include "kv/imageeditor/imagepalette.h"

// Two colours, opaque black 0 and opaque white 1: the palette of selection masks.
class KV_EXPORT MonoPalette : public KV::ImagePalette
{
public:
    using KV::ImagePalette::ImagePalette;

    unsigned char background() const override { return 0; }
    unsigned char foreground() const override { return 1; }
    QRgb color(unsigned char index) const override { return index == 0 ? 0xFF000000u : 0xFFFFFFFFu; }
    // Pure black is 0, anything else 1.
    unsigned char index(QColor colour) const override { return colour == QColor(Qt::black) ? 0 : 1; }
    void setForeground(unsigned char) override {}
    void setBackground(unsigned char) override {}
    // Entries 0 and 1 as above, the others zero.
    const KV::RGBA* palette() const override;
    void toRGBPal(KV::RGBA (&)[256]) const override {}
};
