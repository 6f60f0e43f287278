/*
 * Presents a tree of debug nodes as a Qt item model whose indexes carry either a tree node or a
 * mirror of one. Tree changes arrive through the begin, end, changed and retarget calls, become
 * row and data signals, and are repeated for the mirrors under player references. Mirrors are
 * removed before the rows they show and added after them, so that one begin/end pair of Qt signals
 * closes before the next opens. Reading and editing resolve a mirror to its source first, while
 * lookups by pointer or dotted name walk the tree itself and pass over rows a reference borrows.
 */
#include "mdebugmodel.h"

#include "debugger/mdebugmirror.h"
#include "debugger/mdebugproxyparent.h"
#include "debugger/mdebugproxyplayer.h"
#include "debugger/mdebugvalue.h"

namespace {

// Indexed directly by a node's type in data(), so the entries must stay in the order of the type
// values; data() rules out entry 0 and anything past ProjectileType first.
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
    // Lowered here, so a lookup matches only names written in lower case: an itemName of "Life" is
    // found as "life".
    return parent->itemName(row).toLower();
}

// The row an element's component "[row]" at position at of name gives, as component formats
// it (no leading zeros), with the position past it; -1 when the name has none there.
int elementRow(const QString& name, int at, int& end)
{
    if (at >= name.size() || name.at(at) != QLatin1Char('['))
        return -1;
    // For "list[12]" with at 4 this reads 1, then 12, and leaves end at 8.
    int row = 0;
    int digit = at + 1;
    // Nine digits at most, so row stays within an int; a tenth then stands where the bracket
    // should and the name is refused.
    for (; digit < name.size() && name.at(digit).isDigit() && digit - at <= 9; ++digit)
        row = row * 10 + name.at(digit).digitValue();
    // Refuses "[]", "[012]" and an unclosed "[12", but lets the single zero of "[0]" through.
    if (digit == at + 1 || (name.at(at + 1) == QLatin1Char('0') && digit > at + 2) || digit >= name.size()
        || name.at(digit) != QLatin1Char(']'))
        return -1;
    end = digit + 1;
    return row;
}

// The parent nodes at and below child (references among them) in the tree's own rows.
void collectGoing(MDebugChild* child, QSet<const MDebugParent*>& going, QList<MDebugProxyParent*>& references)
{
    MDebugParent* node = child->asParent();
    if (!node)
        return;
    going.insert(node);
    // A reference is recorded but not entered: its items() are the target's rows, which may well
    // stay.
    if (MDebugProxyParent* proxy = node->asProxy()) {
        references.append(proxy);
        return;
    }
    for (MDebugChild* row : node->items())
        collectGoing(row, going, references);
}

} // namespace

MDebugModel::MDebugModel(QObject* parent)
    : KV::VariablesModel(parent)
    , MDebugParent(Root, nullptr)
{
}

MDebugModel::~MDebugModel()
{
    // Nothing is announced any more: the mirrors go before the rows they show.
    m_mirrors.clear();
    m_targeted.clear();
    // Done here because ~MDebugParent runs only after this class's members are gone.
    destroy();
}

QList<MDebugModel::TopLevelNode> MDebugModel::createTopLevelNodes()
{
    // With no nodes populate announces no insertion and the model stays empty.
    return {};
}

void MDebugModel::populate(const PopulateData*, int first, int count)
{
    const QList<TopLevelNode> nodes = createTopLevelNodes();
    if (!nodes.isEmpty()) {
        // Rows are announced from 0, so the tree has to be empty at this point.
        beginInsert(this, 0, nodes.size() - 1);
        for (const TopLevelNode& node : nodes) {
            appendChild(node.node);
            // Kept in step with items(), as itemName finds a top-level name by its row.
            m_topLevelNames.append(node.name);
        }
        endInsert();
    }
    // Runs after the insertion has closed, so whatever the children insert is announced under rows
    // the views already know.
    MDebugParent::populate(nullptr, first, count);
}

void MDebugModel::finish()
{
    const int rows = items().size();
    if (rows == 0)
        return;
    // Needs the nodes alive to drop their mirrors and references, so it comes before destroy.
    beginRemove(this, 0, rows - 1);
    destroy();
    m_topLevelNames.clear();
    m_mirrors.clear();
    m_targeted.clear();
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
    // The followers are taken now because a mirror first built while views react to the insertion
    // would already hold the new rows, and endInsert would add them twice. The stack pairs each
    // endInsert with the latest open beginInsert.
    m_insertions.push({node, first, last, m_mirrors.builtFrom(node)});
}

void MDebugModel::endInsert()
{
    endInsertRows();
    // The mirrors that showed the node's rows before show the new ones too.
    const Insertion insertion = m_insertions.pop();
    for (MDebugMirror* host : insertion.followers) {
        beginInsertRows(hostIndex(host), insertion.first, insertion.last);
        m_mirrors.insertRows(host, insertion.first, insertion.last);
        endInsertRows();
    }
}

void MDebugModel::beginRemove(MDebugParent* node, int first, int last)
{
    // Mirrors go while the rows they show are still in place, and their own removals must end
    // before this one begins.
    removeMirrorsOf(node, first, last);
    beginRemoveRows(nodeIndex(node), first, last);
}

