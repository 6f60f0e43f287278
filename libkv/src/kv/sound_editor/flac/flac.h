#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

class QIODevice;

namespace KV {

// Decodes a whole FLAC stream from the device's position (opened read-only when it is not
// readable). Values keep the stream's width rounded up to whole bytes (12 bits are stored
// as 16, 20 as 24); 8-bit values become unsigned with 128 as silence. The empty sample when
// the stream cannot be opened; info filled but data empty when the audio fails to decode.
// numSamples counts the frames decoded, whatever the stream announced.
KV_EXPORT SoundSample soundFromFLAC(QIODevice* device);
// Encodes the sample as FLAC (compression level 8) at the device's position (opened
// write-only when it is not writable). 8-bit values are stored signed. False for widths
// other than 8, 16, 24 and 32 bits, parameters the encoder refuses, or any failed write.
KV_EXPORT bool soundToFLAC(const SoundSample& sample, QIODevice* device);

} // namespace KV
