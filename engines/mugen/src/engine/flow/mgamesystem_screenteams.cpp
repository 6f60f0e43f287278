// What the screens around and over a fight read of the match: the teams' members, the
// winner and its quote, the camera, and the fight screen's team data.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/screens/mfightscreenteams.h"

#include <algorithm>

namespace Engine {

// Answers the screens' questions about the match from teams, roundInfo and camera without changing
// them. Each of these may be absent, and the readers then give -1, 0, an empty text or 0.0.
// fightScreenTeams gathers the same sources into one structure for the fight screen.
int MGameSystem::teamMemberCharacter(int team, int member) const
{
    if (team < 0 || team > 1 || !teams[team] || member < 0 || member >= 4)
        return -1;
    const MTeamCharInfo& current = teams[team]->currentMember();
    return member < current.charCount ? current.chars[member].charIndex : -1;
}

int MGameSystem::matchWinnerSide() const
{
    return roundInfo ? roundInfo->matchWinner : 0;
}

const char* MGameSystem::victoryQuoteText() const
{
    return roundInfo ? roundInfo->victoryQuote : "";
}

double MGameSystem::cameraPositionX() const
{
    return camera ? double(camera->cameraX) : 0.0;
}

void MGameSystem::fightScreenTeams(MFightScreenTeams& fight) const
{
    for (int t = 0; t < 2; ++t) {
        MFightScreenTeams::Team& shown = fight.teams[t];
        // Without a team the fields in this block keep what the caller had in them.
        if (const MTeam* team = teams[t]) {
            shown.memberCount = team->memberCount;
            shown.current = team->current;
            shown.winsNeeded = team->winsNeeded;
            for (int m = 0; m < MFightScreenTeams::MemberLimit; ++m)
                shown.memberSprites[m] = team->sprites[m].sprites;
        }
        if (!roundInfo)
            continue;
        shown.wins = roundInfo->wins[t];
        // The icons are set to -1 first, so that slots beyond those copied from roundInfo read as
        // empty.
        std::fill(std::begin(shown.winIcons), std::end(shown.winIcons), -1);
        std::copy(std::begin(roundInfo->winIcons[t]), std::end(roundInfo->winIcons[t]), shown.winIcons);
    }
    // -1 stands for no time, as when there is no round.
    fight.roundTime = roundInfo ? int(roundInfo->roundTime) : -1;
}

} // namespace Engine
