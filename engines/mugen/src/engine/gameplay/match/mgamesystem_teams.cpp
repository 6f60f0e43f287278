// The teams as the game block loads them into players, rotates them and clears them.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/mfile.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"
#include "engine/support/mlogger.h"

#include <algorithm>

namespace Engine {

namespace {

// The held direction of a side's keys: -1 left, 1 right, 2 jump; the later test wins.
int heldShift(const int* keys)
{
    int d = 0;
    if (MInputSystem::isKeyDown(keys[4]))
        d = -1;
    if (MInputSystem::isKeyDown(keys[2]))
        d = 1;
    if (MInputSystem::isKeyDown(keys[1]))
        d = 2;
    return d;
}

// A waiting teammate's face: only that sprite of the character's sprite file; null when the
// DEF or the sprite file cannot be read.
MSprites* teammateFace(const MCharacter& entry, const MMenuItem& face)
{
    // The one path buffer serves twice: first for the DEF, which is open by the time the buffer is
    // overwritten, then for the sprite file that the DEF names.
    char path[MCharacter::PathSize];
    MFile def;
    MTextFile text;
    if (!MFile::absoluteFileName(path, sizeof path, entry.defFile, entry.folder) || !def.open(path, "r")
        || !text.load(def, 0) || !text.selectSectionLocalized("Files"))
        return nullptr;
    char sprite[MCharacter::PathSize] = {};
    MFile file;
    if (!text.parameterValueAsString("sprite", sprite, sizeof sprite)
        || !MFile::absoluteFileName(path, sizeof path, sprite, entry.folder) || !file.open(path, "rb"))
        return nullptr;
    const int filter[4] = {face.spriteGroup, face.spriteIndex, -1, -1};
    return MSprites::fromFile(&file, nullptr, nullptr, filter);
}

// Stage groups put their bits in word 0 of the masks, while loadTeamPlayers puts the player bits
// in word 1, so the two kinds do not collide.
MPalGroupInfo stageGroup(std::uint32_t mask)
{
    MPalGroupInfo groups;
    groups.masks[0] = mask;
    return groups;
}

} // namespace

// Builds the players of side t's current member: each character's data is found or loaded, a
// player is made from it, put in its slot and then tied to its team, keys and kept variables. The
// slots should have been emptied first, as reloadTeam does.
void MGameSystem::loadTeamPlayers(unsigned t)
{
    MTeam& team = *teams[t];
    const MTeamCharInfo& member = team.currentMember();
    for (int c = 0; c < member.charCount && c < 4; ++c) {
        const MTeamCharInfo::Char& info = member.chars[c];
        const int n = info.playerNo;
        // n - 1 indexes charDataBySlot below, so only slots 1 to 8 can go on.
        if (n < 1 || n > 8)
            fatalError("Error loading p%i\n", n);
        MCharacterData* data = charDataBySlot[n - 1];
        // An index of -1 loads nothing and takes the data already noted for the slot.
        if (info.charIndex != -1) {
            data = loadCharacter(info.charIndex);
            charDataBySlot[n - 1] = data;
            if (!data)
                fatalError("Error loading p%i\n", n);
        }
        MPlayer* player = MPlayer::create(data);
        if (!player)
            fatalError("Can't create player %i\n", n);
        playerList->setSlot(n, player);
        player->slot = n;
        player->team = int(t) + 1;
        // Side, member and character lead keepPersistVars back to the block restored below. Member
        // 2, character 1 means block 2 * 4 + 1 = 9 of the team.
        player->persistSlot[0] = int(t);
        player->persistSlot[1] = team.current;
        player->persistSlot[2] = c;
        player->keyConfig = activeKeys[info.keySet & 1];
        // restore starts at the persist indexes in the player's own constants, so it needs the
        // finished player.
        team.persistOf(team.current, c).restore(*player);
        player->palNo = info.palette;
        if (info.cpu)
            player->ai.controlled = true;
        playerList->usePlayer(n, true);
        player->checkRequiredAnimSprites();
        player->palGroup = MPalGroupInfo();
        // Each slot owns one bit of word 1: slot 3 gets 1u << 2 = 4. The test keeps the shift
        // within 32 bits.
        if (n <= 32)
            player->palGroup.masks[1] = 1u << (n - 1);
    }
}

// A side of -1 marks a player without a team block, and nothing is saved for it.
void MGameSystem::keepPersistVars(const MPlayer& player)
{
    if (player.persistSlot[0] != -1)
        teams[player.persistSlot[0] & 1]->persistOf(player.persistSlot[1], player.persistSlot[2]).save(player);
}

// Swaps the players of loadedMember for those of the current member. It works from loadedMember
// because the line-up may have been rotated or advanced since those players were made.
void MGameSystem::reloadTeam(unsigned t)
{
    MTeam& team = *teams[t];
    MPlayer* first = playerList->at(int(t) + 1);
    // The side's first player sits in slot t + 1. Its power is read now, as the loop below clears
    // that slot.
    const bool keepPower = first != nullptr;
    const int power = keepPower ? int(first->power) : 0;
    const MTeamCharInfo& loaded = team.loadedMember;
    for (int c = 0; c < loaded.charCount && c < 4; ++c) {
        const int n = loaded.chars[c].playerNo;
        MPlayer* player = playerList->at(n);
        if (!player)
            continue;
        if (player->active)
            playerList->usePlayer(n, false);
        // Variables and character index are taken while the player is still whole; after clearSlot
        // the pointer is not used again.
        keepPersistVars(*player);
        const int index = player->charData ? player->charData->charIndex : -1;
        player->releaseDependencies();
        playerList->clearSlot(n);
        // The cached character is let go only after the player that used it has left its slot.
        if (index != -1)
            releaseCachedChar(index, 0);
        // Without this, a character with index -1 would pick up the pointer to the data just
        // released.
        if (n >= 1 && n <= 8)
            charDataBySlot[n - 1] = nullptr;
    }
    loadTeamPlayers(t);
    // The slot is looked up again, since the earlier pointer belongs to the player that was
    // cleared.
    MPlayer* side = playerList->at(int(t) + 1);
    if (keepPower && side) {
        side->power = power;
        side->powerBar = power;
        side->powerLevel = power;
    }
    // From here on the next reload clears these players. The palette groups are rebuilt as well,
    // because they were registered with the address of each old player's ownPalFX.
    team.loadedMember = team.currentMember();
    registerPalGroups();
    if (demoRunning())
        computerControlMember(team.loadedMember);
}

// The attract demo plays itself.
void MGameSystem::computerControlMember(const MTeamCharInfo& member)
{
    for (int c = 0; c < member.charCount && c < 4; ++c) {
        if (MPlayer* p = playerList->at(member.chars[c].playerNo))
            p->ai.controlled = true;
    }
}

// Rebuilds the list from empty, so it can be called after each change of players. If the reserve
// fails, the list stays empty.
void MGameSystem::registerPalGroups()
{
    if (!palGroups)
        return;
    palGroups->count = 0;
    if (!palGroups->reserve(PalGroups::StartCapacity))
        return;
    // Without a player list the bound is 0 and just the two stage groups are added.
    const int last = playerList ? std::min(int(playerList->slotCount), MPlayerList::MaxSlots) : 0;
    for (int slot = 1; slot <= last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && !(p->palGroup == MPalGroupInfo()))
            addPalGroup(&p->ownPalFX, p->palGroup);
    }
    addPalGroup(&bgGroupPalFX, stageGroup(PalGroups::BackgroundGroup));
    addPalGroup(&fightGroupPalFX, stageGroup(PalGroups::FightGroup));
}

