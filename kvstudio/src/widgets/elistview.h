#pragma once

#include <QListView>

// The list view of list controls.
class EListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

    QSize sizeHint() const override { return QSize(192, 192); }
};
