#pragma once

#include "kv/kvglobal.h"

#include <QAbstractItemModel>
#include <QList>

namespace KV {

template<class D> struct ItemModelInfo;

// The core's item-model base.
class KV_EXPORT ItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ItemModel(QObject* parent = nullptr);
    ~ItemModel() override;

protected:
    // Brings a node list in line with a list of node descriptions, announcing the row
    // changes; defined in itemmodelinfo.h.
    template<class T, class D>
    void _updateNode(const QModelIndex& parent, T* parentNode, QList<T*>& current,
                     const QList<ItemModelInfo<D>>& wanted, bool deleteRemoved, bool notify,
                     bool merge);

private:
    template<class T, class D>
    void _fillNodes(const QModelIndex& parent, QList<T*>& current, const QList<ItemModelInfo<D>>& wanted,
                    int first, int last, bool deleteRemoved, bool notify);
};

} // namespace KV