// Lets a human side choose who fights next by holding a key. Nothing happens with fewer than two
// members left or when a computer leads.
void MGameSystem::shiftTeam(unsigned t)
{
    MTeam& team = *teams[t];
    const int r = team.memberCount - team.current;
    const MTeamCharInfo::Char& lead = team.currentMember().chars[0];
    if (r < 2 || lead.cpu)
        return;
    // The remainder keeps its sign in C++, so left needs r added. With three members and current
    // 0, left gives -1 + 3 = 2 rotations and right gives 1; with two members, jump gives 2 % 2 =
    // 0.
    int s = heldShift(activeKeys[lead.keySet & 1]) % r;
    if (s < 0)
        s += r;
    for (; s > 0; --s)
        team.rotateMembers();
}

void MGameSystem::resetTeamPersistVars(int t)
{
    MLogger::log("Reset persist vars team %i\n", t);
    if (teams[t & 1])
        teams[t & 1]->clearPersist();
}

void MGameSystem::loadTeamPortraits()
{
    for (int t = 0; t < 2; ++t) {
        MTeam& team = *teams[t];
        const MMenuItem* face = fightScreen ? &fightScreen->teammates[t].face : nullptr;
        // A side with one member has nobody waiting. survivalSide counts from 1, hence t + 1.
        if (team.memberCount <= 1 || survivalSide == t + 1 || !face || face->kind != MMenuItem::Sprite)
            continue;
        for (int m = 0; m < team.memberCount && m < MTeam::MemberMax; ++m) {
            // The first character stands for the whole member. An unknown character leaves null
            // sprites, but the palette is still noted.
            const MTeamCharInfo::Char& c = team.members[m].chars[0];
            const MCharacter* entry = characters ? characters->entry(c.charIndex) : nullptr;
            team.sprites[m].sprites = entry ? teammateFace(*entry, *face) : nullptr;
            team.sprites[m].palette = c.palette;
        }
    }
}

