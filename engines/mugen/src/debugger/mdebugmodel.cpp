#include "mdebugmodel.h"

#include "debugger/mdebugproxyparent.h"
#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"

namespace {

const char* const kindNames[] = {
    nullptr,         "Char",      "Char",          "Byte",         "Integer",   "Integer",       "Float",
    "Float",         "Boolean",   "Keyword",       "String",       "Array",     "Player",        "Array",
    "Bind",          "HitOverride", "PaletteFX",   "PaletteRemap", "Rect",      "Explod",        "EnvShake",
    "Animation",     "AfterImageItem", "AfterImageSlot", "Pause",   "MatchInfo", "Stage",         "Backgrounds",
    "Background",    "BGController", "Target",     "Projectile",
};

// The component a child in row adds to its parent's dotted name (see debugName).
QString component(const MDebugParent* parent, int row)
{
    if (parent->type() == MDebugChild::ArrayType)
        return QStringLiteral("[%1]").arg(row);
    return parent->itemName(row).toLower();
}

// The row an element's component "[row]" at position at of name gives, as component formats
// it (no leading zeros), with the position past it; -1 when the name has none there.
int elementRow(const QString& name, int at, int& end)
{
    if (at >= name.size() || name.at(at) != QLatin1Char('['))
        return -1;
    int row = 0;
    int digit = at + 1;
    for (; digit < name.size() && name.at(digit).isDigit() && digit - at <= 9; ++digit)
        row = row * 10 + name.at(digit).digitValue();
    if (digit == at + 1 || (name.at(at + 1) == QLatin1Char('0') && digit > at + 2) || digit >= name.size()
        || name.at(digit) != QLatin1Char(']'))
        return -1;
    end = digit + 1;
    return row;
}

} // namespace

MDebugModel::MDebugModel(QObject* parent)
    : KV::VariablesModel(parent)
    , MDebugParent(Root, nullptr)
{
}

MDebugModel::~MDebugModel()
{
    destroy();
}

QList<MDebugModel::TopLevelNode> MDebugModel::createTopLevelNodes()
{
    return {};
}

void MDebugModel::populate(const PopulateData*, int first, int count)
{
    const QList<TopLevelNode> nodes = createTopLevelNodes();
    if (!nodes.isEmpty()) {
        beginInsert(this, 0, nodes.size() - 1);
        for (const TopLevelNode& node : nodes) {
            appendChild(node.node);
            m_topLevelNames.append(node.name);
        }
        endInsert();
    }
    MDebugParent::populate(nullptr, first, count);
}

void MDebugModel::finish()
{
    const int rows = items().size();
    if (rows == 0)
        return;
    beginRemove(this, 0, rows - 1);
    destroy();
    m_topLevelNames.clear();
    endRemove();
}

QString MDebugModel::itemName(int row) const
{
    return m_topLevelNames.value(row);
}

QModelIndex MDebugModel::nodeIndex(const MDebugParent* node) const
{
    if (!node || !node->MDebugChild::parent())
        return QModelIndex();
    const MDebugParent* above = node->MDebugChild::parent();
    return index(node->row(), 0, nodeIndex(above));
}

void MDebugModel::beginInsert(MDebugParent* node, int first, int last)
{
    beginInsertRows(nodeIndex(node), first, last);
}

void MDebugModel::endInsert()
{
    endInsertRows();
}

void MDebugModel::beginRemove(MDebugParent* node, int first, int last)
{
    beginRemoveRows(nodeIndex(node), first, last);
}

void MDebugModel::endRemove()
{
    endRemoveRows();
}

void MDebugModel::changed(MDebugChild* child)
{
    const MDebugParent* above = child ? child->parent() : nullptr;
    if (!above)
        return;
    const QModelIndex cell = index(child->row(), ValueColumn, nodeIndex(above));
    // Built once: a refresh announces every changed value.
    static const QVector<int> roles{Qt::DisplayRole};
    emit dataChanged(cell, cell, roles);
}

MDebugChild* MDebugModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<MDebugChild*>(index.internalPointer()) : nullptr;
}

const MDebugParent* MDebugModel::parentNodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return this;
    MDebugChild* node = nodeOf(index);
    return node ? node->asParent() : nullptr;
}

QModelIndex MDebugModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const MDebugParent* node = parentNodeOf(parent);
    return createIndex(row, column, node->items().at(row));
}

QModelIndex MDebugModel::parent(const QModelIndex& index) const
{
    MDebugChild* node = nodeOf(index);
    if (!node)
        return QModelIndex();
    MDebugParent* above = node->parent();
    if (!above || above == static_cast<const MDebugParent*>(this))
        return QModelIndex();
    return createIndex(qMax(above->row(), 0), 0, static_cast<MDebugChild*>(above));
}

int MDebugModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const MDebugParent* node = parentNodeOf(parent);
    // A proxy's rows are its target's, whose parent is the target: shown under the proxy
    // too, one node would have two parents. The proxy shows whom it names; the rows stay
    // under the target's own row.
    if (!node || dynamic_cast<const MDebugProxyParent*>(node))
        return 0;
    return node->items().size();
}

QVariant MDebugModel::valueCell(MDebugChild* node) const
{
    const int kind = node->type();
    if (kind >= CharType && kind <= StringType) {
        const QVariant shown = node->asValue()->value();
        return kind <= UCharType ? QVariant(QString(QChar(shown.toChar()))) : shown;
    }
    if (kind == PlayerType) {
        if (auto* proxy = dynamic_cast<MDebugProxyPlayer*>(node)) {
            const MDebugParent* target = proxy->target();
            MDebugChild* name = target && target->items().size() > 5 ? target->items().at(5) : nullptr;
            if (!target)
                return tr("None");
            return name && name->asValue() ? name->asValue()->value().toString() : QString();
        }
    }
    return QVariant();
}

QVariant MDebugModel::data(const QModelIndex& index, int role) const
{
    MDebugChild* node = nodeOf(index);
    if (!node || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    switch (index.column()) {
    case NameColumn: return node->displayName();
    case ValueColumn: return valueCell(node);
    case TypeColumn: {
        const int kind = node->type();
        if (kind <= 0 || kind > ProjectileType)
            return QVariant();
        return tr(kindNames[kind]);
    }
    default: return QVariant();
    }
}

bool MDebugModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    MDebugChild* node = nodeOf(index);
    MDebugValue* leaf = node && role == Qt::EditRole ? node->asValue() : nullptr;
    return leaf && leaf->setValue(value);
}

Qt::ItemFlags MDebugModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return index.column() == ValueColumn ? flags | Qt::ItemIsEditable : flags;
}

KV::Variable* MDebugModel::variable(const QModelIndex& index) const
{
    return index.isValid() ? findValue(static_cast<MDebugChild*>(index.internalPointer()), this) : nullptr;
}

MDebugValue* MDebugModel::findValue(const MDebugChild* node, const MDebugParent* parent)
{
    if (!node || !parent)
        return nullptr;
    for (MDebugChild* child : parent->items()) {
        // A proxy's rows are its target's, found where they belong; following proxies
        // would loop between players that name each other.
        if (dynamic_cast<MDebugProxyParent*>(child))
            continue;
        if (child->type() > StringType) {
            if (MDebugValue* found = findValue(node, child->asParent()))
                return found;
        } else if (child == node) {
            return child->asValue();
        }
    }
    return nullptr;
}

KV::Variable* MDebugModel::variable(const QString& name) const
{
    return findValueByName(name, this);
}

KV::Variable* MDebugModel::findValueByName(const QString& name, const MDebugParent* parent) const
{
    return name.isEmpty() || !parent ? nullptr : findValueByName(name, parent, 0);
}

// The walk keeps the length of the parent's dotted name (a prefix of name already matched),
// so each child's name is one component compared in place, not a walk up the tree.
KV::Variable* MDebugModel::findValueByName(const QString& name, const MDebugParent* parent, int prefixLength) const
{
    const QList<MDebugChild*>& children = parent->items();
    // A list's element is found by its row, not by formatting every row's component.
    if (parent->type() == ArrayType) {
        int length = 0;
        const int row = elementRow(name, prefixLength, length);
        return row >= 0 && row < children.size() ? findChildByName(name, children.at(row), length) : nullptr;
    }
    const bool dotted = parent->MDebugChild::parent() != nullptr;
    for (int row = 0; row < children.size(); ++row) {
        const QString part = component(parent, row);
        int at = prefixLength;
        if (dotted && !part.isEmpty()) {
            if (name.size() <= at || name.at(at) != QLatin1Char('.'))
                continue;
            ++at;
        }
        if (name.midRef(at, part.size()) != part)
            continue;
        if (KV::Variable* found = findChildByName(name, children.at(row), at + part.size()))
            return found;
    }
    return nullptr;
}

KV::Variable* MDebugModel::findChildByName(const QString& name, MDebugChild* child, int length) const
{
    if (MDebugParent* node = child->asParent())
        return findValueByName(name, node, length);
    return length == name.size() ? child->asValue() : nullptr;
}
