#include "elineedit.h"

#include <QKeyEvent>

void ELineEdit::keyPressEvent(QKeyEvent* event)
{
    // The line edit would take the keypad's Enter for Return here already; it acts once, on
    // its release.
    if (event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ELineEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Enter)
        emit returnPressed();
}
