#include "elineedit.h"

#include <QKeyEvent>

void ELineEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Enter)
        emit returnPressed();
}
