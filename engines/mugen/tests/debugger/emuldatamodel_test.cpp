// The emulator's data model over a game block with real player records: registration,
// the values it publishes after a step, the list observers and the writes of edited values.
#include "debugger/testbreakpoint.h"
#include "support/gamefolder.h"
#include "support/machinerig.h"

#include "debugdata/mdebuglistobserver.h"
#include "debugger/memuldatamodel.h"
#include "debugger/memulfields.h"
#include "debugger/mdebugvalue.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using F = MEmulFields;

// Builds a value as an edit of an integer row would. The full width is cleared first, so that no
// stray bytes remain beside the 32 bits that are set.
MDebugData::Value intValue(std::int32_t v)
{
    MDebugData::Value value;
    value.bits = 0;
    value.int32 = v;
    return value;
}

// The same for a float row. The value carries no type of its own, so the caller has to choose the
// helper that fits the row.
MDebugData::Value floatValue(float v)
{
    MDebugData::Value value;
    value.bits = 0;
    value.real32 = v;
    return value;
}

// Records the additions and removals an engine list reports.
class RecordingListObserver : public MDebugListObserver
{
public:
    // The two numbers pick the list within its kind. For a projectile's afterimage they are the
    // player slot and the projectile index; kinds without an owner get 0.
    RecordingListObserver(ListType kind, unsigned first, unsigned second = 0)
        : MDebugListObserver(kind, first, second)
    {
    }
    // Written as "-position,count", so "-0,2" means that two rows went from the top.
    void itemRemoved(int position, int count) override { events.push_back("-" + std::to_string(position) + "," + std::to_string(count)); }
    void itemAdded(int position, int first, int count) override
    {
        // Written as "+position,first,count". In the player list "+1,5,1" means that one row was
        // added at position 1 and that it stands for slot 5.
        events.push_back("+" + std::to_string(position) + "," + std::to_string(first) + "," + std::to_string(count));
    }
    std::vector<std::string> events;
};

// A game block without a run, its player table and the emulator's data model made current.
class EmulDataModelTest : public ::testing::Test
{
protected:
    // Makes the model current before a test creates records, because a record takes no model
    // argument and registers with the current one. The earlier model is kept so that it can be put
    // back.
    EmulDataModelTest()
        : scope(QString())
    {
        previous = MDebugDataModel::m_currModel;
        MDebugDataModel::m_currModel = &model;
        block().playerList = &players;
    }
    ~EmulDataModelTest() override
    {
        // The player list is destroyed before the block's scope, since members go in reverse
        // order. The block must not keep a pointer to it.
        block().playerList = nullptr;
        MDebugDataModel::m_currModel = previous;
    }
    Engine::MGameSystem& block() { return scope.block(); }
    // Creates a player without character data and marks the slot as used. It is usePlayer() that
    // the list observers follow: switching a slot off reports its row as removed.
    MPlayer& addPlayer(int slot)
    {
        players.setSlot(slot, MPlayer::create(nullptr));
        players.usePlayer(slot, true);
        return *players.at(slot);
    }
    // A record of the row, registered as the value tree registers its rows.
    std::unique_ptr<MDebugData> record(unsigned category, unsigned field, unsigned index = 0, unsigned sub1 = 0,
                                       unsigned sub2 = 0)
    {
        // The item packs category, field and up to three indices into one number. Index is mostly
        // the player slot, sub1 an element or projectile, and sub2 a further element such as an
        // afterimage frame.
        return std::make_unique<MDebugData>(F::item(category, field, index, sub1, sub2));
    }

    FlowTest::BlockScope scope;
    Engine::MPlayerList players;
    MEmulDataModel model;
    // The model that was current before the fixture; the destructor restores it so that no pointer
    // to this test's model remains.
    MDebugDataModel* previous = nullptr;
};

TEST_F(EmulDataModelTest, EveryCategoryHasItsRowsAndTheRowsTheirNames)
{
    // Indexed by category number. Category 0 has no rows and only fills the first place, and the
    // last entry belongs to category 37, which is why category(38) must be null.
    const unsigned counts[] = {0,  53, 9, 5, 5,  8, 4, 7, 25, 3, 8, 6, 2, 27, 5, 4,  4, 7, 8,
                               8,  8,  4, 11, 6, 1, 11, 4, 6, 9, 6, 4, 17, 8, 25, 3, 8, 7, 4};
    for (unsigned category = 1; category <= F::Last; ++category) {
        const F::Category* c = F::category(category);
        ASSERT_TRUE(c) << category;
        EXPECT_EQ(c->count, counts[category]) << category;
        for (unsigned field = 0; field < c->count; ++field)
            EXPECT_TRUE(c->rows[field].name && *c->rows[field].name) << category << "/" << field;
    }
    EXPECT_FALSE(F::category(0));
    EXPECT_FALSE(F::category(38));
    // Spot checks of the row order. Other tests address rows by number, so a row inserted in the
    // middle would silently shift what they read and write.
    EXPECT_STREQ(F::row(F::Player, 17)->name, "pos.x");
    EXPECT_STREQ(F::row(F::Player, 52)->name, "sys.fvar");
    EXPECT_STREQ(F::row(F::PlayerAfterImage, 8)->name, "pal.nright.g");
    EXPECT_STREQ(F::row(F::StateMachine, 6)->name, "current.trigger.line");
    EXPECT_EQ(F::row(F::Explod, 19)->type, MDebugData::DoubleType);
    // The name row's text length, which matches the 47 characters that a player's name can hold
    // before its terminator.
    EXPECT_EQ(MDebugData::lengthOf(F::item(F::Player, 5)), 47u);
}

