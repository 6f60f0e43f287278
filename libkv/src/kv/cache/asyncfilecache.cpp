/*
 * Serves items that are slices of one archive file and copies them into an inner cache on the
 * global thread pool. An item made from an Info records the slice's metadata, then a task reads
 * the slice, stores it in a new inner item and publishes that through m_inner. Reads go to the
 * archive file before that point and to the inner item after it. Replacing the content and
 * destroying the item both wait for the task first.
 */
#include "asyncfilecache.h"
#include "kv/cache/crc.h"

#include <QFile>
#include <QVariant>
#include <QtConcurrent>

namespace KV {

namespace {
const int infoType =
    qRegisterMetaType<AsyncFileCache::Item::Info>("KV::AsyncFileCache::Item::Info");
// itemLoaded crosses threads as a queued signal.
const int itemType = qRegisterMetaType<const AsyncFileCache::Item*>("const KV::AsyncFileCache::Item*");
}

AsyncFileCache::Item::Item(AsyncFileCache* cache)
    : StreamCache::Item(cache)
{
    adopt(cache->m_inner->addItem(QVariant()));
}

AsyncFileCache::Item::Item(AsyncFileCache* cache, const Info& info)
    : StreamCache::Item(cache)
    , m_offset(info.offset)
{
    // Recorded before the task starts, because load() takes the size, format and crc from the item
    // itself.
    record(info.format, info.codecData, info.crc, info.size);
    m_loading = QtConcurrent::run([this] { load(); });
}

AsyncFileCache::Item::~Item()
{
    // The task works on this item through a plain pointer, so it has to end before the members go;
    // only then is innerItem() final.
    m_loading.waitForFinished();
    if (StreamCache::Item* inner = innerItem())
        inner->release();
}

AsyncFileCache* AsyncFileCache::Item::asyncCache() const
{
    return static_cast<AsyncFileCache*>(cache());
}

void AsyncFileCache::Item::adopt(StreamCache::Item* inner)
{
    // Metadata goes first: a thread that gets the inner item through loadAcquire() then also sees
    // the values recorded here.
    record(inner->format(), inner->codecData(), inner->crc(), inner->size());
    m_inner.storeRelease(inner);
}

void AsyncFileCache::Item::load()
{
    AsyncFileCache* owner = asyncCache();
    const QByteArray bytes = owner->readSlice(m_offset, size());
    StreamCache::Item* inner = owner->m_inner->addItem(QVariant());
    // Already on the pool: the identity is taken here rather than by a packer later.
    const unsigned identity = crc() || format() ? crc() : CRC32(bytes.constData(), bytes.size());
    // Only content with both crc 0 and format 0 is hashed above; with crc 0 and format 5 the 0 is
    // passed on.
    inner->setRawData(bytes, format(), codecData(), identity);
    adopt(inner);
    emit owner->itemLoaded(this);
}

void AsyncFileCache::Item::waitForLoaded() const
{
    m_loading.waitForFinished();
}

QByteArray AsyncFileCache::Item::rawData() const
{
    if (const StreamCache::Item* inner = innerItem())
        return inner->rawData();
    return asyncCache()->readSlice(m_offset, size());
}

bool AsyncFileCache::Item::setRawData(const QByteArray& data, unsigned format, void* codecData,
                                      unsigned crc)
{
    // Without this wait innerItem() could still be null below, and load() could record the old
    // slice's metadata over the new.
    m_loading.waitForFinished();
    StreamCache::Item::setRawData(data, format, codecData, crc);
    return innerItem()->setRawData(data, format, codecData, crc);
}

AsyncFileCache::AsyncFileCache(const QString& path, StreamCache* inner)
    : StreamCache(const_cast<Codec*>(inner->codec()), false)
    , m_path(path)
    , m_inner(inner)
{
}

AsyncFileCache::~AsyncFileCache()
{
    m_inner->release();
}

StreamCache::Type AsyncFileCache::type() const
{
    return m_inner->type();
}

StreamCache::Item* AsyncFileCache::newItem(const QVariant& info)
{
    if (info.isNull())
        return new Item(this);
    return new Item(this, info.value<Item::Info>());
}

QByteArray AsyncFileCache::readSlice(qint64 offset, int size) const
{
    // A handle per call, so that the loading task and readers never share a file position.
    QFile file(m_path);
    if (size <= 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(size);
}

} // namespace KV
