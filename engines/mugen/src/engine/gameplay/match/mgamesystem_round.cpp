// The round logic of a match: round states, KO and time over, slow motion, wins, draws,
// win icons and the step to the next round.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mfade.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/msoundsystem.h"
#include "engine/support/mlogger.h"
#include "engine/screens/mfightscreen.h"
#include "engine/support/saturated.h"

#include <algorithm>

namespace Engine {

namespace {

// The values index assertSpecial, so inserting or dropping a name shifts the flags after it.
// resetRound sets them all to false.
enum AssertFlag { Intro, RoundNotOver, NoKO, NoKOSnd, NoKOSlow, NoMusic, GlobalNoShadow, TimerFreeze };

bool hasPlayer(const MPlayer* p)
{
    return p && p->active;
}

// A missing screen, missing sounds or a negative group plays nothing, so callers need not test for
// an unset sound.
void playRoundSound(const MFightScreen* screen, const MSoundRef& sound)
{
    if (screen && screen->sounds && sound.group >= 0)
        MSoundSystem::play(screen->sounds, sound.group, sound.index, 100, 0, false);
}

} // namespace

// Averages the life of the current member's players in thousandths of their maximum. down stays
// true only if none of those found is alive, which also holds when none is found, so the caller
// must look at players before it trusts down.
int MGameSystem::teamScore(int t, int& players, bool& down) const
{
    const MTeamCharInfo& member = teams[t]->currentMember();
    int sum = 0;
    int count = 0;
    down = true;
    for (int c = 0; c < member.charCount && c < 4; ++c) {
        const MPlayer* p = playerList->at(member.chars[c].playerNo);
        if (!p)
            continue;
        ++count;
        // The extra point ranks a living player above a dead one when the division rounds to
        // nothing: life 1 of 3000 gives 0 + 1, a dead player gives 0. The 64-bit product keeps
        // large life values from overflowing.
        sum += (p->lifeMax > 0 ? int(std::int64_t(p->life) * 1000 / p->lifeMax) : 0) + (p->alive ? 1 : 0);
        down = down && !p->alive;
    }
    players = count;
    return count ? sum / count : 0;
}

// Runs at the start of each updateRound, so the state handlers see this tick's result. koType
// becomes 1 for one team down, 2 for both and 3 for time over; if none applies, the earlier values
// stay. A roundTime of -1 never equals 0 and so never ends the round.
void MGameSystem::checkKnockOut()
{
    MRoundInfo& r = *roundInfo;
    bool down[2];
    int players[2];
    const int score1 = teamScore(0, players[0], down[0]);
    const int score2 = teamScore(1, players[1], down[1]);
    if (noPlayers || !players[0] || !players[1])
        return;
    if (down[0] && down[1]) {
        r.roundWinner = 0;
        r.koType = 2;
    } else if (down[0] || down[1]) {
        r.roundWinner = down[0] ? 2 : 1;
        r.koType = 1;
    } else if (r.roundTime == 0) {
        r.koType = 3;
        r.roundWinner = score1 > score2 ? 1 : score2 > score1 ? 2 : 0;
        if (r.roundWinner)
            recordWinIcon(r.roundWinner, 4);
    }
    // Clearing koType is enough to keep updateFight from ending the round on a knock out;
    // roundWinner keeps its value.
    if (noKO)
        r.koType = 0;
}

// Jumps from the wait or intro straight into the fight. Helpers made during the intro are
// destroyed, while the other active players go to state 0 with their projectiles cleared, so
// nothing of the intro reaches the fight.
void MGameSystem::skipIntro()
{
    roundState = RoundFight;
    // The fight handler still runs in this tick, with a time of -1, and the increment at the end
    // of updateRound makes the next tick 0. Cues set at tick 0 are therefore not passed over.
    roundStateTime = -1;
    introSkip = false;
    fade(false, 12, int(gameCoord.height) / 8);
    updateFade();
    resetPlayersPos();
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!hasPlayer(p))
            continue;
        if (p->isHelper) {
            p->destroySelf(true, true);
            continue;
        }
        p->resetRedirection();
        p->prevStateNo = int(p->stateNo);
        p->stateNo = 0;
        p->stateTime = 0;
        if (p->projectiles)
            p->projectiles->clear();
    }
    clearExplodPools();
}