void MGameSystem::freeTeamSprites()
{
    for (MTeam* team : teams) {
        if (team)
            team->freeSprites();
    }
}

// Sets up one human character per side. Both teams are checked before anything changes, so a false
// result leaves them as they were.
bool MGameSystem::setupMatchTeams(int character1, int character2, bool opponentFirstPalette)
{
    if (!teams[0] || !teams[1])
        return false;
    const int chosen[2] = {character1, character2};
    for (int t = 0; t < 2; ++t) {
        MTeam& team = *teams[t];
        team.current = 0;
        team.memberCount = 1;
        team.charTotal = 1;
        MTeamCharInfo& member = team.members[0];
        member = MTeamCharInfo();
        member.mode = MTeamCharInfo::Single;
        member.charCount = 1;
        MTeamCharInfo::Char& c = member.chars[0];
        c.playerNo = t + 1;
        c.charIndex = chosen[t];
        c.keySet = t;
        c.cpu = false;
        // Side 2 asks for its character's second default palette unless told to use the first. The
        // palette kept is the one reservePalette returns; without a table entry the number is used
        // unreserved.
        const int which = (t == 1 && !opponentFirstPalette) ? 1 : 0;
        const MCharacter* character = characters ? characters->entry(chosen[t]) : nullptr;
        c.palette = character ? characters->reservePalette(chosen[t], character->defaultPalette(which)) : which;
    }
    return true;
}

// Declares member 0 of each side as the loaded one without loading anything; reloadTeam later
// clears the slots named here.
void MGameSystem::copyLoadedEntries()
{
    for (MTeam* team : teams) {
        if (team)
            team->loadedMember = team->members[0];
    }
}

// humanSide is 1 or 2; other values mean no human side and give false. Simul and Turns both count
// as team modes.
bool MGameSystem::humanTeamPlaysTeamMode() const
{
    if (humanSide < 1 || humanSide > 2 || !teams[humanSide - 1])
        return false;
    return teams[humanSide - 1]->members[0].mode != MTeamCharInfo::Single;
}

int MGameSystem::characterCount() const
{
    return characters ? characters->count : 0;
}

} // namespace Engine
