#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

namespace KV {

// Converts the sample in place to the target's channels, bits and rate (its numSamples is
// not used). Widths are 8, 16, 24 and 32 bits; channels are mapped by position: fewer
// target channels take the mean of the source channels folded onto them, more repeat the
// source channels in turn. False, the sample untouched, for a width or channel count of 0
// or one the conversion does not know, a rate of 0, a ratio libsamplerate refuses or a
// result too large to hold.
KV_EXPORT bool resampleSound(SoundSample& sample, SampleInfo target);

// One stored value of 8, 16, 20/24 (three bytes) or 32 bits as a float in -1...1; 0 for
// other widths.
KV_EXPORT float decodeSample(const void* value, unsigned short bits);
// Stores a float in -1 <= v < 1 as one value of the width (no clamping); nothing for other
// widths.
KV_EXPORT void encodeSample(float value, void* target, unsigned short bits);
// Multiplies one stored value by factor, saturating at the width's range; source and target
// may be the same place. Nothing for other widths.
KV_EXPORT void scaleSample(void* target, const void* source, float factor, unsigned short bits);

} // namespace KV
