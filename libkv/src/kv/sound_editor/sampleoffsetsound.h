#pragma once

#include "kv/kvglobal.h"

#include <SFML/Audio/Sound.hpp>

namespace KV {

// An SFML sound whose play position can be read and set in sample frames, through the
// OpenAL source SFML keeps for it. OpenAL errors go to SFML's error stream.
class KV_EXPORT SampleOffsetSound : public sf::Sound
{
public:
    using sf::Sound::Sound;

    void setSampleOffset(int sampleOffset);
    // 0 when nothing has been played.
    int getSampleOffset() const;
};

} // namespace KV
