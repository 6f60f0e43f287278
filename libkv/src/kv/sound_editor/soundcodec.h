#pragma once

#include "kv/sound_editor/soundsample.h"

#include <limits>

class QIODevice;

// What the sound codecs share.
namespace KV::SoundCodec {

// The most bytes a sample's data may hold.
const qint64 MaxBytes = std::numeric_limits<int>::max() - 64;
// A header's announced length sizes the first allocation only up to this; the rest grows
// as the stream decodes, so a damaged length decides nothing.
const qint64 MaxReserve = 64 << 20;

// The device open for reading (opened read-only when it is not readable).
bool openForReading(QIODevice* device);
// The device open for writing (opened write-only when it is not writable).
bool openForWriting(QIODevice* device);
// Channels and a width of 8, 16, 24 or 32 bits: what the encoders take.
bool encodable(const SampleInfo& info);
// numSamples set to the whole frames of data, and a partial last frame dropped.
void countWholeFrames(SoundSample& sample);

} // namespace KV::SoundCodec
