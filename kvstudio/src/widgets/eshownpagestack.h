#pragma once

#include <QStackedLayout>

// A stacked layout as large as its shown page: the hidden pages ask for no room, so a
// wide page the user does not look at never widens the window.
class EShownPageStack : public QStackedLayout
{
    Q_OBJECT

public:
    explicit EShownPageStack(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
};
