/*
 * Plays buffers and samples on a fixed set of channels, and one music stream beside them. play
 * picks the first stopped channel and start attaches the buffer to it; samples are first turned
 * into a 16-bit buffer that the channel then owns. The music calls share musicOpen, which holds
 * the result of the last openMusic.
 */
#include "soundplayer.h"
#include "soundplayer_p.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundbuffer.h"
#include "kv/sound_editor/soundfilereadermp3.h"
#include "kv/sound_editor/soundsample.h"

#include <QString>

#include <AL/alc.h>

#include <algorithm>

namespace KV {

SoundPlayerPrivate::SoundPlayerPrivate(unsigned count)
    : count(count)
{
    channels.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        channels.push_back(std::make_unique<Channel>());
}

int SoundPlayerPrivate::freeChannel() const
{
    // A paused channel is not free, so its sound can still be resumed.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i]->sound.getStatus() == sf::SoundSource::Stopped)
            return int(i);
    return -1;
}

void SoundPlayerPrivate::start(int index, const SoundBuffer* buffer, SoundBuffer* owned, bool loop,
                               float volume)
{
    Channel& channel = *channels[size_t(index)];
    // The order matters: the sound must let go of its old buffer before that buffer is deleted.
    channel.sound.stop();
    channel.sound.resetBuffer();
    delete channel.owned;
    channel.owned = owned;
    channel.sound.setBuffer(*buffer);
    channel.sound.setLoop(loop);
    channel.sound.setVolume(volume);
    channel.sound.play();
}

SoundPlayer::SoundPlayer(unsigned channels)
    : d(new SoundPlayerPrivate(channels))
{
    // Done before any openMusic call, so that SFML can find the MP3 reader.
    registerMp3Reader();
}

SoundPlayer::~SoundPlayer()
{
    d->music.stop();
    // Buffers given to play by the caller are only detached; those the channels own are deleted.
    for (auto& channel : d->channels) {
        channel->sound.stop();
        channel->sound.resetBuffer();
        delete channel->owned;
    }
}

bool SoundPlayer::outputAvailable()
{
    // Tested once per process, so a device that appears or goes later does not change the answer.
    static const bool available = [] {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (device)
            alcCloseDevice(device);
        return device != nullptr;
    }();
    return available;
}

SoundBuffer* SoundPlayer::createBuffer(const SoundSample& sample) const
{
    SoundSample copy = sample;
    if (copy.info.bits != 16) {
        SampleInfo target = copy.info;
        target.bits = 16;
        if (!resampleSound(copy, target))
            return nullptr;
    }
    // Limits the count to the 16-bit values the data holds, in case numSamples claims more.
    const quint64 values = std::min<quint64>(quint64(copy.info.numSamples) * copy.info.channels,
                                             quint64(copy.data.size()) / 2);
    auto* buffer = new SoundBuffer;
    if (!buffer->loadFromSamples(reinterpret_cast<const sf::Int16*>(copy.data.constData()), values,
                                 copy.info.channels, copy.info.rate)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void SoundPlayer::freeBuffer(SoundBuffer* buffer)
{
    delete buffer;
}

int SoundPlayer::play(const SoundBuffer* buffer, bool loop, float volume)
{
    // The buffer stays the caller's and must outlive its use by the channel.
    const int index = buffer ? d->freeChannel() : -1;
    if (index >= 0)
        d->start(index, buffer, nullptr, loop, volume);
    return index;
}

int SoundPlayer::play(const SoundSample& sample, bool loop, float volume)
{
    // Looks for a channel first, to spare the conversion when none is free.
    if (d->count == 0 || d->freeChannel() < 0)
        return -1;
    SoundBuffer* buffer = createBuffer(sample);
    if (!buffer)
        return -1;
    // Nothing in between starts a sound, so a channel is still free, perhaps a lower one that has
    // just ended.
    const int index = d->freeChannel();
    // Passed twice, to be played and to be owned: the channel deletes it at its next start or with
    // the player.
    d->start(index, buffer, buffer, loop, volume);
    return index;
}

bool SoundPlayer::isPlaying(int channel) const
{
    // Paused counts as playing, and an index out of range gives false.
    return channel >= 0 && unsigned(channel) < d->count
           && d->channels[size_t(channel)]->sound.getStatus() != sf::SoundSource::Stopped;
}

void SoundPlayer::setVolume(int channel, float volume)
{
    d->forChannels(channel, [volume](sf::Sound& sound) { sound.setVolume(volume); });
}

void SoundPlayer::resume(int channel)
{
    d->forChannels(channel, [](sf::Sound& sound) {
        // Only for paused sounds, as SFML's play would restart a playing one from the beginning.
        if (sound.getStatus() == sf::SoundSource::Paused)
            sound.play();
    });
}

void SoundPlayer::pause(int channel)
{
    d->forChannels(channel, [](sf::Sound& sound) {
        if (sound.getStatus() == sf::SoundSource::Playing)
            sound.pause();
    });
}

void SoundPlayer::stop(int channel)
{
    d->forChannels(channel, [](sf::Sound& sound) { sound.stop(); });
}

bool SoundPlayer::openMusic(const QString& path)
{
    // A failed open clears the flag, so startMusic then does nothing.
    d->musicOpen = d->music.openFromFile(path.toLocal8Bit().toStdString());
    return d->musicOpen;
}

bool SoundPlayer::isMusicPlaying() const
{
    return d->musicOpen && d->music.getStatus() != sf::SoundSource::Stopped;
}

void SoundPlayer::setMusicVolume(float volume)
{
    d->music.setVolume(volume);
}

void SoundPlayer::startMusic()
{
    if (d->musicOpen)
        d->music.play();
}

void SoundPlayer::pauseMusic()
{
    // Stopped music is left alone, and music already paused keeps its position.
    if (d->music.getStatus() == sf::SoundSource::Playing)
        d->music.pause();
}

void SoundPlayer::stopMusic()
{
    d->music.stop();
}

} // namespace KV
