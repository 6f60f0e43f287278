// What the state language reads of the round logic and the teams.
#include "engine/flow/mtriggerreadings.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"

namespace Engine {

namespace {

// The round records of a running match; null outside one.
const MRoundInfo* roundRecords()
{
    // Both teams are required too, so callers can use either side without testing it.
    return g_system && g_system->roundInfo && g_system->teams[0] && g_system->teams[1] ? g_system->roundInfo
                                                                                       : nullptr;
}

const MTeam* sideTeam(int side)
{
    // The side is checked before it becomes an index; others than 1 and 2 give null.
    return roundRecords() && (side == 1 || side == 2) ? g_system->teams[side - 1] : nullptr;
}

} // namespace

// When false is returned, number keeps the caller's value.
bool MTriggerReadings::roundNumber(int& number)
{
    const MRoundInfo* r = roundRecords();
    if (r)
        number = r->roundNo;
    return r != nullptr;
}

bool MTriggerReadings::roundResult(int& winnerSide, int& kind)
{
    const MRoundInfo* r = roundRecords();
    if (!r)
        return false;
    winnerSide = r->roundWinner;
    kind = r->koType;
    return true;
}

bool MTriggerReadings::matchWinner(int& side)
{
    if (!roundRecords())
        return false;
    // Asked only after the check, so the winner is read with both teams present.
    side = g_system->winnerTeam();
    return true;
}

bool MTriggerReadings::sideHasFullLife(int side, bool& full)
{
    if (!sideTeam(side) || !g_system->playerList)
        return false;
    // Takes the side counted from 1, unlike the teams array.
    full = g_system->playersFullLife(unsigned(side));
    return true;
}

bool MTriggerReadings::roundsExisted(const MPlayer& player, int& rounds)
{
    const MRoundInfo* r = roundRecords();
    // A helper reads its root's count. The array has four entries, so slot 3 reads index 2 and
    // slots from 5 up give false.
    const MPlayer& root = player.isHelper && player.root ? *player.root : player;
    if (!r || root.slot < 1 || root.slot > 4)
        return false;
    rounds = r->roundsExisted[root.slot - 1];
    return true;
}

bool MTriggerReadings::teamRecord(int side, int& mode, int& members)
{
    const MTeam* team = sideTeam(side);
    if (!team)
        return false;
    // The mode is that of the member now fighting, while members counts the whole team.
    mode = team->currentMember().mode;
    members = team->memberCount;
    return true;
}

} // namespace Engine
