#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MPlayer;
class MSprites;

// One member of a team: the characters that fight together.
struct MTeamCharInfo
{
    enum Mode { Single = 0, Simul = 1, Turns = 3 };

    struct Char
    {
        // 1-based player slot.
        std::int32_t playerNo = 0;
        // Character table index, -1 none.
        std::int32_t charIndex = -1;
        // Reserved 0-based palette, -1 none.
        std::int32_t palette = -1;
        // Index of the game block's active key tables.
        std::int32_t keySet = 0;
        bool cpu = false;
    };

    // Queues the characters on the pre-cache.
    void preLoad() const;

    std::int32_t mode = Single;
    std::int32_t simulMode = 0;
    std::int32_t charCount = 0;
    Char chars[4];
};

// A character's persistent variables, kept by its team between rounds and matches.
struct MPersistBlock
{
    // Zeroes the block, then stores the player's variables from its persist indexes on;
    // save says so in the log, as the team keeps them.
    void keep(const MPlayer& player);
    void save(const MPlayer& player);
    void restore(MPlayer& player) const;
    void clear();

    std::int32_t vars[60] = {};
    float fvars[40] = {};
    std::int32_t extra = 0;
};

// The portrait sprites of a waiting teammate and its palette.
struct MTeamSprites
{
    MSprites* sprites = nullptr;
    std::int32_t palette = 0;
};

// One side of a match: its members in fighting order, their persistent variables and the
// match settings of the side.
class MTeam
{
public:
    static constexpr int MemberMax = 4;

    // Life maximum (and life, when asked or above it) of the current member's players from
    // the options.
    void resetLife(bool setLife);
    // Random computer opponents in two members (survival); index is the team's own 0 or 1.
    // False, drawing nothing, when the character table is empty.
    bool randomTwoChars(bool both, int index);
    // The computer's members of an arcade match take `chars` in fighting order, each with a
    // palette of its own, giving back the palettes of the match before. False, changing
    // nothing, when the list holds fewer characters than the team.
    bool takeOpponents(const int* chars, int count);
    // The blocks of member m start at 4m.
    MPersistBlock& persistOf(int member, int character) { return persist[member * 4 + character]; }
    void clearPersist();
    // Moves member 0 with its blocks and sprite record behind the others.
    void rotateMembers();
    void freeSprites();
    const MTeamCharInfo& currentMember() const { return members[current]; }
    // The share of life (in thousandths) the next member gets back after a won round; more
    // when the loser started it at full life.
    int recoveryRate(const MTeam& loser) const;

    std::int32_t current = 0;
    std::int32_t memberCount = 1;
    std::int32_t charTotal = 1;
    MTeamCharInfo members[MemberMax];
    MPersistBlock persist[16];
    std::int32_t recoveryBase = 0;
    float recoveryBonus = 0;
    float recoveryFactor = 0;
    bool resetLifeEachRound = true;
    float damageFactor = 1;
    std::int32_t winsNeeded = 1;
    std::int32_t maxDraws = 0;
    // The member whose players are loaded.
    MTeamCharInfo loadedMember;
    // The first member as the match started, for the round logic.
    MTeamCharInfo firstMember;
    MTeamSprites sprites[MemberMax];
    // The victory quote chosen per member, -1 none.
    std::int32_t quote[MemberMax] = {-1, -1, -1, -1};
    // The share of the current member's players that start the round at full life.
    float fullLifeShare = 0;

private:
    void drawMember(MTeamCharInfo& member, int charsPerMember, int index);
    // A computer character's palette: drawn with the arcade's random colours, else its first
    // default; reserved.
    static void reserveComputerPalette(MTeamCharInfo::Char& c);
};

} // namespace Engine
