/*
 * Simulates an engine's player table and exposes it to the debugger's model classes. Players owns
 * the slots and reports additions and removals to a list observer as rows; PlayerList turns those
 * rows into PlayerNode children, and each node creates one child per field. A child's key packs
 * type, category, slot and field, and DataModel unpacks it to bind the child's data to the
 * matching player value or to write a new value back.
 */
#include "debugger/fakeengine.h"

#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstring>

namespace FakeEngine {

namespace {

// This table and the two below are indexed by Field, so their entries must stay in the order of
// that enum.
const char* const fieldNames[] = {"Id", "Life", "Pos.X", "Angle", "Letter", "Name", "Parent"};
const unsigned fieldTypes[] = {3, 2, 4, 5, 0, 7, 2};
const MDebugChild::Type childTypes[] = {MDebugChild::UIntegerType, MDebugChild::IntegerType, MDebugChild::FloatType,
                                        MDebugChild::DoubleType,   MDebugChild::CharType,    MDebugChild::StringType,
                                        MDebugChild::PlayerType};

class PlayerData : public MDebugParent::PopulateData
{
public:
    explicit PlayerData(unsigned slot)
        : m_slot(slot)
    {
    }
    unsigned m_slot;
};

template <typename T>
void bindScalar(MWatched<T>& field, MDebugData* data)
{
    // The value is copied only when changeDebugData reports true; ChangedBit then marks the data
    // as carrying a new value.
    if (field.head().changeDebugData(data)) {
        const T value = field.value();
        std::memcpy(&data->m_value, &value, sizeof value);
        data->m_item |= MDebugData::ChangedBit;
    }
}

unsigned slotOf(MDebugData::Item item)
{
    // The slot occupies 12 bits from bit 20, so keys can tell apart slots 0 to 4095.
    return unsigned((item >> 20) & 0xFFF);
}

Field fieldOf(MDebugData::Item item)
{
    return Field(item >> 56);
}

} // namespace

MDebugData::Item playerKey(unsigned slot, Field field)
{
    // Only Name has a length, 47; doRegisterData later reads it back from the key to limit its
    // copy.
    return MDebugData::makeItem(fieldTypes[field], field == Name ? 47 : 0, PlayerCategory, slot, 0, 0, field);
}

Players::~Players()
{
    // Reports the rows as removed while the slots still exist, since members are destroyed after
    // this body.
    removeAll();
}

// A negative slot means the first free one: with slots 0 and 2 taken, the player goes into slot 1
// with id 2. The returned pointer stays owned by the table, and growing the table does not move
// the player.
Player* Players::add(int slot)
{
    if (slot < 0) {
        slot = 0;
        while (slot < int(m_slots.size()) && m_slots[slot])
            ++slot;
    }
    if (slot >= int(m_slots.size()))
        m_slots.resize(slot + 1);
    m_slots[slot] = std::make_unique<Player>();
    m_slots[slot]->id = std::uint32_t(slot + 1);
    itemAdded(rowOf(slot), slot, 1);
    return m_slots[slot].get();
}

void Players::remove(int slot)
{
    // The observer is told before the player is destroyed. The slot must lie inside the table, as
    // it is not checked here.
    itemRemoved(rowOf(slot), 1);
    m_slots[slot].reset();
}

Player* Players::at(unsigned slot) const
{
    return slot < m_slots.size() ? m_slots[slot].get() : nullptr;
}

// Rows count only occupied slots, so with slots 0 and 3 in use, slot 3 is row 1.
int Players::rowOf(int slot) const
{
    int row = 0;
    for (int i = 0; i < slot; ++i)
        row += m_slots[i] ? 1 : 0;
    return row;
}

// Only notifies the observer; the players stay in their slots, so addAll can report them again.
void Players::removeAll()
{
    const int used = rowOf(int(m_slots.size()));
    if (used > 0)
        itemRemoved(0, used);
}

void Players::addAll()
{
    int reported = 0;
    for (int slot = 0; slot < int(m_slots.size()); ++slot) {
        // One call per player, because gaps break up the slot numbers: slots 0 and 3 are reported
        // as row 0, slot 0 and row 1, slot 3.
        if (m_slots[slot])
            itemAdded(reported++, slot, 1);
    }
}

// Makes the model current for the lifetime of this object and restores the previous one
// afterwards, so nested instances must end in reverse order.
DataModel::Current::Current(MDebugDataModel* model)
    : m_previous(MDebugDataModel::m_currModel)
{
    MDebugDataModel::m_currModel = model;
}

DataModel::Current::~Current()
{
    MDebugDataModel::m_currModel = m_previous;
}

void DataModel::doRegisterData(MDebugData* data)
{
    Player* player = MDebugData::categoryOf(data->m_item) == PlayerCategory ? m_players.at(slotOf(data->m_item)) : nullptr;
    // A key of another category or for an empty slot leaves the data unbound and untouched.
    if (!player)
        return;
    switch (fieldOf(data->m_item)) {
    case Id: bindScalar(player->id, data); break;
    case Parent: bindScalar(player->parent, data); break;
    case Life: bindScalar(player->life, data); break;
    case PosX: bindScalar(player->posX, data); break;
    case Angle: bindScalar(player->angle, data); break;
    case Letter: bindScalar(player->letter, data); break;
    case Name:
        if (player->nameHead.changeDebugData(data)) {
            std::strncpy(data->m_value.text, player->name, MDebugData::lengthOf(data->m_item));
            data->m_item |= MDebugData::ChangedBit;
        }
        break;
    default: break;
    }
}

bool DataModel::changeDataValue(MDebugData::Item item, MDebugData::Value value)
{
    Player* player = MDebugData::categoryOf(item) == PlayerCategory ? m_players.at(slotOf(item)) : nullptr;
    if (!player)
        return false;
    switch (fieldOf(item)) {
    case Life: player->life = value.int32; return true;
    case PosX: player->posX = value.real32; return true;
    case Angle: player->angle = value.real64; return true;
    case Letter: player->letter = value.int8; return true;
    case Parent: player->parent = value.int32; return true;
    // Id and Name are not writable through this path and are refused like unknown fields.
    default: return false;
    }
}

void DataModel::doRegisterListObserver(MDebugListObserver* observer)
{
    // The low byte of the key selects the list; observers of other lists are ignored.
    if ((observer->m_key & 0xFF) == MDebugListObserver::Players)
        m_players.setObserver(observer);
}

PlayerList::PlayerList(MDebugParent* parent)
    : MDebugArrayObserver(ArrayType, parent, Players, 0, 0)
{
}

void PlayerList::itemAdded(int position, int first, int count)
{
    // Position is a row while first is a slot, and the two differ once there are gaps.
    for (int i = 0; i < count; ++i)
        insertChild(position + i, new PlayerNode(this, unsigned(first + i)));
}

QString PlayerList::itemName(int row) const
{
    const auto* node = dynamic_cast<const PlayerNode*>(items().value(row));
    // The label follows the slot, not the row, so it matches the id that Players::add assigns.
    return node ? QStringLiteral("P%1").arg(node->slot() + 1) : QString();
}

PlayerNode::PlayerNode(MDebugParent* parent, unsigned slot)
    : MDebugParent(PlayerType, parent, std::make_unique<PlayerData>(slot))
    , m_slot(slot)
{
}

void PlayerNode::populate(const PopulateData* data, int first, int count)
{
    // Fields are created only when the data is a PlayerData; the base class is called with null
    // data in either case.
    if (const auto* player = dynamic_cast<const PlayerData*>(data)) {
        beginInsert(this, 0, FieldCount - 1);
        for (int field = 0; field < FieldCount; ++field) {
            const MDebugData::Item key = playerKey(player->m_slot, Field(field));
            // Parent's key has the same integer type as Life, but a proxy player child represents
            // it instead of a plain value.
            if (field == Parent)
                appendChild(new MDebugProxyPlayer(this, key));
            else
                appendChild(new MDebugValue(childTypes[field], key, this));
        }
        endInsert();
    }
    MDebugParent::populate(nullptr, first, count);
}

QString PlayerNode::itemName(int row) const
{
    // Relies on populate appending children in Field order, so that the row is also the field
    // index.
    return row >= 0 && row < FieldCount ? QString::fromLatin1(fieldNames[row]) : QString();
}

QList<MDebugModel::TopLevelNode> VariablesModel::createTopLevelNodes()
{
    return {{new PlayerList(this), QStringLiteral("Players")}};
}

void deleteDisposed()
{
    // Delivers pending deleteLater requests at once, for all receivers in the calling thread,
    // without waiting for an event loop to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace FakeEngine
