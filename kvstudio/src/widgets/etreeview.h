#pragma once

#include "kv/models/treemodel.h"

#include <QTreeView>

// The placeholder model of tree views that show nothing: no rows, no columns.
class EmptyModel : public KV::TreeModel
{
    Q_OBJECT

public:
    // The one process-wide instance.
    static EmptyModel* instance();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// A tree view that keeps the expanded items of its tree model across row changes and
// model switches.
class ETreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ETreeView(QWidget* parent = nullptr);

    // Null shows the empty model; only a tree model keeps its expanded items.
    void setModel(KV::TreeModel* model);
    void setModel(QAbstractItemModel* model) override;

    QSize sizeHint() const override { return QSize(228, 192); }

private slots:
    void beforeRowsChanged(const QModelIndex& parent, int first, int last);
    void afterRowsChanged(const QModelIndex& parent, int first, int last);
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);

private:
    KV::TreeModel* treeModel() const;
};
