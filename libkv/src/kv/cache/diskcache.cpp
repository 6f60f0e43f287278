/*
 * Stores items as slices of one temporary file, with m_end marking the end of its used part. When
 * an item's length changes, store() first moves the bytes behind its slice and shifts the offsets
 * of the later items, then writes the new bytes. m_fileLock covers the offsets, m_end and the
 * file: load() takes it shared, while store() and the item's destructor take it exclusively.
 */
#include "diskcache.h"
#include "kv/cache/diskitem.h"

#include <QFile>
#include <QThread>

namespace KV {

namespace {
const int moveBlockSize = 32768;
}

DiskCache::DiskCache(Codec* codec)
    : PackedCache(codec, PackAtOnce)
    , m_moveBuffer(moveBlockSize, Qt::Uninitialized)
{
    m_file.open();
    m_fileName = m_file.fileName();
}

DiskCache::~DiskCache() = default;

StreamCache::Type DiskCache::type() const
{
    return Disk;
}

StreamCache::Item* DiskCache::newItem(const QVariant&)
{
    return new DiskItem(this);
}

bool DiskCache::moveTail(qint64 from, qint64 change)
{
    char* buffer = m_moveBuffer.data();
    auto moveBlock = [&](qint64 pos, qint64 n) {
        return m_file.seek(pos) && m_file.read(buffer, n) == n && m_file.seek(pos + change)
            && m_file.write(buffer, n) == n;
    };
    // A growing slice moves its tail from the far end and a shrinking one from the near end, so no
    // block is overwritten before it is read. With from 100, m_end 70000 and change 10, the blocks
    // start at 37232, 4464 and 100.
    if (change > 0) {
        for (qint64 pos = m_end; pos > from;) {
            const qint64 n = qMin<qint64>(moveBlockSize, pos - from);
            pos -= n;
            if (!moveBlock(pos, n))
                return false;
        }
    } else {
        for (qint64 pos = from; pos < m_end;) {
            const qint64 n = qMin<qint64>(moveBlockSize, m_end - pos);
            if (!moveBlock(pos, n))
                return false;
            pos += n;
        }
    }
    return m_file.flush();
}

void DiskCache::shiftSlicesAfter(const DiskItem* item, qint64 change)
{
    QMutexLocker lock(&mutex());
    for (StreamCache::Item* listed : itemList()) {
        auto* other = static_cast<DiskItem*>(listed);
        // Items without a slice have offset -1 and are never shifted, as store() calls this only
        // for an item whose offset is at least 0.
        if (other != item && other->m_offset > item->m_offset)
            other->m_offset += change;
    }
}

QByteArray DiskCache::readSlice(qint64 offset, int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // Other threads read through a handle of their own: a file position is never shared.
    if (QThread::currentThread() == thread()) {
        if (!m_file.seek(offset) || m_file.read(bytes.data(), length) != length)
            return {};
        return bytes;
    }
    // A separate handle sees the current bytes because moveTail() and store() flush m_file while
    // they hold the write lock.
    QFile own(m_fileName);
    if (!own.open(QIODevice::ReadOnly) || !own.seek(offset)
        || own.read(bytes.data(), length) != length)
        return {};
    return bytes;
}

DiskItem::DiskItem(DiskCache* cache)
    : PackedCache::Item(cache)
{
}

DiskItem::~DiskItem()
{
    // A slice at the end of the used part is given back; others stay until the cache goes,
    // so that deleting many items never moves the file again and again.
    DiskCache* cache = diskCache();
    QWriteLocker lock(&cache->m_fileLock);
    // With offset 300, length 50 and m_end 350, m_end falls back to 300, where the next new slice
    // can start.
    if (m_offset >= 0 && m_offset + m_length == cache->m_end)
        cache->m_end = m_offset;
}

DiskCache* DiskItem::diskCache() const
{
    return static_cast<DiskCache*>(cache());
}

QByteArray DiskItem::load() const
{
    DiskCache* cache = diskCache();
    QReadLocker lock(&cache->m_fileLock);
    if (m_offset < 0)
        return {};
    return cache->readSlice(m_offset, m_length);
}

bool DiskItem::store(const QByteArray& bytes)
{
    DiskCache* cache = diskCache();
    QWriteLocker lock(&cache->m_fileLock);
    // An item without a slice has length 0, so its change is the full new size; going from 40 to
    // 100 bytes gives 60.
    const qint64 change = qint64(bytes.size()) - m_length;
    if (m_offset >= 0 && change != 0) {
        if (!cache->moveTail(m_offset + m_length, change))
            return false;
        cache->shiftSlicesAfter(this, change);
    }
    m_length = bytes.size();
    bool written = true;
    if (bytes.isEmpty()) {
        m_offset = -1;
    } else {
        // m_end is still the value from before this store, so a first slice lands right behind the
        // used part.
        if (m_offset < 0)
            m_offset = cache->m_end;
        written = cache->m_file.seek(m_offset)
            && cache->m_file.write(bytes) == bytes.size() && cache->m_file.flush();
    }
    cache->m_end += change;
    // After a shrink the moved tail leaves stale bytes past the new m_end, which are cut off here.
    if (change < 0)
        cache->m_file.resize(cache->m_end);
    return written;
}

} // namespace KV
