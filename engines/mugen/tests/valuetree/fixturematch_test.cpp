// The value tree over a fixture match as the emulator runs it: while helpers, explods,
// projectiles, after-images and targets come and go, every record behind a row is joined to
// the engine field its item names in the running game.
#include "match/matchrig.h"

#include "debugger/mdebugnamedvalue.h"
#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memuldatamodel.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugmatchnodes.h"
#include "debugger/values/mdebugstatemachine.h"
#include "debugger/values/mdebugvaluetree.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Engine::g_system;
using Engine::MPlayer;

// Every record of a tree with the name of its row, and the nodes by kind.
class TreeWalk
{
public:
    explicit TreeWalk(const MDebugParent& root) { visit(root); }

    // The rows whose record is not in the chain of the field its item names now.
    std::vector<std::string> unbound(Engine::MGameSystem& block) const
    {
        std::vector<std::string> rows;
        for (const Record& record : m_records) {
            const MEmulFieldRef field = MEmulFields::bindField(block, record.data->m_item);
            if (!field.isValid() || record.data->m_owner != field.head)
                rows.push_back(record.row);
        }
        return rows;
    }
    std::size_t records() const { return m_records.size(); }
    int nodes(MDebugChild::Type kind) const
    {
        const auto found = m_nodes.find(kind);
        return found == m_nodes.end() ? 0 : found->second;
    }

private:
    struct Record
    {
        std::string row;
        const MDebugData* data;
    };

    void add(const MDebugChild* row, const MDebugData& data, const char* part = "")
    {
        m_records.push_back({debugName(row).toStdString() + part, &data});
    }

    void visit(const MDebugParent& node)
    {
        for (const MDebugChild* child : node.items()) {
            // A reference's rows are its target's, visited where they belong.
            if (const auto* proxy = dynamic_cast<const MDebugProxyPlayer*>(child)) {
                add(child, proxy->player());
                continue;
            }
            if (const auto* value = dynamic_cast<const MDebugValue*>(child)) {
                add(child, *value);
                if (const auto* named = dynamic_cast<const MDebugNamedValue*>(value))
                    add(child, named->nameRecord(), " (name)");
                continue;
            }
            const MDebugParent* parent = child->asParent();
            if (!parent)
                continue;
            ++m_nodes[child->type()];
            if (const auto* named = dynamic_cast<const MDebugNamedNode*>(parent))
                add(child, named->nameRecord(), " (name)");
            if (const auto* machine = dynamic_cast<const MDebugStateMachine*>(parent)) {
                for (const auto& key : machine->keyRecords())
                    add(child, *key, " (trigger key)");
            }
            visit(*parent);
        }
    }

    std::vector<Record> m_records;
    std::map<MDebugChild::Type, int> m_nodes;
};

class FixtureMatchTree : public ::testing::Test
{
protected:
    FixtureMatchTree()
    {
        previous = MDebugDataModel::m_currModel;
        MDebugDataModel::m_currModel = &model;
        if (rig.started())
            tree.populate(nullptr, 0, -1);
    }
    ~FixtureMatchTree() override
    {
        // As the emulator stops: the background link lets go of the lists the tree frees.
        tree.finish();
        if (g_system) {
            g_system->debugBG.setBGObserver(nullptr);
            g_system->debugBG.setBGCtrlObserver(nullptr);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MDebugDataModel::m_currModel = previous;
    }

    // Frames as the emulator steps them: the game, then the model's refresh and the tree's.
    bool run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            if (!rig.runFrames(1))
                return false;
            model.update();
            model.lateUpdate();
            tree.updateView();
        }
        return true;
    }
    bool runIntoTheFight()
    {
        for (int i = 0; i < 900 && g_system->roundState != Engine::MGameSystem::RoundFight; ++i) {
            if (!run(1))
                return false;
        }
        return g_system->roundState == Engine::MGameSystem::RoundFight;
    }
    // Walks the whole tree: no row may be unbound; the kinds of its nodes add to the seen ones.
    void expectEveryRowBound(const char* moment)
    {
        SCOPED_TRACE(moment);
        const TreeWalk walk(tree);
        EXPECT_GT(walk.records(), 200u);
        std::string rows;
        for (const std::string& row : walk.unbound(*g_system))
            rows += row + "\n";
        EXPECT_TRUE(rows.empty()) << rows;
        for (MDebugChild::Type kind : {MDebugChild::PlayerType, MDebugChild::ExplodType, MDebugChild::ProjectileType,
                                       MDebugChild::AfterImageItemType, MDebugChild::TargetType,
                                       MDebugChild::BackgroundType, MDebugChild::BGControllerType})
            seen[kind] = std::max(seen[kind], walk.nodes(kind));
    }

    MatchRig rig;
    MEmulDataModel model;
    MDebugDataModel* previous = nullptr;
    MDebugValueTree tree;
    std::map<MDebugChild::Type, int> seen;
};

TEST_F(FixtureMatchTree, EveryRowStaysBoundWhileEffectsComeAndGo)
{
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("sonic", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(runIntoTheFight()) << rig.failure();
    expectEveryRowBound("in the fight");
    MPlayer* sonic = rig.player(1);
    MPlayer* raptor = rig.player(2);
    ASSERT_TRUE(sonic && raptor);

    // Sonic's state 5601 makes its timer helper; raptor's 1000 launches the dino with an
    // explod, which flies into sonic and leaves him in raptor's targets.
    sonic->changeState(5601);
    raptor->changeState(1000);
    ASSERT_TRUE(run(2)) << rig.failure();
    expectEveryRowBound("a helper made, the dino launched");
    for (int i = 0; i < 120 && !seen[MDebugChild::TargetType]; ++i) {
        ASSERT_TRUE(run(1)) << rig.failure();
        if (TreeWalk(tree).nodes(MDebugChild::TargetType) > 0)
            expectEveryRowBound("the dino hit");
    }

    // Sonic's jump kick trails an after-image; raptor's super pauses the game and makes an explod.
    ASSERT_TRUE(run(30)) << rig.failure();
    sonic->changeState(420);
    raptor->changeState(3100);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(run(1)) << rig.failure();
        if (i % 8 == 7)
            expectEveryRowBound("sonic's kick, raptor's super");
    }
    // Gone again: the removed rows took their records with them.
    ASSERT_TRUE(run(120)) << rig.failure();
    expectEveryRowBound("after the effects");

    EXPECT_GE(seen[MDebugChild::PlayerType], 3) << "both players and a helper";
    for (MDebugChild::Type kind : {MDebugChild::ExplodType, MDebugChild::ProjectileType,
                                   MDebugChild::AfterImageItemType, MDebugChild::TargetType,
                                   MDebugChild::BackgroundType, MDebugChild::BGControllerType})
        EXPECT_GT(seen[kind], 0) << "node kind " << int(kind);
}

} // namespace
