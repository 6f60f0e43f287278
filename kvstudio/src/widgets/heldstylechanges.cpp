#include "heldstylechanges.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Set on a widget whose notice waits for its polish.
const char* const heldKey = "kvHeldStyleChange";

} // namespace

HeldStyleChanges::HeldStyleChanges(QObject* parent) : QObject(parent) {}

HeldStyleChanges* HeldStyleChanges::instance()
{
    // The application owns it; a later application makes its own.
    static QPointer<HeldStyleChanges> held;
    if (!held)
        held = new HeldStyleChanges(QCoreApplication::instance());
    return held;
}

void HeldStyleChanges::hold()
{
    if (m_holds++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
}

void HeldStyleChanges::release()
{
    if (--m_holds == 0)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldStyleChanges::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || watched == m_replaying)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::StyleChange) {
        if (m_holds == 0 || widget->isVisible() || widget->testAttribute(Qt::WA_WState_Polished))
            return false;
        if (!widget->property(heldKey).toBool()) {
            widget->setProperty(heldKey, true);
            widget->installEventFilter(this);
        }
        return true;
    }
    if (event->type() != QEvent::Polish || !widget->property(heldKey).toBool())
        return false;
    widget->setProperty(heldKey, QVariant());
    widget->removeEventFilter(this);
    // The notice follows the polish, so that what the widget works out from its style
    // (row heights, margins) comes from the rules that hold where it now is.
    const QObject* outer = m_replaying;
    m_replaying = widget;
    QCoreApplication::sendEvent(widget, event);
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(widget, &change);
    m_replaying = outer;
    return true;
}
