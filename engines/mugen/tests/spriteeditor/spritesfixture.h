#pragma once

// Small sprite archives in memory for the sprite editor's tests.

#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/core/jobstats.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QRect>

#include <atomic>

namespace SpriteEditorTest {

// An indexed image of `size` with index 0 everywhere but `content`, which holds `value`.
inline QImage indexedImage(QSize size, QRect content, uchar value = 7)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(QVector<QRgb>(256, qRgb(1, 2, 3)));
    image.fill(0);
    for (int y = content.top(); y <= content.bottom(); ++y)
        for (int x = content.left(); x <= content.right(); ++x)
            image.scanLine(y)[x] = value;
    return image;
}

// A sprite (group, index) with axis and image at the end of the archive.
inline MSprite* addSprite(MSprites& sprites, int group, int index, QPoint axis, const QImage& image,
                          KV::ShareMode share = KV::NoShare)
{
    MSprite::Properties properties;
    properties.palette = sprites.paletteList()->count() ? sprites.paletteList()->palette(0) : nullptr;
    properties.group = group;
    properties.index = index;
    properties.x = axis.x();
    properties.y = axis.y();
    MSprite* sprite = sprites.insert(sprites.count(), properties, QImage(), KV::NoShare);
    if (sprite && !image.isNull())
        sprite->setImage(image, share);
    return sprite;
}

// Palette 1,1 of greys, index 0 transparent.
inline MPalette* addPalette(MSprites& sprites)
{
    KV::RGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = KV::RGBA(uchar(i), uchar(i), uchar(i), i ? 255 : 0);
    return sprites.paletteList()->insertAt(0, colours, KV::NoShare, 1, 1);
}

// Job statistics that count what they are told, from any thread; cancelled on request.
class CountingJob : public KV::JobStats
{
public:
    void error(const QString&) override {}
    void setMaximum(unsigned value) override { maximum = value; }
    void setValue(unsigned v) override { value = v; }
    void incrementValue() override { ++value; }
    bool wasCancelled() const override { return cancelled; }
    std::atomic<unsigned> maximum{0}, value{0};
    std::atomic<bool> cancelled{false};
};

} // namespace SpriteEditorTest
