/*
 * Answers its size queries from the current page alone and falls back to QStackedLayout's answer
 * when there is none. A page switch invalidates the layout, so the sizes are asked for anew.
 */
#include "eshownpagestack.h"

#include <QWidget>

#include <algorithm>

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
    // The page's maximum wins: a hint of 300 with a maximum of 250 gives 250.
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize())
                : QStackedLayout::minimumSize();
}

bool EShownPageStack::hasHeightForWidth() const
{
    const QWidget* page = currentWidget();
    return page ? page->hasHeightForWidth() : QStackedLayout::hasHeightForWidth();
}

int EShownPageStack::heightForWidth(int width) const
{
    const QWidget* page = currentWidget();
    // A page without height for width answers -1, so the minimum height is used.
    return page ? std::max(page->heightForWidth(width), minimumSize().height()) : QStackedLayout::heightForWidth(width);
}
