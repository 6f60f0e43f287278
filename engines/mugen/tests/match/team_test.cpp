// Teams: life from the options, persistent variables kept between matches, the member
// rotation, the random survival opponents and the arcade opponents of the match order.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "support/gamefolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Engine::MPlayer;
using Engine::MTeam;

// A game block with the match records and a player of a character with life 1000 in slot 1,
// which team 0's only member takes.
class TeamRig
{
public:
    // The rig makes the team's record by hand: the player goes into slot 1 first, and the member
    // then refers to it by that number. 150 percent of the life of 1000 makes 1500 the maximum the
    // tests expect. The persist indices, 58 for integers and 40 for floats, are the ones
    // KeepsPersistentVariablesFromTheirIndex relies on.
    TeamRig() : m_block(m_folder.path())
    {
        Engine::MGameSystem& s = m_block.block();
        s.helperMax = 4;
        s.createMatchRecords();
        s.options.lifePercent = 150;
        m_data->constants.life = 1000;
        m_data->constants.intPersistIndex = 58;
        m_data->constants.floatPersistIndex = 40;
        s.playerList->setSlot(1, MPlayer::create(m_data.get()));
        team().members[0].charCount = 1;
        team().members[0].chars[0].playerNo = 1;
    }
    // The player was created from m_data, so it leaves its slot here, before the members and with
    // them the character data and the game block are destroyed.
    ~TeamRig() { Engine::g_system->playerList->clearSlot(1); }
    MTeam& team() const { return *Engine::g_system->teams[0]; }
    MPlayer& player() const { return *Engine::g_system->playerList->at(1); }

private:
    // The order of these members matters: the block is built from the folder's path, and the
    // character data, declared last, is released first.
    FlowTest::GameFolder m_folder{FlowTest::configText()};
    FlowTest::BlockScope m_block;
    Engine::MReleased<Engine::MCharacterData> m_data{new Engine::MCharacterData};
};

TEST(Team, SetsLifeFromTheOptions)
{
    TeamRig rig;
    MPlayer& p = rig.player();
    struct Case
    {
        int life;
        bool setLife;
        int expected;
    };
    // Without the flag the life is kept but capped, so 700 stays and 2000 falls to 1500; with it
    // the life is filled to the maximum.
    const Case cases[] = {{700, false, 700}, {2000, false, 1500}, {700, true, 1500}};
    for (const Case& c : cases) {
        p.life = c.life;
        rig.team().resetLife(c.setLife);
        EXPECT_EQ(p.lifeMax, 1500);
        EXPECT_EQ(int(p.life), c.expected);
    }
}

TEST(Team, RoundsTheLifeMaximumToTheNearest)
{
    TeamRig rig;
    struct Case
    {
        int life;
        int percent;
        int lifeMax;
    };
    // 333 at 150% is 499.5 and becomes 500, 1001 at 33% is 330.33 and becomes 330, and 3 at 50% is
    // 1.5 and becomes 2: a half goes up.
    const Case cases[] = {{333, 150, 500}, {1001, 33, 330}, {1000, 1, 10}, {3, 50, 2}};
    for (const Case& c : cases) {
        rig.player().constants.life = c.life;
        Engine::g_system->options.lifePercent = c.percent;
        rig.team().resetLife(true);
        EXPECT_EQ(int(rig.player().lifeMax), c.lifeMax) << c.life << " at " << c.percent << "%";
    }
}

TEST(Team, GivesTheNextMemberLifeByTheLosersStart)
{
    MTeam winner;
    winner.recoveryBase = 125;
    winner.recoveryBonus = 275;
    winner.recoveryFactor = 0.6f;
    MTeam loser;
    // 125 + 275 (1.6 + 0.6 share)
    const float shares[] = {0, 0.5f, 1};
    // A share of 0 gives 125 + 275 * 1.6 = 565 and a share of 1 gives 125 + 275 * 2.2 = 730. A
    // half gives 647.5, which becomes 647: the fraction is dropped, not rounded up.
    const int expected[] = {565, 647, 730};
    for (int i = 0; i < 3; ++i) {
        loser.fullLifeShare = shares[i];
        EXPECT_EQ(winner.recoveryRate(loser), expected[i]) << shares[i];
    }
    // The loser still has its share of 1 here, so the 0 comes from a winner without recovery
    // values.
    EXPECT_EQ(MTeam().recoveryRate(loser), 0);
}

