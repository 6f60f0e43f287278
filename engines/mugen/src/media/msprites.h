#pragma once

#include "media/archivesave.h"
#include "media/msprite.h"
#include "media/sfffile.h"

#include "kv/archive/filewatchobject.h"
#include "kv/core/rgba.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"

#include <QFuture>
#include <QFutureSynchronizer>
#include <QMap>
#include <QStack>
#include <QUndoStack>
#include <QVector>

#include <functional>
#include <memory>

class MPalette;
class MPalettes;
class QIODevice;
class QUndoCommand;

namespace KV {
class SimpleMessages;
class StreamCache;
}

// The SFF sprite archive of a project: sprites and palettes, edited through undo commands
// on the archive's own undo stack.
class MSprites : public KV::Sprites, public KV::FileWatchObject
{
    Q_OBJECT
public:
    using Version = quint32;
    using CharacterColours = KV::RGBA[256];

    // The archive's replaceable content.
    struct Data : public KV::ProgressiveDeleter::Object
    {
        Data(MSprites* owner, unsigned undoLimit);
        ~Data() override;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        QUndoStack undoStack;
        QStack<bool> batches;
        KV::StreamCache* cache;
        QList<MSprite*> sprites;
        QList<MPalette*> palettes;
        MSprites* owner;
        // Blocks replaced by their duplicates, released on the global pool: their items
        // belong to the cache, which goes only after them.
        QFutureSynchronizer<void> releases;
    };

    // What an asynchronous save writes: a snapshot taken on the GUI thread.
    struct SaveData;

    // With an undo limit of 0 every edit is applied at once and cannot be undone.
    explicit MSprites(unsigned undoLimit);
    ~MSprites() override;

    // List model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void move(unsigned from, unsigned to) override;
    void beginChange() override;
    void endChange() override;
    void remove(unsigned index) override;
    int compare(unsigned left, unsigned right) const override;

    // Sprite list.
    int selected() const override { return int(m_selected); }
    void setSelected(unsigned index) override { m_selected = index; }
    KV::Palettes* palettes() const override;
    KV::Sprite* at(unsigned index) const override;
    KV::Sprite* insert(unsigned index, const QVariant& id, const QImage& image, KV::ShareMode share) override;
    MSprite* insert(unsigned index, const MSprite::Properties& properties, const QImage& image,
                    KV::ShareMode share);
    int find(unsigned from, const QVariant& id) const override;
    void clear() override;
    void refreshTextures() override;