TEST_F(EmulDataModelTest, RegistrationCopiesTheFieldOnceAndFollowsEveryWrite)
{
    MPlayer& p = addPlayer(1);
    p.life = 750;
    std::strcpy(p.name, "Kung Fu Man");
    auto life = record(F::Player, 9, 1);
    // A second record of the same field. One write by the engine has to reach both.
    auto again = record(F::Player, 9, 1);
    auto name = record(F::Player, 5, 1);
    EXPECT_EQ(life->m_value.int32, 750);
    EXPECT_TRUE(life->m_item & MDebugData::ChangedBit);
    EXPECT_STREQ(name->m_value.text, "Kung Fu Man");
    // The bit is cleared by hand so that the repeated registration can be told apart from the
    // first: if the field were copied again, the bit would be set again.
    life->m_item &= ~MDebugData::ChangedBit;
    model.doRegisterData(life.get());
    EXPECT_FALSE(life->m_item & MDebugData::ChangedBit);

    // A plain assignment is enough. The field itself passes the value to its records, without a
    // call of update().
    p.life = 20;
    EXPECT_EQ(life->m_value.int32, 20);
    EXPECT_EQ(again->m_value.int32, 20);
    EXPECT_TRUE(life->m_item & MDebugData::ChangedBit);

    // A name of 47 characters arrives whole; a longer one is cut there.
    const std::string longName(60, 'x');
    // Writes 47 of the 60 characters and then the terminator. The record is made only afterwards,
    // so it reads the finished text.
    std::memcpy(p.name, longName.data(), MPlayer::NameSize - 1);
    p.name[MPlayer::NameSize - 1] = 0;
    auto whole = record(F::Player, 5, 1);
    EXPECT_EQ(std::strlen(whole->m_value.text), 47u);

    // Slots, fields and elements the game does not have bind nothing.
    auto empty = record(F::Player, 9, 7);
    auto beyond = record(F::Player, 53, 1);
    auto var59 = record(F::Player, 49, 1, 59);
    auto var60 = record(F::Player, 49, 1, 60);
    auto assert9 = record(F::PlayerAssert, 9, 1);
    auto override8 = record(F::HitOverride, 0, 1, 8);
    auto remap8 = record(F::PlayerRemap, 0, 1, 0, 8);
    auto target = record(F::Target, 1, 1, 0);
    // A record without an owner is one that found no engine field. Variable 59 is the last valid
    // element and the one record here that must be bound.
    EXPECT_EQ(empty->m_owner, nullptr);
    EXPECT_EQ(beyond->m_owner, nullptr);
    EXPECT_NE(var59->m_owner, nullptr);
    EXPECT_EQ(var60->m_owner, nullptr);
    EXPECT_EQ(assert9->m_owner, nullptr);
    EXPECT_EQ(override8->m_owner, nullptr);
    EXPECT_EQ(remap8->m_owner, nullptr);
    EXPECT_EQ(target->m_owner, nullptr);
}

TEST_F(EmulDataModelTest, CommandRowsResolveTheirTableIndex)
{
    MPlayer& p = addPlayer(1);
    // The table is a local that the player merely points to, so the pointer is cleared before the
    // test ends.
    Engine::MCommands commands;
    commands.count = 2;
    commands.commands = std::make_unique<Engine::MCommand[]>(2);
    commands.names = std::make_unique<MDebugDynamicString[]>(2);
    // The label is the index into the player's commandActive bytes and differs from the row on
    // purpose: row 0 uses byte 3 and row 1 uses byte 1. Mixing up row and label would fail the
    // checks below.
    commands.commands[0].label = 3;
    commands.commands[1].label = 1;
    commands.names[0].alloc(16);
    commands.names[0].copyFrom("QCF_a", 0);
    commands.names[1].alloc(16);
    commands.names[1].copyFrom("holdfwd", 0);
    p.commands = &commands;

    // Row 0 of the table is command number 3: its name and its buffer byte.
    auto name = record(F::Command, 0, 1, 0);
    auto buffer = record(F::Command, 1, 1, 0);
    auto missing = record(F::Command, 0, 1, 2);
    EXPECT_STREQ(name->m_value.text, "QCF_a");
    // Compares with the head of the byte's own record list, which proves that row 0 was bound to
    // byte 3 and not to byte 0.
    EXPECT_EQ(buffer->m_owner, &p.commandActive[3].head());
    EXPECT_EQ(missing->m_owner, nullptr);
    // Writes reach the buffer byte of the row's command whatever the field id.
    EXPECT_TRUE(model.changeDataValue(F::item(F::Command, 0, 1, 1), intValue(1)));
    EXPECT_TRUE(p.commandActive[1]);
    EXPECT_FALSE(p.commandActive[3]);
    // The table has rows 0 and 1, so row 2 has no command to write to.
    EXPECT_FALSE(model.changeDataValue(F::item(F::Command, 1, 1, 2), intValue(1)));

    RecordingListObserver rows(MDebugListObserver::Commands, 1);
    model.doRegisterListObserver(&rows);
    Engine::MCommands other;
    other.count = 1;
    // Swapping the player's table reports nothing by itself. The next update() notices the other
    // table, removes the two old rows and adds the single new one.
    p.commands = &other;
    model.update();
    EXPECT_EQ(rows.events, (std::vector<std::string>{"+0,0,2", "-0,2", "+0,0,1"}));
    // The observer is a local, while the player and its command list live until the fixture goes,
    // so the list has to let go of it here.
    p.commandList.setObserver(nullptr);
    p.commands = nullptr;
}

