#pragma once

#include "kv/cache/streamcache.h"

#include <memory>

namespace KV {

class CachePacker;

// The caches that keep raw content zlib-compressed (memory and disk).
class KV_EXPORT PackedCache : public StreamCache
{
public:
    // At once, or in the background: raw content is then kept as given at first, and its
    // identity (when not given) and compression are taken on the global thread pool, so
    // that opening an archive never waits for them.
    enum Packing { PackAtOnce, PackInBackground };

    // Raw content (format 0) is kept compressed; encoded forms are kept as they are.
    class KV_EXPORT Item : public StreamCache::Item
    {
    public:
        using StreamCache::Item::Item;
        ~Item() override;

        QByteArray rawData() const override;
        bool setRawData(const QByteArray& data, unsigned format, void* codecData,
                        unsigned crc) override;

    protected:
        bool setRawView(const QByteArray& view, const QByteArray& owner, unsigned format,
                        void* codecData, unsigned crc) override;
        bool keepView(const QByteArray& view, const QByteArray& owner) override;
        // The kept bytes.
        virtual QByteArray load() const = 0;
        virtual bool store(const QByteArray& bytes) = 0;
        // Every kind that packs in the background calls it first in its destructor: packing
        // stores through the kind.
        void cancelPacking();

    private:
        friend class CachePacker;
        CachePacker* packerOf() const;
        // data may be a view of owner's bytes (owner is null when data holds its own).
        bool keep(const QByteArray& data, const QByteArray& owner, unsigned format,
                  void* codecData, unsigned crc);
        void pack();

        mutable QMutex m_lock;
        // Raw content not compressed yet (null once it is); a refused store keeps it here.
        QByteArray m_unpacked;
        // What m_unpacked is a view of, kept alive until it is packed; null when it owns its bytes.
        QByteArray m_owner;
        quint32 m_generation = 0;
    };

    ~PackedCache() override;

protected:
    PackedCache(Codec* codec, Packing packing);
    // Every kind that packs in the background calls it first in its destructor.
    void stopPacking();

private:
    friend class PackingBatch;
    std::unique_ptr<CachePacker> m_packer; // null when packing at once
};

// While one lives, raw content stored in a cache that packs in the background waits until
// it goes: an archive's worth of small items (palettes, sounds) then wakes the packers once,
// not once each, and the thread storing them does not compete with the packers meanwhile.
class KV_EXPORT PackingBatch
{
public:
    explicit PackingBatch(StreamCache* cache);
    ~PackingBatch();
    PackingBatch(const PackingBatch&) = delete;
    PackingBatch& operator=(const PackingBatch&) = delete;

private:
    CachePacker* m_packer; // null when the cache packs at once or is no packed cache
};

} // namespace KV
