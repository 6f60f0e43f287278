#pragma once

#include "kv/cache/streamcache.h"

#include <QAtomicPointer>
#include <QFuture>
#include <QMetaType>
#include <QObject>
#include <QString>

Q_DECLARE_INTERFACE(KV::StreamCache, "StreamCache")

namespace KV {

// Items that are slices of one archive file, loaded in the background into an inner
// cache. Until an item is loaded its bytes are read straight from the archive file.
class KV_EXPORT AsyncFileCache : public QObject, public StreamCache
{
    Q_OBJECT
    Q_INTERFACES(KV::StreamCache)

public:
    class KV_EXPORT Item : public StreamCache::Item
    {
    public:
        // Where an item's bytes lie in the archive file and what they are.
        struct Info {
            qint64 offset = 0;
            int size = 0;
            unsigned crc = 0;
            unsigned format = 0;
            void* codecData = nullptr;
        };

        // Wraps a new item of the inner cache at once.
        explicit Item(AsyncFileCache* cache);
        // Starts loading the slice of info on the global thread pool.
        Item(AsyncFileCache* cache, const Info& info);
        // Waits for the loading task.
        ~Item() override;

        QByteArray rawData() const override;
        bool setRawData(const QByteArray& data, unsigned format, void* codecData,
                        unsigned crc) override;

        // The item of the inner cache, null until loaded.
        StreamCache::Item* innerItem() const { return m_inner.loadAcquire(); }
        void waitForLoaded() const;

    private:
        void load();
        void adopt(StreamCache::Item* inner);
        AsyncFileCache* asyncCache() const;

        qint64 m_offset = 0;
        QAtomicPointer<StreamCache::Item> m_inner;
        mutable QFuture<void> m_loading;
    };

    // Reads from the archive file at path; takes inner and releases it when it goes.
    // Decoding uses the inner cache's codec.
    AsyncFileCache(const QString& path, StreamCache* inner);
    ~AsyncFileCache() override;

    Type type() const override;
    // A null info wraps a new inner item at once; otherwise info holds an Item::Info.
    StreamCache::Item* newItem(const QVariant& info) override;

    QString path() const { return m_path; }

signals:
    // Emitted from the loading thread.
    void itemLoaded(const KV::AsyncFileCache::Item* item);

private:
    QByteArray readSlice(qint64 offset, int size) const;

    QString m_path;
    StreamCache* m_inner;
};

} // namespace KV

Q_DECLARE_METATYPE(KV::AsyncFileCache::Item::Info)
Q_DECLARE_METATYPE(const KV::AsyncFileCache::Item*)
