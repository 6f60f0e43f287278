#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

class QIODevice;

namespace KV {

// Decodes a whole MPEG audio (MP3) stream from the device's position (opened read-only
// when it is not readable) into 16-bit signed values at the stream's own rate and channel
// count; numSamples follows the decoded bytes. The empty sample when no MPEG audio is found.
KV_EXPORT SoundSample soundFromMP3(QIODevice* device);

} // namespace KV
