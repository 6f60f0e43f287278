// The value tree's families over a fake game block: display types, the rows of players,
// effects, the state machine, the match and the stage, and how their lists follow the engine.
#include "valuetree/recordingmodel.h"

#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugdisplaytypes.h"
#include "debugger/values/mdebugvaluetree.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using F = MEmulFields;
using L = MDebugListObserver;

// For tests where the item does not matter and a value merely needs a well-formed one to be built
// with.
MDebugData::Item intItem(unsigned field = 9)
{
    return F::item(F::Player, field);
}

// The tree over the fake block, populated, with helpers to reach its nodes.
class ValueTreeTest : public ::testing::Test
{
protected:
    ValueTreeTest() { tree->populate(nullptr, 0, -1); }
    ~ValueTreeTest() override
    {
        // The rows are finished and their deferred deletions carried out while the recording model
        // is still current.
        tree->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const MDebugParent* top(int row) const { return tree->items().at(row)->asParent(); }
    static const MDebugParent* child(const MDebugParent* node, int row) { return node->items().at(row)->asParent(); }
    // A player in engine slot `slot`, listed at the end of the player list.
    const MDebugParent* addPlayer(unsigned slot, const char* name, int helperId = 0, unsigned id = 0)
    {
        const MDebugParent* players = top(0);
        // Taken before the insertion, so it is both the place of the new row and the index of the
        // node returned at the end.
        const int row = players->items().size();
        // The arguments are the row, the first engine index and the count: one player from this
        // slot. The row comes first so that its records are already chained on the fields written
        // next.
        engine.observer(L::Players)->itemAdded(row, int(slot), 1);
        engine.setText(F::item(F::Player, 5, slot), name);
        engine.setInt(F::item(F::Player, 1, slot), helperId);
        // Without an id the player gets its slot plus one, so slot 9 becomes id 10 and players in
        // different slots stay distinct.
        engine.setInt(F::item(F::Player, 0, slot), int(id ? id : slot + 1));
        return child(players, row);
    }
    // Null both for a name that finds nothing and for one that finds something other than a value
    // row.
    MDebugValue* value(const QString& name) const { return dynamic_cast<MDebugValue*>(tree->variable(name)); }

    // Declared before the tree, so it is the current model when the tree is built and is destroyed
    // after it.
    RecordingModel engine;
    std::unique_ptr<MDebugValueTree> tree = std::make_unique<MDebugValueTree>();
};

TEST(DisplayTypes, ShowNamesAndReadEditsBack)
{
    // Has to exist before the first value is made, as it becomes the model that receives the
    // edits.
    RecordingModel engine;
    using Make = std::function<MDebugValue*(MDebugData::Item)>;
    // The argument is a null pointer used for its type alone: T is what it would point to. The
    // caller owns the object the factory returns.
    auto make = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return Make([](MDebugData::Item item) { return new T(item, nullptr); });
    };
    const Make stateType = make((MDebugStateType*)nullptr);
    const Make moveType = make((MDebugMoveType*)nullptr);
    const Make flip = make((MDebugFlipMode*)nullptr);
    const Make trans = make((MDebugTransType*)nullptr);
    const Make round = make((MDebugRoundState*)nullptr);
    const Make kind = make((MDebugStateCtrlType*)nullptr);
    const Make exec = make((MDebugSMExecState*)nullptr);
    const Make trigger = make((MDebugTriggerLine*)nullptr);
    const Make bgType = make((MDebugBGType*)nullptr);
    const Make bgCtrl = make((MDebugBGCtrlType*)nullptr);
    const Make explodType = make((MDebugExplodType*)nullptr);
    const Make posType = make((MDebugPosType*)nullptr);
    const Make space = make((MDebugSpaceType*)nullptr);

