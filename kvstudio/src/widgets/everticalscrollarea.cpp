/*
 * Sets up a frameless, transparent scroll area and reports changes of its content through
 * contentChanged().
 */
#include "everticalscrollarea.h"

#include <QEvent>

EVerticalScrollArea::EVerticalScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
}

bool EVerticalScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // QScrollArea::setWidget() installs the area as event filter on the widget, so its events
    // arrive here without further setup.
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
            emit contentChanged();
            break;
        default:
            break;
        }
    }
    // The base class needs the same events to fit its scroll bars to the content.
    return QScrollArea::eventFilter(watched, event);
}
