/*
 * Exercises EPanelWidget without a main window: its title strip, tab bar, margins, width, scrolled
 * content and edge dragging. Mouse input is sent straight to the panel as built events, and
 * signals are read through QSignalSpy. A layout given to the panel lands on the widget inside its
 * QScrollArea, so the size tests fetch that holder and compare its hints with those of the current
 * page. The width is kept at 240 or more however it is set.
 */
#include "widgets/epanelwidget.h"
#include "widgets/eshownpagestack.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Sends a left-button release straight to the widget, without a press before it. No button is
// listed as held, since the released one is already up.
void release(QWidget* widget, int y)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(10, y), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(SidePanel, StartsWithRoomForItsTitleAndNoTabs)
{
    EPanelWidget panel(nullptr);
    EXPECT_EQ(panel.titleHeight(), 30);
    // QMargins takes left, top, right, bottom; the top is the 30 of the title plus the usual 2.
    EXPECT_EQ(panel.contentsMargins(), QMargins(2, 32, 2, 2));
    // The panel is never shown, so isVisible would be false in any case; isHidden tells whether
    // the bar itself is hidden.
    EXPECT_TRUE(panel.tabBar()->isHidden());
    EXPECT_EQ(panel.tabBar()->shape(), QTabBar::RoundedSouth);
}

TEST(SidePanel, TitleStripClicksEndOnTheTopMarginLine)
{
    EPanelWidget panel(nullptr);
    panel.resize(300, 400);
    QSignalSpy clicks(&panel, &EPanelWidget::titleClicked);
    const struct
    {
        int y;
        int clicks;
    } cases[] = {{32, 1}, {33, 0}, {2, 1}, {1, 0}, {15, 1}};
    // Releases count from y 2 to y 32, both included: 32 is the top margin, so 33 already lies in
    // the content, and 1 lies in the outer margin.
    for (const auto& entry : cases) {
        clicks.clear();
        release(&panel, entry.y);
        EXPECT_EQ(clicks.size(), entry.clicks) << entry.y;
    }
}

TEST(SidePanel, TabBarShowsWhileItHasTabs)
{
    EPanelWidget panel(nullptr);
    QSignalSpy changes(&panel, &EPanelWidget::currentTabChanged);
    panel.addTab(QStringLiteral("Editor"));
    panel.addTab(QStringLiteral("Project explorer"));
    EXPECT_FALSE(panel.tabBar()->isHidden());
    panel.tabBar()->setCurrentIndex(1);
    // last() needs a non-empty list, so the test stops here if no signal came. Adding tabs may
    // have emitted too, which is why only the last emission is read.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().first().toInt(), 1);
    panel.removeTab(0);
    EXPECT_FALSE(panel.tabBar()->isHidden());
    panel.removeTab(0);
    EXPECT_TRUE(panel.tabBar()->isHidden());
    panel.addTab(QStringLiteral("Again"));
    EXPECT_FALSE(panel.tabBar()->isHidden());
}

TEST(SidePanel, MarginPropertiesAreWriteOnlyAndTheTopOneKeepsTheTitle)
{
    EPanelWidget panel(nullptr);
    // setProperty returns true only for a property the class declares; for an unknown name it
    // would add a dynamic one and return false.
    EXPECT_TRUE(panel.setProperty("topMargin", 5));
    EXPECT_TRUE(panel.setProperty("leftMargin", 7));
    EXPECT_TRUE(panel.setProperty("rightMargin", 8));
    EXPECT_TRUE(panel.setProperty("bottomMargin", 9));
    // The top margin is added to the title height, 30 + 5 = 35, while the other three are taken as
    // given.
    EXPECT_EQ(panel.contentsMargins(), QMargins(7, panel.titleHeight() + 5, 8, 9));
    // Reading a property without a getter yields an invalid QVariant, which converts to 0 and not
    // to the 5 set above.
    EXPECT_EQ(panel.property("topMargin").toInt(), 0);
}

TEST(SidePanel, WidthNeverBelowTheDefault)
{
    EPanelWidget panel(nullptr);
    panel.setWidth(100);
    EXPECT_EQ(panel.width(), 240);
    // Zero is raised to the default like any other small width, and the content's hint follows it.
    panel.setWidth(0);
    auto* holder = panel.findChild<QScrollArea*>()->widget();
    EXPECT_EQ(holder->sizeHint().width(), 240);
}

TEST(SidePanel, ThePageThatNeedsMoreRoomWidensTheContent)
{
    EPanelWidget panel(nullptr);
    auto* stack = new QStackedLayout;
    panel.setLayout(stack);
    auto* wide = new QLabel(QStringLiteral("wide"));
    wide->setMinimumWidth(400);
    stack->addWidget(new QWidget);
    stack->addWidget(wide);
    QWidget* holder = panel.findChild<QScrollArea*>()->widget();
    // The first page added becomes the current one, so the wide page does not count yet.
    EXPECT_EQ(holder->sizeHint().width(), 240);
    stack->setCurrentIndex(1);
    EXPECT_EQ(holder->sizeHint().width(), 400);
    EXPECT_EQ(holder->minimumSizeHint().width(), 400);
}

