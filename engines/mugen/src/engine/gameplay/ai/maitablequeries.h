#pragma once

#include "mugenglobal.h"

namespace Engine {

class MPlayer;
struct MAITable;

// Whether the attacker's move, with the reach recorded in the table (its current state's
// table when null), would hit the player as the player stands now.
bool aiHitByEnemy(const MPlayer* player, const MPlayer* attacker, const MAITable* table);
// Collects the player's counter moves against the opponent's move it tracks into its
// candidate list (null-terminated); their count.
int aiUpdateTables(MPlayer* player);

} // namespace Engine
