/*
 * Exercises the palette widget on its own: undo history, dragging, selecting and cell layout. The
 * fixture shows a widget of known size with a table in which every colour is distinct, so mouse
 * positions can be worked out from entry numbers and moved colours can be traced. Signal spies
 * count the announcements, and several are cleared or created midway so that only the step being
 * checked is counted.
 */
#include "kv/image/paletteobject.h"
#include "kv/paletteeditor/palettewidget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A widget of 192 x 192: 16 columns of 12-pixel cells, no margin.
struct WidgetFixture : testing::Test
{
    WidgetFixture()
    {
        widget.resize(192, 192);
        widget.show();
        // Red equals the index, so a colour found elsewhere tells which entry it came from.
        for (int i = 0; i < 256; ++i)
            base[i] = KV::RGBA(uchar(i), 0, 0, 255);
        widget.palette()->fromPalette(base);
    }

    // A point inside the cell, 5 pixels from its left and top edge. Entry 37 is in column 5 of row
    // 2, which gives (65, 29).
    static QPoint cell(int index) { return QPoint((index % 16) * 12 + 5, (index / 16) * 12 + 5); }
    KV::RGBA entry(int index) const { return widget.palette()->table()[index]; }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(&widget, button, mods, p);
    }
    void drag(int from, int to)
    {
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, cell(from));
        // Built by hand so that the move reports the left button as held, which is what makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, cell(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, cell(to));
    }
    std::vector<int> selected() const
    {
        std::vector<int> list;
        for (int i = 0; i < 256; ++i)
            if (widget.isSelected(uchar(i)))
                list.push_back(i);
        return list;
    }

    KV::PaletteWidget widget;
    KV::RGBA base[256];
};

} // namespace

TEST(PaletteWidget, StartsOpaqueBlackWithNothingToUndo)
{
    KV::PaletteWidget widget;
    EXPECT_EQ(widget.palette()->table()[7], KV::RGBA(0, 0, 0, 255));
    EXPECT_EQ(widget.sizeHint(), QSize(192, 192));
    QSignalSpy changes(&widget, &KV::PaletteWidget::changed);
    // The starting table is the only state, so there is nothing to go back to and no signal.
    widget.undo();
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(WidgetFixture, TwelveStatesGiveElevenUndoSteps)
{
    // After a reset the first table loaded becomes the starting state, so the undo below leaves it
    // in place.
    widget.reset();
    widget.palette()->fromPalette(base);
    widget.undo();
    EXPECT_EQ(entry(5), base[5]);
    for (int edit = 1; edit <= 13; ++edit)
        widget.palette()->setColor(uchar(0), KV::RGBA(0, uchar(edit), 0, 255));
    int undos = 0;
    // Created after the edits, so it counts only the steps undone. The base and 13 edits make 14
    // states, of which the last 12 stay: edits 2 to 13. From edit 13 back to edit 2 is 11 steps,
    // and the other 9 calls do nothing.
    QSignalSpy changes(&widget, &KV::PaletteWidget::changed);
    for (int i = 0; i < 20; ++i)
        widget.undo();
    undos = changes.count();
    EXPECT_EQ(undos, 11);
    // The oldest states are gone: the base and the first edit.
    EXPECT_EQ(entry(0), KV::RGBA(0, 2, 0, 255));
    widget.redo();
    EXPECT_EQ(entry(0), KV::RGBA(0, 3, 0, 255));
    // An edit after undo drops the redo states.
    widget.palette()->setColor(uchar(1), KV::RGBA(9, 9, 9, 255));
    // The edit above also emitted changed, so the count starts afresh before the redo.
    changes.clear();
    widget.redo();
    EXPECT_EQ(changes.count(), 0);
    // Flattened, the shown colours are the only state.
    widget.flatten();
    widget.undo();
    EXPECT_EQ(entry(1), KV::RGBA(9, 9, 9, 255));
    // Locked edits overwrite in place and undo is refused.
    widget.lock();
    // A locked edit adds no state, and flattening left just one, so there is still nothing to undo
    // after unlocking.
    widget.palette()->setColor(uchar(1), KV::RGBA(1, 1, 1, 255));
    widget.unlock();
    widget.undo();
    EXPECT_EQ(entry(1), KV::RGBA(1, 1, 1, 255));
}

TEST_F(WidgetFixture, DraggingAColourInsertsItAtTheDrop)
{
    QSignalSpy moves(&widget, &KV::PaletteWidget::colorMoved);
    QSignalSpy changes(&widget, &KV::PaletteWidget::changed);
    drag(3, 7);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toInt(), 3);
    EXPECT_EQ(moves.at(0).at(1).toInt(), 7);
    EXPECT_EQ(changes.count(), 1);
    // Dragging 3 to 7 closes the gap: entries 4 to 7 move down by one and the dragged colour takes
    // place 7. The whole move is one change, so one undo restores it.
    for (int i = 3; i <= 6; ++i)
        EXPECT_EQ(entry(i), base[i + 1]);
    EXPECT_EQ(entry(7), base[3]);
    widget.undo();
    drag(7, 3);
    // In the other direction, entries 3 to 6 move up by one to make room at 3.
    for (int i = 4; i <= 7; ++i)
        EXPECT_EQ(entry(i), base[i - 1]);
    EXPECT_EQ(entry(3), base[7]);
    // Released outside the grid: nothing moves.
    widget.undo();
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, cell(2));
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 300), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 300));
    EXPECT_EQ(entry(2), base[2]);
    // Still the two moves from the earlier drags; the one that ended below the grid added none.
    EXPECT_EQ(moves.count(), 2);
}