TEST_F(EmulDataModelTest, WritesFollowTheRowsRules)
{
    MPlayer& p = addPlayer(1);
    // Lower than the 1000 written to the life row below. The write is stored as typed and is not
    // cut to this maximum.
    p.lifeMax = 500;
    p.stateNo = 200;
    TestBreakpoint armed;
    ConstantsDebugger debugger;
    MDebugValue life(MDebugChild::IntegerType, F::item(F::Player, 9, 1), nullptr);
    // Arming the value is what makes its change count: when the life row is written, this value is
    // queued in the model's m_pending.
    life.setBreakpoint(&armed, &debugger);
    auto posX = record(F::Player, 17, 1);

    // Pairs each write with whether the model takes it. A refusal stands for a read-only row, a
    // field past its category, or an element past its table, such as hit override 8 where 7 is the
    // last.
    const struct
    {
        MDebugData::Item item;
        MDebugData::Value value;
        bool accepted;
    } cases[] = {
        {F::item(F::Player, 17, 1), floatValue(150.5f), true},
        {F::item(F::Player, 9, 1), intValue(1000), true},
        {F::item(F::Player, 23, 1), intValue(0), false},
        {F::item(F::Player, 16, 1), intValue(2), false},
        {F::item(F::Player, 0, 1), intValue(9), false},
        {F::item(F::Player, 53, 1), intValue(9), false},
        {F::item(F::Player, 50, 1, 39), floatValue(2.5f), true},
        {F::item(F::Player, 29, 1), intValue(0), true},
        {F::item(F::PlayerAssert, 4, 1), intValue(3), true},
        {F::item(F::PlayerAssert, 9, 1), intValue(1), false},
        {F::item(F::HitOverride, 3, 1, 7), intValue(30), true},
        {F::item(F::HitOverride, 3, 1, 8), intValue(30), false},
        {F::item(F::HitOverride, 1, 1, 0), intValue(30), false},
        {F::item(F::Target, 1, 1, 0), intValue(5), false},
        {F::item(F::PlayerAnimation, 0, 1), intValue(5), true},
        {F::item(F::StateMachine, 0), intValue(5), true},
        {F::item(0, 0), intValue(5), true},
        {F::item(F::BackgroundPalFX, 7), intValue(1), true},
        {F::item(F::BackgroundPalFX, 8), intValue(1), false},
        {F::item(F::FightPalFX, 1), intValue(-40), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.changeDataValue(c.item, c.value), c.accepted)
            << F::category(MDebugData::categoryOf(c.item)) << " " << MDebugData::fieldOf(c.item);
    EXPECT_EQ(p.pos.x, 150.5);
    // The float copy follows the double at the next update.
    EXPECT_EQ(posX->m_value.real32, 0.0f);
    // The engine keeps the position as a double, while the record shows a separate float. That
    // copy is refreshed by update() and not by the write.
    model.update();
    EXPECT_EQ(posX->m_value.real32, 150.5f);
    EXPECT_EQ(int(p.life), 1000);
    // Many rows were written, but just the armed life value is waiting to be tested.
    ASSERT_EQ(model.m_pending.size(), 1);
    EXPECT_EQ(model.m_pending.first(), static_cast<MDebugBreakpoint*>(&life));
    EXPECT_EQ(int(p.stateNo), 200);
    EXPECT_EQ(float(p.fvar[39]), 2.5f);
    EXPECT_FALSE(p.ctrl);
    // The value written was 3; for a flag, anything but zero counts as set.
    EXPECT_TRUE(p.assertSpecial[MPlayer::NoShadow]);
    EXPECT_EQ(int(p.hitOverride[7].time), 30);
    EXPECT_TRUE(block().bgGroupPalFX.invertAll);
    EXPECT_EQ(int(block().fightGroupPalFX.addR), -40);
    // Disarming must also take the value out of the queue. The value and its breakpoint are
    // locals, and a queued pointer to them would outlive them.
    life.setBreakpoint(nullptr, &debugger);
    EXPECT_TRUE(model.m_pending.isEmpty());
}

TEST_F(EmulDataModelTest, UpdatePublishesTheStepAndThePlayers)
{
    Engine::MDebuggerView& view = block().debuggerView;
    auto state = record(F::StateMachine, 0);
    auto name = record(F::StateMachine, 4);
    // Maps the loop's phase to the state shown in row 0. Phases 3 and 4 give 2 here because no
    // player stands in the current slot; with one there, the row shows the machine's own step.
    const struct
    {
        int phase;
        int shown;
    } phases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}, {8, 1}};
    for (const auto& c : phases) {
        block().loop.phase = c.phase;
        model.update();
        EXPECT_EQ(state->m_value.int32, c.shown) << c.phase;
    }
    // With no player to show, the view holds fixed placeholders: player 0, statedef -1111111,
    // trigger and line -1, and the name "---".
    EXPECT_EQ(int(view.player), 0);
    EXPECT_EQ(int(view.statedefNo), -1111111);
    EXPECT_EQ(int(view.currentTrigger), -1);
    EXPECT_EQ(int(view.currentTriggerLine), -1);
    EXPECT_STREQ(name->m_value.text, "---");
    // The name reaches its records on every update, changed or not.
    name->m_item &= ~MDebugData::ChangedBit;
    model.update();
    EXPECT_TRUE(name->m_item & MDebugData::ChangedBit);

    MPlayer& owner = addPlayer(3);
    MPlayer& guarded = addPlayer(1);
    MPlayer& lone = addPlayer(2);
    // The slot number is turned into the id of the player in that slot. For the other player -1
    // means no foreign owner and is shown as 0.
    guarded.stateOwner.ownerSlot = 3;
    guarded.root = &owner;
    // The kind of contact chooses the rows, and the number shown is the contact time plus 1. Kind
    // 1 with time 5 gives 6 for contact and guarded, and 0 for hit and reversed.
    guarded.moveContact = 1;
    guarded.moveContactTime = 5;
    // The two attributes are combined with a bitwise and: 0xF0F and 0x0FF have just the low four
    // bits in common, which gives 0x00F.
    guarded.hitBy[0].attr = 0xF0F;
    guarded.hitBy[1].attr = 0x0FF;
    guarded.vel.y = -4.25;
    lone.stateOwner.ownerSlot = -1;
    // Kind 4 with the default time of 0 shows 1 in the reversed row alone; it does not count as a
    // contact.
    lone.moveContact = 4;
    model.update();
    EXPECT_EQ(int(guarded.mirrors.stateOwner), int(owner.id));
    EXPECT_EQ(int(guarded.mirrors.rootId), int(owner.id));
    EXPECT_EQ(int(guarded.mirrors.moveContact), 6);
    EXPECT_EQ(int(guarded.mirrors.moveHit), 0);
    EXPECT_EQ(int(guarded.mirrors.moveGuarded), 6);
    EXPECT_EQ(int(guarded.mirrors.moveReversed), 0);
    EXPECT_EQ(std::uint32_t(guarded.mirrors.hitBy), 0x00Fu);
    EXPECT_EQ(float(guarded.mirrors.velY), -4.25f);
    EXPECT_EQ(int(lone.mirrors.stateOwner), 0);
    EXPECT_EQ(int(lone.mirrors.rootId), 0);
    EXPECT_EQ(int(lone.mirrors.moveReversed), 1);
    EXPECT_EQ(int(lone.mirrors.moveContact), 0);
}

