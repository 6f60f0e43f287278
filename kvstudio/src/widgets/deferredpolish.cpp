/*
 * Records the widgets alive at construction; at destruction it drops the queued polish request of
 * each widget that is newer, hidden and unpolished.
 */
#include "deferredpolish.h"

#include "widgets/heldstylechanges.h"

#include <QApplication>
#include <QWidget>

DeferredPolish::DeferredPolish()
{
    const QWidgetList existing = QApplication::allWidgets();
    // Addresses only: they are compared, never followed, so widgets may be deleted meanwhile.
    m_before = QSet<QWidget*>(existing.cbegin(), existing.cend());
    HeldStyleChanges::instance()->hold();
}

DeferredPolish::~DeferredPolish()
{
    HeldStyleChanges::instance()->release();
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible() && !widget->testAttribute(Qt::WA_WState_Polished) && !m_before.contains(widget))
            QCoreApplication::removePostedEvents(widget, QEvent::PolishRequest);
    }
}
