#pragma once

#include "kv/kvglobal.h"

#include <SFML/Audio/SoundBuffer.hpp>

namespace KV {

// A playable buffer of 16-bit samples, made by SoundPlayer::createBuffer.
class KV_EXPORT SoundBuffer : public sf::SoundBuffer
{
};

} // namespace KV
