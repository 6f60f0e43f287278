#pragma once

#include "kv/kvglobal.h"

class QIODevice;
class QString;

namespace KV {

class SoundSample;

// Which file-dialog string soundFileExtension gives.
enum SoundExtensionType : int {
    SoundSuffixes = 0,    // " (*.wav *.ogg *.flac *.mp3);;"
    SoundOpenFilters = 1, // the readable formats, one filter each
    SoundSaveFilters = 2  // the writable formats, one filter each
};

// Decodes the device into sample by format name ("WAV", "OGG", "FLAC", "MP3", compared
// exactly), any other name through the sound reader extensions of that name. True when the
// sample holds data afterwards; false for an unreadable device, a format nobody reads (the
// sample is then left as it was), a stream that does not decode, or a sound with a rate or
// frame size of 0. message, when given, receives why it failed.
KV_EXPORT bool loadSound(QIODevice* device, const char* format, SoundSample& sample,
                         QString* message = nullptr);
// Encodes sample onto the device by format name ("WAV", "OGG", "FLAC"), any other name
// through the sound writer extensions of that name. True when every write succeeded.
KV_EXPORT bool saveSound(QIODevice* device, const char* format, const SoundSample& sample,
                         QString* message = nullptr);
// The static filter string of the type; null for any other value.
KV_EXPORT const char* soundFileExtension(SoundExtensionType type);

} // namespace KV