    // The type of the expected value matters as much as its content. A number without a name may
    // stay a number (transparency 7 shows as 7), become a fallback text (flip 4 shows as "None")
    // or give an invalid value (execution state 5). Move and state types show as a letter's
    // character code, so move type -1 is 'U'.
    struct Shown
    {
        const Make* make;
        int stored;
        QVariant shown;
    } shownCases[] = {
        {&flip, 3, "HV"},          {&flip, 0, "None"},        {&flip, 4, "None"},       {&flip, 1, "H"},
        {&trans, 3, "AddAlpha"},   {&trans, 7, 7},            {&round, 3, "3 - KO"},    {&round, 9, 9},
        {&kind, 217, "Unknown"},   {&kind, 221, "RemoveExplod"}, {&kind, 0, "Null"},    {&kind, 552, "TagOut"},
        {&trigger, -1, "---"},     {&trigger, 0, "triggerall"}, {&trigger, 3, "trigger3"},
        {&bgType, 2, "H"},         {&bgType, 10, "Dummy"},    {&bgType, 4, 4},          {&bgCtrl, 20, "Dummy"},
        {&bgCtrl, 7, 7},           {&moveType, -1, int('U')}, {&moveType, 2, int('H')}, {&stateType, 4, int('L')},
        {&stateType, -1, -1},      {&exec, 1, "Idle"},        {&exec, 5, QVariant()},   {&explodType, 3, "Text"},
        {&posType, 5, "P2"},       {&posType, -2, "Unknown"}, {&space, 1, "Screen"},
    };
    for (const Shown& c : shownCases) {
        std::unique_ptr<MDebugValue> value((*c.make)(intItem()));
        // Set straight in the record, so this half tests the display alone, without a write
        // through the model.
        value->m_value.int32 = c.stored;
        EXPECT_EQ(value->value(), c.shown) << c.stored << " " << c.shown.toString().toStdString();
    }

    // An edit that is refused writes nothing; an accepted one writes the number (-99: none).
    struct Edit
    {
        const Make* make;
        QVariant typed;
        int written;
    } editCases[] = {
        {&flip, "VH", 3},       {&flip, "hv", 0},          {&flip, "none", 0},     {&flip, "NONE", 0},
        {&flip, "", 0},         {&flip, "xHx", 1},         {&trans, "addalpha", 3}, {&trans, "5", 5},
        {&trans, "sub", 2},     {&round, 4, 4},            {&round, 5, -99},       {&round, -1, -99},
        {&kind, 1, -99},        {&exec, 1, -99},           {&trigger, 1, -99},     {&bgType, 1, -99},
        {&stateType, "A", 3},   {&stateType, "s", 0},      {&stateType, "7", 7},   {&moveType, "U", -1},
        {&moveType, "H", 2},
    };
    for (const Edit& c : editCases) {
        // Cleared for each case, so the first write found below belongs to this edit.
        engine.writes.clear();
        std::unique_ptr<MDebugValue> value((*c.make)(intItem()));
        const bool accepted = value->setValue(c.typed);
        EXPECT_EQ(accepted, c.written != -99) << c.typed.toString().toStdString();
        // Has to be fatal: with no write recorded, front() would read from an empty vector.
        ASSERT_EQ(engine.writes.size(), c.written != -99 ? 1u : 0u) << c.typed.toString().toStdString();
        if (c.written != -99) {
            EXPECT_EQ(engine.writes.front().value.int32, c.written) << c.typed.toString().toStdString();
        }
    }
}