// Advances the round by one tick and returns true when the round has ended, whether the match is
// decided or the next round has been set up.
bool MGameSystem::updateRound(bool)
{
    MRoundInfo& r = *roundInfo;
    checkKnockOut();
    if (roundState >= RoundFight)
        introSkip = false;
    if (introSkip && !fadeRunning())
        skipIntro();
    fightActive = true;
    // A state change is followed at once by the new state's tick 0, so a wait and an intro of zero
    // length both pass within one tick. The guard bounds the number of changes in a tick.
    for (int guard = 0; guard < 5; ++guard) {
        const int before = roundState;
        // Leaving here skips the increments below, so a round just reset by nextRound begins with
        // its counters at 0.
        if (handleRoundState(r))
            return true;
        if (roundState == before)
            break;
        roundStateTime = 0;
        // The state just left may have cleared this, as the wait does; the new handler has to
        // decide afresh.
        fightActive = true;
    }
    if (r.slowTime > 0)
        --r.slowTime;
    // Slow motion lives only as long as slowTime. A ratio set while slowTime is 0 is wiped in the
    // same tick, which is how NoKOSlow also silences the later steps of updateKnockOut.
    if (r.slowTime == 0 && slowRatio != 0)
        slowRatio = slowCounter = 0;
    ++roundStateTime;
    ++r.roundTicks;
    return false;
}

bool MGameSystem::handleRoundState(MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    switch (roundState) {
    case RoundWait:
        fightActive = false;
        if (roundStateTime == 0)
            fade(false, 16);
        if (roundStateTime >= (screen ? screen->round.startWaitTime : 0))
            roundState = RoundIntro;
        return false;
    case RoundIntro:
        updateIntro(r);
        return false;
    case RoundFight:
        updateFight(r);
        return false;
    case RoundKO:
        updateKnockOut(r);
        return false;
    default:
        return updateWin(r);
    }
}

// introTime runs apart from roundStateTime because the Intro flag sets it back to 0 on each tick
// it is raised. The full introLength therefore counts from the moment the flag drops.
void MGameSystem::updateIntro(MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    if (assertSpecial[Intro])
        introTime = 0;
    if (screen && introTime == screen->round.roundSndTime + 1 && r.roundNo <= 9 && r.roundNo >= 1 && !demoRunning())
        playRoundSound(screen, screen->round.roundSnds[r.roundNo - 1]);
    if (introTime >= (screen ? screen->round.introLength : 0)) {
        resetPlayersPos();
        roundState = RoundFight;
        return;
    }
    ++introTime;
}

void MGameSystem::updateFight(MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    const int ctrlTime = screen ? screen->round.ctrlTime : 0;
    // The clock stands still during a pause, in slow motion, before control is given and under
    // TimerFreeze. The test for more than 0 also leaves an unlimited round at -1.
    if (activePause < 0 && slowCounter == 0 && roundStateTime >= ctrlTime && r.roundTime > 0
        && !assertSpecial[TimerFreeze]) {
        r.roundTime = r.roundTime - 1;
        // If the clock runs out exactly at ctrlTime, the state stays so that giveControl still
        // runs below; on the next tick checkKnockOut reports koType 3 and the last branch ends the
        // round.
        if (r.roundTime == 0 && roundStateTime > ctrlTime) {
            roundState = RoundKO;
            return;
        }
    }
    if (screen && roundStateTime == screen->round.fightSndTime && !demoRunning())
        playRoundSound(screen, screen->round.fightSnd);
    if (roundStateTime == ctrlTime)
        giveControl();
    // A knock out before or at ctrlTime waits until the tick after control is given. Time over
    // goes to RoundKO without slow motion.
    if (r.koType != 0 && !assertSpecial[NoKO] && roundStateTime > ctrlTime) {
        if (r.koType != 3 && !assertSpecial[NoKOSlow]) {
            r.slowTime = screen ? screen->round.koSlowTime : 0;
            slowRatio = slowCounter = 500;
        }
        roundState = RoundKO;
    }
}

