#include "deferredpolish.h"

#include <QApplication>
#include <QWidget>

DeferredPolish::DeferredPolish()
{
    const QWidgetList existing = QApplication::allWidgets();
    m_before = QSet<QWidget*>(existing.cbegin(), existing.cend());
}

DeferredPolish::~DeferredPolish()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible() && !widget->testAttribute(Qt::WA_WState_Polished) && !m_before.contains(widget))
            QCoreApplication::removePostedEvents(widget, QEvent::PolishRequest);
    }
}
