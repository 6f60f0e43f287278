/*
 * Changes a side's line-up and carries what belongs to it: life, persistent variables, palettes
 * and portraits. Members hold up to four characters, and the persist array runs in step with four
 * blocks per member, so moving a member means moving its blocks. Both ways of picking computer
 * opponents, by random draw or from a given list, end in reserveComputerPalette. The options, the
 * random numbers and the character table come from g_system.
 */
#include "engine/gameplay/match/mteam.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/support/mlogger.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

MPlayer* slotPlayer(int slot)
{
    return g_system && g_system->playerList ? g_system->playerList->at(slot) : nullptr;
}

} // namespace

void MTeamCharInfo::preLoad() const
{
    if (!g_system || !g_system->characters)
        return;
    // charCount is capped at 4, the size of chars, here and in the other loops over a member.
    for (int c = 0; c < charCount && c < 4; ++c) {
        if (chars[c].charIndex >= 0)
            g_system->characters->preCache.enqueueChar(chars[c].charIndex);
    }
}

void MPersistBlock::save(const MPlayer& player)
{
    MLogger::log("Save persist vars P%02i %s\n", int(player.id), player.name);
    keep(player);
}

// Clearing first leaves zeros below the persist index. An index of 50 keeps vars 50 to 59, a
// negative one keeps all 60, and 60 or more keeps none.
void MPersistBlock::keep(const MPlayer& player)
{
    clear();
    for (int k = std::max(0, player.constants.intPersistIndex); k < 60; ++k)
        vars[k] = player.var[k];
    for (int k = std::max(0, player.constants.floatPersistIndex); k < 40; ++k)
        fvars[k] = player.fvar[k];
}

// Mirrors keep: variables below the player's persist index are left as the player has them.
void MPersistBlock::restore(MPlayer& player) const
{
    for (int k = std::max(0, player.constants.intPersistIndex); k < 60; ++k)
        player.var[k] = vars[k];
    for (int k = std::max(0, player.constants.floatPersistIndex); k < 40; ++k)
        player.fvar[k] = fvars[k];
}

// extra is not reset here.
void MPersistBlock::clear()
{
    std::fill(std::begin(vars), std::end(vars), 0);
    std::fill(std::begin(fvars), std::end(fvars), 0.0f);
}

void MTeam::resetLife(bool setLife)
{
    const MTeamCharInfo& member = currentMember();
    const int percent = g_system ? g_system->options.lifePercent : 100;
    for (int c = 0; c < member.charCount && c < 4; ++c) {
        MPlayer* player = slotPlayer(member.chars[c].playerNo);
        if (!player)
            continue;
        // Adding 0.5 before the cut rounds to the nearest whole: life 1001 at 50 percent is 500.5
        // + 0.5 = 501.
        player->lifeMax = saturated(std::int64_t(percent * double(player->constants.life) / 100.0 + 0.5));
        // Life at or below the new maximum stays unless setLife asks for a refill; life above it
        // is always cut down.
        if (player->life > player->lifeMax || setLife) {
            player->redLife = player->lifeMax;
            player->lifeBar = player->lifeMax;
            player->life = player->lifeMax;
        }
    }
}

// With base 100, bonus 200 and factor 0.5, a loser whose players all began at full life gives 100
// + 200 * 2 = 500, one with none gives 400. Fractions are dropped.
int MTeam::recoveryRate(const MTeam& loser) const
{
    return int(recoveryBase + recoveryBonus * (1 + recoveryFactor + recoveryFactor * loser.fullLifeShare));
}

