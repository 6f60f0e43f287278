/*
 * Stacks a scroll area over a tab bar and reserves the top margin for a title that paintEvent()
 * draws. The wanted width lives in the content holder; fitWidth() turns the holder's size hint
 * into the panel's fixed width, so a width change shows only after it has run. Margin setters go
 * through changeMargin(), which keeps the resize margin wide enough to grab. A left press on that
 * margin starts a drag, moves then set the width, and the release ends it; a release in the title
 * strip without a drag emits titleClicked().
 */
#include "epanelwidget.h"

#include "widgets/econtainerwidget.h"
#include "widgets/everticalscrollarea.h"

#include "kv/core/interface.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>

namespace {

constexpr int defaultWidth = 240;
// The margin that widens the panel is at least this wide, so a pointer finds it.
constexpr int gripWidth = 5;

} // namespace

EPanelWidget::EPanelWidget(QWidget* parent)
    : QWidget(parent), m_content(new EContainerWidget), m_scrollArea(new EVerticalScrollArea(this)),
      m_tabs(new QTabBar(this))
{
    m_scrollArea->setWidget(m_content);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_tabs->hide();
    connect(m_tabs, &QTabBar::currentChanged, this, &EPanelWidget::currentTabChanged);
    connect(m_scrollArea, &EVerticalScrollArea::contentChanged, this, &EPanelWidget::fitWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
    layout->addWidget(m_tabs);
    setContentsMargins(2, titleHeight() + 2, 2, 2);
}

int EPanelWidget::titleHeight() const
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->scaleToDPI(30) : 30;
}

void EPanelWidget::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void EPanelWidget::addTab(const QString& text)
{
    m_tabs->addTab(text);
    m_tabs->show();
}

void EPanelWidget::removeTab(int index)
{
    m_tabs->removeTab(index);
    if (m_tabs->count() == 0)
        m_tabs->hide();
}

void EPanelWidget::setLayout(QLayout* layout)
{
    m_content->setLayout(layout);
    // The holder is as high as its current page: a page switch asks for a new size.
    if (auto* stack = qobject_cast<QStackedLayout*>(layout))
        connect(stack, &QStackedLayout::currentChanged, m_content, &QWidget::updateGeometry);
}

// Hides QWidget::width(): this is the laid-out content width, not the panel's, and it lags behind
// setWidth() until the next layout.
int EPanelWidget::width() const
{
    return std::max(m_content->width(), defaultWidth);
}

void EPanelWidget::setWidth(int width)
{
    m_content->setPreferredWidth(width == 0 ? defaultWidth : width);
}

void EPanelWidget::setResizeEdge(Qt::Edges edge)
{
    m_resizeEdge = edge;
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // over the grip.
    setMouseTracking(edge != Qt::Edges());
    QMargins margins = contentsMargins();
    if (edge & Qt::LeftEdge)
        margins.setLeft(std::max(margins.left(), gripWidth));
    if (edge & Qt::RightEdge)
        margins.setRight(std::max(margins.right(), gripWidth));
    setContentsMargins(margins);
}

void EPanelWidget::changeMargin(void (QMargins::*side)(int), int margin)
{
    QMargins margins = contentsMargins();
    (margins.*side)(margin);
    setContentsMargins(margins);
    // Applies the grip minimum again: with the right edge draggable, a right margin of 0 becomes
    // 5.
    setResizeEdge(m_resizeEdge);
}

bool EPanelWidget::onGrip(const QPoint& point) const
{
    const QMargins margins = contentsMargins();
    // QWidget::width() is the whole panel; the class's own width() would give the content's.
    return ((m_resizeEdge & Qt::LeftEdge) && point.x() < margins.left())
           || ((m_resizeEdge & Qt::RightEdge) && point.x() >= QWidget::width() - margins.right());
}

void EPanelWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onGrip(event->pos())) {
        // Global coordinates, because the panel may move under the pointer as it widens.
        m_dragX = event->globalPos().x();
        // The width asked for, not the one laid out yet.
        m_dragWidth = std::max(m_content->preferredWidth(), defaultWidth);
        return;
    }
    QWidget::mousePressEvent(event);
}

void EPanelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragX < 0) {
        setCursor(onGrip(event->pos()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Dragging the left edge to the left widens, the right edge to the right.
    const int moved = event->globalPos().x() - m_dragX;
    // From 300, a pointer going from x 1000 to 960 has moved -40: the left edge gives 340, the
    // right edge 260; 240 is the floor.
    const int widened = std::max(defaultWidth, m_dragWidth + ((m_resizeEdge & Qt::LeftEdge) ? -moved : moved));
    setWidth(widened);
    fitWidth();
    emit widthDragged(widened);
}

void EPanelWidget::setLeftMargin(int margin)
{
    changeMargin(&QMargins::setLeft, margin);
}

void EPanelWidget::setTopMargin(int margin)
{
    changeMargin(&QMargins::setTop, titleHeight() + margin);
}

void EPanelWidget::setRightMargin(int margin)
{
    changeMargin(&QMargins::setRight, margin);
}

void EPanelWidget::setBottomMargin(int margin)
{
    changeMargin(&QMargins::setBottom, margin);
}

void EPanelWidget::fitWidth()
{
    const QMargins margins = contentsMargins();
    // The scroll bar's width is counted whether it shows or not, so its coming and going doesn't
    // change the panel's width.
    setFixedWidth(margins.left() + margins.right() + m_scrollArea->frameWidth() + m_content->sizeHint().width()
                  + m_scrollArea->verticalScrollBar()->sizeHint().width());
}

void EPanelWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass gets no style sheet background unless it draws this itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QFont font = painter.font();
    font.setWeight(75);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const int strip = titleHeight();
    // The strip ends where the content begins: with a strip of 30 and a top margin of 32 it runs
    // from 2 to 32.
    painter.drawText(QRect(0, contentsMargins().top() - strip, rect().width(), strip), Qt::AlignCenter, m_title);
}

void EPanelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release that ends a drag returns here, so it never counts as a title click.
    if (m_dragX >= 0) {
        m_dragX = -1;
        return;
    }
    QWidget::mouseReleaseEvent(event);
    const int y = qRound(event->localPos().y());
    const int top = contentsMargins().top();
    if (y >= top - titleHeight() && y <= top)
        emit titleClicked();
}

void EPanelWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitWidth();
}