TEST(Team, TakesEveryOtherSlotFromItsOwn)
{
    TeamRig rig;
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_TRUE(s.initCharacters());
    // A fixed seed makes the draws the same in every run.
    s.rng.seed(7);
    Engine::MCharacters& table = *s.characters;
    table.count = 3;
    for (int i = 0; i < 3; ++i)
        table.chars[i].availablePalettes = table.chars[i].freePalettes = 0xFFF;
    // The slot is 1 + index + 2 * c, which keeps the two teams on odd and even slots. Both members
    // of a team are expected on the same four.
    const int playerSlots[2][4] = {{1, 3, 5, 7}, {2, 4, 6, 8}};
    for (int index = 0; index < 2; ++index) {
        MTeam& team = *s.teams[index];
        // Only the first member is given its count of four, yet the check below covers both, so
        // the draw must fill the second member alike.
        team.members[0].charCount = 4;
        ASSERT_TRUE(team.randomTwoChars(true, index));
        for (int m = 0; m < 2; ++m)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(team.members[m].chars[c].playerNo, playerSlots[index][c]) << "team " << index;
    }
    s.releaseCharacterTable();
}

// Without aiRandomColor each drawn opponent takes its first default palette, reserved.
TEST(Team, DrawsOpponentsInTheirFirstDefaultPalette)
{
    TeamRig rig;
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_TRUE(s.initCharacters());
    s.rng.seed(7);
    s.aiRandomColor = false;
    Engine::MCharacters& table = *s.characters;
    // With one character in the table both members must draw the same one, which forces the clash
    // over its palette.
    table.count = 1;
    table.chars[0].availablePalettes = table.chars[0].freePalettes = 0xFFF;
    // Default palettes count from 1 and the drawn ones from 0, so 5 here becomes 4 below.
    table.chars[0].palDefaults[0] = 5;
    MTeam& team = *s.teams[1];
    team.members[0].charCount = 1;
    ASSERT_TRUE(team.randomTwoChars(true, 1));
    // The second draw finds palette 4 taken: its twin of the other button half.
    EXPECT_EQ(team.members[0].chars[0].palette, 4);
    // The twin lies six further on in the twelve palettes: 4 + 6 = 10.
    EXPECT_EQ(team.members[1].chars[0].palette, 10);
    s.releaseCharacterTable();
}

TEST(Team, KeepsPersistentVariablesFromTheirIndex)
{
    TeamRig rig;
    MPlayer& p = rig.player();
    // Each variable holds its index plus one, so a value restored to the wrong place would show.
    for (int k = 0; k < 60; ++k)
        p.var[k] = k + 1;
    p.fvar[39] = 2.5f;
    Engine::MPersistBlock& block = rig.team().persistOf(0, 0);
    // What the slot held before goes: a save zeroes it first.
    block.vars[3] = 99;
    block.save(p);
    EXPECT_EQ(block.vars[3], 0);
    // Clearing the player between save and restore means that 59 and 60 can only come from the
    // block; var[57], just under the index of 58, stays 0.
    for (int k = 0; k < 60; ++k)
        p.var[k] = 0;
    block.restore(p);
    EXPECT_EQ(int(p.var[57]), 0);
    EXPECT_EQ(int(p.var[58]), 59);
    EXPECT_EQ(int(p.var[59]), 60);
    // Index 40 keeps no float.
    EXPECT_EQ(block.fvars[39], 0.0f);
    // The block is a reference into team 0's own records, so the reset is seen through it without
    // asking for it again.
    Engine::g_system->resetTeamPersistVars(0);
    EXPECT_EQ(block.vars[58], 0);
}