void MDebugModel::removeMirrorRows(MDebugMirror* host, int first, int last)
{
    // A host may hold fewer rows than the range: with 3 rows, 1 to 5 becomes 1 to 2, and a host
    // without rows has nothing to announce.
    last = qMin(last, int(host->rows().size()) - 1);
    if (first > last)
        return;
    beginRemoveRows(hostIndex(host), first, last);
    m_mirrors.removeRows(host, first, last);
    endRemoveRows();
}

void MDebugModel::removeMirrorsOf(const MDebugParent* node, int first, int last)
{
    if (m_mirrors.isEmpty() && m_targeted.isEmpty())
        return;
    // Mirrors of the rows themselves. A removal may take other mirrors of them with it:
    // the list is read again after each.
    QSet<const MDebugMirror*> done;
    // The done set is what ends the loop: a host that has lost its rows may still be listed as
    // built from node and would be picked again.
    for (bool found = true; found;) {
        found = false;
        for (MDebugMirror* host : m_mirrors.builtFrom(node)) {
            if (!done.contains(host)) {
                done.insert(host);
                removeMirrorRows(host, first, last);
                found = true;
                break;
            }
        }
    }
    // References among the rows, or naming a player among them, name nobody from now on;
    // with theirs go the mirrors of anything below the rows.
    QSet<const MDebugParent*> going;
    QList<MDebugProxyParent*> references;
    const QList<MDebugChild*>& rows = node->items();
    for (int row = qMax(first, 0); row <= last && row < rows.size(); ++row)
        collectGoing(rows.at(row), going, references);
    // A list of its own, because retarget takes entries out of m_targeted while the affected
    // references are worked through.
    QList<MDebugProxyParent*> affected = references;
    // References outside the rows count too when their player lies within; one that is going
    // itself is already in the list.
    for (MDebugProxyParent* proxy : qAsConst(m_targeted)) {
        if (going.contains(proxy->target()) && !going.contains(proxy))
            affected.append(proxy);
    }
    for (MDebugProxyParent* proxy : qAsConst(affected)) {
        retarget(proxy, nullptr);
        // A reference that stays now names nobody, so its value cell must be refreshed; one that
        // goes needs no refresh.
        if (!going.contains(proxy))
            proxy->notifyChange();
    }
    // Comes last because forget requires an own mirror without rows, and retarget has just emptied
    // them.
    for (const MDebugProxyParent* proxy : qAsConst(references))
        m_mirrors.forget(proxy);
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
    // A view showing the value under a reference holds a different index, so each mirror needs a
    // signal of its own.
    m_mirrors.forEachMirrorOf(child, [this](const MDebugMirror* mirror) {
        const QModelIndex shown = mirrorIndex(mirror, ValueColumn);
        emit dataChanged(shown, shown, roles);
    });
}

void MDebugModel::retarget(MDebugProxyParent* proxy, MDebugParent* target)
{
    if (proxy->target() == target)
        return;
    // The old rows go from under the reference and each of its mirrors; clearing one may
    // take another with it, so the list is read again after each.
    QSet<const MDebugMirror*> done;
    for (bool found = true; found;) {
        found = false;
        for (MDebugMirror* host : m_mirrors.followersOf(proxy)) {
            // A follower whose rows were never built has nothing to remove; it is filled from the
            // new target when a view asks.
            if (!host->isBuilt() || done.contains(host))
                continue;
            done.insert(host);
            // Qt's row signals need a range of at least one row, so an empty host is cleared
            // without them.
            if (!host->rows().empty()) {
                beginRemoveRows(hostIndex(host), 0, int(host->rows().size()) - 1);
                m_mirrors.clearRows(host);
                endRemoveRows();
            } else {
                m_mirrors.clearRows(host);
            }
            found = true;
            break;
        }
    }
    // Set between the removals and the insertions: the old rows are announced gone while the old
    // target still holds, and fillRows finds the new one.
    proxy->setTarget(target);
    if (target)
        m_targeted.insert(proxy);
    else
        m_targeted.remove(proxy);
    const int rows = target ? target->items().size() : 0;
    for (MDebugMirror* host : m_mirrors.followersOf(proxy)) {
        if (!host->isBuilt())
            continue;
        if (rows > 0)
            beginInsertRows(hostIndex(host), 0, rows - 1);
        // Runs for an empty or null target as well, only without signals.
        m_mirrors.fillRows(host);
        if (rows > 0)
            endInsertRows();
    }
}

MDebugChild* MDebugModel::nodeOf(const QModelIndex& index) const
{
    // The pointer is stored untyped, so whatever creates an index must pass a MDebugChild*, not a
    // pointer to a derived class.
    return index.isValid() ? static_cast<MDebugChild*>(index.internalPointer()) : nullptr;
}

MDebugChild* MDebugModel::shownNodeOf(const QModelIndex& index) const
{
    MDebugChild* node = nodeOf(index);
    MDebugMirror* mirror = node ? node->asMirror() : nullptr;
    return mirror ? mirror->source() : node;
}

