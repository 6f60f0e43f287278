/*
 * Presents the document's variable usage as a three-level Qt tree: two fixed roots, one row per
 * variable number, and under each variable the blocks that use it. Only the use rows live in
 * lists, and those belong to the document; the model reads them for its rows and edits them in
 * place from update() and blockRemoved(). An index carries its kind, variable number and row
 * packed into its internal id, so parent() can rebuild the upper levels without any node objects.
 */
#include "mvarcodedocmodel.h"

#include "document/mvarcodedocument.h"
#include "nodes/mgroupdef.h"

#include "kv/models/itemmodelinfo.h"

#include <algorithm>

namespace KV {

// Blocks are compared by address, so two blocks with the same name stay separate rows.
template<>
bool ItemNodeIsEqual<MGroupDef, MGroupDef*>(const MGroupDef* node, MGroupDef* const& block)
{
    return node == block;
}

template<>
MGroupDef* ItemNodeData<MGroupDef, MGroupDef*>(MGroupDef* const& block, MGroupDef*)
{
    return block;
}

// A use has no rows of its own.
template<>
QList<MGroupDef*>& ItemNodeChilds<MGroupDef>(MGroupDef*)
{
    // Static because a reference is returned; every use shares this one list, so it must stay
    // empty.
    static QList<MGroupDef*> none;
    return none;
}

} // namespace KV

namespace {

// The values carry meaning: odd ones are float, and adding 2 to a variable kind gives its use
// kind. varKind() and index() depend on both, and a value must fit in four bits.
enum ItemKind : quintptr {
    IntegerRoot = 0,
    FloatRoot = 1,
    IntegerVariable = 2,
    FloatVariable = 3,
    IntegerUse = 4,
    FloatUse = 5,
};

ItemKind kindOf(const QModelIndex& index)
{
    return ItemKind(index.internalId() & 0xF);
}

int numberOf(const QModelIndex& index)
{
    // Six bits hold the number, so it must stay below 64 or it would run into the row bits.
    return int((index.internalId() >> 4) & 0x3F);
}

MVarUsage::Kind varKind(ItemKind kind)
{
    return (kind & 1) ? MVarUsage::Float : MVarUsage::Integer;
}

quintptr variableId(MVarUsage::Kind kind, int number)
{
    // Integer variable 7 gets 7 * 16 + 2 = 114; the row bits from 1024 up stay zero.
    return quintptr(number) * 16 + (kind == MVarUsage::Float ? FloatVariable : IntegerVariable);
}

const MVarUsage::Kind Kinds[] = {MVarUsage::Integer, MVarUsage::Float};

} // namespace

MVarCodeDocModel::MVarCodeDocModel(MVarCodeDocument* document) : m_document(document)
{
    beginInsertRows(QModelIndex(), 0, 1);
    endInsertRows();
}

QModelIndex MVarCodeDocModel::index(int row, int column, const QModelIndex& parent) const
{
    // Bounds the row by rowCount(), so a use, which has no rows, never becomes a parent here.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(row == 0 ? IntegerRoot : FloatRoot));
    const ItemKind kind = kindOf(parent);
    switch (kind) {
    case IntegerRoot:
    case FloatRoot:
        return createIndex(row, column, variableId(kind == IntegerRoot ? MVarUsage::Integer : MVarUsage::Float, row));
    case IntegerVariable:
    case FloatVariable:
        // Row 3 under float variable 5 gets 3 * 1024 + 5 * 16 + 3 + 2 = 3157; the low four bits
        // give 5 (FloatUse) and the next six give 5, the variable.
        return createIndex(row, column, quintptr(row) * 1024 + quintptr(numberOf(parent)) * 16 + kind + 2);
    default:
        return QModelIndex();
    }
}

