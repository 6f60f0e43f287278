/*
 * Moves a byte run between the sample and a stream-cache item. takeOut and putIn undo each other
 * and must alternate, since each relies on the state the other leaves.
 */
#include "sampleundocommand.h"
#include "kv/sound_editor/editableaudiodata.h"

#include <QVariant>

#include <algorithm>

namespace KV {

SampleUndoCommand::SampleUndoCommand(unsigned offset, unsigned length, EditableAudioData& data)
    : m_data(data)
    , m_offset(offset)
    , m_length(length)
    , m_frames(data.sample().info.frameSize() ? length / data.sample().info.frameSize() : 0)
    , m_item(data.cache()->addItem(QVariant()))
{
}

SampleUndoCommand::~SampleUndoCommand()
{
    m_item->release();
}

void SampleUndoCommand::store(const QByteArray& bytes)
{
    const bool cached = m_item->setRawData(bytes, 0, nullptr, 0);
    // A copy stays in memory only if the cache refused the bytes; stored looks here first.
    m_unstored = cached ? QByteArray() : bytes;
}

QByteArray SampleUndoCommand::stored() const
{
    return m_unstored.isEmpty() ? m_item->rawData() : m_unstored;
}

void SampleUndoCommand::takeOut()
{
    SoundSample& sample = m_data.sample();
    // Saved before the removal, which would otherwise lose them.
    store(sample.data.mid(int(m_offset), int(m_length)));
    sample.data.remove(int(m_offset), int(m_length));
    // The limit keeps the unsigned count from wrapping below 0.
    sample.info.numSamples -= std::min(m_frames, sample.info.numSamples);
}

void SampleUndoCommand::putIn()
{
    SoundSample& sample = m_data.sample();
    sample.data.insert(int(std::min<unsigned>(m_offset, unsigned(sample.data.size()))), stored());
    store(QByteArray());
    sample.info.numSamples += m_frames;
}

void SampleUndoCommand::exchange()
{
    SoundSample& sample = m_data.sample();
    // Can be shorter than m_length at the data's end, so its own size is what gets replaced.
    const QByteArray current = sample.data.mid(int(m_offset), int(m_length));
    sample.data.replace(int(m_offset), current.size(), stored());
    store(current);
}

} // namespace KV
