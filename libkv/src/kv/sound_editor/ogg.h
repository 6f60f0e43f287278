#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

class QIODevice;

namespace KV {

// Decodes a whole Ogg Vorbis stream from the device's position (opened read-only when it is
// not readable) into 16-bit signed values. The empty sample when the stream cannot be opened;
// numSamples counts the frames decoded: a short stream keeps what it holds.
KV_EXPORT SoundSample soundFromOGG(QIODevice* device);
// Encodes the sample as Ogg Vorbis (quality 0.4) at the device's position (opened write-only
// when it is not writable). False when the encoder refuses the parameters or a write fails.
KV_EXPORT bool soundToOGG(const SoundSample& sample, QIODevice* device);

} // namespace KV
