#pragma once

#include "engine/platform/msprites.h"

#include <memory>

namespace EngineTest {

// Owns a sprite set: releases it when it goes.
struct SpriteSetRelease
{
    void operator()(Engine::MSprites* set) const { set->release(); }
};
using SetPtr = std::unique_ptr<Engine::MSprites, SpriteSetRelease>;

} // namespace EngineTest
