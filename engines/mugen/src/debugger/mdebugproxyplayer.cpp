/*
 * Resolves a watched player id to a node: updateView climbs to the root, scans the rows of its
 * first node for a matching id, and passes a changed result up through retarget.
 */
#include "mdebugproxyplayer.h"

#include "debugger/mdebugvalue.h"

MDebugProxyPlayer::MDebugProxyPlayer(MDebugParent* parent, MDebugData::Item playerKey)
    : MDebugProxyParent(PlayerType, parent)
    , m_player(playerKey)
{
}

void MDebugProxyPlayer::updateView()
{
    const int id = MDebugData::typeOf(m_player.m_item) == MDebugData::UInt32Type ? int(m_player.m_value.uint32)
                                                                                 : m_player.m_value.int32;
    MDebugParent* found = nullptr;
    if (id >= 1) {
        const MDebugParent* root = this;
        while (root->MDebugChild::parent())
            root = root->MDebugChild::parent();
        // Relies on the root's first row being the player list and each player's first row its id.
        const MDebugParent* list = root->items().isEmpty() ? nullptr : root->items().first()->asParent();
        for (MDebugChild* child : list ? list->items() : QList<MDebugChild*>()) {
            MDebugParent* player = child->asParent();
            MDebugValue* playerId = player && !player->items().isEmpty() ? player->items().first()->asValue() : nullptr;
            if (playerId && playerId->value().toInt() == id) {
                found = player;
                break;
            }
        }
    }
    // An unchanged target ends here, so repeated refreshes announce nothing.
    if (found == target())
        return;
    retarget(this, found);
    notifyChange();
}