TEST(Team, RotatesItsMembersWithTheirVariables)
{
    TeamRig rig;
    MTeam& team = rig.team();
    team.memberCount = 3;
    // Characters 10, 11, 12 carry the variables 100, 101, 102. One rotation sends the first member
    // to the end, so the order becomes 11, 12, 10 and the variables follow their characters.
    for (int m = 0; m < 3; ++m) {
        team.members[m].chars[0].charIndex = 10 + m;
        team.persistOf(m, 0).vars[0] = 100 + m;
    }
    team.rotateMembers();
    EXPECT_EQ(team.members[0].chars[0].charIndex, 11);
    EXPECT_EQ(team.members[2].chars[0].charIndex, 10);
    EXPECT_EQ(team.persistOf(2, 0).vars[0], 100);
    EXPECT_EQ(team.persistOf(0, 0).vars[0], 101);
    // A single member never moves.
    team.memberCount = 1;
    team.rotateMembers();
    EXPECT_EQ(team.members[0].chars[0].charIndex, 11);
}

TEST(Team, TakesItsOpponentsFromTheMatchOrder)
{
    TeamRig rig;
    Engine::MGameSystem& game = *Engine::g_system;
    Engine::MCharacters table;
    ASSERT_TRUE(table.init());
    struct Case
    {
        int humanSide;
        std::vector<int> order;
        std::vector<int> memberChars;
        unsigned pos;
        bool next;
        std::vector<int> chars;
        int entries;
    };
    // The computer's members together say how many entries a match takes, and -1 ends the order.
    // Members of 1 and 2 characters take 3, 7, 9 from position 0, and 7, 9, 4 from position 1.
    // Asking for the next match skips those three and finds only 4 and 5 before the end. With no
    // human side there are no opponents.
    const Case cases[] = {
        {1, {3, 7, -1}, {2}, 0, false, {3, 7}, 2},
        {1, {3, 7, -1}, {2}, 0, true, {}, 2},
        {1, {3, -1}, {2}, 0, false, {3}, 1},
        {1, {3, 7, 9, 4, 5, -1}, {1, 2}, 0, false, {3, 7, 9}, 3},
        {1, {3, 7, 9, 4, 5, -1}, {1, 2}, 0, true, {4, 5}, 3},
        {1, {3, 7, 9, 4, 5, -1}, {1, 2}, 1, false, {7, 9, 4}, 3},
        {2, {6, 8, -1}, {1}, 0, true, {8}, 1},
        {0, {3, 7, -1}, {2}, 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        game.humanSide = c.humanSide;
        // The computer's team is the one the human side does not take.
        MTeam& computer = *game.teams[c.humanSide == 2 ? 0 : 1];
        computer.memberCount = int(c.memberChars.size());
        for (std::size_t m = 0; m < c.memberChars.size(); ++m)
            computer.members[m].charCount = c.memberChars[m];
        // The copy brings its own -1, which hides whatever a longer order of an earlier row left
        // behind it.
        std::copy(c.order.begin(), c.order.end(), table.matchOrder.get());
        // The position is set afresh in each row, so no row depends on what the calls of the one
        // before did to it.
        table.matchOrderPos = c.pos;
        int out[16];
        const int n = table.currMatchOrder(out, c.next);
        EXPECT_EQ(std::vector<int>(out, out + n), c.chars) << c.humanSide << " " << c.pos << " " << c.next;
        // The count is that of the current match whatever c.next says, and it stops at the order's
        // end: one entry for two characters wanted in the third row.
        EXPECT_EQ(table.nextMatchOrder(), c.entries) << c.humanSide << " " << c.pos;
        // The pre-cache is off: the opponents load when their match starts.
        table.enqueueMatchChars(c.next);
        EXPECT_FALSE(table.preCache.isRunning());
    }
    game.humanSide = 0;
}

TEST(Team, DrawsNoOpponentsFromAnEmptyTable)
{
    // This test never calls initCharacters, so there is no one to draw. The refusal must also
    // leave the team with its single member.
    TeamRig rig;
    EXPECT_FALSE(rig.team().randomTwoChars(true, 0));
    EXPECT_EQ(rig.team().memberCount, 1);
}

} // namespace
