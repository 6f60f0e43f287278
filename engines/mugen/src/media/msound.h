#pragma once

#include "kv/core/progressivedeleter.h"
#include "kv/media/sound.h"
#include "kv/sound_editor/soundsample.h"
#include "kv/cache/streamcachedata.h"
#include "kv/media/subitem.h"

class MSounds;

// One sound of an SND archive: an identifier and a counted reference to its sample data.
// Every change goes through an undo command of the owner.
class MSound : public KV::Sound, public KV::ProgressiveDeleter::Object
{
public:
    // The PCM bytes (one item of the archive's stream cache, stored raw) and their header.
    // Several sounds may share one block; a change of samples installs a new item or block,
    // so holders of the old one (undo commands, a running save) keep what they referenced.
    class Data : public KV::StreamCacheData
    {
    public:
        // The sub-file as the archive's file held it, around the samples: an unedited sound
        // is written back from it, so that nothing a header undercounts or the model does not
        // keep (extra chunks, compressed formats) is lost. Not held by made or edited samples.
        struct Stored
        {
            bool held = false;
            qint32 next = 0; // the sub-header's fields as read
            qint32 length = 0;
            qint64 at = 0; // where its bytes began in the file
            qint64 samples = -1; // where the samples lie in the file last read or written
            QByteArray head; // the bytes before the samples
            QByteArray tail; // and after them
            // The chunks after the data chunk and its pad byte: an edited sound keeps them,
            // written after its new samples.
            QByteArray chunksAfter;
            // What an edit keeps of this: the chunks after the data.
            Stored edited() const;
        };

        Data();
        // A block whose item holds the sample's bytes; an empty sample leaves the item empty.
        static Data* create(KV::StreamCache* cache, const KV::SoundSample& sample);
        // Stores bytes raw in a fresh item of cache (the current one when it is not shared).
        void store(KV::StreamCache* cache, const QByteArray& bytes);
        // Keeps length bytes of whole from offset as they are, shared with whole where the
        // cache keeps them in memory: the samples of a sound just read, mostly never played.
        void keepSlice(KV::StreamCache* cache, const QByteArray& whole, int offset, int length);
        bool holdsBytes() const { return item() && item()->size() > 0; }

        KV::SampleInfo info;
        Stored stored;

    protected:
        void deleteThis() override;

    private:
        // The current item when it is not shared, else a fresh one of cache.
        KV::StreamCache::Item* ownItem(KV::StreamCache* cache);
    };

    // The archive's default header of a sound without samples.
    static KV::SampleInfo defaultInfo();

    // Takes over one reference of data.
    MSound(MSounds* owner, KV::SubItem identifier, Data* data);
    ~MSound() override;

    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;
    QByteArray sampleData() const override;
    KV::SampleInfo sampleInformation() const override;
    void setSampleData(const KV::SampleInfo& info, const QByteArray& data) override;
    KV::Sounds* parent() const override;
    unsigned index() const override;
    KV::Sound* duplicate() const override;
    bool isEmpty() const override;
    bool isEqualTo(const KV::Sound* other) const override;

    KV::SubItem item() const { return m_identifier; }
    int group() const { return m_identifier.group; }
    int itemIndex() const { return m_identifier.number; }
    void setItem(KV::SubItem identifier);
    void setItemGroup(int group);
    void setItemIndex(int index);
    // Position of the first sound of the group before this one's; 0 when there is none.
    unsigned previousGroup() const;
    // Position of the first sound after this one with another group; 0 when there is none.
    unsigned nextGroup() const;
    void removeThis();

    Data* data() const { return m_data; }
    MSounds* owner() const { return m_owner; }

private:
    friend class SoundChangeInfo;
    friend class SoundChangeData;
    template <typename> friend class SetDataCommand;
    friend class SoundInsert;

    MSounds* m_owner;
    Data* m_data;
    KV::SubItem m_identifier;
    qint32 m_holders = 0; // undo commands that hold this sound
};
