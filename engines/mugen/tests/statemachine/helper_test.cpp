// The Helper controller run by a player's state: the helper it puts in the first free helper
// slot, and the warnings for values out of range.
#include "support/machinerig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/support/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using MachineTest::MachineRig;

// Slots 1 to 4 lie below the helper slots, which run from here to 4 + helperMax.
constexpr int HelperSlot = 5;

// Cases fill the fields in order and leave the rest at their defaults, so one that sets
// creatorFacing has to spell out warning and version too.
struct HelperCase
{
    // The controller's keys after its type line.
    std::string keys;
    // The creator and the helper made, or null.
    std::function<void(MPlayer&, MPlayer*)> check;
    // A warning the run writes, or null for none expected.
    const char* warning = nullptr;
    unsigned version = 0x01000000u;
    int creatorFacing = 1;
    // Every helper slot already in use.
    bool fullTable = false;
    const char* creatorName = "kfm";
};

// Runs the controller once, from state 3 of a player in slot 1, then checks the helper and the
// log. States 0 and 7 exist as places for the helper to land: 7 when a case asks for it, 0 when
// its stateno is refused.
void runHelperCase(const HelperCase& c)
{
    MachineRig rig;
    const std::string idle = "[State n]\ntype = Null\ntrigger1 = 1\n";
    const std::string states = "[Statedef 3]\ntype = S\nphysics = N\n[State t]\ntype = Helper\n" + c.keys
                               + "\ntrigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n" + idle + "[Statedef 7]\ntype = S\n"
                                 "physics = N\n" + idle;
    Engine::MCharacterData* data = rig.character(states, c.creatorName, c.version);
    ASSERT_TRUE(data);
    Engine::MPlayerList& list = *Engine::g_system->playerList;
    // Helper slots as the match allocates them: records without a character, not in use.
    for (int slot = HelperSlot; slot <= 4 + Engine::g_system->helperMax; ++slot) {
        if (c.fullTable)
            rig.place(slot, data, 2);
        else
            list.setSlot(slot, MPlayer::create(nullptr));
    }
    MPlayer& p = rig.place(1, data, 1);
    // Away from the origin, so that an offset from the creator can be told from an absolute
    // position.
    p.pos.x = 40;
    p.pos.y = -8;
    p.facing = c.creatorFacing;
    p.changeState(3);
    // Cleared along with the reports just before the tick, so that the flag and the log tell of
    // this one run.
    Engine::g_system->helperCreated = false;
    rig.clearReports();
    // Counted once the creator and any filler players are in. Slot 5 holds a record even when no
    // helper is made, so a grown count is what shows that there is one.
    const int used = list.count;
    MachineRig::tick(p);
    MPlayer* helper = list.count > used ? list.at(HelperSlot) : nullptr;
    EXPECT_EQ(list.count, used + (c.fullTable ? 0 : 1));
    c.check(p, helper);
    const std::string log = MachineRig::log();
    // A full table must leave the log empty. Otherwise a case without a warning rules out just
    // these three messages, and other log lines may appear.
    if (c.warning)
        EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    else if (c.fullTable)
        EXPECT_EQ(log, "");
    else
        for (const char* message : {"illegal helper", "negative helper ID", "Helper invalid remappal"})
            EXPECT_EQ(log.find(message), std::string::npos) << log;
}

