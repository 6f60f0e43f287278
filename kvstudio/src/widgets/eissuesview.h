#pragma once

#include <QTableView>

// The issues table of the bottom panel: the current project's messages, whole rows
// selected, no headers. The message text takes the width the file and line columns leave.
class EIssuesView : public QTableView
{
    Q_OBJECT

public:
    explicit EIssuesView(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
