/*
 * Shows a table without headers and shares out its width on each resize: columns 1 and 2 fit their
 * contents, column 0 gets the rest.
 */
#include "eissuesview.h"

#include "kv/widgets/staleselections.h"

#include <QHeaderView>
#include <QResizeEvent>

EIssuesView::EIssuesView(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
}

void EIssuesView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    KV::dropStaleSelections(this);
}

void EIssuesView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A resize can come before a model is set.
    if (!model() || model()->columnCount() < 3)
        return;
    resizeColumnToContents(1);
    resizeColumnToContents(2);
    // A width of 600 with columns of 120 and 40 leaves 600 - 120 - 40 - 8 = 432.
    setColumnWidth(0, event->size().width() - columnWidth(1) - columnWidth(2) - 8);
}
