#pragma once

#include "mugenglobal.h"

#include "media/addedidentifiers.h"
#include "spriteeditor/addspr.h"

#include "kv/image/imageinfo.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

class MSprites;

// The identifiers and axes of sprites added from image files: the dialog's group and
// running index, or both read from the file names, against the sprites of the archive;
// each axis is the dialog's, or a point of the image (its anchor).
class AddedSpriteIdentifiers : public AddedIdentifiers
{
public:
    AddedSpriteIdentifiers(const MSprites& archive, const AddSprInfo& info, GroupQuestion askGroup,
                           ConflictQuestion askConflict);

    // One entry per file, in file order: an MSprite::Properties, or an invalid QVariant
    // for a file the user discarded (the add command skips it). `images` holds the
    // header of each file.
    QList<QVariant> entries(const QStringList& files, const QVector<KV::ImageInfo>& images);

    // The axis that `anchor` (0 to 9) gives an image: 0 keeps `axis`; 1 to 9 are the
    // corners, edge middles and centre, row by row from the top left, halves rounded down.
    static QPoint anchorAxis(std::uint8_t anchor, QPoint axis, const KV::ImageInfo& image);
    // The headers of the files, read on the global thread pool; a file that does not open
    // or whose header is not recognised gives 0 x 0.
    static QVector<KV::ImageInfo> readHeaders(const QStringList& files);

private:
    const std::uint8_t m_anchor;
    const QPoint m_axis;
};
