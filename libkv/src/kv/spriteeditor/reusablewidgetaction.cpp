/*
 * Lends one existing widget to whichever container asks for it, and unparents it instead of
 * deleting it when that container lets go.
 */
#include "reusablewidgetaction.h"

namespace KV {

ReusableWidgetAction::ReusableWidgetAction(QWidget* widget, QObject* parent) : QWidgetAction(parent), m_widget(widget)
{
}

ReusableWidgetAction::~ReusableWidgetAction()
{
    releaseWidget(m_widget);
}

QWidget* ReusableWidgetAction::createWidget(QWidget* parent)
{
    if (m_widget) {
        m_widget->setParent(parent);
        m_widget->show();
    }
    return m_widget;
}

void ReusableWidgetAction::deleteWidget(QWidget* widget)
{
    if (widget)
        widget->setParent(nullptr);
}

} // namespace KV
