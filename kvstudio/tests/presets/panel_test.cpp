#include "widgets/epanelwidget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

void release(QWidget* widget, int y)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(10, y), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(SidePanel, StartsWithRoomForItsTitleAndNoTabs)
{
    EPanelWidget panel(nullptr);
    EXPECT_EQ(panel.titleHeight(), 30);
    EXPECT_EQ(panel.contentsMargins(), QMargins(2, 32, 2, 2));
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
    EXPECT_TRUE(panel.setProperty("topMargin", 5));
    EXPECT_TRUE(panel.setProperty("leftMargin", 7));
    EXPECT_TRUE(panel.setProperty("rightMargin", 8));
    EXPECT_TRUE(panel.setProperty("bottomMargin", 9));
    EXPECT_EQ(panel.contentsMargins(), QMargins(7, panel.titleHeight() + 5, 8, 9));
    EXPECT_EQ(panel.property("topMargin").toInt(), 0);
}

TEST(SidePanel, WidthNeverBelowTheDefault)
{
    EPanelWidget panel(nullptr);
    panel.setWidth(100);
    EXPECT_EQ(panel.width(), 240);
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

TEST(SidePanel, FixedWidthHoldsTheContentMarginsAndAScrollBar)
{
    EPanelWidget panel(nullptr);
    panel.show();
    auto* area = panel.findChild<QScrollArea*>();
    const int extra = 4 + area->frameWidth() + area->verticalScrollBar()->sizeHint().width();
    EXPECT_EQ(panel.minimumWidth(), 240 + extra);
    EXPECT_EQ(panel.maximumWidth(), 240 + extra);

    panel.setWidth(300);
    QApplication::processEvents();
    EXPECT_EQ(panel.minimumWidth(), 300 + extra);
    // Without a scroll bar to show, the content also takes the bar's room.
    EXPECT_EQ(panel.width(), area->widget()->width());
    EXPECT_GE(panel.width(), 300);
}

} // namespace
