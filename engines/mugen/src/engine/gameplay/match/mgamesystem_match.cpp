// The match screen: its assets, its players with their team settings, its random
// generator and the victory quote at its end.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// Slots 1 to 4 belong to the fighters; createMatchRecords adds the same four to the helper count.
constexpr int c_firstHelperSlot = 5;

bool matchInit(MCommonLoop*)
{
    MLogger::log("Match loop init\n");
    return true;
}

bool matchDeinit(MCommonLoop*)
{
    MLogger::log("End of match loop\n");
    return true;
}

constexpr int c_pauseKey = 0x1000008;
constexpr int c_scrollLockKey = 0x1000026;
constexpr int c_joystickAxis = 0x100;
constexpr unsigned c_keyRelease = 0x80000000u;

// Any key but Pause and Scroll Lock, pressed or let go, or a joystick button, ends the
// attract demo.
bool matchPostInput(MCommonLoop* loop)
{
    if (!g_system || !g_system->demoRunning())
        return true;
    // The release bit is masked off, so letting a key go compares equal to pressing it.
    const int key = int(unsigned(loop->keyboardKey) & ~c_keyRelease);
    const bool keyboard = key && key != c_pauseKey && key != c_scrollLockKey;
    // A code with the axis bit set is ignored, so moving a stick does not end the demo.
    const bool joystick = loop->joystickKey && !(loop->joystickKey & c_joystickAxis);
    if (keyboard || joystick)
        g_system->roundInfo->escapeSeen = true;
    return true;
}

bool matchPostFrame(MCommonLoop* loop)
{
    // The test of ended lets the fade start only once, although escapeSeen stays set in the
    // following frames.
    if (g_system && g_system->roundInfo->escapeSeen && !loop->ended) {
        loop->ended = true;
        loop->endCountdown = loop->fadeOutTime;
        g_system->fade(true, loop->fadeOutTime);
    }
    return true;
}

// A seed the generator can run on: 0 and the modulus would keep it at 0.
std::uint64_t usableSeed(std::uint64_t seed)
{
    return seed == 0 || seed == 2147483647 ? 1 : seed;
}

// The first existing quote after index, wrapping at the capacity; index when none other is.
int nextQuote(const MCharacterData& data, int index)
{
    // The last step comes back to index itself, so a lone quote is found again. The index must not
    // be negative, or the remainder could be too.
    for (int k = 1; k <= MCharacterData::QuoteCapacity; ++k) {
        const int candidate = (index + k) % MCharacterData::QuoteCapacity;
        if (data.victoryQuotes[candidate])
            return candidate;
    }
    return index;
}

// The quote reached from quote 0 by moving steps times to the next existing one, and on
// past an empty one; -1 without quotes.
int quoteAfter(const MCharacterData& data, int steps)
{
    // With quotes only at 2 and 5, steps 0 and 1 give 2, steps 2 gives 5 and steps 3 wraps round
    // to 2.
    int index = 0;
    for (int moved = 0; moved < steps; ++moved)
        index = nextQuote(data, index);
    if (!data.victoryQuotes[index])
        index = nextQuote(data, index);
    return data.victoryQuotes[index] ? index : -1;
}

} // namespace

bool matchCommonLoop(MCommonLoop& loop)
{
    loop.id = MCommonLoop::Match;
    // Each step of the speed option is worth 5 ticks: speed 2 with a gameSpeed of 60 gives 70. The
    // floor of 10 keeps low settings from stopping the loop.
    loop.ticksPerSecond = std::max(10, 5 * g_system->options.speed + g_system->gameSpeed);
    loop.reloadMotif = false;
    loop.matchAssets = true;
    loop.fadeInTime = 10;
    loop.fadeOutTime = 10;
    loop.scale = 1.0f;
    loop.init = matchInit;
    loop.deinit = matchDeinit;
    loop.postInput = matchPostInput;
    loop.postFrame = matchPostFrame;
    return true;
}

void MGameSystem::createMatchAssets()
{
    MLogger::log("Loading match assets...\n");
    stage->load();
    if (!stage->loaded || !stage->prepareForRun())
        fatalError("Failed to load stage '%s'", matchStage.constData());
    freeTeamSprites();
    loadTeamPortraits();
    if (!noPlayers)
        allocateHelpers();
    for (MTeam* team : teams) {
        team->current = 0;
        // Must be set before loadMatchPlayers, whose team settings read firstMember to weigh the
        // teams.
        team->firstMember = team->members[0];
    }
    loadMatchPlayers();
    roundInfo->assetsCreated = true;
    MLogger::log("Match assets initialized OK");
    MLogger::log("\n");
}

