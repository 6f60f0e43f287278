// Calls of the player's state machine into gameplay parts that are not in this build: each
// does nothing until its part replaces it here.
#include "engine/gameplay/player/mplayer.h"

namespace Engine {

// Player space (edges and bounds) replaces it: until then the player is not held on screen.
void MPlayer::constrainInsideBounds() {}

} // namespace Engine
