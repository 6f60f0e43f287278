#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>
#include <QtGlobal>

namespace KV {

// The header of a block of interleaved PCM bytes.
class KV_EXPORT SampleInfo
{
public:
    quint16 channels = 0;
    quint16 bits = 0;       // bits per sample value
    quint32 rate = 0;       // frames per second
    quint32 numSamples = 0; // frames

    // channels * bits / 8; 0 for a frame below one byte.
    quint32 frameSize() const { return quint32(channels) * bits / 8; }

    bool operator==(const SampleInfo& other) const
    {
        return channels == other.channels && bits == other.bits && rate == other.rate
            && numSamples == other.numSamples;
    }
    bool operator!=(const SampleInfo& other) const { return !(*this == other); }
};

// A sound in memory: frames of little-endian values, channels interleaved; 8-bit values
// unsigned, wider ones signed. Readers return the default (empty) sample on failure.
class KV_EXPORT SoundSample
{
public:
    enum State { Playing = 0, Looping = 1, Paused = 2, Stopped = 3 };

    SampleInfo info;
    QByteArray data;
};

} // namespace KV
