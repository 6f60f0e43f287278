// A round's first tick: round values, camera, players, life, effects and pauses.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/afterimage/mafterimages.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"
#include "engine/support/mlogger.h"
#include "engine/support/saturated.h"

namespace Engine {

namespace {

// The share of a member's players at full life; a member without players, or a player
// without a life maximum, counts as not at full life instead of dividing by zero.
float fullLifeShare(const MTeam& team, const MPlayerList& list)
{
    const MTeamCharInfo& member = team.currentMember();
    if (member.charCount <= 0)
        return 0;
    int full = 0;
    for (int c = 0; c < member.charCount && c < 4; ++c) {
        const MPlayer* p = list.at(member.chars[c].playerNo);
        // The integer division gives 1 only at full life or above: 1000 of 1000 adds 1, 999 of
        // 1000 adds 0. One full player out of two makes a share of 0.5.
        if (p && p->lifeMax > 0)
            full += p->life / p->lifeMax;
    }
    return float(full) / float(member.charCount);
}

} // namespace

bool MGameSystem::demoRunning() const
{
    return motif && motif->demoActive;
}

bool MGameSystem::fightMusicWanted() const
{
    // demoRunning is true only with a motif present, so the right side never reads through a null
    // pointer.
    return !demoRunning() || motif->demoMode.fightPlayBGM;
}

// The result is in ticks. -1 means no limit, since updateFight counts down only above 0 and
// checkKnockOut calls time over only at exactly 0. A nonzero runRoundTime comes before the option.
int MGameSystem::startRoundTime() const
{
    if (matchMode == 3 || demoRunning() || survivalSide)
        return -1;
    if (runRoundTime)
        return runRoundTime;
    const int perCount = fightScreen ? fightScreen->framesPerCount : 60;
    // The extra count less one tick lets the first number stay for its full length: a limit of 99
    // at 60 ticks gives 5999, which still divides to 99. A limit of -1 gives -1, no limit.
    return saturated((std::int64_t(options.timeLimit) + 1) * perCount - 1);
}

// Resets what belongs to one round. Wins, draws and the round number are left alone because they
// run through the match.
void MGameSystem::resetRoundInfo()
{
    MRoundInfo& r = *roundInfo;
    r.roundCounted = false;
    r.koStateTime = slowCounter = introTime = r.slowTime = slowRatio = 0;
    winEndTime = fightScreen ? fightScreen->round.overTime : 0;
    roundState = RoundWait;
    r.roundWinner = r.koType = roundStateTime = r.roundTicks = 0;
    r.roundTime = startRoundTime();
    winSkipped = false;
}

// Releases the helpers and puts each loaded character into state 5900. Slots are walked from 1
// rather than over the list's range, and inactive players are not skipped.
void MGameSystem::resetRoundPlayers()
{
    for (int slot = 1; slot <= playerList->slotCount && slot <= MPlayerList::MaxSlots; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!p)
            continue;
        if (p->isHelper) {
            playerList->usePlayer(slot, false);
        } else if (p->charData) {
            // reset() comes between these reads and their use, so what must survive it is saved
            // first. Life and power are written back after changeState, overriding whatever
            // entering the state left in them.
            const int life = p->life;
            const int power = p->power;
            const bool ai = p->ai.controlled;
            // The persistent variables outlast the round, as they outlast the match.
            MPersistBlock persistent;
            persistent.keep(*p);
            p->reset();
            persistent.restore(*p);
            p->changeState(5900);
            if (p->keyConfig)
                MInputSystem::updateCommandBuffer(p->cmdBuffer, p->keyConfig);
            // The old life returns only for a team that does not refill each round; an index other
            // than 0 or 1 keeps the life from the reset.
            const int t = p->persistSlot[0];
            if (t >= 0 && t < 2 && !teams[t]->resetLifeEachRound)
                p->life = life;
            p->lifeBar = p->redLife = p->life;
            // The demo starts every round at the side's full power.
            const bool demo = demoRunning();
            const int start = demo ? *p->powerMaxOwner : power;
            p->power = start;
            p->powerBar = start;
            if (demo)
                p->powerLevel = start;
            p->ai.controlled = ai;
        }
        // Control stays off until giveControl hands it out at ctrlTime.
        p->ctrl = false;
    }
}

void MGameSystem::clearExplodPools()
{
    if (explods)
        explods->clear();
    clearSystemExplods();
}

// Brings the match back to a round's first tick; nextRound calls it after changing the teams.
// Players are reset before they are placed, and the sounds of the old round are stopped first.
void MGameSystem::resetRound()
{
    MLogger::log("Resetting round\n");
    MSoundSystem::stop();
    resetRoundInfo();
    if (stageLoaded())
        camera->reset(*stage, screenSize());
    refreshStageView();
    zoomActive = false;
    zoomPos[0] = zoomPos[1] = 0;
    zoomScale = 1;
    resetRoundPlayers();
    for (MTeam* team : teams) {
        // The team's life is settled before the share is taken, because fullLifeShare reads the
        // players' present life.
        team->resetLife(false);
        team->fullLifeShare = fullLifeShare(*team, *playerList);
    }
    bgPalFX = fightPalFX = allPalFX = MPalFX();
    resetPalGroupsPalFX();
    MGraphicsSystem::m_palFX.resetMul(0, 0, 0);
    // m_drawPalFX is derived from m_palFX, so it has to be rebuilt after the reset above or
    // drawing would keep the last round's colours.
    if (MGraphicsSystem::m_userPalFX)
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX.combined(*MGraphicsSystem::m_userPalFX);
    else
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
    for (unsigned i = 0; afterImages && i < afterImages->count(); ++i)
        afterImages->at(i)->reset();
    if (stageLoaded() && stage->resetBG && stage->bgDef)
        stage->bgDef->reset();
    clearExplodPools();
    envShake = MEnvShake();
    resetPlayersPos();
    clearPersistAnims();
    for (MWatched<bool>& flag : assertSpecial)
        flag = false;
    matchPaused = false;
    g_paused = false;
    pauseRecords[0].time = 0;
    pauseRecords[1].time = 0;
    // Below 0 means that no pause is active; updateFight runs the clock only then.
    activePause = -1;
    for (MComboRecord& combo : roundInfo->combos)
        combo = MComboRecord();
}

} // namespace Engine
