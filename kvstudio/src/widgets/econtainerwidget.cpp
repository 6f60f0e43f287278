/*
 * Answers size queries from a preferred width and the current page of a stacked layout. Changing
 * the width only announces new geometry; whatever lays the holder out then asks for the hints
 * again.
 */
#include "econtainerwidget.h"

#include <QStackedLayout>

#include <algorithm>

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

// Null for no layout, another kind of layout or an empty stack; the callers then use QWidget's own
// hints.
QWidget* currentPage(const QWidget* holder)
{
    auto* stack = qobject_cast<QStackedLayout*>(holder->layout());
    return stack ? stack->currentWidget() : nullptr;
}

} // namespace

QSize EContainerWidget::sizeHint() const
{
    const QWidget* page = currentPage(this);
    return QSize(fittingWidth(page), page ? page->sizeHint().height() : QWidget::sizeHint().height());
}

QSize EContainerWidget::minimumSizeHint() const
{
    const QWidget* page = currentPage(this);
    return QSize(fittingWidth(page), page ? page->minimumSizeHint().height() : QWidget::minimumSizeHint().height());
}

int EContainerWidget::fittingWidth(const QWidget* page) const
{
    // Narrower than its page's minimum would squeeze the page's fields until their values
    // no longer show.
    const QSize minimum = page ? page->minimumSizeHint() : QWidget::minimumSizeHint();
    // With 240 preferred, a page minimum of 300 gives 300 and one of 180 gives 240.
    return std::max(m_preferredWidth, minimum.width());
}
