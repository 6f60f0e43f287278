#include "kv/spriteeditor/reusablewidgetaction.h"

#include <QLabel>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

// The widget moves into each toolbar that shows it and survives the toolbar's rebuilds.
TEST(ReusableWidgetAction, TheWidgetOutlivesToolbarRebuilds)
{
    auto widget = std::make_unique<QLabel>(QStringLiteral("options"));
    QPointer<QLabel> watched(widget.get());
    QToolBar bar;
    auto* action = new KV::ReusableWidgetAction(widget.get(), &bar);
    bar.addAction(action);
    EXPECT_EQ(widget->parentWidget(), &bar);
    bar.clear();
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(widget->parentWidget(), nullptr);
    QToolBar other;
    other.addAction(new KV::ReusableWidgetAction(widget.get(), &other));
    EXPECT_EQ(widget->parentWidget(), &other);
    other.clear();
    EXPECT_FALSE(watched.isNull());
    // A toolbar that goes away leaves the widget alone too.
    {
        QToolBar last;
        last.addAction(new KV::ReusableWidgetAction(widget.get(), &last));
        EXPECT_EQ(widget->parentWidget(), &last);
    }
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(widget->parentWidget(), nullptr);
}
