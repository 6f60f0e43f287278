// What the state language reads from the round logic and the teams.
#include "engine/flow/mtriggerreadings.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"

namespace Engine {

namespace {

const MRoundInfo* round() { return g_system ? g_system->roundInfo : nullptr; }

const MTeam* team(int side)
{
    return g_system && (side == 1 || side == 2) ? g_system->teams[side - 1] : nullptr;
}

} // namespace

bool MTriggerReadings::roundNumber(int& number)
{
    if (!round())
        return false;
    number = round()->roundNo;
    return true;
}

// A double knock-out is a KO result without a winner.
bool MTriggerReadings::roundResult(int& winnerSide, int& kind)
{
    if (!round())
        return false;
    winnerSide = round()->roundWinner;
    kind = round()->koType == 2 ? 1 : int(round()->koType);
    return true;
}

bool MTriggerReadings::matchWinner(int& side)
{
    if (!round())
        return false;
    side = g_system->winnerTeam();
    return true;
}

bool MTriggerReadings::teamRecord(int side, int& mode, int& members)
{
    const MTeam* t = team(side);
    if (!t)
        return false;
    mode = t->currentMember().mode;
    members = t->memberCount;
    return true;
}

bool MTriggerReadings::sideHasFullLife(int side, bool& full)
{
    if (!round() || (side != 1 && side != 2))
        return false;
    full = g_system->playersFullLife(unsigned(side));
    return true;
}

// Kept per player slot; a helper reads its root's.
bool MTriggerReadings::roundsExisted(const MPlayer& player, int& rounds)
{
    const MPlayer* root = player.root ? player.root : &player;
    if (!round() || root->slot < 1 || root->slot > 4)
        return false;
    rounds = round()->roundsExisted[root->slot - 1];
    return true;
}

} // namespace Engine