// The two tables run in parallel, the name used in lookups above the text shown in the view, both
// in row order.
TEST_F(ValueTreeTest, TwelveTopLevelRowsNamedAndShown)
{
    const char* const names[] = {"players", "assert.special", "state.machine", "pause", "super.pause", "explods",
                                 "match",   "stage",          "bgs",           "bg.palFX", "fight.palFX", "envshake"};
    const char* const shown[] = {"Players", "Assert Special", "State Machine", "Pause", "Super Pause", "Explods",
                                 "Match",   "Stage",          "Backgrounds",   "BG PalFX", "Fight PalFX", "Envshake"};
    // Fatal, because the loop and the later checks index rows up to 11.
    ASSERT_EQ(tree->rowCount(), 12);
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(tree->itemName(row), QLatin1String(names[row]));
        EXPECT_EQ(tree->data(tree->index(row, 0)).toString(), QLatin1String(shown[row]));
    }
    EXPECT_EQ(top(8)->items().size(), 6);
    EXPECT_EQ(top(1)->items().size(), 11);
    // The two pauses differ only in their object index.
    EXPECT_EQ(MDebugData::indexOf(top(4)->items().at(2)->asValue()->m_item), 1u);
    // The row is named "bg.palFX" but looked up as "bg.palfx", so finding it also shows that the
    // letter case is ignored.
    EXPECT_NE(value(QStringLiteral("bg.palfx.invert.all")), nullptr);
    EXPECT_NE(value(QStringLiteral("match.round.state")), nullptr);
}

TEST_F(ValueTreeTest, PlayersHaveTheirRowsNamesAndReferences)
{
    // The ids 56 and 57 are given explicitly, as a helper refers to its parent by id and not by
    // slot or row.
    const MDebugParent* p1 = addPlayer(1, "Ryu", 0, 56);
    const MDebugParent* helper = addPlayer(9, "Ryu", 3, 57);
    const MDebugParent* players = top(0);
    ASSERT_EQ(p1->items().size(), 60);
    EXPECT_EQ(p1->itemName(54), QLatin1String("fvar"));
    EXPECT_EQ(p1->itemName(59), QLatin1String("after.image"));
    EXPECT_EQ(players->itemName(0), QLatin1String("P1: Ryu"));
    EXPECT_EQ(players->itemName(1), QLatin1String("Helper 3: Ryu"));
    // The integer variables number 60 and the float ones 40, so var[59] is the last valid name and
    // var[60] below finds nothing.
    EXPECT_EQ(child(p1, 53)->items().size(), 60);
    EXPECT_EQ(child(p1, 54)->items().size(), 40);
    EXPECT_EQ(MDebugData::subIndex1Of(child(p1, 54)->items().at(2)->asValue()->m_item), 2u);
    // The name counts players by row and the item by slot: players[0] is the player in slot 1, and
    // fvar[2] becomes sub-index 2 of field 50.
    EXPECT_EQ(value(QStringLiteral("players[0].fvar[2]"))->m_item, F::item(F::Player, 50, 1, 2));
    EXPECT_EQ(value(QStringLiteral("players[0].var[60]")), nullptr);
    EXPECT_EQ(child(p1, 40)->items().size(), 8);
    EXPECT_EQ(child(p1, 58)->items().size(), 8);
    EXPECT_EQ(child(p1, 34)->itemName(8), QLatin1String("Invisible"));

    // The helper's parent: none at first, then the first player, redrawn once.
    auto* parent = dynamic_cast<MDebugProxyPlayer*>(helper->items().at(3));
    ASSERT_NE(parent, nullptr);
    // Column 1 of row 3 under the second player, the cell that shows whom the reference points to.
    const QModelIndex parentCell = tree->index(3, 1, tree->index(1, 0, tree->index(0, 0)));
    QSignalSpy redrawn(tree.get(), &QAbstractItemModel::dataChanged);
    // Settles the changes left by adding the players, so that the redraws counted after the clear
    // come from the parent id alone.
    tree->updateView();
    EXPECT_EQ(tree->data(parentCell).toString(), QLatin1String("None"));
    EXPECT_EQ(parent->items().size(), 0);
    redrawn.clear();
    // Id 56 is the first player's, so the reference should now point to that node and show its 60
    // rows in place of none.
    engine.setInt(F::item(F::Player, 3, 9), 56);
    tree->updateView();
    EXPECT_EQ(parent->target(), p1);
    EXPECT_EQ(tree->data(parentCell).toString(), QLatin1String("Ryu"));
    EXPECT_EQ(parent->items().size(), 60);
    int parentRedraws = 0;
    // Other cells may be redrawn in the same update, so just the signals whose top left corner is
    // this cell are counted.
    for (const QList<QVariant>& signal : redrawn)
        parentRedraws += signal.at(0).toModelIndex() == parentCell;
    EXPECT_EQ(parentRedraws, 1);
    redrawn.clear();
    // With nothing written in between, a further update must stay silent.
    tree->updateView();
    EXPECT_EQ(redrawn.count(), 0);
}

