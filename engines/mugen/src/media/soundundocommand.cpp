/*
 * Applies and reverts the edits of a sound archive: a sound's numbers, its samples and its place
 * in the list. The constructors prepare the states to switch between; redo and undo put one of
 * them in place and notify the archive through its owner. What a command may need again it keeps
 * alive itself, by references on cache items or by a holder count on the sound.
 */
#include "soundundocommand.h"

#include "kv/cache/streamcache.h"

#include <algorithm>

namespace {

// y follows x by one step, or by one digit typed or deleted at the end.
bool isEditStep(int x, int y)
{
    // Widened to 64 bits so that adding one to the largest int cannot overflow.
    if (qint64(y) == qint64(x) + 1 || qint64(x) == qint64(y) + 1)
        return true;
    const QString a = QString::number(x);
    const QString b = QString::number(y);
    // Compares the decimal text, so 12 to 125 and 125 to 12 count as one keystroke, while 12 to
    // 512 does not.
    return (b.size() == a.size() + 1 && b.startsWith(a))
        || (a.size() == b.size() + 1 && a.startsWith(b));
}

} // namespace

SoundChangeInfo::SoundChangeInfo(MSounds::Data* data, MSound* sound, KV::SubItem to)
    : SoundUndoCommand(data), m_sound(sound), m_old(sound->item()), m_new(to),
      m_created(QDateTime::currentDateTime())
{
}

bool SoundChangeInfo::mergeWith(const QUndoCommand* next)
{
    if (next->id() != id())
        return false;
    const auto* other = static_cast<const SoundChangeInfo*>(next);
    if (other->m_sound != m_sound || m_created.secsTo(other->m_created) > 5)
        return false;
    const KV::SubItem& a = m_new;
    const KV::SubItem& b = other->m_new;
    bool step = false;
    // Exactly one of group and number must differ; with none or both changed, step stays false and
    // the commands stay apart.
    if (a.number == b.number && a.group != b.group)
        step = isEditStep(a.group, b.group);
    else if (a.group == b.group && a.number != b.number)
        step = isEditStep(a.number, b.number);
    // m_old and m_created stay those of the first command, so one undo goes back to the numbers
    // from before the run.
    if (step)
        m_new = b;
    return step;
}

void SoundChangeInfo::redo()
{
    apply(m_new);
}

void SoundChangeInfo::undo()
{
    apply(m_old);
}

void SoundChangeInfo::apply(KV::SubItem identifier)
{
    m_sound->m_identifier = identifier;
    const unsigned row = m_sound->index();
    if (row != unsigned(-1)) {
        const QModelIndex index = owner()->index(int(row));
        emit owner()->dataChanged(index, index);
    }
    owner()->notifyChange(false);
}

SoundChangeData::SoundChangeData(MSounds::Data* data, MSound* sound, const KV::SampleInfo& info,
                                 const QByteArray& bytes)
    : SoundUndoCommand(data), m_sound(sound), m_newInfo(info), m_oldInfo(sound->data()->info),
      m_oldStored(sound->data()->stored), m_newItem(data->cache->addItem(QVariant())), m_oldItem(sound->data()->item())
{
    m_newItem->setRawData(bytes, 0, nullptr, 0);
    // The command's own reference keeps the old samples available for undo after the swap; a sound
    // without an item leaves null here.
    if (m_oldItem)
        m_oldItem->addRef();
}

SoundChangeData::~SoundChangeData()
{
    m_newItem->release();
    if (m_oldItem)
        m_oldItem->release();
}

void SoundChangeData::redo()
{
    apply(m_newInfo, m_newItem, m_oldStored.edited());
}

void SoundChangeData::undo()
{
    apply(m_oldInfo, m_oldItem, m_oldStored);
}

void SoundChangeData::apply(const KV::SampleInfo& info, KV::StreamCache::Item* item,
                            const MSound::Data::Stored& stored)
{
    m_sound->m_data->info = info;
    m_sound->m_data->stored = stored;
    m_sound->m_data->itemSwap(item);
    owner()->notifyChange(false);
}

SoundInsert::SoundInsert(MSounds::Data* data, unsigned position, MSound* sound)
    : SoundUndoCommand(data), m_position(std::min<unsigned>(position, unsigned(data->sounds.size()))),
      m_sound(sound)
{
    ++m_sound->m_holders;
}

SoundInsert::~SoundInsert()
{
    if (--m_sound->m_holders == 0 && !m_data->sounds.contains(m_sound))
        KV::ProgressiveDeleter::enqueue(m_sound, m_data);
}

void SoundInsert::insert()
{
    owner()->insertSound(m_position, m_sound);
    owner()->notifyChange(true);
}

void SoundInsert::take()
{
    if (m_position >= unsigned(m_data->sounds.size()))
        return;
    owner()->removeSound(m_position);
    owner()->notifyChange(true);
}

void SoundMove::redo()
{
    owner()->moveSound(m_from, m_to);
    owner()->notifyChange(false);
}

void SoundMove::undo()
{
    // Swapped indices reverse the move: a sound taken from 2 to 5 goes from 5 back to 2.
    owner()->moveSound(m_to, m_from);
    owner()->notifyChange(false);
}
