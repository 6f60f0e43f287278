/*
 * Frees the selection models parented directly to a view or to one of its headers, sparing the one
 * in use at that moment, so the call belongs after the new model has been set.
 */
#include "staleselections.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace KV {

namespace {

void dropOwnStale(QAbstractItemView* view)
{
    const QList<QItemSelectionModel*> owned = view->findChildren<QItemSelectionModel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QItemSelectionModel* selection : owned) {
        if (selection != view->selectionModel())
            delete selection;
    }
}

} // namespace

void dropStaleSelections(QAbstractItemView* view)
{
    if (!view)
        return;
    dropOwnStale(view);
    for (QHeaderView* header : view->findChildren<QHeaderView*>(QString(), Qt::FindDirectChildrenOnly))
        dropOwnStale(header);
}

} // namespace KV