MDebugModel::Rows MDebugModel::rowsUnder(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return {nullptr, &items()};
    MDebugChild* node = nodeOf(parent);
    // The source decides whether a mirror has rows: a mirrored leaf has none, and a mirrored
    // parent gets its mirrors on demand.
    if (MDebugMirror* mirror = node->asMirror())
        return mirror->source()->asParent() ? Rows{&m_mirrors.rowsOf(mirror), nullptr} : Rows{};
    // Tested before asParent, as a reference is a parent too and its items() would hand out nodes
    // whose parent is the target.
    if (const MDebugProxyParent* proxy = node->asProxy())
        return {&m_mirrors.rowsOf(m_mirrors.reference(proxy)), nullptr};
    const MDebugParent* above = node->asParent();
    return above ? Rows{nullptr, &above->items()} : Rows{};
}

QModelIndex MDebugModel::mirrorIndex(const MDebugMirror* mirror, int column) const
{
    return createIndex(mirror->mirrorRow(), column, static_cast<MDebugChild*>(const_cast<MDebugMirror*>(mirror)));
}

QModelIndex MDebugModel::hostIndex(const MDebugMirror* host) const
{
    // A mirror without a host is a reference's own, so its rows stand under the reference's row in
    // the tree.
    return host->host() ? mirrorIndex(host, 0) : nodeIndex(host->source()->asParent());
}

QModelIndex MDebugModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() without a second look at the rows: views and testers ask this most.
    if (row < 0 || column < 0 || column >= columnCount(parent) || parent.column() > 0)
        return QModelIndex();
    const Rows rows = rowsUnder(parent);
    if (row >= rows.count())
        return QModelIndex();
    return createIndex(row, column, rows.mirrors ? static_cast<MDebugChild*>((*rows.mirrors)[size_t(row)].get())
                                                 : rows.nodes->at(row));
}

QModelIndex MDebugModel::parent(const QModelIndex& index) const
{
    MDebugChild* node = nodeOf(index);
    if (!node)
        return QModelIndex();
    // Leads to the host the row is shown under, not to the parent of its source.
    if (const MDebugMirror* mirror = node->asMirror())
        return hostIndex(mirror->host());
    MDebugParent* above = node->parent();
    if (!above || above == static_cast<const MDebugParent*>(this))
        return QModelIndex();
    return createIndex(qMax(above->row(), 0), 0, static_cast<MDebugChild*>(above));
}

int MDebugModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, a rule index() keeps as well.
    return parent.column() > 0 ? 0 : rowsUnder(parent).count();
}

QVariant MDebugModel::valueCell(MDebugChild* node) const
{
    const int kind = node->type();
    if (kind >= CharType && kind <= StringType) {
        const QVariant shown = node->asValue()->value();
        // The kinds up to UCharType are shown as one-character text, the others as their value
        // gives them.
        return kind <= UCharType ? QVariant(QString(QChar(shown.toChar()))) : shown;
    }
    if (kind == PlayerType) {
        // Any other node of PlayerType falls through to an empty cell.
        if (auto* proxy = dynamic_cast<MDebugProxyPlayer*>(node)) {
            const MDebugParent* target = proxy->target();
            // The target's sixth row is taken as the player's name; with five rows or fewer, or no
            // value there, the cell is an empty string.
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
    MDebugChild* node = shownNodeOf(index);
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
    MDebugChild* node = shownNodeOf(index);
    // An edit under a reference reaches the source's value. A node without a value, or a role
    // other than EditRole, is refused with false.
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
    return index.isValid() ? findValue(shownNodeOf(index), this) : nullptr;
}

MDebugValue* MDebugModel::findValue(const MDebugChild* node, const MDebugParent* parent)
{
    if (!node || !parent)
        return nullptr;
    // The node is compared by address and never read; the result comes from the child met in the
    // tree.
    for (MDebugChild* child : parent->items()) {
        // A proxy's rows are its target's, found where they belong; following proxies
        // would loop between players that name each other.
        if (child->asProxy())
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
    // Traced for "list[2].life": "list" matches up to 4, elementRow gives row 2 and length 7, the
    // dot is taken at 7, "life" matches from 8, and length 12 equals the name's size.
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
        return row >= 0 && row < children.size() && children.at(row)->parent() == parent
                   ? findChildByName(name, children.at(row), length)
                   : nullptr;
    }
    // The root adds nothing to a name, so top-level components have no dot before them.
    const bool dotted = parent->MDebugChild::parent() != nullptr;
    for (int row = 0; row < children.size(); ++row) {
        // A reference's rows are its target's, named only under the target.
        if (children.at(row)->parent() != parent)
            continue;
        const QString part = component(parent, row);
        int at = prefixLength;
        // A child with an empty component adds neither dot nor text and shares its parent's
        // prefix.
        if (dotted && !part.isEmpty()) {
            if (name.size() <= at || name.at(at) != QLatin1Char('.'))
                continue;
            ++at;
        }
        // A matching start is enough here: "life" also fits "lifemax", but the leaf then fails on
        // length and the loop tries the next sibling.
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
