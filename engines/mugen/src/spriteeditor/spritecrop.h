#pragma once

#include "mugenglobal.h"

#include "groupdialogs/saveitem.h"

#include <QImage>
#include <QPoint>

class MSprite;
class MSprites;

namespace KV {
class JobStats;
} // namespace KV

// One sprite of a crop: a copy of its image, cut down on the pool; offset is the corner of
// the kept part and changed tells whether anything was cut.
struct SpriteChange
{
    MSprite* sprite = nullptr;
    QImage image;
    QPoint offset;
    bool changed = false;
};

// Crops one item (value 0 is empty); the body of a pool task.
void cropSprite(SpriteChange* change);

// Crops the sprites of range 1 or 2 in batches of `threads` and stores the results as one
// undo step, each axis moved so that the picture stays in place: range 1 crops a shared
// image once, in place, for all its holders; range 2 crops each sprite and shares equal
// results. The job gets its maximum here. Nothing changes, and false comes back, when
// nothing was cut or the job was cancelled during the batches.
bool cropSprites(MSprites& sprites, const SaveItemInfo& range, KV::JobStats* job, int threads);