TEST_F(EmulDataModelTest, ListsReplayTheirItemsToTheirObserver)
{
    // Slots 2 and 5 are filled before an observer exists. Registration has to replay them, as
    // positions 0 and 1.
    addPlayer(2);
    MPlayer& p = addPlayer(5);
    RecordingListObserver rows(MDebugListObserver::Players, 0);
    model.doRegisterListObserver(&rows);
    EXPECT_EQ(rows.events, (std::vector<std::string>{"+0,2,1", "+1,5,1"}));
    players.usePlayer(2, false);
    // The removal names the position in the list, which is 0 for slot 2, and not the slot number.
    EXPECT_EQ(rows.events.back(), "-0,1");

    p.targets = std::make_unique<Engine::MDebugGroupedMap<Engine::MTarget>>(4, 0);
    p.targets->emplace(0, 1, Engine::MTarget{});
    RecordingListObserver targets(MDebugListObserver::Targets, 5);
    model.doRegisterListObserver(&targets);
    EXPECT_EQ(targets.events, (std::vector<std::string>{"+0,0,1"}));
    // The index after the player slot counts the target's position in the list. With one target,
    // position 1 is refused, and field 0 is refused because it cannot be edited.
    EXPECT_TRUE(model.changeDataValue(F::item(F::Target, 1, 5, 0), intValue(3)));
    EXPECT_EQ(int(p.targets->itemAt(0)->juggle), 3);
    EXPECT_FALSE(model.changeDataValue(F::item(F::Target, 1, 5, 1), intValue(3)));
    EXPECT_FALSE(model.changeDataValue(F::item(F::Target, 0, 5, 0), intValue(3)));
    p.targets.reset();

    // Lists that have no engine list in this run stay empty.
    RecordingListObserver explods(MDebugListObserver::Explods, 0);
    model.doRegisterListObserver(&explods);
    EXPECT_TRUE(explods.events.empty());
    EXPECT_EQ(explods.m_list, nullptr);
}

// Deleter for a sprite set, which is given up with release() and not deleted directly.
struct SpritesRelease
{
    void operator()(Engine::MSprites* set) const { set->release(); }
};

// A stage background of one element moving at 5 pixels a tick and one controller, with a
// sprite set of one pixel-less sprite.
struct Background
{
    Background()
        : sprites(Engine::MSprites::create(4, 1, 0))
    {
        Engine::MSprite sprite;
        sprite.m_width = 10;
        sprite.m_height = 10;
        // Stored as group 0, number 0, the sprite that the element's "spriteno = 0,0" asks for.
        sprites->m_sprites->add(0, 0, sprite);
        const QByteArray text = "[BGDef]\n[BG a]\ntype = normal\nspriteno = 0,0\nvelocity = 5,-2\n"
                                "[BGCtrlDef c]\nlooptime = 50\nctrlid = 1\n[BGCtrl v]\ntype = null\ntime = 10\n";
        Engine::MFile file;
        // Reads the definition from memory. The cast is needed because open() takes a non-const
        // pointer, and the byte array stays alive until parsing is done.
        file.open(const_cast<char*>(text.data()), std::size_t(text.size()), false);
        Engine::MTextFile reader;
        // If loading fails, def stays null, and the test stops at its null check instead of using
        // a half-built background.
        if (reader.load(file, Engine::MTextFile::KeepLineNumbers))
            def = Engine::MBGDef::parse(nullptr, &reader, "BG", "", false, sprites.get(), nullptr, nullptr);
    }
    // Declared before the definition, so that the sprites are released after the definition that
    // was parsed with them.
    std::unique_ptr<Engine::MSprites, SpritesRelease> sprites;
    std::unique_ptr<Engine::MBGDef> def;
};

TEST_F(EmulDataModelTest, BackgroundRowsReachTheDefinitionOnShow)
{
    // The same kind of write is accepted further down; here it is refused because no background is
    // on show yet.
    EXPECT_FALSE(model.changeDataValue(F::item(F::BackgroundElement, 4, 0), floatValue(1)));
    Background background;
    ASSERT_NE(background.def, nullptr);
    block().debugBG = background.def.get();
    RecordingListObserver elements(MDebugListObserver::BackgroundElements, 0);
    RecordingListObserver controllers(MDebugListObserver::BackgroundControllers, 0);
    model.doRegisterListObserver(&elements);
    model.doRegisterListObserver(&controllers);
    EXPECT_EQ(elements.events, (std::vector<std::string>{"+0,0,1"}));
    EXPECT_EQ(controllers.events, (std::vector<std::string>{"+0,0,1"}));

    Engine::MBG& element = *background.def->elements->itemAt(0);
    // Velocity 20 over a defined 5 leaves an offset of 15.
    EXPECT_TRUE(model.changeDataValue(F::item(F::BackgroundElement, 6, 0), floatValue(20)));
    EXPECT_EQ(element.ctrlVelocity.x, 15.0f);
    // The defined vertical velocity is -2, so a typed 0 needs an offset of 2: the typed value
    // minus the defined one.
    EXPECT_TRUE(model.changeDataValue(F::item(F::BackgroundElement, 7, 0), floatValue(0)));
    EXPECT_EQ(element.ctrlVelocity.y, 2.0f);
    EXPECT_TRUE(model.changeDataValue(F::item(F::BackgroundElement, 4, 0), floatValue(-30)));
    EXPECT_EQ(float(element.positionX), -30.0f);
    // The element's type can be shown but not edited. The next write fails for another reason:
    // there is no second element.
    EXPECT_FALSE(model.changeDataValue(F::item(F::BackgroundElement, 0, 0), intValue(2)));
    EXPECT_FALSE(model.changeDataValue(F::item(F::BackgroundElement, 4, 1), floatValue(1)));
    EXPECT_TRUE(model.changeDataValue(F::item(F::BackgroundController, 3, 0), intValue(80)));
    EXPECT_EQ(int(background.def->controllers[0].loopTime), 80);
    EXPECT_FALSE(model.changeDataValue(F::item(F::BackgroundController, 3, 1), intValue(80)));
    EXPECT_TRUE(model.changeDataValue(F::item(F::Backgrounds, 2), intValue(128)));
    EXPECT_EQ(int(background.def->clearColor[1]), 128);
    auto elementType = record(F::BackgroundElement, 0, 0);
    EXPECT_EQ(elementType->m_value.int32, int(element.type));

    // The background and both observers are locals. The block has to drop them before they go, and
    // afterwards writes to the background rows are refused again.
    block().debugBG = nullptr;
    block().debugBG.setBGObserver(nullptr);
    block().debugBG.setBGCtrlObserver(nullptr);
    EXPECT_FALSE(model.changeDataValue(F::item(F::Backgrounds, 2), intValue(1)));
}

} // namespace

