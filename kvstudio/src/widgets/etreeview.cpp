/*
 * Keeps a tree's expanded items across model switches and row removals. The view asks the old
 * model to save its expanded state before the switch and the new one to restore it after; row
 * removals are bracketed in the same way, and single expansions go to the model by internal id. A
 * shared empty model stands in for none, and treeModel() hides it, so the state code skips it and
 * foreign models alike.
 */
#include "etreeview.h"

#include "kv/widgets/staleselections.h"

EmptyModel* EmptyModel::instance()
{
    static EmptyModel model;
    return &model;
}

QModelIndex EmptyModel::index(int row, int column, const QModelIndex& parent) const
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    Q_UNUSED(parent)
    return QModelIndex();
}

QModelIndex EmptyModel::parent(const QModelIndex& child) const
{
    Q_UNUSED(child)
    return QModelIndex();
}

int EmptyModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 0;
}

int EmptyModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant EmptyModel::data(const QModelIndex& index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return QVariant();
}

ETreeView::ETreeView(QWidget* parent) : QTreeView(parent)
{
    QTreeView::setModel(EmptyModel::instance());
    connect(this, &QTreeView::expanded, this, &ETreeView::expanded);
    connect(this, &QTreeView::collapsed, this, &ETreeView::collapsed);
}

KV::TreeModel* ETreeView::treeModel() const
{
    auto* shown = qobject_cast<KV::TreeModel*>(model());
    // Null also for models that are not a KV::TreeModel, since the cast fails.
    return shown == EmptyModel::instance() ? nullptr : shown;
}

void ETreeView::setModel(KV::TreeModel* model)
{
    // The cast picks the other overload; without it this one would call itself for ever.
    setModel(static_cast<QAbstractItemModel*>(model));
}

void ETreeView::setModel(QAbstractItemModel* model)
{
    if (KV::TreeModel* old = treeModel()) {
        // Before the switch, while the view still shows the old model's indexes.
        old->saveExpandedState(this);
        // Otherwise the old model would go on calling these slots, and setting it again would
        // connect them twice.
        disconnect(old, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ETreeView::beforeRowsChanged);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &ETreeView::afterRowsChanged);
    }
    QTreeView::setModel(model ? model : EmptyModel::instance());
    KV::dropStaleSelections(this);
    // Other models (the debugger's variables) are shown without the kept expanded items.
    KV::TreeModel* tree = treeModel();
    if (!tree)
        return;
    tree->restoreExpandedState(this);
    connect(tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ETreeView::beforeRowsChanged);
    connect(tree, &QAbstractItemModel::rowsRemoved, this, &ETreeView::afterRowsChanged);
}

// Runs while the rows still exist, so their expanded state can still be read from the view.
void ETreeView::beforeRowsChanged(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    if (KV::TreeModel* shown = treeModel())
        shown->saveExpandedState(this);
}

void ETreeView::afterRowsChanged(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    if (KV::TreeModel* shown = treeModel())
        shown->restoreExpandedState(this);
}

void ETreeView::expanded(const QModelIndex& index)
{
    if (KV::TreeModel* shown = treeModel())
        shown->itemExpanded(index.internalId());
}

void ETreeView::collapsed(const QModelIndex& index)
{
    if (KV::TreeModel* shown = treeModel())
        shown->itemCollapsed(index.internalId());
}
