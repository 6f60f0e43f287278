
/*
 * Exercises the alignment, layout and margin bindings of a preset script from Lua, then the tab
 * order pass over placed controls. The script tests run a snippet through the fixture, leave
 * results in Lua globals and read them back as strings with global(); layouts made by the script
 * are tracked in the fixture's destroyer. The tab order tests need no script: they fill the shared
 * list KVS::orderedWidgets() and let KVS::updateTabOrder() work it off.
 */
#include "presets/presetscript.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using PresetQt = PresetScript;

TEST_F(PresetQt, AlignmentConstantsCombineAndCannotBeChanged)
{
    ASSERT_TRUE(run("leftCentre = KV.Align.Left + KV.Align.VCenter\n"
                    "all = KV.Align.HCenter + KV.Align.Right + KV.Align.Top + KV.Align.Bottom"));
    // The sums are of Qt's alignment bits: Left 1 + VCenter 128 = 129, and HCenter 4 + Right 2 +
    // Top 32 + Bottom 64 = 102.
    EXPECT_EQ(global("leftCentre"), QStringLiteral("129"));
    EXPECT_EQ(global("all"), QStringLiteral("102"));
    EXPECT_FALSE(run("KV.Align.Left = 3"));
}

TEST_F(PresetQt, LayoutsWithoutParentHaveNoRoomAndBelongToTheDestroyer)
{
    ASSERT_TRUE(run("plain = KV.verticalLayout()\nspacing = plain.spacing\nmargin = plain.margin\n"
                    "roomy = KV.horizontalLayout(nil)\nroomySpacing = roomy.spacing\ngrid = KV.gridLayout()"));
    EXPECT_EQ(global("spacing"), QStringLiteral("0"));
    EXPECT_EQ(global("margin"), QStringLiteral("0"));
    // One entry each for plain, roomy and grid, in order of creation, so last() is the grid; the
    // assertion keeps last() off an empty list.
    ASSERT_EQ(destroyer.list.size(), 3);
    auto* grid = qobject_cast<QGridLayout*>(destroyer.list.last());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(grid->contentsMargins(), QMargins());
    // An explicit nil parent differs from no argument: roomy keeps the spacing of a default
    // QHBoxLayout, which depends on the style and so is measured here, while plain gets 0.
    QHBoxLayout defaults;
    EXPECT_EQ(global("roomySpacing"), QString::number(defaults.spacing()));
    destroyer.destroyAll();
    EXPECT_TRUE(destroyer.list.isEmpty());
}

TEST_F(PresetQt, ConstructorsTakeNoArgumentOrOneWidget)
{
    EXPECT_FALSE(run("KV.gridLayout(1, 2)"));
    EXPECT_FALSE(run("KV.verticalLayout(3)"));
    EXPECT_FALSE(run("KV.Layout.new()"));
    EXPECT_FALSE(run("KV.HorizontalLayout.new()"));
    // The refused calls leave no layout behind, and each of the four failed runs adds one error
    // text to boxes.
    EXPECT_TRUE(destroyer.list.isEmpty());
    EXPECT_EQ(boxes.size(), 4);
}

TEST_F(PresetQt, MarginsAreValuesAssignedBack)
{
    // box.margins hands out a copy: setting m.left to 9 leaves the box at 0, and the 9 arrives
    // once m is assigned back.
    ASSERT_TRUE(run("local box = KV.verticalLayout()\n"
                    "local m = box.margins\nm.left = 9\nbefore = box.margins.left\n"
                    "box.margins = m\nafter = box.margins.left\n"
                    "box.margins = KV.Margins.new(1, 2, 3, 4)\n"
                    "sides = box.margins.top .. ',' .. box.margins.right .. ',' .. box.margins.bottom\n"
                    "empty = KV.Margins.new().left\nbox.margin = 5\nmargin = box.margin"));
    EXPECT_EQ(global("before"), QStringLiteral("0"));
    EXPECT_EQ(global("after"), QStringLiteral("9"));
    EXPECT_EQ(global("sides"), QStringLiteral("2,3,4"));
    EXPECT_EQ(global("empty"), QStringLiteral("0"));
    EXPECT_EQ(global("margin"), QStringLiteral("5"));
    EXPECT_FALSE(run("KV.Margins.new(1, 2)"));
}

// The next widget after `widget` in the focus chain that takes the focus.
QWidget* nextFocusable(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    // The focus chain is a ring, so the walk ends at the starting widget when nothing else takes
    // the focus.
    while (next != widget && next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    return next;
}

TEST(TabOrder, ChainsFocusableControlsWithinEachContainerInPlacementOrder)
{
    QWidget first;
    QWidget second;
    auto* b = new QLineEdit(&first);
    auto* label = new QLabel(&first);
    auto* a = new QLineEdit(&first);
    auto* d = new QLineEdit(&second);
    auto* c = new QLineEdit(&second);
    // Placement order differs from creation order in both containers (b before a, d before c), so
    // a passing check cannot come from Qt's default chain.
    KVS::orderedWidgets() << a << label << b << c << d;
    KVS::updateTabOrder();
    EXPECT_EQ(nextFocusable(a), b);
    EXPECT_EQ(nextFocusable(c), d);
    EXPECT_TRUE(KVS::orderedWidgets().isEmpty());
}

TEST(TabOrder, AControlDeletedBeforeThePassDropsOut)
{
    QWidget container;
    auto* a = new QLineEdit(&container);
    auto* gone = new QLineEdit(&container);
    auto* b = new QLineEdit(&container);
    KVS::orderedWidgets() << a << gone << b;
    // The widget dies while still listed, so the pass has to skip its entry and link a straight to
    // b.
    delete gone;
    KVS::updateTabOrder();
    EXPECT_EQ(nextFocusable(a), b);
}

} // namespace
