#pragma once

#include "media/msprite.h"
#include "media/msprites.h"
#include "media/setdatacommand.h"

#include <QDateTime>
#include <QUndoCommand>

// The undo commands of a sprite archive. Each holds counted references to what it can bring
// back and hands them to the deferred deleter when the undo stack drops it.
class SpriteUndoCommand : public QUndoCommand
{
public:
    explicit SpriteUndoCommand(MSprites::Data* data) : m_data(data) {}

    // The archive's change notification, folded into an open batch.
    static void notify(MSprites::Data* data);

protected:
    void notify() const { notify(m_data); }
    MSprites::Data* m_data;
};

class SpriteChangeInfo : public SpriteUndoCommand
{
public:
    SpriteChangeInfo(MSprite* sprite, const MSprite::Properties& properties, MSprites::Data* data);
    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    MSprite* m_sprite;
    MSprite::Properties m_old;
    MSprite::Properties m_new;
    QDateTime m_created;
};

struct SpriteBlocks
{
    using Command = SpriteUndoCommand;
    using Holder = MSprite;
    using Block = MSprite::Data;
    using Content = MSprites::Data;
    static void changed(MSprite*, MSprites::Data* content) { SpriteUndoCommand::notify(content); }
};
using SpriteSetData = SetDataCommand<SpriteBlocks>;

// Changes the pixels of a sprite's block in place, and so of every sprite sharing it.
class SpriteChangeData : public SpriteUndoCommand
{
public:
    SpriteChangeData(MSprite* sprite, const QImage& image, MSprites::Data* data);
    ~SpriteChangeData() override;
    void undo() override { apply(m_oldInfo, m_oldItem); }
    void redo() override { apply(m_newInfo, m_newItem); }

private:
    void apply(KV::ImageInfo info, KV::StreamCache::Item* item);
    MSprite::Data* m_block;
    KV::ImageInfo m_newInfo;
    KV::ImageInfo m_oldInfo;
    KV::StreamCache::Item* m_newItem;
    KV::StreamCache::Item* m_oldItem = nullptr;
};

class VersionChanged : public QUndoCommand
{
public:
    VersionChanged(MSprites* archive, quint32 oldVersion, quint32 newVersion)
        : m_archive(archive), m_old(oldVersion), m_new(newVersion)
    {
    }
    void undo() override { m_archive->setVersionWord(m_old); }
    void redo() override { m_archive->setVersionWord(m_new); }

private:
    MSprites* m_archive;
    quint32 m_old;
    quint32 m_new;
};
