/*
 * Keeps each item's content in a file of its own. Reads fetch the whole file on every call, and
 * writes replace it before the base class records the new metadata.
 */
#include "filecache.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariant>

namespace KV {

namespace {
const int itemInfoType = qRegisterMetaType<FileCache::ItemInfo>("KV::FileCache::ItemInfo");
}

FileCache::Item::Item(FileCache* cache, const ItemInfo& info)
    : StreamCache::Item(cache)
    , m_fileName(info.fileName)
{
    const QFileInfo file(m_fileName);
    const auto* codec = static_cast<const FileCodec*>(cache->codec());
    // The format follows from the suffix alone, and without a codec it is 0.
    const unsigned format = codec ? codec->format(file.suffix()) : 0;
    // The crc stays unknown until the content is first compared.
    record(format, info.codecData, 0, int(file.size()));
}

QByteArray FileCache::Item::rawData() const
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool FileCache::Item::setRawData(const QByteArray& data, unsigned format, void* codecData,
                                 unsigned crc)
{
    if (format == 0)
        return false;
    QSaveFile file(m_fileName);
    // The new content takes the file's place only at commit(); when a step fails, the recorded
    // metadata goes on describing the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    return StreamCache::Item::setRawData(data, format, codecData, crc);
}

bool FileCache::Item::remove()
{
    return QFile::remove(m_fileName);
}

bool FileCache::Item::rename(const QString& path)
{
    // QFile::rename() never overwrites, so an existing file at path makes this fail and the item
    // keeps its name.
    if (!QFile::rename(m_fileName, path))
        return false;
    m_fileName = path;
    return true;
}

FileCache::FileCache(FileCodec* codec)
    : StreamCache(codec)
{
}

StreamCache::Type FileCache::type() const
{
    return Files;
}

StreamCache::Item* FileCache::newItem(const QVariant& info)
{
    return new Item(this, info.value<ItemInfo>());
}

} // namespace KV
