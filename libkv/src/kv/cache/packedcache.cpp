#include "packedcache.h"
#include "kv/cache/cachepacker.h"
#include "kv/cache/crc.h"

namespace KV {

PackedCache::PackedCache(Codec* codec, Packing packing)
    : StreamCache(codec)
    , m_packer(packing == PackInBackground ? new CachePacker : nullptr)
{
}

PackedCache::~PackedCache()
{
    stopPacking();
}

void PackedCache::stopPacking()
{
    if (m_packer)
        m_packer->stop();
}

PackedCache::Item::~Item()
{
    cancelPacking();
}

void PackedCache::Item::cancelPacking()
{
    if (CachePacker* packer = packerOf())
        packer->cancel(this);
}

CachePacker* PackedCache::Item::packerOf() const
{
    return static_cast<PackedCache*>(cache())->m_packer.get();
}

namespace {

// data's bytes as an array of their own when they lie in owner's.
QByteArray owned(const QByteArray& data, const QByteArray& owner)
{
    return owner.isNull() ? data : QByteArray(data.constData(), data.size());
}

} // namespace

QByteArray PackedCache::Item::rawData() const
{
    QMutexLocker lock(&m_lock);
    // A view would outlive what it lies in once the item is packed.
    if (!m_unpacked.isNull())
        return owned(m_unpacked, m_owner);
    const QByteArray kept = load();
    lock.unlock();
    if (format() != 0 || kept.isEmpty())
        return kept;
    return qUncompress(kept);
}

bool PackedCache::Item::setRawData(const QByteArray& data, unsigned format, void* codecData,
                                   unsigned crc)
{
    return keep(data, QByteArray(), format, codecData, crc);
}

bool PackedCache::Item::setRawView(const QByteArray& view, const QByteArray& owner,
                                   unsigned format, void* codecData, unsigned crc)
{
    return keep(view, owner, format, codecData, crc);
}

bool PackedCache::Item::keepView(const QByteArray& view, const QByteArray& owner)
{
    if (view.isEmpty())
        return keep(view, owner, 0, nullptr, 0);
    QMutexLocker lock(&m_lock);
    // A packing of earlier content that runs now stores nothing.
    ++m_generation;
    record(0, nullptr, 0, view.size());
    m_unpacked = view;
    m_owner = owner;
    return true;
}

bool PackedCache::Item::keep(const QByteArray& data, const QByteArray& owner, unsigned format,
                             void* codecData, unsigned crc)
{
    QMutexLocker lock(&m_lock);
    ++m_generation;
    CachePacker* packer = packerOf();
    // Empty content keeps nothing, so a disk item gives up its slice.
    if (format != 0 || data.isEmpty() || !packer) {
        StreamCache::Item::setRawData(data, format, codecData, crc);
        m_unpacked = QByteArray();
        m_owner = QByteArray();
        return store(format != 0 || data.isEmpty() ? owned(data, owner) : qCompress(data));
    }
    // Its identity, when not given, is taken with the packing, or by whoever asks first.
    record(0, codecData, crc, data.size());
    m_unpacked = data;
    m_owner = owner;
    lock.unlock();
    packer->schedule(this);
    return true;
}

void PackedCache::Item::pack()
{
    QMutexLocker lock(&m_lock);
    const QByteArray raw = m_unpacked;
    // Keeps what a view lies in while it is packed, whatever is stored meanwhile.
    const QByteArray owner = m_owner;
    const quint32 generation = m_generation;
    const bool needsCrc = crc() == 0;
    lock.unlock();
    if (raw.isEmpty())
        return;
    const unsigned identity = needsCrc ? CRC32(raw.constData(), raw.size()) : 0;
    const QByteArray kept = qCompress(raw);
    lock.relock();
    // Content replaced meanwhile has been scheduled again.
    if (generation != m_generation)
        return;
    if (needsCrc && crc() == 0)
        record(format(), codecData(), identity, size());
    if (store(kept)) {
        m_unpacked = QByteArray();
        m_owner = QByteArray();
    }
}

PackingBatch::PackingBatch(StreamCache* cache)
{
    auto* packed = dynamic_cast<PackedCache*>(cache);
    m_packer = packed ? packed->m_packer.get() : nullptr;
    if (m_packer)
        m_packer->hold();
}

PackingBatch::~PackingBatch()
{
    if (m_packer)
        m_packer->release();
}

} // namespace KV
