#pragma once

#include <QLabel>

// A label that reports a press of the left mouse button.
class EClickableLabel : public QLabel
{
    Q_OBJECT

public:
    EClickableLabel();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
