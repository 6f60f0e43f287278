#pragma once

#include "kv/kvglobal.h"

#include <memory>

class QString;

namespace KV {

class SoundBuffer;
class SoundPlayerPrivate;
class SoundSample;

// Plays sounds on a fixed number of channels and streams one music track. A channel is free
// while its sound is stopped. Buffers handed to play(const SoundBuffer*) stay the caller's
// and must outlive their playback; a buffer made by play(const SoundSample&) belongs to its
// channel until the channel is reused or the player goes. Volumes run from 0 to 100.
class KV_EXPORT SoundPlayer
{
public:
    explicit SoundPlayer(unsigned channels);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Whether the system has an audio output to play into: the default device opens. Asked
    // once per process; without one, no sound should be touched, as each call fails.
    static bool outputAvailable();

    // The sample as a new 16-bit buffer (converted when it is not 16-bit); null on failure.
    SoundBuffer* createBuffer(const SoundSample& sample) const;
    // Deletes a buffer made by createBuffer; null is allowed.
    static void freeBuffer(SoundBuffer* buffer);

    // Plays on the first free channel and returns its index; -1 when there is none or the
    // buffer is null (or cannot be made).
    int play(const SoundBuffer* buffer, bool loop, float volume);
    int play(const SoundSample& sample, bool loop, float volume);

    // True for a valid channel that is not stopped (paused counts as playing).
    bool isPlaying(int channel) const;
    // One channel, or every channel for a negative index; an index beyond the channels
    // does nothing.
    void setVolume(int channel, float volume);
    void resume(int channel);
    void pause(int channel);
    void stop(int channel);

    // Opens a music file (WAV, Ogg, FLAC or MP3) as the stream, replacing the one before;
    // false when no reader accepts it.
    bool openMusic(const QString& path);
    bool isMusicPlaying() const;
    void setMusicVolume(float volume);
    void startMusic();
    void pauseMusic();
    void stopMusic();

private:
    std::unique_ptr<SoundPlayerPrivate> d;
};

} // namespace KV
