#pragma once

#include "kv/cache/packedcache.h"

#include <QObject>
#include <QReadWriteLock>
#include <QTemporaryFile>

namespace KV {

class DiskItem;

// Keeps every item's bytes as a slice of one temporary file, removed with the cache.
// Slices are packed: when one grows or shrinks the rest of the file moves with it.
class KV_EXPORT DiskCache : public QObject, public PackedCache
{
    Q_OBJECT

public:
    explicit DiskCache(Codec* codec);
    ~DiskCache() override;

    Type type() const override;
    StreamCache::Item* newItem(const QVariant& info) override;

private:
    friend class DiskItem;

    // Moves the bytes from 'from' to the end of the used part by change (write lock held).
    bool moveTail(qint64 from, qint64 change);
    // Shifts the slices that start after offset by change (write lock held).
    void shiftSlicesAfter(const DiskItem* item, qint64 change);
    QByteArray readSlice(qint64 offset, int length);

    QTemporaryFile m_file;
    // Taken once: QTemporaryFile::fileName() is not safe to call from several threads.
    QString m_fileName;
    QReadWriteLock m_fileLock;
    QByteArray m_moveBuffer;
    qint64 m_end = 0;
};

} // namespace KV
