/*
 * Holds the edited sample, its selection and its undo history. Edits act on the current selection:
 * callers select frames, then pass the replacement bytes, which become insert, remove or change
 * commands on the undo stack. Signals tell views when to refresh.
 */
#include "audiodata.h"
#include "kv/sound_editor/samplechange.h"
#include "kv/sound_editor/sampleinsert.h"
#include "kv/sound_editor/sampleremove.h"

#include <algorithm>

namespace KV {

AudioData::AudioData() = default;

AudioData::~AudioData() = default;

void AudioData::setSample(const SoundSample& sample)
{
    emit sampleAboutToChange();
    // The commands hold offsets into the old sample, so they go before it is replaced.
    m_undo.clear();
    m_data.sample() = sample;
    m_frameSize = sample.info.frameSize();
    m_start = 0;
    m_end = 0;
    emit sampleChanged();
    emit selectionChanged(0, 0);
}

unsigned AudioData::frameCount() const
{
    const SoundSample& s = m_data.sample();
    // The smaller count wins: 100 declared samples with data for 90 frames give 90.
    return m_frameSize ? std::min<unsigned>(s.info.numSamples, unsigned(s.data.size()) / m_frameSize) : 0;
}

// Clamps without turning a range into an insertion point. With 10 frames, (12, 12) becomes (10,
// 10), (12, 14) becomes (9, 10) and (14, 12) becomes (10, 9).
void AudioData::select(unsigned a, unsigned b)
{
    const unsigned n = frameCount();
    if (n == 0) {
        a = b = 0;
    } else if (a == b) {
        a = b = std::min(a, n);
    } else if (a < b) {
        a = std::min(a, n - 1);
        b = std::min(b, n);
    } else {
        a = std::min(a, n);
        b = std::min(b, n - 1);
    }
    m_start = a;
    m_end = b;
    emit selectionChanged(a, b);
}

void AudioData::getSelection(unsigned int& from, unsigned int& to) const
{
    from = std::min(m_start, m_end);
    to = std::max(m_start, m_end);
}

QByteArray AudioData::selectedSamples() const
{
    unsigned from, to;
    getSelection(from, to);
    return m_data.sample().data.mid(int(from * m_frameSize), int((to - from) * m_frameSize));
}

bool AudioData::changeSelectedSamples(const QByteArray& bytes)
{
    const unsigned s = m_frameSize;
    const unsigned length = unsigned(bytes.size());
    unsigned from, to;
    getSelection(from, to);
    if (s == 0 || length % s != 0 || (from == to && length == 0))
        return false;
    // Commands count in bytes, the selection in frames.
    const unsigned offset = from * s;
    if (from == to) {
        m_undo.push(new SampleInsert(offset, bytes, m_data));
    } else if (length == 0) {
        m_undo.push(new SampleRemove(offset, (to - from) * s, m_data));
    } else if (length / s == to - from) {
        m_undo.push(new SampleChange(offset, bytes, m_data));
    } else {
        // A different length needs two commands; the macro makes them undo together. The insert
        // reuses the offset, where the removal has closed the gap.
        m_undo.beginMacro(QString());
        m_undo.push(new SampleRemove(offset, (to - from) * s, m_data));
        m_undo.push(new SampleInsert(offset, bytes, m_data));
        m_undo.endMacro();
    }
    emit sampleChanged();
    return true;
}

void AudioData::beginChange()
{
    m_undo.beginMacro(QString());
}

} // namespace KV