TEST(SidePanel, LayoutGoesToTheContentAndTheCurrentPageSetsItsHeight)
{
    EPanelWidget panel(nullptr);
    auto* panelLayout = panel.layout();
    auto* stack = new QStackedLayout;
    panel.setLayout(stack);
    // setLayout hands the layout to the scrolled holder; the panel keeps the layout that carries
    // its own parts.
    EXPECT_EQ(panel.layout(), panelLayout);
    QWidget* holder = panel.findChild<QScrollArea*>()->widget();
    EXPECT_EQ(holder->layout(), stack);

    auto* small = new QWidget;
    small->setMinimumHeight(10);
    auto* tall = new QLabel(QStringLiteral("tall"));
    tall->setMinimumHeight(500);
    stack->addWidget(small);
    stack->addWidget(tall);
    stack->setCurrentIndex(0);
    EXPECT_EQ(holder->minimumSizeHint().height(), small->minimumSizeHint().height());
    stack->setCurrentIndex(1);
    EXPECT_EQ(holder->minimumSizeHint().height(), tall->minimumSizeHint().height());
    EXPECT_EQ(holder->sizeHint().height(), tall->sizeHint().height());
    EXPECT_EQ(holder->sizeHint().width(), 240);
}

// A page of wrapped text, its height following its width.
QWidget* wrappedPage(int words)
{
    auto* page = new QWidget;
    auto* text = new QLabel(QStringLiteral("wrapped ").repeated(words), page);
    text->setWordWrap(true);
    (new QVBoxLayout(page))->addWidget(text);
    // The page is returned without a parent; the stack it is added to gives it one. Its layout
    // passes on the label's height-for-width.
    return page;
}

// Below a short page whose height follows its width, a taller hidden one leaves no empty
// tail to scroll over.
TEST(SidePanel, TheShownPageAloneSetsHowFarItScrolls)
{
    EPanelWidget panel(nullptr);
    auto* stack = new EShownPageStack(nullptr);
    panel.setLayout(stack);
    QWidget* small = wrappedPage(2);
    QWidget* tall = wrappedPage(400);
    ASSERT_TRUE(small->hasHeightForWidth());
    stack->addWidget(small);
    stack->addWidget(tall);
    panel.resize(300, 400);
    panel.show();
    QScrollBar* bar = panel.findChild<QScrollArea*>()->verticalScrollBar();
    // The short page comes again after the tall one, so a scroll range left over from the tall
    // page would be noticed.
    for (int page : {0, 1, 0}) {
        stack->setCurrentIndex(page);
        // Layout changes are carried out by posted events, so they must run before the bar's range
        // is read.
        QApplication::processEvents();
        if (page == 0)
            EXPECT_EQ(bar->maximum(), 0) << "the short page fits";
        else
            EXPECT_GT(bar->maximum(), 0) << "the wrapped text scrolls";
    }
}

TEST(SidePanel, FixedWidthHoldsTheContentMarginsAndAScrollBar)
{
    EPanelWidget panel(nullptr);
    panel.show();
    auto* area = panel.findChild<QScrollArea*>();
    // The 4 is the left and right margin of 2 each; the frame and the scroll bar's width are added
    // so that the content still gets its full 240.
    const int extra = 4 + area->frameWidth() + area->verticalScrollBar()->sizeHint().width();
    EXPECT_EQ(panel.minimumWidth(), 240 + extra);
    // Equal minimum and maximum widths fix the panel's width against its surroundings.
    EXPECT_EQ(panel.maximumWidth(), 240 + extra);

    panel.setWidth(300);
    QApplication::processEvents();
    EXPECT_EQ(panel.minimumWidth(), 300 + extra);
    // Without a scroll bar to show, the content also takes the bar's room.
    EXPECT_EQ(panel.width(), area->widget()->width());
    EXPECT_GE(panel.width(), 300);
}

} // namespace

namespace {

// Dragging the margin that faces the editor area widens the panel; the margin is wide
// enough to find, and a drag never makes the panel narrower than its default.
TEST(SidePanel, DraggingTheInnerMarginWidensThePanel)
{
    EPanelWidget panel(nullptr);
    panel.setResizeEdge(Qt::LeftEdge);
    // The press below lands at x 2, so the edge margin has to be wide enough to take it.
    EXPECT_GE(panel.contentsMargins().left(), 5);
    panel.setWidth(300);
    panel.show();
    QSignalSpy dragged(&panel, &EPanelWidget::widthDragged);
    // The global position is worked out anew for each event, since the panel's width may have
    // changed in between. As in real input, a move names no button of its own and lists the held
    // ones in buttons.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 100), QPointF(panel.mapToGlobal(QPoint(x, 100))),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&panel, &event);
    };
    send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    // From x 2 to x -98 is 100 to the left, which on a left edge widens the panel: 300 + 100 =
    // 400.
    send(QEvent::MouseMove, -98, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, -98, Qt::NoButton);
    ASSERT_EQ(dragged.count(), 1);
    EXPECT_EQ(dragged.last().at(0).toInt(), 400);
    QApplication::processEvents();
    EXPECT_GE(panel.width(), 400);
    send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    // This goes 498 to the right, which would take the width of 400 below zero, so the default of
    // 240 is reported.
    send(QEvent::MouseMove, 500, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 500, Qt::NoButton);
    EXPECT_EQ(dragged.last().at(0).toInt(), 240);

    // A panel without an edge to drag keeps its width.
    EPanelWidget fixed(nullptr);
    QSignalSpy none(&fixed, &EPanelWidget::widthDragged);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&fixed, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(-50, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&fixed, &move);
    EXPECT_EQ(none.count(), 0);
}

} // namespace