bool MTeam::randomTwoChars(bool both, int index)
{
    MCharacters* table = g_system ? g_system->characters : nullptr;
    if (!table || table->count <= 0)
        return false;
    // The size of member 0 sets the size of the new members, so it is read before the members
    // change.
    const int k = std::clamp(int(members[0].charCount), 1, 4);
    current = 0;
    memberCount = 2;
    charTotal = 2 * k;
    if (!both) {
        // The beaten member's palettes go back before the next member overwrites the record that
        // names them.
        for (int c = 0; c < members[0].charCount && c < 4; ++c) {
            if (members[0].chars[c].palette >= 0)
                table->unreservePalette(members[0].chars[c].charIndex, members[0].chars[c].palette);
        }
        members[0] = members[1];
        // Blocks 4 to 7 follow their member to 0 to 3 and are then zeroed, so the newcomer does
        // not inherit them.
        for (int c = 0; c < 4; ++c) {
            persist[c] = persist[4 + c];
            persist[4 + c].clear();
        }
        drawMember(members[1], k, index);
        return true;
    }
    drawMember(members[0], k, index);
    drawMember(members[1], k, index);
    return true;
}

// Callers must have checked g_system and its character table, which are used here without a test.
void MTeam::drawMember(MTeamCharInfo& member, int k, int index)
{
    MCharacters& table = *g_system->characters;
    member.chars[0].charIndex = member.chars[1].charIndex = -1;
    member.chars[0].palette = member.chars[1].palette = -1;
    member.mode = k != 1 ? MTeamCharInfo::Simul : MTeamCharInfo::Single;
    if (k == 2)
        member.simulMode = 2;
    member.charCount = k;
    for (int i = 0; i < k; ++i) {
        MTeamCharInfo::Char& c = member.chars[i];
        // Sides take alternate slots: index 0 gets 1, 3, 5, 7 and index 1 gets 2, 4, 6, 8.
        c.playerNo = index + 1 + 2 * i;
        g_system->rng.drawIndex(table.count, c.charIndex);
        reserveComputerPalette(c);
        c.keySet = index;
        c.cpu = true;
    }
}

bool MTeam::takeOpponents(const int* chars, int count)
{
    MCharacters* table = g_system ? g_system->characters : nullptr;
    const int rounds = std::min(int(memberCount), MemberMax);
    // The need is counted before any palette is touched, so a short list changes nothing. Two
    // members of two characters need 4 entries.
    int needed = 0;
    for (int m = 0; m < rounds; ++m)
        needed += std::clamp(int(members[m].charCount), 0, 4);
    if (!table || count < needed)
        return false;
    int taken = 0;
    for (int m = 0; m < rounds; ++m) {
        for (int i = 0; i < members[m].charCount && i < 4; ++i) {
            MTeamCharInfo::Char& c = members[m].chars[i];
            // The palette is given back under the old character index, so this comes before the
            // new index is stored.
            if (c.charIndex >= 0 && c.palette >= 0)
                table->unreservePalette(c.charIndex, c.palette);
            c.charIndex = chars[taken++];
            reserveComputerPalette(c);
        }
    }
    return true;
}

// charIndex must be set already, as the default palette and the reservation both go by it. An
// unknown character asks for palette 0.
void MTeam::reserveComputerPalette(MTeamCharInfo::Char& c)
{
    MCharacters& table = *g_system->characters;
    std::int32_t palette = 0;
    if (g_system->aiRandomColor)
        g_system->rng.drawIndex(MCharacters::PaletteCount, palette);
    else if (const MCharacter* character = table.entry(c.charIndex))
        palette = character->defaultPalette(0);
    c.palette = table.reservePalette(c.charIndex, palette);
}

void MTeam::clearPersist()
{
    for (MPersistBlock& block : persist)
        block.clear();
}

void MTeam::rotateMembers()
{
    const int last = memberCount - 1;
    if (last <= 0)
        return;
    // Members A, B, C become B, C, A, and A's blocks move from 0-3 to 8-11. current is an index
    // and does not move, so it then names another member.
    std::rotate(members, members + 1, members + memberCount);
    std::rotate(persist, persist + 4, persist + 4 * memberCount);
    std::rotate(sprites, sprites + 1, sprites + memberCount);
}

// Goes through all records, whatever memberCount says. Nulling the pointers lets a second call
// find nothing to release.
void MTeam::freeSprites()
{
    for (MTeamSprites& record : sprites) {
        if (record.sprites)
            record.sprites->release();
        record.sprites = nullptr;
    }
}

} // namespace Engine
