#pragma once

// A small engine for the debugger's tests: players in slots with watched fields (an id and a
// reference to another player by id among them), their list, a data model that binds records
// to them, and a variables model whose one top-level row is that list.
#include "debugdata/mdebugdatamodel.h"
#include "debugdata/mdebugdatavalue.h"
#include "debugdata/mdebuglist.h"
#include "debugger/mdebugarrayobserver.h"
#include "debugger/mdebugmodel.h"

#include <memory>
#include <vector>

namespace FakeEngine {

// Rows as the real player rows keep them where the tree reads them: the id first, the name
// at row 5.
enum Field { Id = 0, Life = 1, PosX = 2, Angle = 3, Letter = 4, Name = 5, Parent = 6, FieldCount = 7 };
constexpr unsigned PlayerCategory = 1;

MDebugData::Item playerKey(unsigned slot, Field field);

struct Player
{
    MWatched<std::uint32_t> id{0};
    MWatched<std::int32_t> life{1000};
    MWatched<float> posX{0.0f};
    MWatched<double> angle{0.0};
    MWatched<std::int8_t> letter{'A'};
    MDebugDataValue nameHead;
    char name[48] = "Kung Fu Man";
    // The id of the player this one names; 0 none.
    MWatched<std::int32_t> parent{0};
};

// The players by slot; a list shown by the debugger.
class Players : public MDebugList
{
public:
    ~Players() override;
    // The player made in the first free slot (or at slot), its id the slot + 1, reported to
    // the observer.
    Player* add(int slot = -1);
    void remove(int slot);
    Player* at(unsigned slot) const;

    void removeAll() override;
    void addAll() override;

private:
    int rowOf(int slot) const;
    std::vector<std::unique_ptr<Player>> m_slots;
};

// Binds category 1 to the players; name is read-only.
class DataModel : public MDebugDataModel
{
public:
    explicit DataModel(Players& players)
        : m_players(players)
    {
    }
    bool changeDataValue(MDebugData::Item item, MDebugData::Value value) override;
    void update() override {}
    void lateUpdate() override {}
    void doRegisterData(MDebugData* data) override;
    void doRegisterListObserver(MDebugListObserver* observer) override;

    // Makes this model current for the test's lifetime.
    struct Current
    {
        explicit Current(MDebugDataModel* model);
        ~Current();
        MDebugDataModel* m_previous;
    };

private:
    Players& m_players;
};

// The tree's list of players: one node per reported player, shown by its slot as the
// real player list shows its players.
class PlayerList : public MDebugArrayObserver
{
public:
    explicit PlayerList(MDebugParent* parent);
    void itemAdded(int position, int first, int count) override;
    QString itemName(int row) const override;
};

// A player node: its values made from its slot on populate.
class PlayerNode : public MDebugParent
{
public:
    PlayerNode(MDebugParent* parent, unsigned slot);
    void populate(const PopulateData* data, int first, int count) override;
    QString itemName(int row) const override;
    unsigned slot() const { return m_slot; }

private:
    unsigned m_slot;
};

class VariablesModel : public MDebugModel
{
protected:
    QList<TopLevelNode> createTopLevelNodes() override;
};

// Runs the deferred deletions of disposed values.
void deleteDisposed();

} // namespace FakeEngine
