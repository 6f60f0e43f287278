#pragma once

#include "mugenglobal.h"

#include "groupdialogs/saveitem.h"

#include <QPoint>
#include <QStringList>

class MSprite;
class MSprites;

namespace KV {
class JobStats;
} // namespace KV

// Writes sprites as image files on a common canvas, so that their axes coincide: range 0
// the current sprite to `file` itself, else one file per sprite of the range beside it,
// "<base>_<group>-<index>.<suffix>", in the format of the suffix. The canvas is the common
// axis and extent of all sprites (range 1) or of the group. Sprites without image are
// not written. Returns the files that could not be written; `axis` gets the common axis.
QStringList exportAligned(const MSprites& sprites, const MSprite* current, const SaveItemInfo& range,
                          const QString& file, KV::JobStats* job, QPoint* axis);

// Writes "axis.txt" into `folder`: "X axis: <x>", CR LF, "Y axis: <y>", no final line break.
// False when it could not be written.
bool writeAxisText(const QString& folder, QPoint axis);