void MGameSystem::allocateHelpers()
{
    MLogger::log("  Allocating helpers...");
    const int last = std::min(playerList->slotCount, MPlayerList::MaxSlots);
    for (int slot = c_firstHelperSlot; slot <= last; ++slot) {
        if (playerList->at(slot)) {
            // A helper left from an earlier match is kept and only marked unused, so it is not
            // allocated again.
            playerList->usePlayer(slot, false);
            continue;
        }
        MPlayer* helper = MPlayer::create(nullptr);
        if (!helper) {
            error("Can't create helper characters\n");
            criticalError();
        }
        helper->slot = slot;
        helper->palGroup = MPalGroupInfo();
        // Gives the helper a palette bit of its own: slot 5 gets bit 4 of word 1, slot 32 bit 31,
        // and slot 33 starts word 2 at bit 0.
        helper->palGroup.masks[slot - 1 < 32 ? 1 : 2] = 1u << ((slot - 1) % 32);
        playerList->setSlot(slot, helper);
    }
    MLogger::log("OK\n");
}

void MGameSystem::releaseMatchAssets()
{
    MLogger::log("Unloading match assets...");
    if (palGroups)
        palGroups->count = 0;
    freeTeamSprites();
    releasePlayers();
    if (stage)
        stage->unload();
    if (roundInfo)
        roundInfo->assetsCreated = false;
}

void MGameSystem::matchRNGSeed(int seed)
{
    // Drawn even when a seed is passed, so the general generator advances by one in both cases.
    // Seed 0 means to use the drawn number.
    const std::int32_t drawn = rng.next();
    const std::uint64_t used = seed != 0 ? std::uint64_t(unsigned(seed)) : std::uint64_t(drawn);
    matchRng.seed(usableSeed(used));
    roundInfo->matchRandomOpen = true;
    MLogger::log("Match RNG seed: %u\n", unsigned(used));
}

void MGameSystem::applyTeamSettings()
{
    // Without a fight screen one win decides the match and no draws are allowed for.
    const int wins = fightScreen ? fightScreen->round.matchWins : 1;
    const int maxDraws = fightScreen ? fightScreen->round.matchMaxDrawGames : 0;
    for (MTeam* team : teams) {
        team->recoveryBase = 0;
        team->recoveryBonus = team->recoveryFactor = 0;
        team->resetLifeEachRound = true;
        team->damageFactor = 1;
        team->winsNeeded = wins;
        team->maxDraws = maxDraws;
    }
    MTeam& one = *teams[0];
    MTeam& two = *teams[1];
    // With a larger team in play, a side has to beat every member of the other: 3 against 2 needs
    // 2 wins and 3 wins. A side facing a single fighter keeps the fight screen's number of wins.
    if (one.memberCount > 1 || two.memberCount > 1) {
        for (MTeam* team : teams) {
            team->recoveryBase = 125;
            team->recoveryBonus = 275;
            team->recoveryFactor = 0.6f;
            team->resetLifeEachRound = false;
            team->maxDraws = 0;
        }
        if (one.memberCount > 1) {
            if (two.memberCount >= 2)
                one.winsNeeded = two.memberCount;
            two.winsNeeded = one.memberCount;
        } else {
            one.winsNeeded = two.memberCount;
        }
    }
    // Comes after the wins are settled, since teamStrength divides by them, and before the
    // survival settings, which may replace both wins and damage factor.
    balanceDamage();
    if (survivalSide == 1 || survivalSide == 2)
        applySurvivalSettings(survivalSide);
}

// A team's strength: its fighters at once per win it needs; a team needing no wins counts
// as needing one.
float MGameSystem::teamStrength(const MTeam& team) const
{
    float strength = float(team.firstMember.charCount) / float(std::max(1, int(team.winsNeeded)));
    // Only Simul teams are scaled: two fighters at a team1VS2Life of 150 count as 2 * 0.75 = 1.5
    // before the wins are considered.
    if (team.firstMember.mode == MTeamCharInfo::Simul)
        strength *= options.team1VS2Life / 200.0f;
    return strength;
}

void MGameSystem::balanceDamage()
{
    const float s1 = teamStrength(*teams[0]);
    const float s2 = teamStrength(*teams[1]);
    if (s1 <= 0 || s2 <= 0)
        return;
    const float q = s1 / s2;
    // The stronger team has its damage factor lowered: strengths 2 and 1 give team 1 a factor of
    // 0.5, and 1 and 2 give it to team 2. Equal strengths leave 1.
    teams[q >= 1 ? 0 : 1]->damageFactor = std::min(q, 1 / q);
}

void MGameSystem::applySurvivalSettings(int side)
{
    MTeam& human = *teams[side - 1];
    // A number out of reach, so the human side does not finish by winning rounds.
    human.winsNeeded = 999999;
    const int n = teams[0]->memberCount;
    if (n < 2) {
        teams[2 - side]->winsNeeded = 1;
        return;
    }
    human.recoveryBase = human.recoveryBase / n;
    human.recoveryBonus = float(human.recoveryBonus / (n - 0.5));
    // Replaces the factor from balanceDamage; an n of 3 gives 1 - 0.2 = 0.8.
    human.damageFactor = float(1 - 0.1 * (n - 1));
}

