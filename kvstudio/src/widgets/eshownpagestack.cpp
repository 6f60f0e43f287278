#include "eshownpagestack.h"

#include <QWidget>

EShownPageStack::EShownPageStack(QWidget* parent) : QStackedLayout(parent)
{
    // Another page asks for another size.
    connect(this, &QStackedLayout::currentChanged, this, &QLayout::invalidate);
}

QSize EShownPageStack::sizeHint() const
{
    const QWidget* page = currentWidget();
    return page ? page->sizeHint().expandedTo(minimumSize()) : QStackedLayout::sizeHint();
}

QSize EShownPageStack::minimumSize() const
{
    const QWidget* page = currentWidget();
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize())
                : QStackedLayout::minimumSize();
}
