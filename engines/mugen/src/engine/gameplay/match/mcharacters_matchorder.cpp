// The arcade ladder as the coming matches read it: the opposing team's slots take their
// characters from the match order in turn, and the pre-cache gets them ahead of the match.
#include "engine/gameplay/character/mcharacters.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mteam.h"

#include <algorithm>

namespace Engine {

namespace {

// The computer's team in an arcade run; null when no side is human.
const MTeam* opposingTeam()
{
    if (!g_system || (g_system->humanSide != 1 && g_system->humanSide != 2))
        return nullptr;
    return g_system->teams[2 - g_system->humanSide];
}

// Walks one match of the order from `pos`, the team's slots each taking up to their count
// and never passing the end mark; copies into out when given. The entries taken.
unsigned walkMatch(const std::int32_t* order, unsigned pos, const MTeam& team, int* out, int outSize, int& copied)
{
    unsigned at = pos;
    for (int m = 0; m < team.memberCount && m < MTeam::MemberMax; ++m) {
        for (int c = 0; c < team.members[m].charCount && order[at] != -1; ++c, ++at) {
            if (out && copied < outSize)
                out[copied++] = order[at];
        }
    }
    return at - pos;
}

} // namespace

int MCharacters::nextMatchOrder() const
{
    const MTeam* team = opposingTeam();
    if (!team || !matchOrder)
        return 0;
    int none = 0;
    return int(walkMatch(matchOrder.get(), matchOrderPos, *team, nullptr, 0, none));
}

int MCharacters::currMatchOrder(int* out, bool next) const
{
    const MTeam* team = opposingTeam();
    if (!team || !matchOrder)
        return 0;
    unsigned pos = matchOrderPos;
    if (next)
        pos += unsigned(nextMatchOrder());
    int copied = 0;
    walkMatch(matchOrder.get(), pos, *team, out, MatchCharsMax, copied);
    return copied;
}

void MCharacters::enqueueMatchChars(bool next)
{
    const MTeam* team = opposingTeam();
    if (!team)
        return;
    int chars[MatchCharsMax];
    const int n = std::min(currMatchOrder(chars, next), int(team->members[0].charCount));
    for (int i = 0; i < n; ++i)
        if (!preCache.enqueueChar(chars[i]))
            return;
}

} // namespace Engine