namespace {

TEST_F(EmulDataModelTest, GameBlockRecordsFollowWritesBothWays)
{
    // The camera and the round are local objects that the block points to for this test; both
    // pointers are cleared at the end.
    Engine::MCamera camera;
    Engine::MRoundInfo round;
    block().camera = &camera;
    block().roundInfo = &round;
    Engine::MGameSystem& b = block();
    struct Case
    {
        MDebugData::Item item;
        // The engine's write, and the value the record then holds.
        std::function<void()> engine;
        // Held as raw 32 bits, so that integers and floats share one column: 0x41480000 is the bit
        // pattern of 12.5f.
        std::uint32_t shown;
        // A typed value, whether it is taken, and how the engine then reads.
        MDebugData::Value typed;
        bool accepted;
        std::function<std::int64_t()> stored;
    };
    // Returned for the case whose element does not exist, as there is no engine field to read
    // back. That case uses pause record 2, while records 0 and 1 exist.
    const std::int64_t unchanged = -1;
    const Case cases[] = {
        {F::item(F::GlobalAssert, 7), [&] { b.assertSpecial[7] = true; }, 1, intValue(0), true,
         [&] { return std::int64_t(b.assertSpecial[7].value()); }},
        {F::item(F::Pause, 2, 1), [&] { b.pauseRecords[1].time = 30; }, 30, intValue(12), true,
         [&] { return std::int64_t(b.pauseRecords[1].time); }},
        {F::item(F::Pause, 2, 2), [] {}, 0, intValue(12), false, [&] { return unchanged; }},
        {F::item(F::Match, 0), [&] { round.roundNo = 2; }, 2, intValue(3), true, [&] { return std::int64_t(round.roundNo); }},
        {F::item(F::Match, 4), [&] { round.wins[1] = 1; }, 1, intValue(5), false, [&] { return std::int64_t(round.wins[1]); }},
        {F::item(F::Match, 1), [&] { b.roundState = Engine::MGameSystem::RoundKO; }, 3, intValue(2), false,
         [&] { return std::int64_t(b.roundState); }},
        {F::item(F::EnvShake, 1), [&] { b.envShake.time = 40; }, 40, intValue(10), true,
         [&] { return std::int64_t(b.envShake.time); }},
        {F::item(F::Stage, 0), [&] { camera.groundY = 200; }, 200, intValue(190), true,
         [&] { return std::int64_t(camera.groundY); }},
        {F::item(F::Stage, 1), [&] { camera.cameraX = 12.5f; }, 0x41480000u, floatValue(3.0f), true,
         [&] { return std::int64_t(camera.cameraX); }},
    };
    // In the order of the cases. Where the typed value is refused, the engine's own value must
    // survive: one win stays 1 and the round state stays 3.
    const std::int64_t expectedStored[] = {0, 12, unchanged, 3, 1, 3, 10, 190, 3};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Registered before the engine writes, so the value checked next arrived through the
        // field's own notification; no update() is called here.
        const auto data = std::make_unique<MDebugData>(c.item);
        c.engine();
        EXPECT_EQ(data->m_value.uint32, c.shown) << i;
        EXPECT_EQ(model.changeDataValue(c.item, c.typed), c.accepted) << i;
        EXPECT_EQ(c.stored(), expectedStored[i]) << i;
    }
    block().camera = nullptr;
    block().roundInfo = nullptr;
}

TEST_F(EmulDataModelTest, ZoomLevelIsTheCameraScaleTimesItsFactor)
{
    Engine::MCamera camera;
    // With a scale of 0.5 the first update shows 0.5, so the factor starts at 1.
    camera.zoom = 0.5f;
    block().camera = &camera;
    const auto zoom = record(F::Stage, 3);
    model.update();
    EXPECT_EQ(zoom->m_value.real32, 0.5f);
    EXPECT_TRUE(model.changeDataValue(F::item(F::Stage, 3), floatValue(2.0f)));
    // The write solves for the factor: 2.0 typed, divided by the scale 0.5, gives 4. At the next
    // update 0.5 times 4 shows the typed 2.0.
    EXPECT_EQ(camera.appliedZoom, 4.0f);
    // Not published by the write: the next update shows the product.
    EXPECT_EQ(zoom->m_value.real32, 0.5f);
    model.update();
    EXPECT_EQ(zoom->m_value.real32, 2.0f);
    // A scale of 0 would divide by it; without a camera there is nothing to write.
    camera.zoom = 0;
    EXPECT_FALSE(model.changeDataValue(F::item(F::Stage, 3), floatValue(1.0f)));
    // The refused write leaves the earlier factor of 4 as it was.
    EXPECT_EQ(camera.appliedZoom, 4.0f);
    block().camera = nullptr;
    EXPECT_FALSE(model.changeDataValue(F::item(F::Stage, 3), floatValue(1.0f)));
}