// Living players still in another state are put into state 0, so an unfinished intro cannot hold
// up the fight. Helpers and dead players get no control.
void MGameSystem::giveControl()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!hasPlayer(p) || p->isHelper || !p->alive)
            continue;
        p->ctrl = true;
        if (p->stateNo != 0) {
            p->resetRedirection();
            p->prevStateNo = int(p->stateNo);
            p->stateNo = 0;
            p->stateTime = 0;
        }
    }
}

// Returns a new ratio only on the ticks where the speed changes and 0 on the others. With slow =
// 60 the steps are 200 at tick 5, 100 at 30, 50 at 42 and 25 at 54, after the 500 set by
// updateFight.
int MGameSystem::koSlowRatio(int time, int slow)
{
    if (time == slow * 9 / 10)
        return 25;
    if (time == slow * 7 / 10)
        return 50;
    if (time == slow / 2)
        return 100;
    // The second test keeps the order of the steps in a short slow motion: with slow = 7 they fall
    // at ticks 3, 4 and 6, and tick 5 must not jump back up to 200.
    if (time == 5 && 5 < slow / 2)
        return 200;
    return 0;
}

void MGameSystem::playPowerLevelSound(int level)
{
    if (fightScreen && level >= 1 && level <= 10)
        playRoundSound(fightScreen, fightScreen->levelSnds[level - 1]);
}

void MGameSystem::playKnockOutSound(const MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    if (!screen || assertSpecial[NoKOSnd])
        return;
    const MSoundRef& sound = r.koType == 2 ? screen->round.dkoSnd
                             : r.koType == 3 ? screen->round.toSnd
                                             : screen->round.koSnd;
    playRoundSound(screen, sound);
}

// One player who is neither idle nor lying makes the result false; with no players to check it is
// true.
bool MGameSystem::playersReady() const
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (!hasPlayer(p) || p->isHelper)
            continue;
        const bool idle = p->ctrl && p->stateType == 1 && p->moveType == 0;
        const bool lying = p->stateNo == 5150 && p->stateTime > 0;
        if (!idle && !lying)
            return false;
    }
    return true;
}

void MGameSystem::updateKnockOut(MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    const int waitTime = screen ? screen->round.overWaitTime : 0;
    // Kept for updateRoundTexts, which goes on counting from this value after the state has
    // changed to RoundWin.
    r.koStateTime = roundStateTime;
    if (screen && roundStateTime == screen->round.koSndTime)
        playKnockOutSound(r);
    if (r.koType != 3 && screen) {
        const int ratio = koSlowRatio(roundStateTime, screen->round.koSlowTime);
        if (ratio)
            slowRatio = slowCounter = ratio;
    }
    // Acts on one tick, at the end of the wait or at once when the clock is at 0. Helpers are
    // included here, unlike in the loop that takes control away.
    if (roundStateTime == waitTime || (roundStateTime == 0 && r.roundTime == 0)) {
        for (int slot = playerList->first; slot <= playerList->last; ++slot) {
            if (MPlayer* p = playerList->at(slot); hasPlayer(p))
                p->noAutoMove = true;
        }
    }
    if (roundStateTime >= waitTime + 180)
        fightActive = false;
    // After the wait the state lasts until the players come to rest, but tick 900 ends it even if
    // one never does.
    if (roundStateTime < waitTime || (roundStateTime < 900 && !playersReady()))
        return;
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (MPlayer* p = playerList->at(slot); hasPlayer(p) && !p->isHelper)
            p->ctrl = false;
    }
    // With slowTime at 0, updateRound drops any remaining slow motion at the end of this same
    // tick.
    r.slowTime = 0;
    roundState = RoundWin;
}

