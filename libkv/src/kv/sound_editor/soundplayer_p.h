#pragma once

#include "kv/sound_editor/sampleoffsetsound.h"

#include <SFML/Audio/Music.hpp>

#include <memory>
#include <vector>

namespace KV {

class SoundBuffer;

class SoundPlayerPrivate
{
public:
    struct Channel
    {
        SoundBuffer* owned = nullptr;
        SampleOffsetSound sound;
    };

    explicit SoundPlayerPrivate(unsigned count);

    // The first free channel, -1 when every one is busy.
    int freeChannel() const;
    // Stops the channel, drops the buffer it owned and starts buffer on it.
    void start(int index, const SoundBuffer* buffer, SoundBuffer* owned, bool loop, float volume);
    // fn on one channel, or on all of them for a negative index.
    template <typename Fn>
    void forChannels(int index, Fn fn)
    {
        if (index < 0) {
            for (auto& channel : channels)
                fn(channel->sound);
        } else if (unsigned(index) < count) {
            fn(channels[size_t(index)]->sound);
        }
    }

    std::vector<std::unique_ptr<Channel>> channels;
    unsigned count;
    bool musicOpen = false;
    sf::Music music;
};

} // namespace KV