TEST_F(ValueTreeTest, TargetsAndCommandsFollowTheirLists)
{
    // The observers for targets and commands are looked up with index 1, the player's slot, so the
    // player has to be added first.
    addPlayer(1, "Ryu");
    MDebugListObserver* targets = engine.observer(L::Targets, 1);
    ASSERT_NE(targets, nullptr);
    targets->itemAdded(0, 0, 4);
    const MDebugParent* list = child(child(top(0), 0), 37);
    ASSERT_EQ(list->items().size(), 4);
    // Removes two rows from row 1 on. Of the engine indexes 0 to 3, rows 0 and 1 then keep 0 and
    // 3.
    targets->itemRemoved(1, 2);
    ASSERT_EQ(list->items().size(), 2);
    // Reads the engine index out of a row's item, which shows that a removal moves the rows up
    // without giving them new indexes.
    auto targetOf = [&](int row) { return MDebugData::subIndex1Of(child(list, row)->items().at(1)->asValue()->m_item); };
    EXPECT_EQ(targetOf(0), 0u);
    EXPECT_EQ(targetOf(1), 3u);

    MDebugListObserver* commands = engine.observer(L::Commands, 1);
    ASSERT_NE(commands, nullptr);
    commands->itemAdded(0, 0, 1);
    engine.setText(F::item(F::Command, 0, 1, 0), "QCF_x");
    // Read from the inside out: the players row, the first player, its row 36 and the first
    // command there.
    const QModelIndex command = tree->index(0, 0, tree->index(36, 0, tree->index(0, 0, tree->index(0, 0))));
    EXPECT_EQ(tree->data(command).toString(), QLatin1String("QCF_x"));
}

TEST_F(ValueTreeTest, AReferencesRowsFollowThePlayersListsAndGoFirst)
{
    // Checks the model's signals and indexes during the whole test and aborts at the first
    // inconsistency, such as a row count that does not fit an announced change.
    QAbstractItemModelTester tester(tree.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    addPlayer(1, "Ryu", 0, 56);
    addPlayer(9, "Ryu", 3, 57);
    // Points the helper at P1 by id, so from the update on the targets list can be reached by two
    // paths, directly and through the reference.
    engine.setInt(F::item(F::Player, 3, 9), 56);
    tree->updateView();
    // The helper's "parent" shows P1's rows, its "targets" among them.
    const QModelIndex parent = tree->index(3, 0, tree->index(1, 0, tree->index(0, 0)));
    // A persistent index is kept up to date by the model while rows come and go.
    const QPersistentModelIndex targets = tree->index(37, 0, parent);
    const QModelIndex own = tree->index(37, 0, tree->index(0, 0, tree->index(0, 0)));
    ASSERT_EQ(targets.data().toString(), QLatin1String("targets"));
    ASSERT_EQ(tree->rowCount(targets), 0);
    QStringList changes;
    // Makes a listener that writes a change as text, for example "own+ 0-2" for rows 0 to 2
    // inserted under P1's own list. Changes under other nodes are left out.
    const auto note = [&](const char* sign) {
        return [&changes, sign, &targets, own](const QModelIndex& under, int first, int last) {
            if (under == targets || under == own)
                changes << QStringLiteral("%1%2 %3-%4").arg(QLatin1String(under == own ? "own" : "mirror"),
                                                           QLatin1String(sign)).arg(first).arg(last);
        };
    };
    // Connected while the test's locals live.
    const QObject context;
    // Insertions are noted once done and removals just before they happen, so the order of the
    // notes tells which list still had its rows at that moment.
    QObject::connect(tree.get(), &QAbstractItemModel::rowsInserted, &context, note("+"));
    QObject::connect(tree.get(), &QAbstractItemModel::rowsAboutToBeRemoved, &context, note("-"));

    MDebugListObserver* list = engine.observer(L::Targets, 1);
    list->itemAdded(0, 0, 3);
    ASSERT_EQ(tree->rowCount(targets), 3);
    EXPECT_EQ(tree->rowCount(tree->index(1, 0, targets)), 6) << "a target's rows show under its mirror";
    // The last row: rows named by their number are renamed by a removal before them.
    list->itemRemoved(2, 1);
    EXPECT_EQ(tree->rowCount(targets), 2);
    // Rows appear in P1's list before the mirror, but leave the mirror first. The mirror thus does
    // not show a row whose original is already gone.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("own+ 0-2"), QStringLiteral("mirror+ 0-2"),
                                    QStringLiteral("mirror- 2-2"), QStringLiteral("own- 2-2")}));
}

