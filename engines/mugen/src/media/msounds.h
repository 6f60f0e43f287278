#pragma once

#include "media/archivesave.h"
#include "media/msound.h"
#include "media/qsndv1header.h"

#include "kv/archive/archive.h"
#include "kv/archive/filewatchobject.h"
#include "kv/core/progressivedeleter.h"
#include "kv/sound_editor/soundsample.h"
#include "kv/media/sounds.h"
#include "kv/cache/streamcache.h"
#include "kv/media/subitem.h"

#include <QList>
#include <QStack>
#include <QStringList>
#include <QUndoStack>
#include <QVector>

#include <functional>
#include <memory>

class QBuffer;
class QDataStream;
class QIODevice;
class SoundSource;

namespace KV {
class SimpleMessages;
} // namespace KV

// An SND sound archive in memory: the ordered sounds of one file, a list model, edited only
// through undo commands on the archive's own stack.
class MSounds : public KV::Sounds, public KV::FileWatchObject
{
    Q_OBJECT
public:
    enum Version : quint32 { Version4 = 4 };

    enum ConflictMode { AskConflict = 0, ReplaceConflict = 1, InsertConflict = 2, SkipConflict = 3 };

    // What an export or import did with its files: the definition text could not be opened,
    // or these sound files failed.
    struct TransferResult
    {
        bool opened = false;
        QStringList failedFiles;
        bool ok() const { return opened && failedFiles.isEmpty(); }
    };

    // The snapshot of one sound that a save writes.
    struct SoundData
    {
        MSound* sound = nullptr;
        KV::StreamCache::Item* item = nullptr; // one reference, dropped by the save
        KV::SampleInfo info;
        KV::SubItem identifier;
        MSound::Data::Stored stored;
    };

    // The sounds, their undo history and their stream cache; replaced as a whole by a reset
    // or by a reload with history.
    class Data : public KV::ProgressiveDeleter::Object
    {
    public:
        Data(MSounds* owner, unsigned undoLimit);
        ~Data() override;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        // Clears the history and queues the sounds and then this block for deletion.
        void delayedDelete();

        QUndoStack undo;
        QStack<bool> batches;
        KV::StreamCache* cache;
        QList<MSound*> sounds;
        MSounds* owner;
    };

    explicit MSounds(unsigned undoLimit);
    ~MSounds() override;

    // List model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Organizable list
    void move(unsigned from, unsigned to) override;
    void beginChange() override;
    void endChange() override;
    void remove(unsigned index) override;
    int compare(unsigned left, unsigned right) const override;

    // Sound list
    int selected() const override { return int(m_selected); }
    void setSelected(unsigned index) override { m_selected = index; }
    MSound* at(unsigned index) const override;
    KV::Sound* insert(unsigned index, const QVariant& id, const KV::SoundSample& sample) override;
    MSound* insert(unsigned index, KV::SubItem id, const KV::SoundSample& sample);
    int find(unsigned from, const QVariant& id) const override;
    void clear() override;
    unsigned count() const override;

    // Project file
    void reset() override;
    QString fileName() const override { return m_fileName; }
    unsigned capabilities() const override { return AsyncSave; }
    bool isModified() const override;
    bool isEmpty() const override;
    void undo() override;
    void redo() override;
    void reload() override;
    bool fromFile(KV::Archive& archive, const QString& name, unsigned flags,
                  KV::JobStats* job) override;
    bool toFile(KV::Archive& archive, const QString& name, unsigned flags,
                KV::JobStats* job) override;
    bool canSave() const override;
    void deleteThis() override;
    KV::Messages* fileMessages() const override;

    // Writes the SND image of records to device after the signature, version and header
    // (its count is the records'); any thread.
    // The samples of unedited sounds are read back from source (the file they were last read
    // from or written to) where it still holds them; the records take their places in device.
    static bool toFile(QIODevice* device, QVector<SoundData>& records, Version version,
                       const QSNDv1Header& header, const QString& source, KV::JobStats* job);
    // The header of an archive made here.
    static QSNDv1Header newHeader();

    // The version word as read (4 for an archive made here).
    Version version() const { return m_version; }
    void waitForSave() override;
    bool isSaving() const { return m_save.isRunning(); }

    void cut();
    void copy() {}
    bool paste() { return false; }

    // One WAV file per sound and a definition text at path: the engine's sound-maker list
    // (sounds of group only) for the suffix "txt", else the own export definition.
    TransferResult exportToFiles(const QString& path, int group, KV::JobStats* job) const;
    // Reads an own export definition and inserts (position < 0: at the end) or replaces its
    // sounds.
    TransferResult importFromFiles(const QString& path, int position, ConflictMode mode,
                                   KV::JobStats* job);

    // Runs the command (on the undo stack, or at once without undo).
    void pushChange(QUndoCommand* command);
    // Row bookkeeping of the commands.
    void insertSound(unsigned position, MSound* sound);
    void removeSound(unsigned position);
    void moveSound(unsigned from, unsigned to);
    void notifyChange(bool count);
    void checkErrors();

    Data* dataBlock() const { return m_data; }
    KV::StreamCache* cache() const;
    const QList<MSound*>& sounds() const;

signals:
    void asyncSaveFinished(KV::Archive* archive, QIODevice* device, QString path, unsigned flags);
    void asyncSaveDiscard(KV::Archive* archive, QIODevice* device);

public slots:
    // Completions of a save, which release its records; true when the file was committed.
    bool saveFinished(KV::Archive* archive, QIODevice* device, QString path, unsigned flags);
    void saveDiscard(KV::Archive* archive, QIODevice* device);

private:
    void replaceData();
    // Drops the sounds for a load: at once without history, else with the whole block.
    void dropSounds();
    // Announces the removal of every row around drop, which empties the list.
    void removeAllRows(const std::function<void()>& drop);
    // Puts the failure of a save, with its reason, into the message list.
    void sayCannotSave(const QString& path, const QString& reason);
    bool loadFailure(const QString& text, unsigned line);
    // Without `samples` the sounds are listed for a search: numbers, no samples.
    bool readSounds(QIODevice* device, KV::JobStats* job, bool samples);
    bool readSound(QBuffer& file, const QSNDv1SubHeader& sub, unsigned number, bool samples);
    void releasePendingSave();
    static bool writeSound(QDataStream& stream, SoundData& record, SoundSource& source);
    // The local file behind name, empty when the archive keeps its files elsewhere.
    static QString sourcePath(KV::Archive& archive, const QString& name);
    void adoptWrittenFile(const QVector<SoundData>& records, const QString& path);

    unsigned m_selected = 0;
    KV::SimpleMessages* m_messages;
    QString m_fileName;
    QString m_source; // the file the held sounds' samples lie in
    Version m_version = Version4;
    QSNDv1Header m_header;
    qint64 m_unread = 0; // bytes of the file after its last sound, which a save would drop
    Data* m_data;
    unsigned m_undoLimit;
    bool m_loadedAsCopy = false;
    ArchiveSave m_save;
    // What the running save writes: the task on the pool only borrows it.
    std::unique_ptr<QVector<SoundData>> m_pendingSave;
};

// For the queued completions of a save.
Q_DECLARE_METATYPE(KV::Archive*)
