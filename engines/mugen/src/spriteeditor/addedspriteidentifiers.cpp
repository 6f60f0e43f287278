/*
 * Gives sprites added from files their group, number and axis. readHeaders() reads the image sizes
 * in parallel; entries() then asks the base class for an identifier per file and places the axis
 * from the image size or takes the dialog's fixed one. Entry i of `images` must belong to file i.
 */
#include "addedspriteidentifiers.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/project/parentproject.h"

#include <QFile>
#include <QFutureSynchronizer>
#include <QtConcurrent>

namespace {

void loadImageInfo(const QString& path, KV::ImageInfo* out)
{
    QFile file(path);
    // A file that cannot be opened leaves the ImageInfo at its default.
    if (file.open(QIODevice::ReadOnly))
        *out = KV::imageInfoFromFile(&file, KV::fileExtension(path).constData());
}

} // namespace

AddedSpriteIdentifiers::AddedSpriteIdentifiers(const MSprites& archive, const AddSprInfo& info,
                                               GroupQuestion askGroup, ConflictQuestion askConflict)
    : AddedIdentifiers(
          [&archive](int group, int number) {
              return archive.find(0, QVariant::fromValue(KV::SubItem{group, number})) >= 0;
          },
          info.group, info.index, info.oneInc ? 1 : 10, std::move(askGroup), std::move(askConflict)),
      m_anchor(info.anchor),
      m_axis(info.axis)
{
}

QList<QVariant> AddedSpriteIdentifiers::entries(const QStringList& files, const QVector<KV::ImageInfo>& images)
{
    QList<QVariant> out;
    out.reserve(files.size());
    for (int i = 0; i < files.size(); ++i) {
        const std::optional<KV::SubItem> id = next(files.at(i));
        if (!id) {
            out << QVariant();
            continue;
        }
        // value() gives a default ImageInfo when `images` is shorter than `files`.
        const QPoint axis = anchorAxis(m_anchor, m_axis, images.value(i));
        MSprite::Properties properties;
        properties.group = id->group;
        properties.index = id->number;
        properties.x = axis.x();
        properties.y = axis.y();
        out << QVariant::fromValue(properties);
    }
    return out;
}

QPoint AddedSpriteIdentifiers::anchorAxis(std::uint8_t anchor, QPoint axis, const KV::ImageInfo& image)
{
    if (anchor < 1 || anchor > 9)
        return axis;
    // Anchors 1 to 9 run row by row from the top left. For anchor 6 on a 100 x 80 image, column 2
    // and row 1 give (100, 40).
    const int column = (anchor - 1) % 3;
    const int row = (anchor - 1) / 3;
    return QPoint(column * image.width / 2, row * image.height / 2);
}

QVector<KV::ImageInfo> AddedSpriteIdentifiers::readHeaders(const QStringList& files)
{
    // The jobs write through pointers into this vector, so it has its full size before the first
    // one starts and is returned only after the last has ended.
    QVector<KV::ImageInfo> infos(files.size());
    QFutureSynchronizer<void> jobs;
    for (int i = 0; i < files.size(); ++i)
        jobs.addFuture(QtConcurrent::run(loadImageInfo, files.at(i), &infos[i]));
    jobs.waitForFinished();
    return infos;
}