// Enters the round into the score and sends the living players to their end states: 180 for the
// winning team, 170 for a losing one and 175 in a draw. Dead players keep the state they are in.
void MGameSystem::countRound(MRoundInfo& r)
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!hasPlayer(p) || p->isHelper || !p->alive)
            continue;
        if (r.roundWinner && p->team == r.roundWinner) {
            p->noAutoMove = false;
            p->changeState(180);
        } else {
            p->changeState(r.roundWinner ? 170 : 175);
        }
    }
    // This has to be set before winnerTeam is asked below, which adds one win for a round not yet
    // counted; otherwise the new win would count twice.
    r.roundCounted = true;
    if (r.roundWinner) {
        MWatched<std::int32_t>& wins = r.wins[r.roundWinner - 1];
        wins = wins + 1;
        if (winnerTeam() == 0)
            recoverWinnersLife(r.roundWinner - 1);
    } else {
        // Draws up to maxDraws give nothing, and each one beyond gives both teams a win. With
        // maxDraws = 1 the second draw does so.
        r.draws = r.draws + 1;
        for (int t = 0; t < 2; ++t) {
            if (r.draws > teams[t]->maxDraws)
                r.wins[t] = r.wins[t] + 1;
        }
    }
    r.winsCopy[0] = r.wins[0];
    r.winsCopy[1] = r.wins[1];
}

void MGameSystem::recoverWinnersLife(int t)
{
    const MTeam& team = *teams[t];
    if (team.current + 1 >= team.memberCount)
        return;
    const int rate = team.recoveryRate(*teams[1 - t]);
    const MTeamCharInfo& next = team.members[team.current + 1];
    for (int c = 0; c < next.charCount && c < 4; ++c) {
        // The rate is in thousandths of full life: life 400 of 1000 with a rate of 300 asks for
        // 700. The sum is made in 64 bits and saturated before it is narrowed.
        if (MPlayer* p = playerList->at(next.chars[c].playerNo))
            p->setLife(saturated(std::int64_t(p->life) + std::int64_t(p->lifeMax) * rate / 1000));
    }
}

bool MGameSystem::updateWin(MRoundInfo& r)
{
    const MFightScreen* screen = fightScreen;
    fightActive = false;
    if (screen && screen->round.overWaitTime + roundStateTime == screen->round.koSndTime)
        playKnockOutSound(r);
    if (roundStateTime == (screen ? screen->round.winTextTime : 0))
        countRound(r);
    // The end is pushed 19 ticks ahead while the flag is up, which also holds back the fade
    // because that needs 15 or fewer. If the flag is last seen at tick 100, the fade can start at
    // 104 and the round ends at 119.
    if (assertSpecial[RoundNotOver] && !winSkipped)
        winEndTime = roundStateTime + 19;
    if (winEndTime - roundStateTime <= 15 && !fadeRunning())
        fade(true, 16);
    if (roundStateTime < winEndTime)
        return false;
    if (const int winner = winnerTeam()) {
        r.matchWinner = winner;
        r.winnerMember = teams[winner - 1]->current;
        r.decided = true;
        return true;
    }
    if (r.decided)
        return true;
    nextRound(r);
    return true;
}

// Team changes come before resetRound, so that it resets the players who will really fight. A draw
// without a match winner keeps both members in place.
void MGameSystem::nextRound(MRoundInfo& r)
{
    for (int slot = 1; slot <= 4; ++slot) {
        if (const MPlayer* p = playerList->at(slot); hasPlayer(p) && !p->isHelper)
            ++r.roundsExisted[slot - 1];
    }
    if (r.roundWinner) {
        // Turns the winner's number into the loser's index: winner 1 gives index 1, winner 2 gives
        // index 0. The same sum below finds the side opposite survivalSide.
        const unsigned loser = unsigned(2 - r.roundWinner);
        MTeam& team = *teams[loser];
        if (team.current + 1 < team.memberCount) {
            ++team.current;
            shiftTeam(loser);
            reloadTeam(loser);
        }
        team.resetLife(true);
    }
    if (survivalSide == 1 || survivalSide == 2) {
        MLogger::log("Match RNG closed\n");
        r.matchRandomOpen = false;
        const int other = 2 - survivalSide;
        teams[other]->randomTwoChars(false, other);
        matchRNGSeed(0);
    }
    resetRound();
    r.roundNo = r.roundNo + 1;
}

// The previews after a match: the round won at once by the side, its loser knocked out.
void MGameSystem::settleMatch(int winner)
{
    MRoundInfo& r = *roundInfo;
    humanSide = 1;
    roundState = RoundFight;
    if (MPlayer* loser = playerAt(winner == 1 ? 1 : 0))
        loser->setLife(0);
    roundState = RoundWin;
    // Puts the time at the end of the win state, so updateWin has no ticks left to wait.
    roundStateTime = winEndTime;
    r.matchWinner = winner;
    r.winnerMember = teams[winner - 1]->current;
}

