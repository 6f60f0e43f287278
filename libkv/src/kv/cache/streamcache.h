#pragma once

#include "kv/kvglobal.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QMap>
#include <QMultiHash>
#include <QMutex>
#include <QSet>
#include <QVector>

class QVariant;

namespace KV {

// A shared, de-duplicating store of large blobs (sprite pixels, palettes, sounds). Owners
// hold counted items; equal content is found by CRC-32 identity and shared. The kind of
// cache decides where the bytes live (memory, one temporary file, real files).
class KV_EXPORT StreamCache
{
public:
    enum Type : int { Configured = 0, Memory = 1, Disk = 2, Files = 3 };

    // Turns decoded content into a stored form of its own and back. Format 0 is always
    // raw; other formats and the codec data are the codec's own.
    class KV_EXPORT Codec
    {
    public:
        virtual void release();
        virtual ~Codec();
        virtual bool decode(unsigned format, void* codecData, const QByteArray& input,
                            QByteArray& output) const = 0;
        virtual bool encode(unsigned format, void* codecData, const QByteArray& input,
                            QByteArray& output) const = 0;
    };

    // One counted blob of a cache. Made with one reference; at the last release it leaves
    // its cache's list and is deleted.
    class KV_EXPORT Item
    {
    public:
        explicit Item(StreamCache* cache);

        virtual void release();
        virtual ~Item();
        // The stored form.
        virtual QByteArray rawData() const = 0;
        // Stores data as it is. This base records crc (CRC-32 of data when format and crc
        // are both 0), format, codec data and size; every kind calls it first.
        virtual bool setRawData(const QByteArray& data, unsigned format, void* codecData,
                                unsigned crc) = 0;
        // Stores the length bytes of whole from offset as setRawData() would, without a copy
        // of them where the kind keeps raw content for a while (whole is then kept, shared,
        // until it is done with them). False for a slice that is not within whole.
        bool setRawSlice(const QByteArray& whole, int offset, int length, unsigned format,
                         void* codecData, unsigned crc);
        // Keeps the length bytes of whole from offset raw, for content that is mostly never
        // read (the sounds of an archive just opened): where the kind keeps raw content in
        // memory for a while, as a view that keeps whole shared until the content is replaced,
        // never packed, its identity taken only when asked; other kinds store it as
        // setRawSlice() does. False for a slice that is not within whole.
        bool keepSlice(const QByteArray& whole, int offset, int length);

        // The decoded content: the stored form through the cache's codec when the format is
        // not 0 (empty when decoding fails), else the stored form.
        QByteArray data() const;
        // Stores decoded content, encoded by the codec when format is not 0 and the cache
        // has one; false (nothing changed) when encoding fails. A crc of 0 is computed.
        bool setData(const QByteArray& data, unsigned format, void* codecData, unsigned crc);

        void addRef() { m_references.ref(); }
        int refCount() const { return m_references.loadAcquire(); }
        int size() const { return m_size; }
        // CRC-32 of the decoded content; 0 while not computed.
        unsigned crc() const { return m_crc; }
        unsigned format() const { return m_format; }
        void* codecData() const { return m_codecData; }
        StreamCache* cache() const { return m_cache; }

    protected:
        // Records the values as they are; the cache's identity index follows the crc.
        void record(unsigned format, void* codecData, unsigned crc, int size);
        // Stores view, whose bytes lie in owner's; this base stores a copy of them.
        virtual bool setRawView(const QByteArray& view, const QByteArray& owner, unsigned format,
                                void* codecData, unsigned crc);
        // Keeps view, raw content whose bytes lie in owner's; this base stores it as
        // setRawView() does.
        virtual bool keepView(const QByteArray& view, const QByteArray& owner);

    private:
        friend class StreamCache;
        void assignCrc(unsigned crc);

        int m_size = 0;
        unsigned m_crc = 0;
        QAtomicInt m_references{1};
        unsigned m_format = 0;
        void* m_codecData = nullptr;
        StreamCache* m_cache;
        quint64 m_serial = 0; // position in the cache's list; 0 while not in it
    };

    // A new cache of the kind; null for an unknown type. The cache takes codec and
    // releases it when it goes (at once when no cache is made or the kind cannot use it).
    // The caller ends the cache with release().
    static StreamCache* instance(Codec* codec, Type type);

    virtual void release();
    virtual ~StreamCache();
    virtual Type type() const = 0;
    // A new item with one reference, not yet in the list.
    virtual Item* newItem(const QVariant& info) = 0;

    // newItem(info) appended to the list; the caller holds its reference.
    Item* addItem(const QVariant& info);
    // Appends items made by newItem() (and not yet in the list), in order, under one lock:
    // loading many items takes it once.
    void addItems(const QVector<Item*>& items);
    // Drops one reference of item (same as item->release()).
    void removeItem(Item* item);
    // Removes and deletes every item, the last one first, whatever its references.
    void clear();

    // The first item in list order, other than except, whose decoded content equals data;
    // null for empty data. Looks only at items with the same CRC-32.
    Item* find(const QByteArray& data, const Item* except = nullptr);
    bool isEqual(Item* a, Item* b) const;
    // True when the item's crc equals crc and its non-empty content equals data.
    bool isEqual(Item* item, const QByteArray& data, unsigned crc) const;

    const Codec* codec() const { return m_codec; }

protected:
    // With ownsCodec false the codec belongs to someone else and is not released.
    explicit StreamCache(Codec* codec, bool ownsCodec = true);

    // The list in order; read it only while holding mutex().
    const QMap<quint64, Item*>& itemList() const { return m_items; }
    QMutex& mutex() const { return m_mutex; }

private:
    void insert(Item* item);
    // insert() with the mutex held.
    void insertLocked(Item* item);
    void detach(Item* item);
    void reindex(Item* item, unsigned newCrc);
    // Computes and stores a missing crc; content receives the decoded content when it
    // had to be fetched. True when the crc was computed now.
    static bool ensureCrc(Item* item, QByteArray& content);

    Codec* m_codec;
    bool m_ownsCodec;
    mutable QMutex m_mutex;
    QMap<quint64, Item*> m_items;
    QMultiHash<unsigned, Item*> m_byCrc;
    QSet<Item*> m_withoutCrc;
    quint64 m_nextSerial = 1;
};

} // namespace KV
