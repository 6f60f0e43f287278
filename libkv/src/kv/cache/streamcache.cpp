/*
 * Keeps counted blobs so that equal content can be found and shared. Content passes through the
 * codec when its format is not 0 and ends in the storage of the cache kind, while its crc is
 * recorded here. Listed items are ordered by a growing serial and filed by crc or, while that is
 * 0, in a separate set; one mutex guards these three containers. Lookups fill in missing crcs
 * first, then compare decoded content among items with the same crc. Decoding and deleting happen
 * outside the mutex, which is not recursive.
 */
#include "streamcache.h"
#include "kv/cache/crc.h"
#include "kv/cache/diskcache.h"
#include "kv/cache/filecache.h"
#include "kv/core/interface.h"
#include "kv/cache/memorycache.h"
#include "kv/core/names.h"

#include <QMutexLocker>
#include <QVariant>

namespace KV {

namespace {

unsigned crcOf(const QByteArray& bytes)
{
    return CRC32(bytes.constData(), bytes.size());
}

// Two empty blobs count as different, so content that failed to decode, which data() returns as
// empty, never matches anything.
bool sameContent(const QByteArray& a, const QByteArray& b)
{
    return !a.isEmpty() && a == b;
}

} // namespace

void StreamCache::Codec::release()
{
    delete this;
}

StreamCache::Codec::~Codec() = default;

StreamCache::Item::Item(StreamCache* cache)
    : m_cache(cache)
{
}

StreamCache::Item::~Item() = default;

void StreamCache::Item::release()
{
    // deref() is false once the count reaches 0. The item must leave the cache's indexes before it
    // is deleted, or they would keep a dangling pointer.
    if (m_references.deref())
        return;
    m_cache->detach(this);
    delete this;
}

bool StreamCache::Item::setRawData(const QByteArray& data, unsigned format, void* codecData,
                                   unsigned crc)
{
    // The crc describes decoded content, so it can be taken from these bytes only for format 0. An
    // encoded form given without one keeps 0 until ensureCrc() decodes it.
    if (format == 0 && crc == 0)
        crc = crcOf(data);
    record(format, codecData, crc, data.size());
    return true;
}

bool StreamCache::Item::setRawSlice(const QByteArray& whole, int offset, int length,
                                    unsigned format, void* codecData, unsigned crc)
{
    // Written as a subtraction because offset + length could overflow. With 10 bytes and length 3,
    // offset 7 passes (7 > 7 is false) and offset 8 is refused (8 > 7).
    if (offset < 0 || length < 0 || offset > whole.size() - length)
        return false;
    if (offset == 0 && length == whole.size())
        return setRawData(whole, format, codecData, crc);
    // fromRawData() copies nothing, so the view is valid only while whole's bytes live; whole goes
    // along as the owner for kinds that hold on to the view.
    return setRawView(QByteArray::fromRawData(whole.constData() + offset, length), whole, format,
                      codecData, crc);
}

bool StreamCache::Item::keepSlice(const QByteArray& whole, int offset, int length)
{
    if (offset < 0 || length < 0 || offset > whole.size() - length)
        return false;
    return keepView(QByteArray::fromRawData(whole.constData() + offset, length), whole);
}

bool StreamCache::Item::keepView(const QByteArray& view, const QByteArray& owner)
{
    return setRawView(view, owner, 0, nullptr, 0);
}

bool StreamCache::Item::setRawView(const QByteArray& view, const QByteArray&, unsigned format,
                                   void* codecData, unsigned crc)
{
    return setRawData(QByteArray(view.constData(), view.size()), format, codecData, crc);
}

void StreamCache::Item::record(unsigned format, void* codecData, unsigned crc, int size)
{
    m_format = format;
    m_codecData = codecData;
    m_size = size;
    assignCrc(crc);
}

void StreamCache::Item::assignCrc(unsigned crc)
{
    m_cache->reindex(this, crc);
}

QByteArray StreamCache::Item::data() const
{
    const QByteArray stored = rawData();
    const Codec* codec = m_cache->codec();
    if (m_format == 0 || !codec)
        return stored;
    QByteArray decoded;
    if (!codec->decode(m_format, m_codecData, stored, decoded))
        return {};
    return decoded;
}

bool StreamCache::Item::setData(const QByteArray& data, unsigned format, void* codecData,
                                unsigned crc)
{
    // Taken before encoding, so that the same content stored in different formats gets the same
    // crc.
    if (crc == 0)
        crc = crcOf(data);
    const Codec* codec = m_cache->codec();
    if (format == 0 || !codec)
        return setRawData(data, 0, codecData, crc);
    QByteArray stored;
    if (!codec->encode(format, codecData, data, stored))
        return false;
    return setRawData(stored, format, codecData, crc);
}

StreamCache::StreamCache(Codec* codec, bool ownsCodec)
    : m_codec(codec)
    , m_ownsCodec(ownsCodec)
{
}

StreamCache::~StreamCache()
{
    if (m_codec && m_ownsCodec)
        m_codec->release();
}

void StreamCache::release()
{
    delete this;
}

StreamCache* StreamCache::instance(Codec* codec, Type type)
{
    switch (type) {
    case Configured: {
        // Option values up to 1, including the default 0, choose memory; 2 and above, or no
        // interface at all, choose disk.
        const Interface* ui = Interface::instance();
        if (ui && ui->option(QLatin1String(KV::Names::cacheType), 0).toInt() <= 1)
            return new MemoryCache(codec);
        return new DiskCache(codec);
    }
    case Memory:
        return new MemoryCache(codec);
    case Disk:
        return new DiskCache(codec);
    case Files: {
        // A file cache takes only a FileCodec. Another codec is released here, as the caller has
        // given it up, and the cache is made with none.
        auto* fileCodec = dynamic_cast<FileCache::FileCodec*>(codec);
        if (codec && !fileCodec)
            codec->release();
        return new FileCache(fileCodec);
    }
    }
    if (codec)
        codec->release();
    return nullptr;
}

StreamCache::Item* StreamCache::addItem(const QVariant& info)
{
    Item* item = newItem(info);
    insert(item);
    return item;
}

void StreamCache::addItems(const QVector<Item*>& items)
{
    QMutexLocker lock(&m_mutex);
    m_byCrc.reserve(m_byCrc.size() + items.size());
    for (Item* item : items)
        insertLocked(item);
}

void StreamCache::removeItem(Item* item)
{
    item->release();
}

void StreamCache::clear()
{
    QList<Item*> taken;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_items.cend(); it != m_items.cbegin();) {
            --it;
            // Serial 0 marks the item as unlisted, so that a detach() or crc change before its
            // deletion leaves the emptied indexes alone.
            it.value()->m_serial = 0;
            taken.append(it.value());
        }
        m_items.clear();
        m_byCrc.clear();
        m_withoutCrc.clear();
    }
    // Deleted outside the lock: a disk item's destructor takes the file lock.
    for (Item* item : qAsConst(taken))
        delete item;
}