TEST_F(ValueTreeTest, ExplodsProjectilesAndAfterImages)
{
    addPlayer(1, "Ryu");
    MDebugListObserver* explods = engine.observer(L::Explods);
    ASSERT_NE(explods, nullptr);
    explods->itemAdded(0, 0, 3);
    // The explod's id is part of its row name: engine index 2 with id 7 reads "2 (7)".
    engine.setInt(F::item(F::Explod, 2, 2), 7);
    const MDebugParent* list = top(5);
    EXPECT_EQ(list->itemName(2), QLatin1String("2 (7)"));
    EXPECT_EQ(child(list, 2)->items().size(), 32);
    EXPECT_EQ(child(list, 2)->itemName(31), QLatin1String("palette.remap"));
    // The remap entries lie below the explod's last row, and their items must name the explods'
    // own remap category.
    EXPECT_EQ(MDebugData::categoryOf(child(child(child(list, 2), 31), 0)->items().at(0)->asValue()->m_item),
              unsigned(F::ExplodRemap));

    engine.observer(L::Projectiles, 1)->itemAdded(0, 0, 1);
    const MDebugParent* projectile = child(child(child(top(0), 0), 38), 0);
    EXPECT_EQ(projectile->items().size(), 21);

    // The after-image's rows come and go with it; its frames follow their ring.
    const MDebugParent* slot = child(child(top(0), 0), 59);
    // The after-image row exists from the start but stays empty until the engine reports one.
    EXPECT_EQ(slot->items().size(), 0);
    MDebugListObserver* afterImage = engine.observer(L::PlayerAfterImage, 1);
    ASSERT_NE(afterImage, nullptr);
    afterImage->itemAdded(0, 0, 1);
    ASSERT_EQ(slot->items().size(), 26);
    MDebugValue* green = value(QStringLiteral("players[0].after.image.pal.nright.g"));
    ASSERT_NE(green, nullptr);
    // The name's last part picks the field: the green component is field 8 of the after-image of
    // slot 1.
    EXPECT_EQ(green->m_item, F::item(F::PlayerAfterImage, 8, 1));
    // Frame 5 of the ring goes to row 0. The row's item must carry the engine's index 5, not the
    // row number, or it would show another frame.
    engine.observer(L::PlayerAfterImageFrames, 1)->itemAdded(0, 5, 1);
    const MDebugParent* frame = child(child(slot, 0), 0);
    ASSERT_EQ(frame->items().size(), 4);
    EXPECT_EQ(MDebugData::subIndex2Of(frame->items().at(0)->asValue()->m_item), 5u);
    EXPECT_EQ(MDebugData::categoryOf(child(frame, 3)->items().at(0)->asValue()->m_item),
              unsigned(F::PlayerAfterImageFramePalFX));
    afterImage->itemRemoved(0, 1);
    EXPECT_EQ(slot->items().size(), 0);
    // Adding it again checks that the removal left the slot able to build its 26 rows a second
    // time.
    afterImage->itemAdded(0, 0, 1);
    EXPECT_EQ(slot->items().size(), 26);
}

