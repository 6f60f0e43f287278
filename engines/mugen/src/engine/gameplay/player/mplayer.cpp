#include "engine/gameplay/player/mplayer.h"

#include "engine/gameplay/animation/manimationstate.h"

namespace Engine {

MPlayer::MPlayer() = default;

MPlayer::~MPlayer() = default;

} // namespace Engine
