#include "econtainerwidget.h"

#include <QStackedLayout>

EContainerWidget::EContainerWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

void EContainerWidget::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

namespace {

QWidget* currentPage(const QWidget* holder)
{
    auto* stack = qobject_cast<QStackedLayout*>(holder->layout());
    return stack ? stack->currentWidget() : nullptr;
}

} // namespace

QSize EContainerWidget::sizeHint() const
{
    const QWidget* page = currentPage(this);
    return QSize(m_preferredWidth, page ? page->sizeHint().height() : QWidget::sizeHint().height());
}

QSize EContainerWidget::minimumSizeHint() const
{
    const QWidget* page = currentPage(this);
    return QSize(m_preferredWidth, page ? page->minimumSizeHint().height() : QWidget::minimumSizeHint().height());
}
