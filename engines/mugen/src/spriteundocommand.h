#pragma once

#include "msprite.h"
#include "msprites.h"

#include <QDateTime>
#include <QUndoCommand>

// The undo commands of a sprite archive. Each holds counted references to what it can bring
// back and hands them to the deferred deleter when the undo stack drops it.
class SpriteUndoCommand : public QUndoCommand
{
public:
    explicit SpriteUndoCommand(MSprites::Data* data) : m_data(data) {}

protected:
    // The archive's change notification, folded into an open batch.
    void notify() const;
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

class SpriteSetData : public SpriteUndoCommand
{
public:
    // Takes over one count of newData; counts the sprite's current block.
    SpriteSetData(MSprite* sprite, MSprite::Data* newData, MSprites::Data* data);
    ~SpriteSetData() override;
    void undo() override;
    void redo() override;

private:
    void take(MSprite::Data* block);
    MSprite* m_sprite;
    MSprite::Data* m_new;
    MSprite::Data* m_old;
};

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