TEST_F(EmulDataModelTest, ExplodRowsFollowThePoolsSlots)
{
    const auto release = [](Engine::MExplods* pool) { pool->release(); };
    // A pool of four slots, freed through release() like the projects and sprite sets in these
    // tests.
    std::unique_ptr<Engine::MExplods, decltype(release)> pool(Engine::MExplods::create(4, nullptr, true), release);
    ASSERT_TRUE(pool);
    // Without a pool nothing binds and nothing is written.
    const auto early = record(F::Explod, 15, 1);
    EXPECT_FALSE(model.changeDataValue(F::item(F::Explod, 15, 1), intValue(3)));
    block().explods = pool.get();
    RecordingListObserver rows(MDebugListObserver::Explods, 0);
    model.doRegisterListObserver(&rows);
    EXPECT_EQ(rows.m_list, static_cast<MDebugList*>(pool.get()));
    // The return value is the slot used. The rows reported to the observer carry the same numbers,
    // so slot 1 is the one examined below.
    ASSERT_EQ(pool->createFromText("a", nullptr, 0, Engine::MFont::Center, 255, 255, 255), 0);
    ASSERT_EQ(pool->createFromText("b", nullptr, 0, Engine::MFont::Center, 255, 255, 255), 1);
    EXPECT_EQ(rows.events, (std::vector<std::string>{"+0,0,1", "+1,1,1"}));
    Engine::MExplod& e = *pool->slot(1);

    const auto angle = record(F::Explod, 19, 1);
    const auto posX = record(F::Explod, 6, 1);
    const auto space = record(F::Explod, 8, 1);
    const auto time = record(F::Explod, 15, 1);
    const auto left = record(F::ExplodWindow, 0, 1);
    e.angle = 90.25;
    // A byte above 127 must be shown as 200 and not as a negative number, which a signed char
    // would give.
    e.space = static_cast<unsigned char>(200);
    e.time = 7;
    e.window[0] = -5;
    EXPECT_EQ(angle->m_value.real64, 90.25);
    EXPECT_EQ(space->m_value.int32, 200);
    EXPECT_EQ(time->m_value.int32, 7);
    EXPECT_EQ(left->m_value.int32, -5);
    EXPECT_EQ(early->m_value.int32, 0);

    MDebugData::Value turned;
    // A double fills the whole value, so nothing has to be cleared beforehand as in the two
    // helpers.
    turned.real64 = 45.5;
    EXPECT_TRUE(model.changeDataValue(F::item(F::Explod, 19, 1), turned));
    EXPECT_EQ(e.angle.value(), 45.5);
    EXPECT_EQ(angle->m_value.real64, 45.5);
    // Positions widen into the engine's doubles; the pool's tick refreshes the shown copy.
    EXPECT_TRUE(model.changeDataValue(F::item(F::Explod, 6, 1), floatValue(150.5f)));
    EXPECT_EQ(e.pos[0], 150.5);
    // Called directly here, because the test does not run the pool's tick.
    e.refreshMirrors();
    EXPECT_EQ(posX->m_value.real32, 150.5f);
    // Field 8 is shown above but cannot be edited, and field 27 has no row. The accepted entries
    // write 1, and three of them are read back from the explod below.
    const struct
    {
        unsigned category, field;
        bool accepted;
    } writes[] = {{F::Explod, 0, false}, {F::Explod, 8, false}, {F::Explod, 22, true}, {F::Explod, 27, false},
                  {F::ExplodWindow, 9, true}, {F::ExplodBind, 1, true}, {F::ExplodBind, 0, false},
                  {F::ExplodPalFX, 1, true}, {F::ExplodRemap, 0, true}, {F::ExplodAnimation, 0, true}};
    for (const auto& w : writes)
        EXPECT_EQ(model.changeDataValue(F::item(w.category, w.field, 1), intValue(1)), w.accepted)
            << w.category << " " << w.field;
    EXPECT_TRUE(e.removeOnGetHit);
    EXPECT_EQ(int(e.bind.time), 1);
    EXPECT_EQ(int(e.ownPalFX.addR), 1);
    // A slot past the pool binds nothing.
    EXPECT_FALSE(model.changeDataValue(F::item(F::Explod, 15, 9), intValue(3)));
    // The pool is emptied and taken from the block before its unique_ptr releases it.
    pool->clear();
    block().explods = nullptr;
}

} // namespace

namespace {

TEST_F(EmulDataModelTest, UpdateShowsTheControllerTheCurrentPlayerStandsIn)
{
    // Lines 1 to 8: statedef -1's controller "Guard" with a triggerall line, a trigger1 that
    // fails and a trigger2 that holds.
    const std::string states = "[Statedef -1]\n[State -1, Guard]\ntype = VarAdd\nv = 0\nvalue = 1\n"
                               "triggerall = 1\ntrigger1 = 0\ntrigger2 = 1\n"
                               "[Statedef 0]\ntype = S\nphysics = N\n[State 0, Idle]\ntype = Null\ntrigger1 = 1\n";
    const Engine::MReleased<Engine::MCharacterData> data = MachineTest::compileCharacter(states);
    ASSERT_TRUE(data);
    MachineTest::PlayerTable table;
    MPlayer& p = table.place(1, data.get(), 1);
    // Phase 3 with slot 0 tells the model that the first player's state machine is running.
    // Without it, update() would show no controller.
    block().loop.phase = 3;
    block().loop.slot = 0;
    const auto execution = record(F::StateMachine, 0);
    const auto statedef = record(F::StateMachine, 2);
    const auto kind = record(F::StateMachine, 3);
    const auto trigger = record(F::StateMachine, 5);
    const auto line = record(F::StateMachine, 6);
    const auto name = record(F::StateMachine, 4);
    ASSERT_NE(name->m_value.text, nullptr);
    RecordingListObserver rows(MDebugListObserver::TriggerLines, 0);
    model.doRegisterListObserver(&rows);
    // The expected view after each yield of the state machine. Execution 3 means that a trigger
    // line is tested next, and 4 that the controller itself runs next.
    struct Step
    {
        int execution, statedef, kind;
        const char* name;
        int trigger, line;
    } steps[] = {
        {3, -1, 5, "Guard", 0, 6},        // picked: triggerall next
        {3, -1, 5, "Guard", 1, 7},        // triggerall held: trigger1 next
        {3, -1, 5, "Guard", 2, 8},        // trigger1 failed: trigger2 next
        {4, -1, 5, "Guard", 1, 7},        // trigger2 held: the controller runs next
        {3, 0, 0, "Idle", 1, 14},         // Guard ran: Idle's trigger1, the file's last line
        {4, 0, 0, "Idle", 1, 14},         // it held: the Null runs next
        {3, -1111111, 0, "---", -1, -1},  // the tick is done
    };
    const Step& guardRuns = steps[3];
    const Step& done = steps[std::size(steps) - 1];
    // One row per trigger line: trigger number + 1 low (0 for triggerall), the file line high.
    const auto expectGuardsRows = [&] {
        ASSERT_EQ(block().stateMachineView.rowCount(), 3);
        const std::uint32_t keys[] = {1u | 7u << 16, 2u | 8u << 16, 0u | 6u << 16};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(block().stateMachineView.entry(i)->key.value(), keys[i]) << i;
        EXPECT_EQ(rows.events.back(), "+0,0,3");
    };
    for (const Step& s : steps) {
        // Each call runs the machine to its next stop and returns true. The seventh call finishes
        // the tick and returns false, hence the comparison with the last step.
        ASSERT_EQ(p.executeStateMachine(), &s != &done) << s.name;
        model.update();
        EXPECT_EQ(execution->m_value.int32, s.execution) << s.name;
        EXPECT_EQ(statedef->m_value.int32, s.statedef) << s.name;
        EXPECT_EQ(kind->m_value.int32, s.kind) << s.name;
        EXPECT_STREQ(name->m_value.text, s.name);
        EXPECT_EQ(trigger->m_value.int32, s.trigger) << s.name;
        EXPECT_EQ(line->m_value.int32, s.line) << s.name;
        // Checked before this step's lateUpdate(), so the rows seen here were filled by the steps
        // before it.
        if (&s == &guardRuns)
            expectGuardsRows();
        // lateUpdate() is held back after the last step, so that the call after the loop is the
        // one that has to empty the rows.
        if (&s != &done)
            model.lateUpdate();
    }
    // Guard adds 1 to variable 0, so the value 1 shows that watching the machine at each stop did
    // not make the controller run twice.
    EXPECT_EQ(int(p.var[0]), 1);
    // Between ticks no controller's lines are shown.
    model.lateUpdate();
    EXPECT_EQ(block().stateMachineView.rowCount(), 0);
    // Leaves the block as the fixture expects it: no local observer, phase 0, the compiled players
    // gone, and the fixture's own player list back in place of the table's.
    block().stateMachineView.setObserver(nullptr);
    block().loop.phase = 0;
    table.clear();
    block().playerList = &players;
}

} // namespace

