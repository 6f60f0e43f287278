#pragma once

#include <QLineEdit>

// A line edit on which the keypad's Enter key acts like Return.
class ELineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
