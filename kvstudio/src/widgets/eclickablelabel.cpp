/*
 * Emits clicked() first and then hands every press, left or not, to QLabel.
 */
#include "eclickablelabel.h"

#include <QMouseEvent>

EClickableLabel::EClickableLabel() = default;

void EClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}
