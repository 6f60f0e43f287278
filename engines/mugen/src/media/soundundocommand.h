#pragma once

#include "media/msound.h"
#include "media/msounds.h"
#include "media/setdatacommand.h"

#include <QDateTime>
#include <QUndoCommand>

// Base of the edits of a sound archive; each reports its change to the archive.
class SoundUndoCommand : public QUndoCommand
{
public:
    explicit SoundUndoCommand(MSounds::Data* data) : m_data(data) {}

protected:
    MSounds* owner() const { return m_data->owner; }

    MSounds::Data* m_data;
};

class SoundChangeInfo : public SoundUndoCommand
{
public:
    SoundChangeInfo(MSounds::Data* data, MSound* sound, KV::SubItem to);
    int id() const override { return 1; }
    // A run of steps or keystrokes on one number within 5 seconds of its first command
    // becomes one undo step.
    bool mergeWith(const QUndoCommand* next) override;
    void redo() override;
    void undo() override;

private:
    void apply(KV::SubItem identifier);

    MSound* m_sound;
    KV::SubItem m_old;
    KV::SubItem m_new;
    QDateTime m_created;
};

// New samples in a fresh item of the sound's block.
class SoundChangeData : public SoundUndoCommand
{
public:
    SoundChangeData(MSounds::Data* data, MSound* sound, const KV::SampleInfo& info,
                    const QByteArray& bytes);
    ~SoundChangeData() override;
    void redo() override;
    void undo() override;

private:
    void apply(const KV::SampleInfo& info, KV::StreamCache::Item* item,
               const MSound::Data::Stored& stored);

    MSound* m_sound;
    KV::SampleInfo m_newInfo;
    KV::SampleInfo m_oldInfo;
    MSound::Data::Stored m_oldStored; // new samples keep only its chunks after the data
    KV::StreamCache::Item* m_newItem;
    KV::StreamCache::Item* m_oldItem;
};

struct SoundBlocks
{
    using Command = SoundUndoCommand;
    using Holder = MSound;
    using Block = MSound::Data;
    using Content = MSounds::Data;
    static void changed(MSound*, MSounds::Data* content) { content->owner->notifyChange(false); }
};
// A new block for the sound.
using SoundSetData = SetDataCommand<SoundBlocks>;

class SoundInsert : public SoundUndoCommand
{
public:
    // A position beyond the end is the end, so that undo removes what redo appended.
    SoundInsert(MSounds::Data* data, unsigned position, MSound* sound);
    // Queues the sound for deletion when no command holds it and it is not in the list.
    ~SoundInsert() override;
    void redo() override { insert(); }
    void undo() override { take(); }

protected:
    void insert();
    void take();

    unsigned m_position;
    MSound* m_sound;
};

class SoundRemove : public SoundInsert
{
public:
    SoundRemove(MSounds::Data* data, unsigned position, MSound* sound)
        : SoundInsert(data, position, sound) {}
    void redo() override { take(); }
    void undo() override { insert(); }
};

class SoundMove : public SoundUndoCommand
{
public:
    SoundMove(MSounds::Data* data, unsigned from, unsigned to)
        : SoundUndoCommand(data), m_from(from), m_to(to) {}
    void redo() override;
    void undo() override;

private:
    unsigned m_from;
    unsigned m_to;
};
