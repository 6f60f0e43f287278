#pragma once

#include "kv/models/itemmodel.h"

#include <QList>

namespace KV {

// The wanted state of one node of a tree model with its sub-tree.
template<class D>
struct ItemModelInfo
{
    QList<ItemModelInfo<D>> children;
    D data;
};

// Hooks of the reconciliation, specialised per node type.
template<class T, class D> bool ItemNodeIsEqual(const T* node, const D& data);
template<class T, class D> T* ItemNodeData(const D& data, T* parent);
template<class T> QList<T*>& ItemNodeChilds(T* node);

// Brings current in line with wanted, keeping matched nodes (and their sub-trees) in place.
// A node not wanted from its row on is removed (deleted with deleteRemoved); wanted entries
// in front of a match are inserted before it, the rest appended; new nodes get their sub-trees
// at once. With notify the changes are announced as rows under parent (the appended run only
// with merge too; a new node's sub-tree never). With merge clear the existing nodes are not
// looked at: the whole list is appended.
template<class T, class D>
void ItemModel::_updateNode(const QModelIndex& parent, T* parentNode, QList<T*>& current,
                            const QList<ItemModelInfo<D>>& wanted, bool deleteRemoved,
                            bool notify, bool merge)
{
    int row = 0;
    if (merge) {
        while (row < current.size()) {
            int match = row;
            while (match < wanted.size() && !ItemNodeIsEqual<T, D>(current[row], wanted[match].data))
                ++match;
            if (match == wanted.size()) {
                if (notify)
                    beginRemoveRows(parent, row, row);
                T* removed = current.takeAt(row);
                if (notify)
                    endRemoveRows();
                if (deleteRemoved)
                    delete removed;
                continue;
            }
            if (match > row) {
                if (notify)
                    beginInsertRows(parent, row, match - 1);
                for (int i = row; i < match; ++i)
                    current.insert(i, ItemNodeData<T, D>(wanted[i].data, parentNode));
                if (notify)
                    endInsertRows();
                _fillNodes(parent, current, wanted, row, match, deleteRemoved, notify);
                row = match;
            }
            T* node = current[row];
            _updateNode(index(row, 0, parent), node, ItemNodeChilds<T>(node), wanted[row].children,
                        deleteRemoved, notify, true);
            ++row;
        }
    }
    if (row >= wanted.size())
        return;
    const int first = row;
    const bool announce = notify && merge;
    if (announce)
        beginInsertRows(parent, first, wanted.size() - 1);
    for (int i = first; i < wanted.size(); ++i)
        current.append(ItemNodeData<T, D>(wanted[i].data, parentNode));
    if (announce)
        endInsertRows();
    _fillNodes(parent, current, wanted, first, wanted.size(), deleteRemoved, notify);
}

// Gives the new nodes of rows first .. last - 1 their sub-trees, without announcing them.
template<class T, class D>
void ItemModel::_fillNodes(const QModelIndex& parent, QList<T*>& current, const QList<ItemModelInfo<D>>& wanted,
                           int first, int last, bool deleteRemoved, bool notify)
{
    for (int i = first; i < last; ++i) {
        T* node = current[i];
        _updateNode(index(i, 0, parent), node, ItemNodeChilds<T>(node), wanted[i].children,
                    deleteRemoved, notify, false);
    }
}

} // namespace KV