TEST_F(WidgetFixture, ClicksSelectByButtonAndModifier)
{
    QSignalSpy selections(&widget, &KV::PaletteWidget::selectionChanged);
    QSignalSpy multi(&widget, &KV::PaletteWidget::multiColorClick);
    int clicks = 0;
    QObject::connect(&widget, &KV::PaletteWidget::colorClick, [&clicks] { ++clicks; });
    click(cell(2));
    click(cell(4), Qt::LeftButton, Qt::ControlModifier);
    // The second Ctrl click on the same cell must not deselect it: Ctrl adds rather than toggles.
    click(cell(4), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
    selections.clear();
    click(cell(10), Qt::LeftButton, Qt::ShiftModifier);
    // Shift selects from the last clicked entry, 4, to 10 and drops entry 2, which lies outside
    // that range. The seven entries change with a single signal.
    EXPECT_EQ(selected(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(multi.count(), 1);
    widget.setMultiSelect(false);
    click(cell(10), Qt::RightButton);
    // The right button takes entry 10 out and leaves the rest, even with multiple selection off.
    EXPECT_EQ(selected(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    // Every press so far hit a cell, so all five count, whichever button or modifier was used.
    EXPECT_EQ(clicks, 5);
    EXPECT_EQ(widget.firstSelection(), 4);
    // Right of the last column: the row's last entry; below the last row: nothing.
    widget.setMultiSelect(true);
    widget.resize(240, 192);
    widget.setCellSize(12);
    // The 16 columns end at x = 192, so x = 239 is beyond them and is held to column 15 of the
    // first row.
    click(QPoint(239, 5));
    EXPECT_EQ(selected(), (std::vector<int>{15}));
    clicks = 0;
    selections.clear();
    // y is 239, while the 16 rows end at 192.
    click(QPoint(100, 191 + 12 * 4));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(selections.count(), 0);
}

TEST(PaletteWidget, LayoutKeepsCellsAndColumnsAtLeastOne)
{
    struct Case { bool redistributable; QSize size; int columns; int cell; QSize hint; };
    // Redistributable widgets keep the cell size and fit the columns: 100 / 12 gives 8 columns, so
    // 96 wide and 32 rows of 12, 384 high. Fixed ones keep 16 columns and shrink the cell: the
    // smaller of 100 / 16 and 80 / 16 is 5, so 80 by 80. At width 5 the first kind falls back to
    // one column and the second to cells of one pixel.
    const std::vector<Case> cases = {
        {true, {100, 80}, 16, 12, {96, 384}},
        {false, {100, 80}, 16, 12, {80, 80}},
        {true, {5, 80}, 16, 12, {12, 256 * 12}},
        {false, {5, 80}, 16, 12, {16, 16}},
    };
    for (const Case& c : cases) {
        KV::PaletteWidget widget;
        widget.setRedistributable(c.redistributable);
        widget.setColumnCount(c.columns);
        widget.setCellSize(c.cell);
        widget.resize(c.size);
        widget.show();
        QApplication::processEvents();
        EXPECT_EQ(widget.sizeHint(), c.hint) << c.size.width();
        widget.hide();
    }
    KV::PaletteWidget zero;
    zero.setCellSize(0);
    zero.setColumnCount(0);
    // Zero is raised to one for both values, so 256 cells of one pixel stand in a single column.
    EXPECT_EQ(zero.sizeHint(), QSize(1, 256));
    zero.setCellSize(300);
    // Still one column, so the width shows the cell size, which is capped at 255.
    EXPECT_EQ(zero.sizeHint().width(), 255);
}
