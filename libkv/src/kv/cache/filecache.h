#pragma once

#include "kv/cache/streamcache.h"

#include <QMetaType>
#include <QString>

namespace KV {

// Keeps every item's bytes in a real file of its own, in the file's format.
class KV_EXPORT FileCache : public StreamCache
{
public:
    // A codec that also knows the format of a file by its suffix.
    class KV_EXPORT FileCodec : public StreamCache::Codec
    {
    public:
        virtual unsigned format(const QString& suffix) const = 0;
    };

    // What newItem needs to make an item of a file.
    struct ItemInfo {
        QString fileName;
        void* codecData = nullptr;
    };

    class KV_EXPORT Item : public StreamCache::Item
    {
    public:
        Item(FileCache* cache, const ItemInfo& info);

        // The whole file; empty when it cannot be read.
        QByteArray rawData() const override;
        // Writes data as the file's content (safely: the old file stays when the write
        // fails). Refused for format 0: a file always holds its own format.
        bool setRawData(const QByteArray& data, unsigned format, void* codecData,
                        unsigned crc) override;

        QString fileName() const { return m_fileName; }
        // Deletes the file.
        bool remove();
        // Renames the file; the item follows only when the rename succeeds.
        bool rename(const QString& path);

    private:
        QString m_fileName;
    };

    explicit FileCache(FileCodec* codec);

    Type type() const override;
    // info holds an ItemInfo.
    StreamCache::Item* newItem(const QVariant& info) override;
};

} // namespace KV

Q_DECLARE_METATYPE(KV::FileCache::ItemInfo)
