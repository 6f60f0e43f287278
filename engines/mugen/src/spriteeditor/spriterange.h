#pragma once

#include "mugenglobal.h"

#include "groupdialogs/saveitem.h"

#include <QVector>

class MSprite;
class MSprites;

// The sprites a range command takes, in archive order: range 1 every sprite, without the
// later holders of an image an earlier one already brings when `skipShared`; range 2 the
// sprites of the group, narrowed by the interval. Range 0 (the current sprite) is the
// caller's and gives none here.
QVector<MSprite*> spritesInRange(const MSprites& sprites, const SaveItemInfo& range, bool skipShared);

// Whether `sprite` belongs to range 2's group and interval.
bool inGroupRange(const MSprite& sprite, const SaveItemInfo& range);