TEST_F(ValueTreeTest, BackgroundsAndControllers)
{
    // Row 0 stands for element 4 and, on the next line, row 0 for controller 2. With row and index
    // unequal, an item built from the row number would be noticed.
    engine.observer(L::BackgroundElements)->itemAdded(0, 4, 1);
    engine.observer(L::BackgroundControllers)->itemAdded(0, 2, 1);
    engine.setText(F::item(F::BackgroundElement, 10, 4), "sky");
    const MDebugParent* bgs = top(8);
    const QModelIndex element = tree->index(0, 0, tree->index(4, 0, tree->index(8, 0)));
    EXPECT_EQ(tree->data(element).toString(), QLatin1String("sky"));
    EXPECT_EQ(child(child(bgs, 4), 0)->items().size(), 10);
    const MDebugParent* ids = child(child(child(bgs, 5), 0), 1);
    ASSERT_EQ(ids->items().size(), 10);
    EXPECT_EQ(ids->itemName(9), QLatin1String("9"));
    // The item holds both indexes: controller 2 and, within it, id 9, which is also the row's
    // name.
    EXPECT_EQ(ids->items().at(9)->asValue()->m_item, F::item(F::BackgroundControllerIds, 0, 2, 9));
}

TEST_F(ValueTreeTest, StateMachineRowsFollowTheTriggerLines)
{
    const MDebugParent* machine = top(2);
    ASSERT_EQ(machine->items().size(), 7);
    // The item carries the length of its text, here 31 characters.
    EXPECT_EQ(MDebugData::lengthOf(machine->items().at(4)->asValue()->m_item), 31u);
    MDebugListObserver* lines = engine.observer(L::TriggerLines);
    ASSERT_NE(lines, nullptr);
    lines->itemAdded(0, 0, 2);
    // The key packs two numbers: the upper 16 bits give the one after the colon, the lower 16 the
    // trigger line, where 0 reads "triggerall". (21 << 16) | 1 therefore shows as "trigger1: 21".
    engine.setInt(F::item(F::StateMachine, 8, 0), (20 << 16) | 0);
    engine.setInt(F::item(F::StateMachine, 8, 1), (21 << 16) | 1);
    engine.setInt(F::item(F::StateMachine, 7, 1), 1);
    // The seven fixed rows are followed by one row per line, so the lines start at row 7.
    ASSERT_EQ(machine->items().size(), 9);
    EXPECT_EQ(machine->itemName(7), QLatin1String("triggerall: 20"));
    EXPECT_EQ(machine->itemName(8), QLatin1String("trigger1: 21"));
    // The 1 written to field 7 of the second line has to show as a boolean.
    EXPECT_EQ(machine->items().at(8)->asValue()->value(), QVariant(true));
    lines->itemRemoved(0, 2);
    // Engine index 0 is used again with another key, so the new row must take its name from the
    // new value and not keep "triggerall: 20".
    lines->itemAdded(0, 0, 1);
    engine.setInt(F::item(F::StateMachine, 8, 0), (33 << 16) | 1);
    ASSERT_EQ(machine->items().size(), 8);
    EXPECT_EQ(machine->itemName(7), QLatin1String("trigger1: 33"));
    // Row 8 no longer exists, and asking for its name gives an empty string.
    EXPECT_EQ(machine->itemName(8), QString());
}

} // namespace
