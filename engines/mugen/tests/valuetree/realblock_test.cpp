// The value tree over a real game block and the emulator's data model: every value row binds
// to the engine field its item names, and the engine's writes reach the rows.
#include "support/gamefolder.h"

#include "debugger/mdebugproxyparent.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memuldatamodel.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugvaluetree.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Engine::MPlayer;

// Walks depth first and hands over value rows. A row is tried as a value first and as a parent
// second, and one that is neither is passed over.
void forEachValue(const MDebugParent* node, const std::function<void(MDebugValue*)>& visit)
{
    for (MDebugChild* child : node->items()) {
        // A reference's rows are its target's, visited where they belong.
        if (dynamic_cast<MDebugProxyParent*>(child))
            continue;
        if (MDebugValue* value = child->asValue())
            visit(value);
        else if (const MDebugParent* parent = child->asParent())
            forEachValue(parent, visit);
    }
}

// The scope is declared first and so destroyed last: the player list, the model and the tree all
// go while the block still exists.
class RealBlockTest : public ::testing::Test
{
protected:
    RealBlockTest()
        : scope(QString())
    {
        previous = MDebugDataModel::m_currModel;
        MDebugDataModel::m_currModel = &model;
        // The list and both named players are in place before the tree is populated, since the
        // tests read their rows straight afterwards.
        block().playerList = &players;
        for (int slot : {1, 2}) {
            players.setSlot(slot, MPlayer::create(nullptr));
            players.usePlayer(slot, true);
            MPlayer& player = *players.at(slot);
            player.nameHead.assignText(player.name, MPlayer::NameSize, slot == 1 ? "Ryuu" : "Kung Fu Man");
        }
        tree.populate(nullptr, 0, -1);
    }
    ~RealBlockTest() override
    {
        tree.finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The list is a member of this fixture and dies after this body, so the block must let go
        // of it first.
        block().playerList = nullptr;
        MDebugDataModel::m_currModel = previous;
    }
    Engine::MGameSystem& block() { return scope.block(); }

    FlowTest::BlockScope scope;
    Engine::MPlayerList players;
    MEmulDataModel model;
    MDebugDataModel* previous = nullptr;
    MDebugValueTree tree;
};

TEST_F(RealBlockTest, EveryValueRowIsBoundToTheFieldItsItemNames)
{
    ASSERT_EQ(tree.rowCount(tree.index(0, 0)), 2);
    EXPECT_EQ(tree.data(tree.index(0, 0, tree.index(0, 0))).toString(), QLatin1String("P1: Ryuu"));
    EXPECT_EQ(tree.data(tree.index(1, 0, tree.index(0, 0))).toString(), QLatin1String("P2: Kung Fu Man"));
    int bound = 0;
    int values = 0;
    forEachValue(&tree, [&](MDebugValue* value) {
        ++values;
        // The field is looked up afresh and compared both ways: a row whose item has a field must
        // have an owner, and a row whose item has none must not.
        const bool hasField = MEmulFields::bindField(block(), value->m_item).isValid();
        EXPECT_EQ(value->m_owner != nullptr, hasField) << value->name().toStdString();
        bound += value->m_owner != nullptr;
    });
    // Every row of both players' own records is bound (their effects' records come with them).
    EXPECT_GE(bound, 2 * 120);
    // Some rows must be without a field, so that the second half of that comparison is exercised
    // as well.
    EXPECT_GT(values, bound);

    MPlayer& ryuu = *players.at(1);
    // A plain assignment to the engine's field has to reach the row. Slot 1 of the list is
    // players[0] in the tree.
    ryuu.life = 345;
    tree.updateView();
    EXPECT_EQ(tree.variable(QStringLiteral("players[0].life"))->value(), QVariant(345));
}

TEST_F(RealBlockTest, TheStateNameShowsTheEnginesBufferLength)
{
    Engine::MDebuggerView& view = block().debuggerView;
    const char* longName = "a state name far longer than the buffer behind it";
    view.stateNameHead.assignText(view.stateName, sizeof view.stateName, longName);
    const QString shown = tree.variable(QStringLiteral("state.machine[4]"))->value().toString();
    // The 49 characters are cut to 31, so the row ends in "longer than th".
    EXPECT_EQ(shown, QString::fromLatin1(longName).left(31));
}

} // namespace