namespace {

TEST_F(EmulDataModelTest, ProjectileRowsFollowThePlayersPool)
{
    MPlayer& p = addPlayer(1);
    ASSERT_NE(p.projectiles, nullptr);
    RecordingListObserver rows(MDebugListObserver::Projectiles, 1);
    model.doRegisterListObserver(&rows);
    EXPECT_EQ(rows.m_list, static_cast<MDebugList*>(p.projectiles));
    Engine::MProjectile made;
    made.id = 7;
    // The pool keeps its own copy in the returned slot, so later changes go through itemAt() and
    // not through the object passed in. The event is checked after added() has been called for
    // that slot.
    const int index = p.projectiles->add(made);
    ASSERT_GE(index, 0);
    p.projectiles->added(index);
    EXPECT_EQ(rows.events.back(), "+0," + std::to_string(index) + ",1");
    Engine::MProjectile& shot = *p.projectiles->itemAt(index);
    // The remap table is the one the Projectile controller hands it.
    EXPECT_FALSE(model.changeDataValue(F::item(F::ProjectileRemap, 0, 1, unsigned(index)), intValue(1)));
    shot.paletteRemap = &shot.ownRemapTable;

    const unsigned i = unsigned(index);
    const auto id = record(F::Projectile, 0, 1, i);
    const auto time = record(F::Projectile, 3, 1, i);
    const auto posX = record(F::Projectile, 9, 1, i);
    EXPECT_EQ(id->m_value.int32, 7);
    shot.time = 5;
    EXPECT_EQ(time->m_value.int32, 5);
    // Writes widen into the doubles; the projectile's tick refreshes the shown copies.
    EXPECT_TRUE(model.changeDataValue(F::item(F::Projectile, 9, 1, i), floatValue(150.5f)));
    EXPECT_EQ(shot.pos[0], 150.5);
    // Stands in for the projectile's tick, which does not run here. It copies the double position
    // into the float that the record shows.
    shot.refreshMirrors();
    EXPECT_EQ(posX->m_value.real32, 150.5f);
    const struct
    {
        unsigned category, field, slot;
        bool accepted;
    } writes[] = {{F::Projectile, 0, i, false},     {F::Projectile, 16, i, true},       {F::Projectile, 17, i, false},
                  {F::Projectile, 1, i + 1, false}, {F::ProjectilePalFX, 1, i, true},   {F::ProjectileRemap, 0, i, true},
                  {F::ProjectileAnimation, 0, i, true}};
    for (const auto& w : writes)
        EXPECT_EQ(model.changeDataValue(F::item(w.category, w.field, 1, w.slot), intValue(1)), w.accepted)
            << w.category << " " << w.field << " " << w.slot;
    // A projectile may use a palette effect from elsewhere. The write goes to that one if it is
    // set, and otherwise to the projectile's own.
    EXPECT_EQ(int((shot.palFX ? shot.palFX : &shot.ownPalFX)->addR), 1);
    p.projectiles->setObserver(nullptr);
}

} // namespace

