/*
 * Shows the active action's tip at the event's global position; in other cases it passes an empty
 * text, which makes Qt hide the tip.
 */
#include "actiontooltip.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

namespace KV {

void followActionToolTip(const QEvent* event, const QAction* active, QWidget* widget)
{
    if (event->type() == QEvent::ToolTip && active && !active->toolTip().isEmpty()) {
        QToolTip::showText(static_cast<const QHelpEvent*>(event)->globalPos(), active->toolTip(),
                           widget);
        return;
    }
    QToolTip::showText(QPoint(), QString());
}

} // namespace KV
