// The state language's readings of a player's place on the screen (edge distances, screen
// position and guard distance, as the player measures them) and of its tag.
#include "engine/flow/mtriggerreadings.h"

#include "engine/gameplay/player/mplayer.h"

namespace Engine {

bool MTriggerReadings::edgeDistance(const MPlayer& player, bool body, bool front, float& distance)
{
    distance = player.edgeDist(body, front);
    return true;
}

bool MTriggerReadings::screenPosition(MPlayer& player, MPointF& position)
{
    position = player.screenPosition();
    return true;
}

bool MTriggerReadings::inGuardDistance(const MPlayer& player, bool& inside)
{
    inside = player.onGuardDist();
    return true;
}

bool MTriggerReadings::standby(const MPlayer& player, int& value)
{
    value = player.taggedOut ? 1 : 0;
    return true;
}

} // namespace Engine
