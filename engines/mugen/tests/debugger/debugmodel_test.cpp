// The debug value tree and the variables model over the fake engine: population, names,
// cells, edits, refreshes, removals and lookups.
#include "debugger/fakeengine.h"
#include "debugger/testbreakpoint.h"

#include "debugger/mdebugproxyparent.h"
#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"
#include "debugger/mdebugvaluearray.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Two players behind a data model and the variables model on top. The members are built in the
// order they are declared, since each needs the ones before it, and they are destroyed the other
// way round. Tests populate the tree themselves, so they can add players or attach spies
// beforehand.
class DebugModelTest : public ::testing::Test
{
protected:
    DebugModelTest()
        : dataModel(players)
        , current(&dataModel)
    {
        players.add();
        players.add();
    }
    ~DebugModelTest() override
    {
        // Runs while the engine side still exists: the tree is emptied first, then the disposed
        // rows are really deleted.
        model.finish();
        FakeEngine::deleteDisposed();
    }

    // Row 0 at the top is the player list, and the players are its children.
    QModelIndex playerIndex(int row) { return model.index(row, 0, model.index(0, 0)); }
    // The field's enum value serves as its row, so the tree must list the fields in the order of
    // the enum.
    QModelIndex fieldIndex(int player, FakeEngine::Field field, int column = 0)
    {
        return model.index(field, column, playerIndex(player));
    }
    // Null when the path names nothing or something other than a value.
    MDebugValue* value(const char* name)
    {
        return dynamic_cast<MDebugValue*>(model.variable(QString::fromLatin1(name)));
    }

    FakeEngine::Players players;
    FakeEngine::DataModel dataModel;
    FakeEngine::DataModel::Current current;
    FakeEngine::VariablesModel model;
};

// The first insertion announced is at the top level. A path must match to the last character: an
// index with a sign, a leading zero, no digits or more digits than an int holds finds nothing, nor
// does a path that stops at a row without a value or goes on past one.
TEST_F(DebugModelTest, PopulatesInOneInsertionAndNamesValuesByPath)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.populate(nullptr, 0, -1);
    ASSERT_GE(inserted.count(), 1);
    EXPECT_FALSE(inserted.first().at(0).toModelIndex().isValid());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
    EXPECT_EQ(model.rowCount(playerIndex(0)), int(FakeEngine::FieldCount));

    struct Case
    {
        const char* name;
        bool found;
    } cases[] = {
        {"players[0].life", true}, {"players[1].pos.x", true}, {"players[0]", false},
        {"players", false},        {"", false},                {"players[2].life", false},
        {"players[0].lif", false}, {"players[0].life.x", false}, {"Players[0].life", false},
        {"players[01].life", false}, {"players[].life", false}, {"players[", false},
        {"players[1", false},      {"players[1]life", false}, {"players[-1].life", false},
        {"players[99999999999].life", false},
    };
    for (const Case& c : cases) {
        MDebugValue* found = value(c.name);
        EXPECT_EQ(found != nullptr, c.found) << c.name;
        // A value that was found must give back the very path it was looked up by.
        if (found) {
            EXPECT_EQ(found->name(), QString::fromLatin1(c.name));
        }
    }
    EXPECT_EQ(model.variable(fieldIndex(1, FakeEngine::PosX)), value("players[1].pos.x"));
    // A player is a row but not a value, so there is no variable to hand out.
    EXPECT_EQ(model.variable(playerIndex(0)), nullptr);
    EXPECT_EQ(model.variable(QModelIndex()), nullptr);
}

// Eleven players in all, so that "players[1" is the beginning of both names. Different life values
// show which row a lookup really reached.
TEST_F(DebugModelTest, TenthPlayerIsNotFoundUnderTheFirst)
{
    for (int i = 0; i < 9; ++i)
        players.add();
    model.populate(nullptr, 0, -1);
    players.at(10)->life = 10;
    players.at(1)->life = 1;
    EXPECT_EQ(value("players[10].life")->value().toInt(), 10);
    EXPECT_EQ(value("players[1].life")->value().toInt(), 1);
}

