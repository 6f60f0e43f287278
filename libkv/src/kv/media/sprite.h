#pragma once

#include "kv/models/propertyitem.h"
#include "kv/media/sharemode.h"

#include <QImage>
#include <QPoint>

namespace KV {

struct ImageInfo;
class Palette;
class Sprites;
class Texture;

// One entry of a sprite list; implemented by the engine's sprite archives.
class KV_EXPORT Sprite : public PropertyItem
{
public:
    // How a new image's colours relate to palettes.
    enum PaletteMode { Ignore = 0, OwnPalette = 1, AdaptImage = 2, SwapPalette = 3 };

    // "Identifier"; implementations extend the list.
    QStringList propertyNames() const override;

    // Position in its list.
    virtual unsigned index() const = 0;
    virtual Sprites* parent() const = 0;
    // A copy placed right after this sprite in the list.
    virtual Sprite* duplicate() const = 0;
    virtual void crop() = 0;
    virtual void splitRGB() = 0;
    // No image.
    virtual bool isEmpty() const = 0;
    // Same stored image.
    virtual bool isEqualTo(const Sprite* other) const = 0;
    virtual Texture* texture() const = 0;
    virtual QImage image() const = 0;
    // Size and format without decoding.
    virtual ImageInfo imageInformation() const = 0;
    // The stored image is shared with another sprite.
    virtual bool imageIsShared() const = 0;
    virtual void setImage(const QImage& image, ShareMode share) = 0;
    // `palette` is the one AdaptImage and SwapPalette use; `reversed`: an indexed image's
    // indices and table are in reverse order.
    virtual void setImage(const QImage& image, bool reversed, PaletteMode mode, Palette* palette,
                          ShareMode share) = 0;
    // Stores with Share.
    virtual void setImage(const QImage& image);
    virtual Palette* palette() const = 0;
    virtual void setPalette(Palette* palette) = 0;
    // The sprite's axis.
    virtual QPoint offset() const = 0;
    virtual void setOffset(QPoint offset) = 0;

    // The image on a zeroed canvas of size origin + extent, its top-left corner at
    // origin - axis, so that sprites line up at a common point. The parts of the image
    // outside the canvas are clipped. A null image, or an empty canvas, gives a null image.
    QImage aligned(QPoint axis, QPoint origin, QPoint extent) const;
};

} // namespace KV