// Sets up a new match in order: seed, persistent variables, teams, team settings, then the round
// and its records.
void MGameSystem::loadMatchPlayers()
{
    matchRNGSeed(0);
    if (humanSide == 1 || humanSide == 2) {
        // Turns the human side into the index of the other team: side 1 clears index 1 and side 2
        // clears index 0. The human team's persistent variables are left as they are.
        resetTeamPersistVars(2 - humanSide);
    } else {
        resetTeamPersistVars(0);
        resetTeamPersistVars(1);
    }
    shiftTeam(0);
    shiftTeam(1);
    reloadTeam(0);
    reloadTeam(1);
    applyTeamSettings();
    MRoundInfo& r = *roundInfo;
    for (int slot = 1; slot <= playerList->slotCount && slot <= MPlayerList::MaxSlots; ++slot) {
        if (MPlayer* p = playerList->at(slot)) {
            p->powerBar = 0;
            p->power = 0;
        }
    }
    std::fill(std::begin(r.roundsExisted), std::end(r.roundsExisted), 0);
    overHitTime = fightScreen ? fightScreen->round.overHitTime : 0;
    resetRound();
    // Written after resetRound, so whatever that leaves in these fields is replaced.
    r.roundNo = 1;
    r.wins[1] = 0;
    r.wins[0] = 0;
    r.draws = 0;
    r.decided = false;
    r.escapeSeen = false;
    introSkip = false;
    for (int t = 0; t < 2; ++t) {
        std::fill(std::begin(r.winIcons[t]), std::end(r.winIcons[t]), -1);
        std::fill(std::begin(r.winIconOverlays[t]), std::end(r.winIconOverlays[t]), -1);
        // -1 means no quote was asked for; chooseVictoryQuote then draws one unless setMemberQuote
        // has put in an index.
        std::fill(std::begin(teams[t]->quote), std::end(teams[t]->quote), -1);
    }
    for (MComboRecord& combo : r.combos)
        combo = MComboRecord();
    if (stageLoaded() && !stage->resetBG && stage->bgDef)
        stage->bgDef->reset();
    // An empty text tells finishMatch that no quote has been chosen yet.
    r.victoryQuote[0] = 0;
    inputEnabled = true;
    fightActive = true;
}

void MGameSystem::finishMatch()
{
    MLogger::log("Finishing match\n");
    MRoundInfo& r = *roundInfo;
    // A quote already present is kept. matchWinner is 1 or 2 for a team and 0 when there is none,
    // hence the test before subtracting 1.
    if (loop.id == MCommonLoop::Match && r.decided && !r.victoryQuote[0] && r.matchWinner)
        chooseVictoryQuote(*teams[r.matchWinner - 1]);
    releasePlayers();
    MLogger::log("Match RNG closed\n");
    r.matchRandomOpen = false;
}

void MGameSystem::chooseVictoryQuote(const MTeam& team)
{
    const MCharacter* entry = characters ? characters->entry(team.firstMember.chars[0].charIndex) : nullptr;
    const MCharacterData* data = entry ? entry->data.get() : nullptr;
    if (!data || data->quoteCount <= 0)
        return;
    int index = team.quote[0];
    // A requested quote counts only when it is within range and exists; otherwise a random one is
    // taken, moving 0 to quoteCount - 1 steps.
    if (index < 0 || index >= MCharacterData::QuoteCapacity || !data->victoryQuotes[index])
        index = quoteAfter(*data, rng.next() % data->quoteCount);
    if (index < 0)
        return;
    std::strncpy(roundInfo->victoryQuote, data->victoryQuotes[index].get(), sizeof roundInfo->victoryQuote - 1);
}

void MGameSystem::setMemberQuote(int team, int member, int quote)
{
    // Requests for an unknown team or member are dropped without a message.
    if (team >= 0 && team <= 1 && teams[team] && member >= 0 && member < MTeam::MemberMax)
        teams[team]->quote[member] = quote;
}

void MGameSystem::gameLoopInit(bool matchAssets)
{
    if (matchAssets)
        createMatchAssets();
    else
        releaseMatchAssets();
    MLogger::log("Game loop init\n");
}

void MGameSystem::gameLoopEnd(bool finish)
{
    if (palGroups) {
        // The effects are reset while the groups are still counted; only then is the count
        // emptied.
        resetPalGroupsPalFX();
        palGroups->count = 0;
    }
    clearExplodPools();
    MSoundSystem::stop();
    if (finish)
        finishMatch();
    MLogger::log("Game loop deinit\n");
}

} // namespace Engine
