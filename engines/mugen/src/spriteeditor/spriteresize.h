#pragma once

#include "mugenglobal.h"

#include "groupdialogs/saveitem.h"

#include "kv/core/rgba.h"
#include "kv/image/imageprocessing.h"

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QSize>

class MSprite;
class MSprites;

namespace KV {
class Animations;
class JobStats;
} // namespace KV

// The answers of the resize dialog: the range of SaveItem, then the factors and filter.
struct ResizeSprInfo : SaveItemInfo
{
    double xScale = 1.0;
    double yScale = 1.0;
    std::int32_t filter = KV::ResizeNearest;
};

// One sprite of a resize: a copy of its image, scaled on the pool to `size`; shift is what
// its axis moves by.
struct SpriteChangeSize
{
    MSprite* sprite = nullptr;
    QImage image;
    QPoint shift;
    QSize size;
    KV::RGBA colors[256];
    KV::ImageResizeFilter filter = KV::ResizeNearest;
};

// Resizes one item; an empty image or target size leaves the item as it is (no image, no
// shift). The body of a pool task.
void resizeSprite(SpriteChangeSize* change);

// Resizes the sprites of `info`'s range (0: `current` alone, at once) and scales their axes,
// as one undo step: range 1 resizes a shared image once, in place, for all its holders;
// range 2 each sprite, sharing equal results. Ranges 1 and 2 run in batches of `threads`
// under the job, and a cancelled job changes nothing.
void resizeSprites(MSprites& sprites, MSprite* current, const ResizeSprInfo& info, KV::JobStats* job,
                   int threads);

// The images the resize took: the current sprite's, or every sprite of the range, shared
// images included.
QSet<const void*> resizedImages(const MSprites& sprites, MSprite* current, const SaveItemInfo& range);

// Scales the contact boxes of every frame that shows one of `images`, as one change of the
// animation text; a box list that several frames share is scaled once.
void scaleContactBoxes(KV::Animations& animations, const QSet<const void*>& images, double xScale,
                       double yScale);
