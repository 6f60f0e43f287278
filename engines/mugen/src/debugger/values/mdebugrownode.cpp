/*
 * Builds debugger tree nodes from fixed row tables. Each table row carries a maker function, and
 * the node's category and indexes turn the row's field id into a data item. The first populate
 * call that brings data makes the rows, while names are looked up in the table whenever they are
 * asked for.
 */
#include "mdebugrownode.h"

#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memulfields.h"

MDebugData::Item MDebugIndexes::item(unsigned field) const
{
    return MEmulFields::item(category, field, index, subIndex1, subIndex2);
}

MDebugRowNode::MDebugRowNode(Type type, MDebugParent* parent, const MDebugRow* rows, int count,
                             const MDebugIndexes& at)
    : MDebugParent(type, parent, std::make_unique<MDebugIndexes>(at))
    , m_rows(rows)
    , m_count(count)
    , m_at(at)
{
}

QString MDebugRowNode::itemName(int row) const
{
    if (row < 0 || row >= m_count)
        return QString();
    const MDebugRow& r = m_rows[row];
    if (r.name)
        return QString::fromLatin1(r.name);
    // A value row has no name of its own, so its field id is looked up in the category's table; an
    // unknown field gives an empty name.
    const MEmulField* field = MEmulFields::row(m_at.category, unsigned(r.field));
    return field ? QString::fromLatin1(field->name) : QString();
}

void MDebugRowNode::populate(const PopulateData* data, int first, int count)
{
    if (data && items().isEmpty())
        buildRows();
    MDebugParent::populate(nullptr, first, count);
}

void MDebugRowNode::buildRows()
{
    // An empty table must not be announced, as its range would run from 0 to -1.
    if (m_count == 0)
        return;
    beginInsert(this, 0, m_count - 1);
    for (int row = 0; row < m_count; ++row)
        appendChild(m_rows[row].make(this, m_at, m_rows[row]));
    endInsert();
}

MDebugChild::Type MDebugRowNode::kindOf(MDebugData::Item item)
{
    switch (MDebugData::typeOf(item)) {
    case MDebugData::UInt32Type: return UIntegerType;
    case MDebugData::FloatType:
    case MDebugData::DoubleType: return FloatType;
    case MDebugData::BoolType: return BooleanType;
    case MDebugData::StringType: return StringType;
    default: return IntegerType;
    }
}

MDebugChild* MDebugRowNode::plain(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row)
{
    const MDebugData::Item item = at.item(unsigned(row.field));
    // Root in a row means that no kind was given, and the item's value type decides.
    return new MDebugValue(row.kind != Root ? row.kind : kindOf(item), item, parent);
}

MDebugChild* MDebugRowNode::player(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row)
{
    return new MDebugProxyPlayer(parent, at.item(unsigned(row.field)));
}
