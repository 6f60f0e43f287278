#pragma once

#include "mugenglobal.h"

#include "kv/image/gifanimation.h"

#include <QVector>

class MAnimation;

// The pictures of an animation as the GIF writer takes them: one per frame, mirrored as the
// frame flips it, anchored at the animation's axis and lasting the frame's ticks; a frame
// without a sprite gives a null picture.
struct MGIFFrames
{
    explicit MGIFFrames(const MAnimation& animation);

    QVector<KV::AnimImageFrame> frames;
    // Every frame with a sprite shows the palette of the one with a sprite before it.
    bool samePalette = true;
    // Every frame lasts more than 0 ticks.
    bool looping = true;
};
