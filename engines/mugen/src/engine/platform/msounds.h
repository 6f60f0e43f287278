#pragma once

#include "engine/support/mgroupedmap.h"

namespace KV {
class SoundBuffer;
}

namespace Engine {

class MFile;

// A set of playable sound buffers keyed by (group, number), read from an SND file, a text
// list of sound files or one WAV file; it owns its buffers. Every sound is converted to the
// mixer's format once, when it is loaded, so loading needs the mixer open.
class MSounds : public MGroupedMap<KV::SoundBuffer*>
{
public:
    // Load status of the set loaders.
    enum Status : unsigned { NoError = 0, ListUnreadable = 1, SoundsLeftOut = 2 };
    // Status of one sound.
    enum WaveStatus : int {
        WaveOK = 0,
        WaveNotPCM = 1,
        WaveCorrupted = 2,
        WaveChannels = 3,
        WaveSampleSize = 4,
        WaveOutOfMemory = 5,
        WaveIOError = 6,
        WaveSampleRate = 7,
        WaveUnknown = 8,
    };

    ~MSounds() override;

    // An empty set of that capacity; null when memory runs out.
    static MSounds* create(unsigned capacity);
    void release();
    // Opens the file and loads it by its kind: a "wav" name as the only sound (0, 0), any
    // other as an SND file or a text list; null on failure, problems logged.
    static MSounds* fromFile(const char* name);
    // An SND file or a text list (relative names resolved against folder) from an open
    // file; status receives ListUnreadable or SoundsLeftOut and is never reset.
    static MSounds* fromFile(MFile& file, const char* folder, unsigned& status);
    // Logs a load status the way fromFile(name) does.
    static void statusError(unsigned status, const char* name);
    static const char* waveStatusText(int status);

private:
    explicit MSounds(unsigned capacity) : MGroupedMap<KV::SoundBuffer*>(capacity, 0) {}
    // Takes the buffer, freeing it when the set refuses the key (false).
    bool addSound(int group, int number, KV::SoundBuffer* buffer);
    // Adds a loaded sound, or logs with failure why it was left out; false when the set
    // refuses the key.
    bool keep(int group, int number, KV::SoundBuffer* buffer, const char* failure, int waveStatus, unsigned& status);
    static MSounds* fromSND(MFile& file, unsigned& status);
    static MSounds* fromList(MFile& file, const char* folder, unsigned& status);
};

} // namespace Engine
