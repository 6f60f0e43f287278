#pragma once

#include "kv/kvglobal.h"

#include <QPointF>
#include <QSizeF>

namespace KV {

class Sprite;

// The sprites a graphics renderer draws; implemented by the engine's editors and previews,
// which keep it alive while it is set.
class KV_EXPORT SpriteProvider
{
public:
    // One sprite as the renderer positions it; providers may extend it.
    struct Info
    {
        // Bit 0 horizontal, bit 1 vertical.
        quint8 flipFlags = 0;
        // The positioning mode byte and its parent (see GraphicsRenderer).
        quint8 modeByte = 0;
        quint16 parentIndex = 0;
        // The anchor's translation; only with mode bit 0x20.
        QPointF position;
        // The top-left corner relative to the anchor (the negated axis). Without bit 0x20
        // `position` plays this part and `offset` is not read.
        QPointF offset;
        QSizeF size;
        QPointF scale{1, 1};
        // Degrees.
        double angle = 0;
        const Sprite* sprite = nullptr;

        // Computed by the renderer before every drawing.
        QPointF viewPosition;
        QPointF viewOffset;
        QPointF screenPosition;
        QPointF screenOffset;
        QSizeF screenSize;
        QPointF screenScale;
    };

    virtual ~SpriteProvider();
    virtual unsigned count() const = 0;
    virtual Info& get(unsigned int index) = 0;
    virtual const Info& get(unsigned int index) const = 0;
};

} // namespace KV