    // Project file.
    void reset() override;
    QString fileName() const override { return m_fileName; }
    unsigned capabilities() const override;
    bool isModified() const override;
    bool isEmpty() const override;
    void undo() override;
    void redo() override;
    unsigned count() const override;
    void reload() override;
    bool fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats) override;
    // The load limited to the sprites of the listed group and image numbers (all when the list
    // is empty); a version 1.01 file gives its first sprite too.
    bool fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats,
                  const QVector<KV::SubItem>& items);
    bool toFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats) override;
    bool canSave() const override;
    void deleteThis() override;
    KV::Messages* fileMessages() const override;

    // What an import does with an item whose identifier exists, kept for the whole import
    // (see ImportConflict).
    enum ConflictMode { AskConflict = 0, ReplaceConflict = 1, InsertConflict = 2, SkipConflict = 3 };
    // Writes the definition at path ("def": the engine's sprite-maker definition, else the own
    // export definition) with one ACT per palette and one PNG per image beside it. A negative
    // group exports everything. False when a file could not be written; `failed` names them.
    bool exportToFiles(const QString& path, int group, KV::JobStats* stats, QStringList* failed = nullptr);
    // Reads an own export definition: palettes are added or replaced, sprites inserted at
    // position (negative: the end) or replaced; one undo step.
    void importFromFiles(const QString& path, int position, ConflictMode mode, KV::JobStats* stats);

    Version version() const { return m_version; }
    void setVersionWord(Version version) { m_version = version; }
    // Converts to another version as one undo step; sprites the version cannot hold become
    // indexed, one progress step each.
    void setVersion(Version version, KV::JobStats* stats = nullptr);
    // Lets every sprite share the block of the first earlier sprite with equal pixels in the
    // same stored form; no undo.
    void removeDuplicateSprites();
    // The selected sprite's image with its properties as image text keys on the clipboard;
    // paste inserts the clipboard's image at the selection (false without an image).
    void copy() const;
    void cut();
    bool paste();
    // The canvas that holds every sprite (all) or the sprites of group with an index in
    // [first, last] at a common axis.
    void fullAxis(bool all, int group, int first, int last, QPoint& axis, QPoint& extent) const;
    bool hasNonIndexedSprites() const;
    // The question of canSave, with the error count filled in.
    static QString saveQuestion(int errors);
    // Whether a save is running.
    bool isSaving() const { return m_save.isRunning(); }
    void waitForSave() override;

    // The file option "texUploadMethod" (see MSprite::Data).
    MSprite::Data::UploadMethod textureUpload() const;
    MPalettes* paletteList() const { return m_palettes; }
    // The project's palette files: palette number to file path, relative to the project's
    // folder. Without, the archive has none.
    using PaletteFiles = std::function<QMap<unsigned, QString>()>;
    void setPaletteFiles(PaletteFiles files) { m_paletteFiles = std::move(files); }
    // Appends the colours of every palette file that reads as palette 1 of its number (group 1)
    // and clears the undo history: what the archive starts from before its file loads.
    void loadPaletteFiles();
    // Writes the character palettes to the palette files in `folder` (ending in a slash): for
    // version 1.01 every palette 1 of a file's number, for version 2 those that came from
    // the files; a file whose colours are already the palette's is left as it is.
    bool savePalettes(KV::Archive& archive, const QString& folder) const;
    MSprite* sprite(unsigned index) const;
    Data* content() const { return m_data; }
    unsigned undoLimit() const { return m_undoLimit; }
    KV::SimpleMessages* messages() const { return m_messages; }
    bool inBatch() const { return !m_data->batches.isEmpty(); }

    // Runs a command through the undo stack, or at once without undo.
    void pushChange(QUndoCommand* command);
    void checkErrors();
    void notifyChanged();
    void setModified(bool countChanged);
    void beginInsert(int first, int last);
    void endInsert();
    void beginRemove(int first, int last);
    void endRemove();
    void beginMove(int from, int to);
    void endMove();

signals:
    // Loading a version 1.01 character whose sprite 0,0 or 9000,0 brings no colours: a
    // receiver may fill the 256 colours (opaque black) of the character palette.
    void charPaletteNeeded(MSprites::CharacterColours& colors);
    void asyncSaveFinished(KV::Archive* archive, QIODevice* device, const QString& name, unsigned flags);
    void asyncSaveDiscard(KV::Archive* archive, QIODevice* device, const QString& error);

private slots:
    void saveFinished(KV::Archive* archive, QIODevice* device, const QString& name, unsigned flags);
    void saveDiscard(KV::Archive* archive, QIODevice* device, const QString& error);

private:
    void deleteData();
    void load(const SFFFile& file, MSprite::Data::UploadMethod upload);
    // The texture data of every sprite with own pixels, prepared on the global pool.
    static QVector<KV::Texture::ImageData*> textureData(const SFFFile& file);
    std::unique_ptr<SaveData> snapshot() const;
    // The palettes as the file reader and writer take them, in list order.
    QVector<SFFFile::Palette> palettesForFile() const;
    // Drops the content for a fresh data block, telling the palette list.
    void replaceData();
    static bool readPaletteFile(KV::Archive& archive, const QString& path, KV::RGBA (&table)[256]);
    static bool sameStoredForm(const MSprite::Data* a, const MSprite::Data* b);
    // Tells the user why the archive cannot be saved; always false.
    static bool refuseSave(const QString& reason);
    void saveFailed(const QString& error);
    // Ends a written save: commits the file, then binds and cleans the archive.
    bool commitSave(KV::Archive* archive, QIODevice* device, unsigned flags);

    unsigned m_selected = 0;
    KV::SimpleMessages* m_messages;
    PaletteFiles m_paletteFiles;
    // The header of the file as read (see SFFFile::header) and the flags of its load.
    QByteArray m_header;
    unsigned m_loadFlags = 0;
    QString m_fileName;
    Version m_version = 0x02000100;
    unsigned m_undoLimit;
    Data* m_data;
    MPalettes* m_palettes;
    bool m_loadedAsCopy = false;
    bool m_character = false;
    // The snapshot of the running save, dropped when it ends; the task writing it on the
    // pool only borrows it.
    std::unique_ptr<SaveData> m_pendingSave;
    ArchiveSave m_save;
};
