#include "engine/gameplay/player/mplayer.h"

#include <new>

namespace Engine {

MPlayer* MPlayer::create(MCharacterData* data)
{
    MPlayer* player = new (std::nothrow) MPlayer;
    if (!player)
        return nullptr;
    player->charData = data;
    player->isHelper = !data;
    return player;
}

void MPlayer::release()
{
    delete this;
}

} // namespace Engine
