#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace KV {
class Sprite;
} // namespace KV

// How one background element is drawn this tick: written by the playback, completed by
// the renderer's screen fields and then by the parallax step, read by the renderer.
struct MBackgroundDrawRecord
{
    // Playback's part.
    QPointF position;
    // Added to the position: the negated sprite axis and the frame offset.
    QPointF offset;
    // (-1, -1) without a sprite.
    QSizeF size{-1, -1};
    QPointF scale{1, 1};
    // Degrees, as the frame gives it.
    double angle = 0;
    const KV::Sprite* sprite = nullptr;
    // Bit 0 horizontal, bit 1 vertical.
    quint8 flipFlags = 0;
    // The renderer's positioning mode: 0x21 plays, 0xED also lets the sprite be edited.
    quint8 modeByte = 0;
    // 0 none, 1 addition, 2 subtraction.
    int blendMode = 0;
    double sourceAlpha = 1;
    double destinationAlpha = 1;
    int layer = 0;
    bool transparent = false;
    float parallaxScale = 1;
    float parallaxPivot = 0.5f;
    float shear = 0;
    float parallaxTopScale = 1;
    float parallaxBottomScale = 1;
    float parallaxTopOffset = 0;
    float parallaxBottomOffset = 0;
    QPointF frameScale{1, 1};
    QPointF paintScale{1, 1};
    QPointF elementScale{1, 1};
    QPoint tiling;
    QPointF tileSpacing;
    // Empty when the element has no window.
    QRectF window;

    // The renderer's part, filled before drawing: the screen x, zoom times scale, and the
    // sprite axis in unzoomed pixels.
    double screenX = 0;
    QPointF screenScale{1, 1};
    QPointF axis;

    // The parallax parameters that leave the sprite as it is.
    void resetParallax();
};