void StreamCache::insert(Item* item)
{
    QMutexLocker lock(&m_mutex);
    insertLocked(item);
}

void StreamCache::insertLocked(Item* item)
{
    // Serials start at 1, which leaves 0 to mean unlisted. The item must not be listed yet: a
    // second serial would leave its first entry behind.
    item->m_serial = m_nextSerial++;
    // Serials only grow: the new item goes at the end.
    m_items.insert(m_items.cend(), item->m_serial, item);
    if (item->m_crc)
        m_byCrc.insert(item->m_crc, item);
    else
        m_withoutCrc.insert(item);
}

void StreamCache::detach(Item* item)
{
    QMutexLocker lock(&m_mutex);
    if (!item->m_serial)
        return;
    m_items.remove(item->m_serial);
    if (item->m_crc)
        m_byCrc.remove(item->m_crc, item);
    else
        m_withoutCrc.remove(item);
    item->m_serial = 0;
}

void StreamCache::reindex(Item* item, unsigned newCrc)
{
    // The crc changes under the lock too, so that an insert on another thread (a
    // background load) never files the item under a stale crc.
    QMutexLocker lock(&m_mutex);
    const unsigned oldCrc = item->m_crc;
    item->m_crc = newCrc;
    // An unlisted item only gets its value here; insertLocked() later picks the index from it.
    if (!item->m_serial || oldCrc == newCrc)
        return;
    if (oldCrc)
        m_byCrc.remove(oldCrc, item);
    else
        m_withoutCrc.remove(item);
    if (newCrc)
        m_byCrc.insert(newCrc, item);
    else
        m_withoutCrc.insert(item);
}

// Call it without holding the mutex, which assignCrc() locks. A crc that comes out as 0 still
// counts as missing and is computed again at the next call.
bool StreamCache::ensureCrc(Item* item, QByteArray& content)
{
    if (item->m_crc)
        return false;
    content = item->data();
    item->assignCrc(crcOf(content));
    return true;
}

// The result carries no new reference; a caller that keeps it has to add one.
StreamCache::Item* StreamCache::find(const QByteArray& data, const Item* except)
{
    if (data.isEmpty())
        return nullptr;
    const unsigned crc = crcOf(data);

    // Items without a crc get one first; decoding happens outside the lock.
    QList<Item*> unknown;
    {
        QMutexLocker lock(&m_mutex);
        unknown = m_withoutCrc.values();
    }
    for (Item* item : qAsConst(unknown)) {
        QByteArray content;
        if (item != except)
            ensureCrc(item, content);
    }

    QList<Item*> candidates;
    {
        QMutexLocker lock(&m_mutex);
        candidates = m_byCrc.values(crc);
    }
    Item* found = nullptr;
    for (Item* item : qAsConst(candidates)) {
        // The hash gives candidates in no list order, so the lowest serial wins. With equal items
        // met at serials 7, 3 and 5, 3 replaces 7, and 5 is passed over without decoding.
        if (item == except || (found && found->m_serial < item->m_serial))
            continue;
        if (sameContent(item->data(), data))
            found = item;
    }
    return found;
}

bool StreamCache::isEqual(Item* a, Item* b) const
{
    if (a == b)
        return true;
    QByteArray contentA;
    QByteArray contentB;
    const bool computedA = ensureCrc(a, contentA);
    const bool computedB = ensureCrc(b, contentB);
    if (a->m_crc != b->m_crc)
        return false;
    // Equal stored forms settle it without decoding; different ones may still decode alike.
    if (!computedA && !computedB && a->m_format == b->m_format
        && sameContent(a->rawData(), b->rawData()))
        return true;
    if (!computedA)
        contentA = a->data();
    if (!computedB)
        contentB = b->data();
    return sameContent(contentA, contentB);
}

// Unlike in setData(), a crc of 0 is not computed from data but compared as given.
bool StreamCache::isEqual(Item* item, const QByteArray& data, unsigned crc) const
{
    QByteArray content;
    const bool computed = ensureCrc(item, content);
    if (item->m_crc != crc)
        return false;
    if (!computed)
        content = item->data();
    return sameContent(content, data);
}

} // namespace KV
