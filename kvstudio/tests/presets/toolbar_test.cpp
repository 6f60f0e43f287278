/*
 * Checks the list of tool bar items by itself and then how the manager transfers such a list to a
 * real QToolBar. The second argument of setItems() chooses between replacing the bar's actions
 * (false) and appending to them (true). Replacing also takes over the list's icon size, appending
 * does not, and in both modes the bar ends up hidden if it holds no action.
 */
#include "managers/toolbaritems.h"
#include "managers/toolbarmanager.h"

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class ToolBars : public ::testing::Test
{
protected:
    // Declared before the manager, which takes its address; members are destroyed in reverse
    // order, so the bar outlives it.
    QToolBar bar;
    KVS::ToolBarManager manager{&bar};
    QAction first{QStringLiteral("first"), nullptr};
    QAction second{QStringLiteral("second"), nullptr};
};

TEST_F(ToolBars, ItemListKeepsOrderDuplicatesAndSeparators)
{
    KVS::ToolBarItems items;
    EXPECT_EQ(items.iconSize(), 24);
    items.addAction(&first);
    // A null action stands for a separator and keeps its place in the list.
    items.addAction(nullptr);
    items.addAction(&first);
    ASSERT_EQ(items.actions().size(), 3);
    EXPECT_EQ(items[0], &first);
    EXPECT_EQ(items[1], nullptr);
    // An index past the end gives null, the same answer as for a separator.
    EXPECT_EQ(items[7], nullptr);
    EXPECT_TRUE(items.contains(&first));
    EXPECT_FALSE(items.contains(&second));
    items.clear();
    EXPECT_TRUE(items.actions().isEmpty());
}

TEST_F(ToolBars, ReplacingTakesTheIconSizeAndShowsOnlyAFilledList)
{
    KVS::ToolBarItems items(32);
    items.addAction(&first);
    items.addAction(nullptr);
    items.addAction(&second);
    manager.setItems(&items, false);
    ASSERT_EQ(bar.actions().size(), 3);
    EXPECT_EQ(bar.actions().at(0), &first);
    // The bar makes a separator action of its own for the null entry.
    EXPECT_TRUE(bar.actions().at(1)->isSeparator());
    EXPECT_EQ(bar.actions().at(2), &second);
    EXPECT_EQ(bar.iconSize(), QSize(32, 32));
    EXPECT_FALSE(bar.isHidden());

    KVS::ToolBarItems empty(16);
    manager.setItems(&empty, false);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_EQ(bar.iconSize(), QSize(16, 16));
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(ToolBars, NoListClearsAndHidesKeepingTheIconSize)
{
    KVS::ToolBarItems items(32);
    items.addAction(&first);
    manager.setItems(&items, false);
    manager.setItems(nullptr, false);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_TRUE(bar.isHidden());
    // Without a list there is no size to take, so the 32 of the previous list remains.
    EXPECT_EQ(bar.iconSize(), QSize(32, 32));
}

TEST_F(ToolBars, SeparatorsAloneShowTheToolBar)
{
    KVS::ToolBarItems items;
    items.addAction(nullptr);
    // Hidden beforehand so that the visible state checked below has to come from setItems().
    bar.hide();
    manager.setItems(&items, false);
    EXPECT_FALSE(bar.isHidden());
}

TEST_F(ToolBars, AppendingKeepsActionsIconSizeAndVisibility)
{
    KVS::ToolBarItems items(32);
    items.addAction(&first);
    manager.setItems(&items, false);

    KVS::ToolBarItems more(16);
    more.addAction(&second);
    manager.setItems(&more, true);
    EXPECT_EQ(bar.actions(), (QList<QAction*>{&first, &second}));
    EXPECT_EQ(bar.iconSize(), QSize(32, 32));

    // An empty or null list appends nothing, and the bar stays visible because it still holds two
    // actions.
    KVS::ToolBarItems empty;
    manager.setItems(&empty, true);
    EXPECT_FALSE(bar.isHidden());
    manager.setItems(nullptr, true);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.actions().size(), 2);
}

TEST_F(ToolBars, AppendingNothingToAnEmptyToolBarHidesIt)
{
    // Visibility follows what the bar holds after appending: nothing hides it, and the first
    // action brings it back.
    KVS::ToolBarItems empty;
    manager.setItems(&empty, true);
    EXPECT_TRUE(bar.isHidden());
    KVS::ToolBarItems items;
    items.addAction(&first);
    manager.setItems(&items, true);
    EXPECT_FALSE(bar.isHidden());
}

} // namespace