namespace {

TEST_F(EmulDataModelTest, AfterImageRowsFollowTheTrailsOfPlayersAndProjectiles)
{
    MPlayer& p = addPlayer(1);
    ASSERT_NE(p.projectiles, nullptr);
    const int shotIndex = p.projectiles->add(Engine::MProjectile{});
    ASSERT_GE(shotIndex, 0);
    const unsigned shot = unsigned(shotIndex);
    // Eight frames each, so frame 7 is the last valid one and frame 8 is refused in the writes
    // below.
    Engine::MAfterImage own(8);
    Engine::MAfterImage projectiles(8);
    ASSERT_TRUE(own.hasFrames());
    p.afterImage = &own;
    p.projectiles->itemAt(shotIndex)->afterImage = &projectiles;

    RecordingListObserver ownFrames(MDebugListObserver::PlayerAfterImageFrames, 1);
    // The third argument picks the projectile. The player's own trail needs only the slot.
    RecordingListObserver shotFrames(MDebugListObserver::ProjectileAfterImageFrames, 1, shot);
    model.doRegisterListObserver(&ownFrames);
    model.doRegisterListObserver(&shotFrames);
    EXPECT_EQ(ownFrames.m_list, static_cast<MDebugList*>(&own));
    EXPECT_EQ(shotFrames.m_list, static_cast<MDebugList*>(&projectiles));

    const auto maxTime = record(F::PlayerAfterImage, 1, 1);
    const auto mulR = record(F::PlayerAfterImage, 19, 1);
    const auto shotLength = record(F::ProjectileAfterImage, 2, 1, shot);
    // A frame is addressed by the last index; the one before it is the projectile and stays 0 for
    // the player's own trail.
    const auto priority = record(F::PlayerAfterImageFrame, 2, 1, 0, 3);
    own.maxTime = 20;
    own.palMul[0] = 0.75f;
    projectiles.length = 6;
    own.frames[3].sprPriority = 4;
    EXPECT_EQ(maxTime->m_value.int32, 20);
    EXPECT_EQ(mulR->m_value.real32, 0.75f);
    EXPECT_EQ(shotLength->m_value.int32, 6);
    EXPECT_EQ(priority->m_value.int32, 4);

    // Covers the trail, its frames and the frames' palette effects, for both owners. Refusals come
    // from read-only rows, field 25, frame 8 and a projectile slot that is not in use.
    const struct
    {
        MDebugData::Item item;
        MDebugData::Value value;
        bool accepted;
    } writes[] = {
        {F::item(F::PlayerAfterImage, 0, 1), intValue(5), false},
        {F::item(F::PlayerAfterImage, 6, 1), intValue(3), true},
        {F::item(F::PlayerAfterImage, 21, 1), floatValue(0.5f), true},
        {F::item(F::PlayerAfterImage, 25, 1), intValue(1), false},
        {F::item(F::PlayerAfterImageFrame, 2, 1, 0, 7), intValue(9), true},
        {F::item(F::PlayerAfterImageFrame, 2, 1, 0, 8), intValue(9), false},
        {F::item(F::PlayerAfterImageFrame, 0, 1, 0, 7), intValue(9), false},
        {F::item(F::PlayerAfterImageFramePalFX, 1, 1, 0, 2), intValue(30), true},
        {F::item(F::ProjectileAfterImage, 22, 1, shot), intValue(2), true},
        {F::item(F::ProjectileAfterImageFrame, 2, 1, shot, 1), intValue(6), true},
        {F::item(F::ProjectileAfterImageFramePalFX, 7, 1, shot, 1), intValue(1), true},
        {F::item(F::ProjectileAfterImage, 22, 1, shot + 1), intValue(2), false},
    };
    for (const auto& w : writes)
        EXPECT_EQ(model.changeDataValue(w.item, w.value), w.accepted)
            << MDebugData::categoryOf(w.item) << " " << MDebugData::fieldOf(w.item);
    // The value typed was 3, but a flag is stored as 1.
    EXPECT_EQ(int(own.palInvertAll), 1);
    EXPECT_EQ(float(own.palMul[2]), 0.5f);
    EXPECT_EQ(int(own.frames[7].sprPriority), 9);
    EXPECT_EQ(int(own.frames[2].palFX.addR), 30);
    EXPECT_EQ(int(projectiles.trans), 2);
    EXPECT_EQ(int(projectiles.frames[1].sprPriority), 6);
    EXPECT_TRUE(projectiles.frames[1].palFX.invertAll);

    // A player without a trail binds nothing.
    p.afterImage = nullptr;
    EXPECT_FALSE(model.changeDataValue(F::item(F::PlayerAfterImage, 6, 1), intValue(1)));
    // The trails are locals, and so are their observers, which are destroyed first. Both are
    // detached, and the projectile drops its pointer, before that happens.
    own.setObserver(nullptr);
    projectiles.setObserver(nullptr);
    p.projectiles->itemAt(shotIndex)->afterImage = nullptr;
}

} // namespace

namespace {

TEST_F(EmulDataModelTest, AfterImageSlotsShowWhetherTheOwnerTrailsOne)
{
    MPlayer& p = addPlayer(1);
    ASSERT_NE(p.projectiles, nullptr);
    const int shotIndex = p.projectiles->add(Engine::MProjectile{});
    ASSERT_GE(shotIndex, 0);
    Engine::MProjectile& shot = *p.projectiles->itemAt(shotIndex);
    Engine::MAfterImage first(4);
    Engine::MAfterImage second(4);
    // Set before an observer is registered, so the registration itself has to report the trail.
    shot.afterImage = &first;

    RecordingListObserver own(MDebugListObserver::PlayerAfterImage, 1);
    RecordingListObserver ofShot(MDebugListObserver::ProjectileAfterImage, 1, unsigned(shotIndex));
    RecordingListObserver beyond(MDebugListObserver::ProjectileAfterImage, 1, unsigned(shotIndex) + 1);
    RecordingListObserver noPlayer(MDebugListObserver::PlayerAfterImage, 2);
    for (RecordingListObserver* observer : {&own, &ofShot, &beyond, &noPlayer})
        model.doRegisterListObserver(observer);
    // The list is the player's pointer slot and not the trail it points to. That is why it can be
    // observed while there is no trail.
    EXPECT_EQ(own.m_list, static_cast<MDebugList*>(&p.afterImage));
    EXPECT_EQ(ofShot.m_list, static_cast<MDebugList*>(&shot.afterImage));
    EXPECT_EQ(beyond.m_list, nullptr);
    EXPECT_EQ(noPlayer.m_list, nullptr);
    // A trail already there is replayed; a player without one shows nothing yet.
    EXPECT_EQ(ofShot.events, std::vector<std::string>{"+0,0,1"});
    EXPECT_TRUE(own.events.empty());

    // Each change of the player's trail, and what its slot reports.
    const struct
    {
        Engine::MAfterImage* trail;
        std::vector<std::string> reported;
    } changes[] = {
        {&first, {"+0,0,1"}},
        {&first, {}},
        {&second, {"-0,1", "+0,0,1"}},
        {nullptr, {"-0,1"}},
        {nullptr, {}},
    };
    for (const auto& change : changes) {
        own.events.clear();
        p.afterImage = change.trail;
        EXPECT_EQ(own.events, change.reported) << (change.trail == &first ? "first" : change.trail ? "second" : "none");
        EXPECT_EQ(static_cast<Engine::MAfterImage*>(p.afterImage), change.trail);
    }

    // A copy carries the trail, not the observer; a new observer takes the slot's entry over.
    const Engine::MProjectile copy = shot;
    EXPECT_EQ(static_cast<Engine::MAfterImage*>(copy.afterImage), &first);
    // If the observer were copied as well, a temporary copy of a projectile could report rows for
    // a slot that it does not own.
    EXPECT_EQ(copy.afterImage.m_observer, nullptr);
    RecordingListObserver next(MDebugListObserver::ProjectileAfterImage, 1, unsigned(shotIndex));
    ofShot.events.clear();
    model.doRegisterListObserver(&next);
    // The observer that is replaced is told that its row is gone and loses its list, so its view
    // does not keep a stale entry.
    EXPECT_EQ(ofShot.events, std::vector<std::string>{"-0,1"});
    EXPECT_EQ(ofShot.m_list, nullptr);
    EXPECT_EQ(next.events, std::vector<std::string>{"+0,0,1"});
    // The projectile's removal ends its trail's entry before the projectile goes.
    p.projectiles->remove(shotIndex);
    EXPECT_EQ(next.events, (std::vector<std::string>{"+0,0,1", "-0,1"}));
    EXPECT_EQ(next.m_list, nullptr);
}

} // namespace
