/*
 * Finds the least and greatest values of a run of frames without decoding all of it. build decodes
 * each full block once and merges neighbours into ever larger blocks; widen decodes only the loose
 * frames at both ends and takes the middle from the levels. The summary does not follow edits, so
 * build must run again after the data changes.
 */
#include "sampleextremes.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundsample.h"

#include <algorithm>

namespace KV {

namespace {

constexpr unsigned FirstBlock = 64;

} // namespace

void SampleExtremes::build(const SoundSample& sample)
{
    const unsigned frameSize = sample.info.frameSize();
    m_levels.clear();
    m_channels = frameSize ? sample.info.channels : 0;
    m_frames = frameSize ? std::min<unsigned>(sample.info.numSamples, unsigned(sample.data.size()) / frameSize) : 0;
    // With no levels, widen still works: such a short run is decoded directly.
    if (m_frames < FirstBlock)
        return;
    Level first;
    // 200 frames make 3 blocks; the last 8 frames are in no block and are decoded by widen.
    const unsigned blocks = m_frames / FirstBlock;
    first.min.resize(size_t(blocks) * m_channels);
    first.max.resize(first.min.size());
    for (unsigned b = 0; b < blocks; ++b)
        for (unsigned c = 0; c < m_channels; ++c) {
            // Starts inverted, so that the first decoded value replaces both.
            float lo = 1, hi = -1;
            scan(sample, c, b * FirstBlock, (b + 1) * FirstBlock, lo, hi);
            first.min[size_t(b) * m_channels + c] = lo;
            first.max[size_t(b) * m_channels + c] = hi;
        }
    m_levels.push_back(std::move(first));
    while (m_levels.back().min.size() >= 2 * size_t(m_channels)) {
        // Refers into m_levels, so the push at the end of the loop must come after its last use.
        const Level& below = m_levels.back();
        // An odd last block gets no parent: 5 blocks give 2, then 1.
        const size_t pairs = below.min.size() / m_channels / 2;
        Level level;
        level.min.resize(pairs * m_channels);
        level.max.resize(level.min.size());
        for (size_t i = 0; i < level.min.size(); ++i) {
            // With 2 channels, entry 3 is block 1, channel 1; it merges entries 5 and 7 below.
            const size_t left = (i / m_channels) * 2 * m_channels + i % m_channels;
            level.min[i] = std::min(below.min[left], below.min[left + m_channels]);
            level.max[i] = std::max(below.max[left], below.max[left + m_channels]);
        }
        m_levels.push_back(std::move(level));
    }
}

void SampleExtremes::widen(const SoundSample& sample, unsigned channel, unsigned first, unsigned last, float& min,
                           float& max) const
{
    last = std::min(last, m_frames);
    if (channel >= m_channels || first >= last)
        return;
    // Rounds first up to a block start, 100 to 128, but not past the run's end.
    const unsigned head = std::min(last, (first + FirstBlock - 1) / FirstBlock * FirstBlock);
    scan(sample, channel, first, head, min, max);
    first = head;
    // A run from 128 to 1000 takes blocks at 128, 256, 512, 768 and 896 (128, 256, 256, 128 and 64
    // frames), leaving 960 to 999 for the last scan.
    while (last - first >= FirstBlock) {
        // The largest block that starts here and ends within the run.
        size_t level = 0;
        while (level + 1 < m_levels.size() && first % (FirstBlock << (level + 1)) == 0
               && last - first >= (FirstBlock << (level + 1)))
            ++level;
        const size_t entry = size_t(first / (FirstBlock << level)) * m_channels + channel;
        min = std::min(min, m_levels[level].min[entry]);
        max = std::max(max, m_levels[level].max[entry]);
        first += FirstBlock << level;
    }
    scan(sample, channel, first, last, min, max);
}

void SampleExtremes::scan(const SoundSample& sample, unsigned channel, unsigned first, unsigned last, float& min,
                          float& max) const
{
    const unsigned bits = sample.info.bits;
    const unsigned frameSize = sample.info.frameSize();
    const char* p = sample.data.constData() + size_t(first) * frameSize + channel * (bits / 8);
    for (unsigned f = first; f < last; ++f, p += frameSize) {
        const float v = decodeSample(p, quint16(bits));
        min = std::min(min, v);
        max = std::max(max, v);
    }
}

} // namespace KV
