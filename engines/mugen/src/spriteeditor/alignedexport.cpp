/*
 * Draws sprites onto a canvas with a shared axis and writes each result as an image file.
 * exportAligned first asks the archive for axis and extent, then sends the current sprite, or
 * those a loop over the archive selects, through one write lambda that collects failed paths.
 * writeAxisText stores an axis as text, such as the one exportAligned hands out.
 */
#include "alignedexport.h"

#include "spriteeditor/spriterange.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/jobstats.h"
#include "kv/image/imagefile.h"
#include "kv/project/parentproject.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace {

bool writeImage(const QString& path, const QImage& image)
{
    const QByteArray format = KV::fileExtension(path);
    return KV::FileSystemArchive::writeWhole(
        path, [&](QIODevice* device) { return KV::saveImage(device, format.constData(), image); });
}

} // namespace

QStringList exportAligned(const MSprites& sprites, const MSprite* current, const SaveItemInfo& range,
                          const QString& file, KV::JobStats* job, QPoint* axis)
{
    QPoint common;
    QPoint extent;
    sprites.fullAxis(range.range == 1, range.group, 0, 65535, common, extent);
    if (axis)
        *axis = common;
    QStringList failed;
    const auto write = [&](const MSprite& sprite, const QString& path) {
        const QImage image = sprite.aligned(sprite.offset(), common, extent);
        // A null image is passed over without counting as a failure.
        if (!image.isNull() && !writeImage(path, image))
            failed << path;
    };
    if (range.range == 0) {
        if (current)
            write(*current, file);
        return failed;
    }
    const QFileInfo target(file);
    // For out/hero.png, sprite 200, 3 goes to hero_200-3.png in the same folder;
    // completeBaseName() cuts just the last suffix, so a.b.png keeps a.b.
    const QString prefix = target.absolutePath() + QLatin1Char('/') + target.completeBaseName() + QLatin1Char('_');
    if (job)
        job->setMaximum(sprites.count());
    for (unsigned i = 0; i < sprites.count(); ++i) {
        const MSprite* sprite = sprites.sprite(i);
        if (!sprite || (range.range == 2 && !inGroupRange(*sprite, range)))
            continue;
        const MSprite::Properties& p = sprite->properties();
        write(*sprite, prefix + QStringLiteral("%1-%2.%3").arg(p.group).arg(p.index).arg(target.suffix()));
        if (job) {
            job->incrementValue();
            // Checked after the write: the file in hand is finished, and earlier ones stay on
            // disk.
            if (job->wasCancelled())
                break;
        }
    }
    return failed;
}

bool writeAxisText(const QString& folder, QPoint axis)
{
    const QByteArray text = QStringLiteral("X axis: %1\r\nY axis: %2").arg(axis.x()).arg(axis.y()).toLatin1();
    // A short write counts as a failure too.
    return KV::FileSystemArchive::writeWhole(QDir(folder).filePath(QStringLiteral("axis.txt")),
                                             [&](QIODevice* device) { return device->write(text) == text.size(); });
}