TEST(HelperController, MakesAHelperFromItsCreator)
{
    const std::string longName(40, 'n');
    const std::vector<HelperCase> cases = {
        {"stateno = 7\nid = 4\npos = 10, -5",
         [](MPlayer& p, MPlayer* h) {
             // A failed assertion leaves the lambda alone, before the null helper is read;
             // runHelperCase still goes on to check the log.
             ASSERT_TRUE(h);
             EXPECT_TRUE(h->active);
             EXPECT_TRUE(h->isHelper);
             EXPECT_EQ(h->charData, p.charData);
             EXPECT_GT(int(h->id), int(p.id));
             EXPECT_STREQ(h->name, "kfm's helper");
             EXPECT_EQ(int(h->stateNo), 7);
             EXPECT_EQ(int(h->helperId), 4);
             EXPECT_EQ(int(h->parentId), int(p.id));
             EXPECT_EQ(h->parent, &p);
             EXPECT_EQ(h->root, &p);
             EXPECT_EQ(int(h->team), 1);
             EXPECT_EQ(int(h->facing), 1);
             // The offset is scaled from the character's coordinates to the screen's before it is
             // added to the creator's position.
             EXPECT_DOUBLE_EQ(h->pos.x, 40 + p.localToScreen(10));
             EXPECT_DOUBLE_EQ(h->pos.y, -8 + p.localToScreen(-5));
             // keyctrl 0: no key control.
             EXPECT_TRUE(h->noKeyCtrl);
             // A normal helper is not held on the screen, followed or pushed.
             EXPECT_FALSE(bool(h->constrainOnScreen));
             EXPECT_FALSE(bool(h->cameraFollowX));
             EXPECT_FALSE(bool(h->pushChecking));
             EXPECT_EQ(h->hitBy[0].attr, 0u);
             EXPECT_EQ(h->hitBy[0].time, 1);
             // Without ownpal the helper shares its creator's table; the ownpal = 1 case below
             // expects a separate one.
             EXPECT_EQ(h->remapTable, p.remapTable);
             EXPECT_TRUE(Engine::g_system->helperCreated);
             EXPECT_TRUE(Engine::g_system->runsThisFrame[HelperSlot]);
         }},
        {"stateno = -1",
         [](MPlayer&, MPlayer* h) {
             // A value out of range is replaced and reported, but the helper is still made.
             ASSERT_TRUE(h);
             EXPECT_EQ(int(h->stateNo), 0);
         },
         "illegal helper stateno"},
        {"id = -3",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_EQ(int(h->helperId), 0);
         },
         "negative helper ID"},
        {"pausemovetime = -1\nsupermovetime = 3",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             // The two times are checked separately: the negative one becomes 0 while the valid 3
             // is kept.
             EXPECT_EQ(int(h->pauseMoveTime), 0);
             EXPECT_EQ(int(h->superPauseMoveTime), 3);
         },
         "illegal helper pausemovetime"},
        {"supermovetime = -1",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_EQ(int(h->superPauseMoveTime), 0);
         },
         "illegal helper supermovetime"},
        {"keyctrl = 1\nhelpertype = player\nownpal = 1",
         [](MPlayer& p, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_FALSE(h->noKeyCtrl);
             EXPECT_TRUE(bool(h->constrainOnScreen));
             EXPECT_TRUE(bool(h->pushChecking));
             EXPECT_NE(h->remapTable, p.remapTable);
             EXPECT_NE(h->palFX, p.palFX);
         }},
        {"name = \"Shadow\"\nsize.height = 33\nsize.xscale = 2",
         [](MPlayer& p, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_STREQ(h->name, "Shadow");
             EXPECT_EQ(h->constants.height, 33);
             EXPECT_FLOAT_EQ(h->constants.xscale, 2.0f);
             // Sizes the controller does not name stay as the creator has them.
             EXPECT_EQ(h->constants.groundFront, p.constants.groundFront);
         }},
        // The default name is cut to the 47 characters the name field holds.
        {"",
         [&](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             // 40 letters and the 9 of "'s helper" make 49, so the last two are lost and the name
             // ends in "'s help".
             EXPECT_EQ(std::string(h->name), (longName + "'s helper").substr(0, 47));
         },
         nullptr, 0x01000000u, 1, false, longName.c_str()},
        // Facing 2 of a vel character: an absolute right, with the turn kept pending.
        {"facing = 2",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_EQ(int(h->facing), 1);
             EXPECT_TRUE(h->turnLock);
         },
         nullptr, Engine::VersionVel},
        {"facing = 2",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             // The creator faces -1 here and the helper still faces 1, which shows that the
             // creator's facing plays no part.
             EXPECT_EQ(int(h->facing), 1);
         },
         nullptr, Engine::VersionVel, -1},
        // Elsewhere only a negative value turns.
        {"facing = 2",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             // Same keys and creator facing as the case above, but under version 1.0 the positive
             // 2 keeps the creator's -1.
             EXPECT_EQ(int(h->facing), -1);
             EXPECT_FALSE(h->turnLock);
         },
         nullptr, 0x01000000u, -1},
        {"facing = -1",
         [](MPlayer&, MPlayer* h) {
             ASSERT_TRUE(h);
             EXPECT_EQ(int(h->facing), -1);
         }},
        // A full slot table makes nothing and writes nothing.
        {"stateno = -1\nid = -3",
         [](MPlayer&, MPlayer* h) {
             // Both values are out of range, yet the empty log expected here means that they go
             // unreported when no slot is free.
             EXPECT_FALSE(h);
             EXPECT_FALSE(Engine::g_system->helperCreated);
         },
         nullptr, 0x01000000u, 1, true},
    };
    // A new rig for each case keeps slots, flags and log apart. A fatal failure returns from
    // runHelperCase alone, so the remaining cases still run.
    for (const HelperCase& c : cases) {
        SCOPED_TRACE(c.keys);
        runHelperCase(c);
    }
}

} // namespace
