#pragma once

#include "kv/kvglobal.h"

#include <vector>

namespace KV {

class SoundSample;

// The least and greatest decoded value of each channel over blocks of a sample's frames, the
// block size doubling from 64 frames level by level. The extremes of any run of frames then
// come from a few blocks and two runs shorter than a block, whatever the run's length.
class KV_EXPORT SampleExtremes
{
public:
    // Summarises the whole frames the sample's data holds (at most its numSamples).
    void build(const SoundSample& sample);
    // Lowers min and raises max to the extremes of channel's values over frames
    // first...last - 1 of the sample the summary was built from; frames past it are skipped.
    void widen(const SoundSample& sample, unsigned channel, unsigned first, unsigned last, float& min,
               float& max) const;

private:
    // One level's blocks, channels interleaved: entry block * channels + channel.
    struct Level
    {
        std::vector<float> min;
        std::vector<float> max;
    };

    void scan(const SoundSample& sample, unsigned channel, unsigned first, unsigned last, float& min,
              float& max) const;

    std::vector<Level> m_levels;
    unsigned m_channels = 0;
    unsigned m_frames = 0;
};

} // namespace KV
