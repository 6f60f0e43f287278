/*
 * A KV::Sprite for tests that holds nothing but an image. The constructor and the two-argument
 * setImage fill it, and image and isEmpty read it back; the other overrides do nothing or return
 * null, false or empty values, so code given this sprite must cope with a null palette, texture
 * and parent.
 */
#pragma once

#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"

#include <QImage>

namespace KVTest {

// A sprite that is only its image; it remembers the last image set and its share mode.
class ImageSprite : public KV::Sprite
{
public:
    explicit ImageSprite(const QImage& image) : stored(image) {}

    QVariant property(const QString&) const override { return QVariant(); }
    void setProperty(const QString&, const QVariant&) override {}
    unsigned index() const override { return 0; }
    KV::Sprites* parent() const override { return nullptr; }
    KV::Sprite* duplicate() const override { return nullptr; }
    void crop() override {}
    void splitRGB() override {}
    bool isEmpty() const override { return stored.isNull(); }
    // False even for the sprite itself.
    bool isEqualTo(const KV::Sprite*) const override { return false; }
    KV::Texture* texture() const override { return nullptr; }
    QImage image() const override { return stored; }
    KV::ImageInfo imageInformation() const override { return KV::ImageInfo(); }
    bool imageIsShared() const override { return false; }
    using KV::Sprite::setImage;
    void setImage(const QImage& image, KV::ShareMode share) override
    {
        stored = image;
        // Only recorded: imageIsShared stays false whatever the mode.
        lastShare = share;
    }
    // Drops its image: stored and lastShare keep their values.
    void setImage(const QImage&, bool, PaletteMode, KV::Palette*, KV::ShareMode) override {}
    KV::Palette* palette() const override { return nullptr; }
    void setPalette(KV::Palette*) override {}
    QPoint offset() const override { return QPoint(); }
    void setOffset(QPoint) override {}

    QImage stored;
    // NoShare is also the value before any setImage, so it alone does not prove a call.
    KV::ShareMode lastShare = KV::NoShare;
};

} // namespace KVTest
