#include "rootcode.h"

#include "kv/code/codedocument.h"
#include "kv/code/namedcode.h"
#include "kv/core/names.h"
#include "kv/models/propertyitem.h"

#include <QIcon>
#include <QMetaMethod>

namespace KV {

QModelIndex RootCode::s_lastParent;

RootCode::RootCode(quint32 fileType)
    : ParentCode(Root, QTextBlock(), nullptr), m_fileType(fileType)
{
}

RootCode::~RootCode()
{
    // The children belong to their lines; they only lose their parent.
    for (CodeNode* child : qAsConst(m_children))
        setParentOf(child, nullptr);
    m_children.clear();
}

unsigned RootCode::childCount() const
{
    return unsigned(m_children.size());
}

namespace {

// The line a node stands on; -1 off the document.
int lineOf(const CodeNode* node)
{
    return node->block().isValid() ? node->block().blockNumber() : -1;
}

} // namespace

int RootCode::childIndex(CodeNode* node) const
{
    // A child is listed once. A load adds its nodes last and a document's end drops them
    // first: those two are found without asking any line for its number.
    if (m_children.isEmpty())
        return -1;
    if (m_children.last() == node)
        return m_children.size() - 1;
    if (m_children.first() == node)
        return 0;
    // The children are in line order: a node on a line is found by its line number.
    const int line = lineOf(node);
    if (line >= 0) {
        int low = 0;
        for (int high = m_children.size(); low < high;) {
            const int middle = (low + high) / 2;
            if (lineOf(m_children.at(middle)) < line)
                low = middle + 1;
            else
                high = middle;
        }
        for (int row = low; row < m_children.size() && lineOf(m_children.at(row)) == line; ++row) {
            if (m_children.at(row) == node)
                return row;
        }
    }
    // A node whose line is gone, or one read while the order is being mended. New ones
    // mostly come last and the first ones go first as a text is replaced, so the search
    // runs from both ends.
    for (int front = 0, back = m_children.size() - 1; front <= back; ++front, --back) {
        if (m_children.at(front) == node)
            return front;
        if (m_children.at(back) == node)
            return back;
    }
    return -1;
}

CodeNode* RootCode::childAt(unsigned int row) const
{
    return m_children.isEmpty() ? nullptr : m_children.value(int(row));
}

void RootCode::insertChild(CodeNode* node, unsigned int row)
{
    detach(node);
    setParentOf(node, this);
    const int at = qMin(int(row), m_children.size());
    beginInsert(this, at);
    m_children.insert(at, node);
    endInsert();
}

void RootCode::removeChild(CodeNode* node)
{
    setParentOf(node, nullptr);
    const int row = childIndex(node);
    if (row < 0)
        return;
    beginRemove(this, row);
    m_children.removeAt(row);
    endRemove();
}

void RootCode::beginInsert(const ParentCode* parent, int row)
{
    beginInsertRows(parentIndex(parent), row, row);
}

void RootCode::endInsert()
{
    endInsertRows();
}

void RootCode::beginRemove(const ParentCode* parent, int row)
{
    s_lastParent = parentIndex(parent);
    beginRemoveRows(s_lastParent, row, row);
}

void RootCode::endRemove()
{
    endRemoveRows();
}

void RootCode::changed(const ParentCode* parent, int row, int role)
{
    // Finding the index costs a search per level: not worth it while no view follows.
    static const QMetaMethod dataChangedSignal = QMetaMethod::fromSignal(&QAbstractItemModel::dataChanged);
    if (!isSignalConnected(dataChangedSignal))
        return;
    const QModelIndex i = index(row, 0, parentIndex(parent));
    emit dataChanged(i, i, {role});
}

QModelIndex RootCode::nodeIndex(CodeNode* node) const
{
    ParentCode* p = node->parent();
    const int row = p ? p->childIndex(node) : 0;
    return createIndex(row < 0 ? 0 : row, 0, node);
}

QModelIndex RootCode::parentIndex(const ParentCode* node) const
{
    if (!node || node == static_cast<const ParentCode*>(this))
        return QModelIndex();
    return nodeIndex(const_cast<ParentCode*>(node));
}

bool RootCode::canParseCode() const
{
    // Asked for every line a parser reads.
    static const QString key = QLatin1String(KV::Names::parseCode);
    const CodeDocument* doc = document();
    return !doc || doc->option(key).toBool();
}

QModelIndex RootCode::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    CodeNode* node = parent.isValid() ? static_cast<CodeNode*>(parent.internalPointer())
                                      : const_cast<RootCode*>(this);
    if (!node->isValid())
        return QModelIndex();
    auto* p = dynamic_cast<ParentCode*>(node);
    CodeNode* child = p && unsigned(row) < p->childCount() ? p->childAt(unsigned(row)) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex RootCode::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto* node = static_cast<CodeNode*>(index.internalPointer());
    if (!node->isValid())
        return s_lastParent.isValid() ? s_lastParent : QModelIndex();
    ParentCode* p = node->parent();
    if (!p || p == static_cast<const ParentCode*>(this))
        return QModelIndex();
    return nodeIndex(p);
}

int RootCode::rowCount(const QModelIndex& parent) const
{
    if (parent.column() >= 1)
        return 0;
    if (!parent.isValid())
        return int(childCount());
    auto* node = static_cast<CodeNode*>(parent.internalPointer());
    if (!node->isValid())
        return 0;
    auto* p = dynamic_cast<ParentCode*>(node);
    return p ? int(p->childCount()) : 0;
}

int RootCode::columnCount(const QModelIndex&) const
{
    return 1;
}

bool RootCode::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant RootCode::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    auto* node = static_cast<CodeNode*>(index.internalPointer());
    if (!node->isValid() || !node->parent())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (node->type() == Frame) {
            auto* item = dynamic_cast<PropertyItem*>(node);
            const QString id = item ? item->property(QStringLiteral("Identifier")).toString() : QString();
            if (!id.isEmpty())
                return tr("Frame - %1").arg(id);
            return tr("Frame %1").arg(node->parent()->childIndex(node) + 1);
        }
        if (node->type() == Group || node->type() == Value || node->type() == Animation) {
            if (auto* named = dynamic_cast<NamedCode*>(node))
                return named->displayName();
        }
        return QVariant();
    }
    if (role == Qt::DecorationRole) {
        const CodeDocument* doc = document();
        return doc ? doc->nodeIcon(node) : QIcon();
    }
    return QVariant();
}

Qt::ItemFlags RootCode::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace KV
