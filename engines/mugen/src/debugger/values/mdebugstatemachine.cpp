/*
 * Shows seven fixed rows followed by one boolean row for each observed trigger line. The key
 * records run parallel to the trigger rows, entry i belonging to row i + 7, so adding and removing
 * must change both together. The fixed rows are built before the node registers as an observer,
 * because the trigger rows are placed behind them.
 */
#include "mdebugstatemachine.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugdisplaytypes.h"

#include <QCoreApplication>

using F = MEmulFields;
using Row = MDebugRowNode;

namespace {

const MDebugRow c_fixedRows[] = {
    {0, Row::shown<MDebugSMExecState>}, {1, Row::player}, {2, Row::plain},
    {3, Row::shown<MDebugStateCtrlType>}, {4, Row::plain}, {5, Row::shown<MDebugTriggerLine>},
    {6, Row::plain},
};

constexpr unsigned c_resultField = 7;
constexpr unsigned c_keyField = 8;

} // namespace

MDebugStateMachine::MDebugStateMachine(MDebugParent* parent)
    : MDebugRowNode(ArrayType, parent, c_fixedRows, MDebugIndexes(F::StateMachine))
    , MDebugListObserver(TriggerLines, 0, 0)
{
}

MDebugStateMachine::~MDebugStateMachine() = default;

QString MDebugStateMachine::displayName() const
{
    return QCoreApplication::translate("QObject", "State Machine");
}

QString MDebugStateMachine::itemName(int row) const
{
    if (row < FixedRows)
        return MDebugRowNode::itemName(row);
    const std::size_t entry = std::size_t(row - FixedRows);
    if (entry >= m_keys.size())
        return QString();
    // The key packs two numbers, the trigger in the low 16 bits and the line in the high ones:
    // 0x00050002 reads "trigger2: 5" and 0x00050000 reads "triggerall: 5".
    const std::uint32_t key = m_keys[entry]->m_value.uint32;
    const unsigned trigger = key & 0xFFFF;
    return QStringLiteral("trigger%1: %2")
        .arg(trigger == 0 ? QStringLiteral("all") : QString::number(trigger))
        .arg(key >> 16);
}

void MDebugStateMachine::populate(const PopulateData* data, int first, int count)
{
    // Taken before the base call, which fills items() and would make the test fail.
    const bool firstPopulation = data && items().isEmpty();
    MDebugRowNode::populate(data, first, count);
    if (firstPopulation && MDebugDataModel::m_currModel)
        MDebugDataModel::m_currModel->doRegisterListObserver(this);
}

void MDebugStateMachine::itemAdded(int position, int first, int count)
{
    if (count <= 0)
        return;
    // Positions count trigger entries, not rows: position 2 with count 3 announces rows 9 to 11.
    position = qBound(0, position, int(m_keys.size()));
    beginInsert(this, position + FixedRows, position + FixedRows + count - 1);
    for (int i = 0; i < count; ++i) {
        const unsigned entry = unsigned(first + i);
        m_keys.insert(m_keys.begin() + position + i, std::make_unique<MDebugData>(F::item(F::StateMachine, c_keyField, entry)));
        insertItem(position + FixedRows + i,
                   new MDebugValue(BooleanType, F::item(F::StateMachine, c_resultField, entry), this));
    }
    endInsert();
}

void MDebugStateMachine::itemRemoved(int position, int count)
{
    const int entries = int(m_keys.size());
    if (count <= 0 || position < 0 || position >= entries)
        return;
    count = qMin(count, entries - position);
    beginRemove(this, position + FixedRows, position + FixedRows + count - 1);
    for (int i = 0; i < count; ++i) {
        // The next entry slides into the freed place, so the index stays the same.
        m_keys.erase(m_keys.begin() + position);
        deleteChild(takeChild(position + FixedRows));
    }
    endRemove();
}
