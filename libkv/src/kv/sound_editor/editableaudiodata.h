#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

namespace KV {

class StreamCache;

// The sample an AudioData edits and the stream cache where its undo commands keep the bytes
// that are not in the sample.
class KV_EXPORT EditableAudioData
{
public:
    // Takes a cache of the configured kind.
    EditableAudioData();
    ~EditableAudioData();
    EditableAudioData(const EditableAudioData&) = delete;
    EditableAudioData& operator=(const EditableAudioData&) = delete;

    SoundSample& sample() { return m_sample; }
    const SoundSample& sample() const { return m_sample; }
    StreamCache* cache() const { return m_cache; }

private:
    StreamCache* m_cache;
    SoundSample m_sample;
};

} // namespace KV
