#pragma once

#include "mugenglobal.h"

#include "kv/image/imageinfo.h"

#include <QHash>
#include <QPixmap>

#include <memory>

namespace KV {
class Palette;
class Sprite;
} // namespace KV

// The painter path's converted pixmaps of the sprites one renderer draws, found by what they
// are made of: the sprite with the identity of its stored image, its size and format, the
// palette with the identity of its colours, and the parallax warp. What an earlier frame
// drew, in whatever record, converts nothing again, so an edit converts only the sprites it
// changed, and an animation converts each of its frames once. Pixmaps not drawn in the frame
// being drawn go, least recently drawn first, once the cache holds more than its budget.
class MSpritePixmaps
{
public:
    // The warp of a parallax element; the default one draws the image as it is.
    struct Warp
    {
        float topScale = 1.0f;
        float bottomScale = 1.0f;
        float topOffset = 0.0f;
        float bottomOffset = 0.0f;
        float scale = 1.0f;
        float pivot = 0.5f;
        bool isNeutral() const;
        bool operator==(const Warp& other) const;
    };

    // What one sprite is drawn from.
    struct Key
    {
        const KV::Sprite* sprite = nullptr;
        KV::Palette* palette = nullptr; // null draws the image's own colours
        KV::ImageInfo info;
        quint32 imageCrc = 0;
        quint32 paletteCrc = 0;
        Warp warp;
        bool operator==(const Key& other) const;
    };

    // The drawn forms of one sprite's image, each made when it is first drawn: most records
    // draw one of them only.
    class Pixmaps
    {
    public:
        enum Form { Transparent, Opaque, Alpha };

        // The image as drawn: through its palette, warped.
        Pixmaps(QImage image, bool trueColour);
        // Premultiplied for Transparent (a true-colour image's is the Opaque one), the alpha
        // channel for Alpha (null for a true-colour image).
        const QPixmap& form(Form form) const;
        bool isNull() const { return m_null; }
        qint64 bytes() const;

    private:
        // Until the forms are made from it; a true-colour image's one form takes its place.
        mutable QImage m_image;
        bool m_trueColour;
        bool m_null;
        mutable QPixmap m_forms[3];
        mutable bool m_made[3] = {false, false, false};
    };

    // The key of what `sprite` shows through `palette` (null: the image's own colours) with
    // `warp`.
    static Key keyOf(const KV::Sprite* sprite, KV::Palette* palette, const Warp& warp);

    // The pixmaps of `key` (whose sprite is not null), converted when the cache has none.
    std::shared_ptr<const Pixmaps> pixmaps(const Key& key);
    // Ends the frame: the cache keeps what it drew, and what it has room for besides.
    void endFrame();
    // The bytes the cached images and pixmaps hold.
    qint64 bytes() const;

private:
    struct Entry
    {
        std::shared_ptr<const Pixmaps> pixmaps;
        quint64 drawn = 0; // the frame that last drew it
    };

    static std::shared_ptr<const Pixmaps> convert(const Key& key);

    QHash<Key, Entry> m_entries;
    quint64 m_frame = 1;
};

uint qHash(const MSpritePixmaps::Key& key, uint seed = 0);
