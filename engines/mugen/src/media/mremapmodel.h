#pragma once

#include "kv/media/subitem.h"

#include <QAbstractTableModel>
#include <QVector>

// The remap table of a palette list: each row says that palettes with the source
// identifier are drawn with the palette of the destination identifier.
class MRemapModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct RemapItem
    {
        qint32 sourceGroup = 1;
        qint32 sourceIndex = 1;
        qint32 destinationGroup = 1;
        qint32 destinationIndex = 1;
    };

    // One row, 1,1 to 1,1.
    explicit MRemapModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // New rows are 1,1 to 1,1.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The destination of the first row whose source is id; id itself when none.
    KV::SubItem find(const KV::SubItem& id) const;

private:
    static qint32& cell(RemapItem& item, int column);

    QVector<RemapItem> m_items;
};