QModelIndex MVarCodeDocModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    switch (kindOf(index)) {
    case IntegerVariable:
        return createIndex(0, 0, quintptr(IntegerRoot));
    case FloatVariable:
        return createIndex(1, 0, quintptr(FloatRoot));
    case IntegerUse:
    case FloatUse:
        // The use's id already holds its variable's number, so no list has to be searched.
        return variableIndex(varKind(kindOf(index)), numberOf(index));
    default:
        return QModelIndex();
    }
}

int MVarCodeDocModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 2;
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case IntegerRoot:
        return MVarUsage::IntegerCount;
    case FloatRoot:
        return MVarUsage::FloatCount;
    case IntegerVariable:
    case FloatVariable:
        return m_document->uses(varKind(kindOf(parent)), numberOf(parent)).size();
    default:
        return 0;
    }
}

int MVarCodeDocModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool MVarCodeDocModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant MVarCodeDocModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::DecorationRole))
        return QVariant();
    const ItemKind kind = kindOf(index);
    const bool text = role != Qt::DecorationRole;
    switch (kind) {
    case IntegerRoot:
        return text ? QVariant(QStringLiteral("Integer")) : QVariant();
    case FloatRoot:
        return text ? QVariant(QStringLiteral("Float")) : QVariant();
    case IntegerVariable:
    case FloatVariable:
        return text ? QVariant(QString::number(numberOf(index))) : QVariant();
    case IntegerUse:
    case FloatUse: {
        const QList<MGroupDef*>& uses = m_document->uses(varKind(kind), numberOf(index));
        // The row itself, not the id's copy of it: a persistent index keeps its id when
        // rows above it go.
        const int row = index.row();
        if (row >= uses.size() || !uses.at(row)->isValid())
            return QVariant();
        const MGroupDef* block = uses.at(row);
        return text ? QVariant(block->displayName()) : QVariant(m_document->nodeIcon(block));
    }
    default:
        return QVariant();
    }
}

void MVarCodeDocModel::update(const MVarUsage& wanted)
{
    // The roots and variables are fixed, so only the use lists are brought in line with `wanted`,
    // one variable at a time.
    for (MVarUsage::Kind kind : Kinds) {
        for (int n = 0; n < MVarUsage::count(kind); ++n)
            _updateNode(variableIndex(kind, n), static_cast<MGroupDef*>(nullptr), *m_document->usesOf(kind, n),
                        wanted.uses(kind, n), false, true, true);
    }
}

void MVarCodeDocModel::defChanged(MGroupDef* block)
{
    for (MVarUsage::Kind kind : Kinds) {
        for (int n = 0; n < MVarUsage::count(kind); ++n) {
            const int row = m_document->uses(kind, n).indexOf(block);
            if (row < 0)
                continue;
            const QModelIndex use = index(row, 0, variableIndex(kind, n));
            emit dataChanged(use, use);
        }
    }
}

// The argument is only compared by address, with each listed block converted to the base type, so
// it is never cast down or read. A block can be listed under several variables, hence the walk
// through all of them.
void MVarCodeDocModel::blockRemoved(const KV::CodeNode* block)
{
    for (MVarUsage::Kind kind : Kinds) {
        for (int n = 0; n < MVarUsage::count(kind); ++n) {
            QList<MGroupDef*>& uses = *m_document->usesOf(kind, n);
            const auto listed = std::find_if(uses.begin(), uses.end(), [block](const MGroupDef* def) {
                return static_cast<const KV::CodeNode*>(def) == block;
            });
            if (listed == uses.end())
                continue;
            const int row = int(listed - uses.begin());
            // The list must change between the begin and end calls, since rowCount() reads its
            // size directly.
            beginRemoveRows(variableIndex(kind, n), row, row);
            uses.removeAt(row);
            endRemoveRows();
        }
    }
}

QModelIndex MVarCodeDocModel::variableIndex(MVarUsage::Kind kind, int number) const
{
    // A variable's row is its number, which lets parent() and the update methods build this index
    // without a lookup.
    return createIndex(number, 0, variableId(kind, number));
}
