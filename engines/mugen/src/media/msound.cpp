/*
 * Holds one sound's identifier and a counted reference to its sample block, and routes changes
 * through undo commands of the owning archive. Reading goes straight to the block; setters compare
 * or build new data first and then push a command. Blocks and cache items can be shared between
 * sounds, commands and a running save, so new bytes never go into an item someone else still
 * references.
 */
#include "msound.h"

#include "media/msounds.h"
#include "media/soundundocommand.h"
#include "kv/cache/streamcache.h"

#include <QRegularExpression>

MSound::Data::Data() : info(MSound::defaultInfo())
{
}

MSound::Data* MSound::Data::create(KV::StreamCache* cache, const KV::SoundSample& sample)
{
    auto* data = new Data;
    data->createItem(cache, QVariant());
    // An empty sample keeps the default header; its own info is not taken over.
    if (!sample.data.isEmpty()) {
        data->info = sample.info;
        data->store(cache, sample.data);
    }
    return data;
}

void MSound::Data::store(KV::StreamCache* cache, const QByteArray& bytes)
{
    ownItem(cache)->setRawData(bytes, 0, nullptr, 0);
}

void MSound::Data::keepSlice(KV::StreamCache* cache, const QByteArray& whole, int offset, int length)
{
    ownItem(cache)->keepSlice(whole, offset, length);
}

MSound::Data::Stored MSound::Data::Stored::edited() const
{
    // Everything else falls back to its defaults, so held is false and the writer builds a new WAV
    // image instead of restoring the old sub-file.
    Stored kept;
    kept.chunksAfter = chunksAfter;
    return kept;
}

KV::StreamCache::Item* MSound::Data::ownItem(KV::StreamCache* cache)
{
    // A count above 1 means another holder relies on the present bytes. Such an item is replaced
    // rather than overwritten.
    if (!item() || item()->refCount() > 1)
        createItem(cache, QVariant());
    return item();
}

void MSound::Data::deleteThis()
{
    delete this;
}

KV::SampleInfo MSound::defaultInfo()
{
    KV::SampleInfo info;
    info.bits = 1;
    return info;
}

MSound::MSound(MSounds* owner, KV::SubItem identifier, Data* data)
    : m_owner(owner), m_data(data), m_identifier(identifier)
{
}

MSound::~MSound()
{
    if (m_data)
        m_data->release();
}

QStringList MSound::propertyNames() const
{
    // The property methods switch on positions in this list, so "SubItem" is case 1 only while the
    // base class contributes exactly one name.
    static const QStringList names = KV::Sound::propertyNames() << QStringLiteral("SubItem");
    return names;
}

QVariant MSound::property(const QString& name) const
{
    switch (propertyNames().indexOf(name)) {
    case 0:
        return QStringLiteral("%1,%2").arg(m_identifier.group).arg(m_identifier.number);
    case 1:
        return QVariant::fromValue(m_identifier);
    default:
        return {};
    }
}

void MSound::setProperty(const QString& name, const QVariant& value)
{
    switch (propertyNames().indexOf(name)) {
    case 0: {
        // The pattern isn't anchored, so the first pair of digits joined by a comma is used
        // wherever it stands. Text without such a pair changes nothing.
        static const QRegularExpression pattern(QStringLiteral("(\\d+),(\\d+)"));
        const QRegularExpressionMatch match = pattern.match(value.toString());
        if (match.hasMatch())
            setItem({match.captured(1).toInt(), match.captured(2).toInt()});
        break;
    }
    case 1:
        setItem(value.value<KV::SubItem>());
        break;
    default:
        break;
    }
}

QByteArray MSound::sampleData() const
{
    return m_data && m_data->item() ? m_data->item()->data() : QByteArray();
}

KV::SampleInfo MSound::sampleInformation() const
{
    return m_data ? m_data->info : defaultInfo();
}

void MSound::setSampleData(const KV::SampleInfo& info, const QByteArray& data)
{
    MSounds::Data* block = m_owner->dataBlock();
    // A sound that has bytes gets a command that changes its data. An empty one gets a new block
    // of its own, because the empty block may be shared with a duplicate.
    if (m_data && m_data->holdsBytes()) {
        m_owner->pushChange(new SoundChangeData(block, this, info, data));
        return;
    }
    auto* fresh = new Data;
    fresh->info = info;
    fresh->createItem(block->cache, QVariant());
    fresh->store(block->cache, data);
    m_owner->pushChange(new SoundSetData(this, fresh, block));
}

KV::Sounds* MSound::parent() const
{
    return m_owner;
}

unsigned MSound::index() const
{
    // A linear search. A sound that isn't in the list gives -1, which as unsigned exceeds any
    // count, so range checks in the owner reject it.
    return unsigned(m_owner->sounds().indexOf(const_cast<MSound*>(this)));
}

KV::Sound* MSound::duplicate() const
{
    // The constructor takes over a reference, so one is added for the copy first. The sound must
    // have a data block. Original and copy then share it until one of them is edited.
    m_data->addRef();
    auto* copy = new MSound(m_owner, m_identifier, m_data);
    const unsigned position = index() + 1;
    m_owner->pushChange(new SoundInsert(m_owner->dataBlock(), position, copy));
    return m_owner->at(position);
}

bool MSound::isEmpty() const
{
    return !m_data || !m_data->holdsBytes();
}

bool MSound::isEqualTo(const KV::Sound* other) const
{
    const auto* sound = dynamic_cast<const MSound*>(other);
    // Compares the blocks and not their bytes: two sounds with the same samples in separate blocks
    // are unequal.
    return sound && sound->m_data == m_data;
}

void MSound::setItem(KV::SubItem identifier)
{
    if (identifier != m_identifier)
        m_owner->pushChange(new SoundChangeInfo(m_owner->dataBlock(), this, identifier));
}

void MSound::setItemGroup(int group)
{
    setItem({group, m_identifier.number});
}

void MSound::setItemIndex(int index)
{
    setItem({m_identifier.group, index});
}

unsigned MSound::previousGroup() const
{
    const QList<MSound*>& sounds = m_owner->sounds();
    int i = int(index());
    // From positions 0 and 1 the answer can only be 0. Otherwise the first loop leaves this group
    // and the second finds the start of the one before: with groups 0, 5, 5, 7 and position 3, it
    // stops at 2 and then goes back to 1.
    if (i < 2)
        return 0;
    while (i >= 0 && sounds.at(i)->group() == group())
        --i;
    if (i < 0)
        return 0;
    const int other = sounds.at(i)->group();
    while (i > 0 && sounds.at(i - 1)->group() == other)
        --i;
    return unsigned(i);
}

unsigned MSound::nextGroup() const
{
    const QList<MSound*>& sounds = m_owner->sounds();
    for (int i = int(index()) + 1; i < sounds.size(); ++i)
        if (sounds.at(i)->group() != group())
            return unsigned(i);
    return 0;
}

void MSound::removeThis()
{
    m_owner->remove(index());
}
