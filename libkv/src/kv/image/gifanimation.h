#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QPoint>
#include <QVector>

class QIODevice;

namespace KV {

// One frame of an animation handed to saveGIF.
struct AnimImageFrame
{
    QImage image;
    QPoint anchor; // the image pixel on the animation's axis
    int ticks = 0; // display time in game ticks of 1/60 s
};

// Writes the frames as an animated GIF: anchors laid on one point of a shared canvas, scaled
// (a scale not above 0 counts as 1), at speed times the game's pace, with one palette for all
// frames or one per frame. True-colour frames share one quantised palette whose index 0 is
// transparent. False for a null device, no frames or a failing write.
KV_EXPORT bool saveGIF(QIODevice* device, const QVector<AnimImageFrame>& frames, float scale, float speed,
                       bool globalPalette, bool loop);

// Maps a true-colour image onto a 256-colour palette and keeps index 0 for transparent
// pixels (alpha below 128): other pixels that map to 0 take 1.
KV_EXPORT void adaptGIFImageToPalette(QImage& image, const RGBA* palette);

} // namespace KV
