#include "mdebugproxyplayer.h"

MDebugProxyPlayer::MDebugProxyPlayer(MDebugParent* parent, MDebugData::Item playerKey)
    : MDebugProxyParent(PlayerType, parent)
    , m_player(playerKey)
{
}