// Returns 1 or 2 once a team has enough wins and 0 until then. It can be asked before countRound
// has run, since the present round is added in advance.
int MGameSystem::winnerTeam() const
{
    const MRoundInfo& r = *roundInfo;
    if (roundState < RoundKO)
        return 0;
    // checkKnockOut still runs during this time, so a winner who also falls can turn the result
    // into a draw.
    if (roundState == RoundKO && roundStateTime < (fightScreen ? fightScreen->round.overHitTime : 0))
        return 0;
    int total[2];
    bool reached[2];
    for (int t = 0; t < 2; ++t) {
        // The draw test uses >= because draws does not yet include this round; it agrees with the
        // > that countRound applies after adding it.
        const bool wonNow = !r.roundCounted
                            && (r.roundWinner == t + 1 || (r.roundWinner == 0 && r.draws >= teams[t]->maxDraws));
        total[t] = r.wins[t] + (wonNow ? 1 : 0);
        reached[t] = total[t] >= teams[t]->winsNeeded;
    }
    // When both teams get there together, the side in humanSide loses: 1 gives the match to 2. A
    // humanSide of 0 gives it to 1.
    if (reached[0] && reached[1])
        return humanSide == 0 ? 1 : 3 - humanSide;
    return reached[0] ? 1 : reached[1] ? 2 : 0;
}

bool MGameSystem::playersFullLife(unsigned t) const
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (hasPlayer(p) && p->team == int(t) && p->life != p->lifeMax)
            return false;
    }
    return true;
}

// Writes to the slot of the win to come: with one win counted, the icon goes to index 1. Later
// calls overwrite it until countRound raises the count, and RoundKO locks it. Only ten slots
// exist, so higher counts are ignored.
void MGameSystem::recordWinIcon(int t, int kind)
{
    if (!roundInfo || t < 1 || t > 2)
        return;
    MRoundInfo& r = *roundInfo;
    const int wins = r.wins[t - 1];
    if (wins > 9 || wins < 0 || roundState == RoundKO)
        return;
    r.winIcons[t - 1][wins] = kind;
    r.winIconOverlays[t - 1][wins] = playersFullLife(unsigned(t)) ? 8 : -1;
}

int MGameSystem::winIconOfAttack(int attr)
{
    if (attr & 0x920)
        return 2;
    if (attr & 0x490)
        return 1;
    // The masks overlap and the first match wins. 0x100 and 0x80 are taken by the tests above, so
    // only 0x40 gets this far: 0x180 gives 2, 0x40 gives 5.
    if (attr & 0x1C0)
        return 5;
    return 0;
}

void MGameSystem::setWinIcon(int t, int kind)
{
    recordWinIcon(t, kind);
}

void MGameSystem::playerNoLife(int attackerTeam, int victimTeam, int attr)
{
    // A player brought down by their own team gives icon 7 to the other side, as 3 - 1 is 2 and 3
    // - 2 is 1.
    if (attackerTeam == victimTeam && (victimTeam == 1 || victimTeam == 2))
        recordWinIcon(3 - victimTeam, 7);
    if (victimTeam != 0)
        recordWinIcon(attackerTeam, winIconOfAttack(attr));
    else
        recordWinIcon(1, 0);
}

void MGameSystem::updateComboCounter(int t, int hits)
{
    if (!roundInfo || (t != 1 && t != 2))
        return;
    MComboRecord& combo = roundInfo->combos[t - 1];
    const MCombo* look = fightScreen ? &fightScreen->combos[t - 1] : nullptr;
    combo.hits += hits;
    if (combo.hits >= 2 && look)
        combo.slideX = look->startX;
    // A single hit is not shown unless the counter is still on display, in which case its time is
    // renewed. Only the shown number stops at 999; hits itself goes on counting.
    if ((combo.displayTime > 0 || combo.hits >= 2) && look) {
        combo.displayTime = look->displayTime;
        combo.shownHits = std::min(combo.hits, 999);
    }
}

void MGameSystem::holdCombo(int t)
{
    if (t == 1 || t == 2)
        roundInfo->combos[t - 1].held = true;
}

} // namespace Engine