// Column 0 holds the name, 1 the value and 2 the type; a column beyond these has no data. Players
// are shown counting from one, so row 1 is "P2". The value column alone can be edited, and its
// tool tip repeats the cell.
TEST_F(DebugModelTest, ShowsNameValueAndTypeCells)
{
    model.populate(nullptr, 0, -1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Players"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("Array"));
    EXPECT_EQ(model.data(playerIndex(1)).toString(), QStringLiteral("P2"));
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Letter, 1)).toString(), QStringLiteral("A"));
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Life, 1)).toInt(), 1000);
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Life, 2)).toString(), QStringLiteral("Integer"));
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Name, 1)).toString(), QStringLiteral("Kung Fu Man"));
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Life, 1), Qt::ToolTipRole),
              model.data(fieldIndex(0, FakeEngine::Life, 1)));
    EXPECT_FALSE(model.data(fieldIndex(0, FakeEngine::Life, 1), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(fieldIndex(0, FakeEngine::Life, 3)).isValid());
    EXPECT_EQ(model.flags(fieldIndex(0, FakeEngine::Life, 1)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(fieldIndex(0, FakeEngine::Life, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(DebugModelTest, EditsGoThroughTheEngineAndAnswerWhatItSaid)
{
    model.populate(nullptr, 0, -1);
    // Uses up the changes left from populating, so that the signals counted below come from the
    // edits.
    model.updateView();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Case
    {
        // The edit need not have the field's own type: life takes the text "12" and stores 12. The
        // name is a string field and refuses its edit.
        FakeEngine::Field field;
        QVariant edit;
        bool accepted;
    } cases[] = {
        {FakeEngine::PosX, 150.5, true},
        {FakeEngine::Life, QStringLiteral("12"), true},
        {FakeEngine::Angle, 1.25, true},
        {FakeEngine::Letter, QChar(0x263A), true}, // above 255: writes 0
        {FakeEngine::Name, QStringLiteral("Ryu"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.setData(fieldIndex(0, c.field, 1), c.edit), c.accepted) << c.field;
    EXPECT_EQ(changed.count(), 0); // the edit comes back with the next refresh
    EXPECT_EQ(players.at(0)->posX.value(), 150.5f);
    EXPECT_EQ(players.at(0)->life.value(), 12);
    EXPECT_EQ(players.at(0)->letter.value(), 0);
    // An edit in another role is turned down, and so is one on a row that is not a value.
    EXPECT_FALSE(model.setData(fieldIndex(0, FakeEngine::Life, 1), 5, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(playerIndex(0), 5));

    model.updateView();
    // Four accepted edits give four signals and the refused name gives none. The next refresh
    // finds nothing new.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.first().at(0).toModelIndex().column(), 1);
    model.updateView();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::PosX, 1)).toFloat(), 150.5f);
}

// Writes are gathered until the next refresh: 500 and then 400 give one signal, and the refresh
// after that is silent. Writing the value a field already has gives none.
TEST_F(DebugModelTest, ValuesReportChangesOnceAndEmitValueChanged)
{
    model.populate(nullptr, 0, -1);
    model.updateView();
    MDebugValue* life = value("players[0].life");
    QSignalSpy spy(life, &KV::Variable::valueChanged);
    players.at(0)->life = 1000; // unchanged
    model.updateView();
    EXPECT_EQ(spy.count(), 0);
    players.at(0)->life = 500;
    players.at(0)->life = 400;
    model.updateView();
    model.updateView();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(DebugModelTest, RemovedPlayersLeaveTheTreeAndStopReceivingWrites)
{
    for (int i = 0; i < 4; ++i)
        players.add();
    // Checks the model's index and signal rules at each change and aborts the test on the first
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.populate(nullptr, 0, -1);
    MDebugValue* life = value("players[3].life");
    ASSERT_NE(life, nullptr);
    TestBreakpoint breakpoint;
    ASSERT_TRUE(life->setBreakpoint(&breakpoint, nullptr));
    FakeEngine::Player* third = players.at(3);
    // Becomes null when the object is deleted, which tells a disposed value from a deleted one.
    QPointer<KV::Variable> held(life);
    // Queues the armed value, so the removal below has a pending entry to clear.
    third->life = 5;
    EXPECT_EQ(dataModel.m_pending.size(), 1);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (int slot : {2, 3, 4})
        players.remove(slot);
    EXPECT_EQ(removed.count(), 3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 3);
    EXPECT_TRUE(dataModel.m_pending.isEmpty());
    ASSERT_FALSE(held.isNull()); // deleted through the event loop
    // A disposed value keeps the last content it received, so whoever still holds it can read it
    // until the event loop deletes it.
    EXPECT_EQ(held->value().toInt(), 5);
    FakeEngine::deleteDisposed();
    EXPECT_TRUE(held.isNull());

    // Slots 0, 1 and 5 are left in rows 0 to 2. A player put into slot 3 lands between 1 and 5, in
    // row 2, so its path is players[2] while the engine still calls it slot 3.
    players.add(3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 4);
    players.at(3)->life = 77;
    EXPECT_EQ(value("players[2].life")->value().toInt(), 77);
    model.updateView();
}

// A path counts rows and not slots, so it has to be worked out anew when rows before it go or
// come. The watched value starts in row 3, falls to 2 and 1 as slots 1 and 0 are removed, and
// climbs back as they return.
TEST_F(DebugModelTest, NamesAndIndexesFollowRowsThatMove)
{
    for (int i = 0; i < 4; ++i)
        players.add();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.populate(nullptr, 0, -1);
    MDebugValue* life = value("players[3].life");
    ASSERT_NE(life, nullptr);
    ASSERT_EQ(debugName(life), QStringLiteral("players[3].life"));
    // Rows before it go and come back: every answer follows the row it has now.
    struct Step
    {
        bool add;
        int slot;
        const char* name;
    } steps[] = {{false, 1, "players[2].life"}, {false, 0, "players[1].life"}, {true, 0, "players[2].life"},
                 {true, 1, "players[3].life"}};
    for (const Step& step : steps) {
        if (step.add)
            players.add(step.slot);
        else
            players.remove(step.slot);
        EXPECT_EQ(debugName(life), QString::fromLatin1(step.name));
        // The lookup by the new name must give the same object, not a new one for that row.
        EXPECT_EQ(value(step.name), life) << step.name;
        // Seen as MDebugChild, so that parent() and row() are those of the tree.
        const MDebugChild* child = life;
        const QModelIndex node = model.index(child->parent()->row(), 0, model.index(0, 0));
        // Going down to the value by row and back up by parent() must end at the same player after
        // each shift.
        EXPECT_EQ(model.parent(model.index(child->row(), 1, node)), node) << step.name;
    }
}

TEST_F(DebugModelTest, FinishRemovesEverythingInOneRemoval)
{
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Finishing a tree that was not populated announces nothing.
    model.finish();
    EXPECT_EQ(removed.count(), 0);
    model.populate(nullptr, 0, -1);
    model.finish();
    // One removal of the top row stands for all the rows below it.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    // A write after the end must find an empty chain, as the records that listened are gone.
    players.at(0)->life = 3; // the engine keeps running without records
    EXPECT_EQ(players.at(0)->life.head().m_first, nullptr);
}

// A bare root for rows built by hand; add() opens up appendChild() to the tests.
class Holder : public MDebugParent
{
public:
    Holder()
        : MDebugParent(OtherArrayType, nullptr)
    {
    }
    void add(MDebugChild* child) { appendChild(child); }
};

// The step chooses which part of the key counts up: 1 the index at bit 20, 2 sub1 at bit 32, 3
// sub2 at bit 44.
TEST(DebugValueArray, MakesCountValuesAdvancingTheKeyByStep)
{
    struct Case
    {
        unsigned count;
        int step;
        int shift;
    } cases[] = {{0, 1, 20}, {10, 1, 20}, {10, 2, 32}, {3, 3, 44}};
    for (const Case& c : cases) {
        Holder holder;
        // sub2 starts at 0xFFE so that the last case wraps: its three elements get 0xFFE, 0xFFF
        // and 0. The mask in the loop makes sure the carry does not reach the field above.
        const MDebugData::Item first = MDebugData::makeItem(2, 0, 0, 1, 4, 0xFFE, 7);
        auto* array = new MDebugValueArray(
            &holder, std::make_unique<MDebugValueArray::PopData>(first, MDebugChild::IntegerType, c.count, c.step));
        holder.add(array);
        // The elements are made here and not in the constructor, which only takes the recipe.
        holder.populate(nullptr, 0, -1);
        ASSERT_EQ(array->items().size(), int(c.count));
        for (unsigned i = 0; i < c.count; ++i) {
            auto* element = array->items().at(int(i))->asValue();
            const unsigned start = unsigned(first >> c.shift) & 0xFFF;
            EXPECT_EQ(unsigned(element->m_item >> c.shift) & 0xFFF, (start + i) & 0xFFF);
            // Apart from the part that advances, each element's key equals the first one.
            EXPECT_EQ(element->m_item & ~(MDebugData::Item(0xFFF) << c.shift), first & ~(MDebugData::Item(0xFFF) << c.shift));
            EXPECT_EQ(element->displayName(), QString::number(i));
        }
        // The recipe has been used and is given up once the elements exist.
        EXPECT_EQ(array->popData(), nullptr);
    }
    FakeEngine::deleteDisposed();
}

TEST(DebugProxy, WithoutTargetHasNoRowsAndNoNames)
{
    Holder holder;
    MDebugProxyParent proxy(MDebugChild::PlayerType, &holder);
    EXPECT_TRUE(proxy.items().isEmpty());
    EXPECT_TRUE(proxy.itemName(0).isEmpty());
    proxy.setTarget(&holder);
    // Compares addresses: with a target set, the proxy hands out the target's own list and not a
    // copy.
    EXPECT_EQ(&proxy.items(), &holder.items());
}

// The rows under a reference as the model shows them, and what is announced under it.
class ReferenceRows
{
public:
    // Connects both signals with m_context as the receiver, so the connections end together with
    // this object although the model lives on.
    ReferenceRows(FakeEngine::VariablesModel& model, const QModelIndex& reference)
        : m_model(model)
        , m_reference(reference)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex& parent, int first, int last) { note(parent, '+', first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex& parent, int first, int last) { note(parent, '-', first, last); });
    }
    // "+0-6" for an insertion of rows 0 to 6 under the reference, "P-1-1" for a removal of
    // the player list's row 1, in the order announced; emptied by reading.
    QString changes()
    {
        const QString all = m_changes.join(QLatin1Char(' '));
        m_changes.clear();
        return all;
    }

private:
    // Keeps changes under the reference and in the player list and drops those under other
    // parents, such as mirrors nested deeper.
    void note(const QModelIndex& parent, char sign, int first, int last)
    {
        const QString range = QStringLiteral("%1%2-%3").arg(QLatin1Char(sign)).arg(first).arg(last);
        if (parent == m_reference)
            m_changes << range;
        else if (parent == m_model.index(0, 0))
            m_changes << QLatin1Char('P') + range;
    }

    FakeEngine::VariablesModel& m_model;
    // Persistent, so it still means the same row after rows before it have moved.
    QPersistentModelIndex m_reference;
    QStringList m_changes;
    // Declared last and so destroyed first: the lambdas are disconnected while the members they
    // use still exist.
    QObject m_context;
};

TEST_F(DebugModelTest, AReferenceShowsItsPlayersRowsUnderRowsOfItsOwn)
{
    players.add();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.populate(nullptr, 0, -1);
    // 100, 200 and 300, so that a mirror of the wrong player would show in its life row.
    for (unsigned slot = 0; slot < 3; ++slot)
        players.at(slot)->life = int(100 * (slot + 1));
    model.updateView();
    // Player 3's "parent" row names players by id: none, P1, P2, none.
    const QPersistentModelIndex reference = fieldIndex(2, FakeEngine::Parent);
    ASSERT_EQ(reference.data().toString(), QStringLiteral("Parent"));
    ReferenceRows rows(model, reference);
    const int last = FakeEngine::FieldCount - 1;
    // The steps build on each other. Changing from player 1 to 2 removes the old mirrors before
    // the new ones are inserted, naming player 2 again announces nothing, and 0 leaves the
    // reference without rows. The value cell shows the name of the player it refers to.
    const struct
    {
        int id;
        QString changes;
        const char* shown;
    } steps[] = {
        {1, QStringLiteral("+0-%1").arg(last), "Kung Fu Man"},
        {2, QStringLiteral("-0-%1 +0-%1").arg(last), "Kung Fu Man"},
        {2, QString(), "Kung Fu Man"},
        {0, QStringLiteral("-0-%1").arg(last), "None"},
    };
    // Raised before each use, so the edits are 301, 302 and 303. They differ from the life values
    // set above and from each other, because writing an equal value would publish no change.
    int edit = 300;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        ++edit;
        players.at(2)->parent = step.id;
        model.updateView();
        EXPECT_EQ(rows.changes(), step.changes);
        EXPECT_EQ(model.data(reference.sibling(reference.row(), 1)).toString(), QLatin1String(step.shown));
        // Without a target there are no mirrors to compare, so the step ends here.
        if (step.id == 0) {
            EXPECT_EQ(model.rowCount(reference), 0);
            continue;
        }
        // The mirrors show the target's rows: names, values and types; each its own index.
        const QModelIndex target = playerIndex(step.id - 1);
        ASSERT_EQ(model.rowCount(reference), FakeEngine::FieldCount);
        for (int row = 0; row < FakeEngine::FieldCount; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QModelIndex mirror = model.index(row, column, reference);
                EXPECT_EQ(mirror.parent(), reference);
                // A mirror shows the same data, but its index must differ from the target's, or
                // views could not tell the two rows apart.
                EXPECT_NE(mirror, model.index(row, column, target));
                EXPECT_EQ(mirror.data(), model.index(row, column, target).data()) << row << "," << column;
            }
        }
        // Through a mirror: the target's variable under its own name, an edit of the target's
        // field, and the change shown under the mirror too.
        const QModelIndex life = model.index(FakeEngine::Life, 1, reference);
        const QString name = QStringLiteral("players[%1].life").arg(step.id - 1);
        // No second variable is made for a mirror: both places lead to the same object, whose name
        // is its path under the player it belongs to.
        ASSERT_EQ(model.variable(life), value(name.toLatin1().constData()));
        EXPECT_EQ(model.variable(life)->name(), name);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(model.setData(life, edit));
        EXPECT_EQ(players.at(unsigned(step.id - 1))->life.value(), edit);
        model.updateView();
        // One edit has to refresh two cells, the player's own and its mirror. They are searched
        // for in the whole list, so the order of the signals does not matter.
        QList<QModelIndex> cells;
        for (const QList<QVariant>& signal : qAsConst(changed))
            cells << signal.at(0).toModelIndex();
        EXPECT_TRUE(cells.contains(life));
        EXPECT_TRUE(cells.contains(model.index(FakeEngine::Life, 1, target)));
        EXPECT_EQ(life.data().toInt(), edit);
    }

    // Names are the tree's own: a reference's rows are found only under their player.
    EXPECT_EQ(value("players[2].parent.life"), nullptr);
    EXPECT_EQ(value("players[0].parent.life"), nullptr);
    EXPECT_NE(value("players[1].life"), nullptr);
}

// Two players that name each other make a tree without a natural end, so each level must open on
// demand. Even depths show P2 with life 222 and odd ones P1 with its initial 1000.
TEST_F(DebugModelTest, PlayersNamingEachOtherExpandTenLevelsAndTheirMirrorsGoFirst)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.populate(nullptr, 0, -1);
    players.at(0)->parent = 2;
    players.at(1)->parent = 1;
    players.at(1)->life = 222;
    model.updateView();
    QModelIndex level = fieldIndex(0, FakeEngine::Parent);
    for (int depth = 0; depth < 10; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(model.rowCount(level), FakeEngine::FieldCount);
        // P1 names P2, whose "parent" names P1, and so on.
        EXPECT_EQ(model.index(FakeEngine::Life, 1, level).data().toInt(), depth % 2 == 0 ? 222 : 1000);
        // Goes down through the mirrored "parent" row, which is itself a reference with rows of
        // its own.
        level = model.index(FakeEngine::Parent, 0, level);
        ASSERT_TRUE(level.isValid());
        EXPECT_EQ(level.data().toString(), QStringLiteral("Parent"));
    }
    // Mirrors have no paths of their own, however deep they lie.
    EXPECT_EQ(value("players[0].parent.parent.life"), nullptr);

    // P2 goes: the rows that show it go first, then its own row; the reference names nobody.
    const QPersistentModelIndex deep = level;
    ReferenceRows rows(model, fieldIndex(0, FakeEngine::Parent));
    players.remove(1);
    // The order matters: the mirrors are announced as removed while their target still has its
    // row, and the player's own row follows.
    EXPECT_EQ(rows.changes(), QStringLiteral("-0-%1 P-1-1").arg(FakeEngine::FieldCount - 1));
    // The persistent index ten levels down is dropped along with the rows above it.
    EXPECT_FALSE(deep.isValid());
    EXPECT_EQ(model.rowCount(fieldIndex(0, FakeEngine::Parent)), 0);
    EXPECT_EQ(model.data(fieldIndex(0, FakeEngine::Parent, 1)).toString(), QStringLiteral("None"));
    // One more refresh after the removal: the reference still holds the id of a player that is
    // gone and must cope with it.
    model.updateView();
    FakeEngine::deleteDisposed();
}

// Edits are turned into the raw bits the engine stores. A character above 255 becomes 0, and 0x1FF
// for type 1 comes out as 0xFF. The text "-3" for type 2 becomes 0xFFFFFFFD: 32 bits in two's
// complement, with the upper half of the 64-bit value left zero.
TEST(DebugValue, ConvertsEditsByType)
{
    struct Case
    {
        unsigned type;
        QVariant edit;
        std::uint64_t bits;
        bool accepted;
    } cases[] = {
        {0, QChar(65), 65, true},          {0, QChar(300), 0, true}, {1, 0x1FF, 0xFF, true},
        {2, QStringLiteral("-3"), 0xFFFFFFFDu, true}, {3, 7u, 7, true}, {6, true, 1, true},
        {7, QStringLiteral("x"), 0, false}, {9, 1, 0, false},
    };
    for (const Case& c : cases) {
        MDebugData::Value out;
        EXPECT_EQ(MDebugValue::convertedValue(MDebugData::makeItem(c.type, 0, 0, 0, 0, 0, 0), c.edit, out), c.accepted);
        // The bits are compared for accepted edits only; after a refusal the test expects nothing
        // of them.
        if (c.accepted) {
            EXPECT_EQ(out.bits, c.bits) << c.type;
        }
    }
}

} // namespace
