#pragma once

#include <QStackedLayout>

// A stacked layout as large as its shown page: the hidden pages ask for no room, so a
// wide page the user does not look at never widens the window, nor does a tall one leave
// an empty tail to scroll over below a short one.
class EShownPageStack : public QStackedLayout
{
    Q_OBJECT

public:
    explicit EShownPageStack(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};
