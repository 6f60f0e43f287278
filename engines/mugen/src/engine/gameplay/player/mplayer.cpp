/*
 * Gives MPlayer's private constructor and destructor their default bodies.
 */
#include "engine/gameplay/player/mplayer.h"

namespace Engine {

MPlayer::MPlayer() = default;

MPlayer::~MPlayer() = default;

} // namespace Engine
