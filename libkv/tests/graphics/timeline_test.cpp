// The timeline: step timing with drift, re-anchoring, keys, dragging and marker cells.
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelineclock.h"
#include "kv/graphics/timelinewidget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Row : public KV::TimeLine
{
public:
    QString name() const override { return QStringLiteral("row"); }
    bool markerAtTick(unsigned int tick, Marker& marker) const override
    {
        if (tick != markerTick)
            return false;
        marker.color = Qt::red;
        marker.length = length;
        return true;
    }
    unsigned markerTick = 2;
    int length = 1;
};

// 425 pixels: 50 tick columns after the 125-pixel label column.
struct ShownTimeLine
{
    ShownTimeLine()
    {
        widget.addTimeLine(&row);
        widget.resize(425, 60);
        widget.show();
    }
    Row row;
    KV::TimeLineWidget widget;
};

} // namespace

TEST(TimeLineClock, DriftAndFramesPerSecond)
{
    KV::TimeLineClock clock;
    clock.reset();
    // Late steps shorten the next intervals until the average is back at 16.67 ms.
    EXPECT_EQ(clock.step(20), 13);
    // Single precision: 16.666666 - 6.666667 falls just below 10.
    EXPECT_EQ(clock.step(20), 9);
    EXPECT_EQ(clock.step(10), 16);
    clock.reset();
    for (int i = 0; i < 49; ++i)
        clock.step(20);
    // 980 ms summed: still the starting 60.
    EXPECT_FLOAT_EQ(clock.fps(), 60.0f);
    clock.step(20);
    EXPECT_FLOAT_EQ(clock.fps(), 50.0f);
    // A step far too late never asks for a negative interval.
    EXPECT_EQ(clock.step(500), 0);
}

TEST(TimeLineWidget, StartsAtZeroAndPlays)
{
    KV::TimeLineWidget widget;
    EXPECT_EQ(widget.currentTick(), 0u);
    EXPECT_EQ(widget.firstTick(), 0);
    EXPECT_FALSE(widget.isHidden() && widget.isVisible());
    QSignalSpy ticks(&widget, &KV::TimeLineWidget::tickChanged);
    widget.play();
    widget.play();
    EXPECT_TRUE(widget.isPlaying());
    EXPECT_FLOAT_EQ(widget.currentFPS(), 60.0f);
    QTest::qWait(60);
    widget.stop();
    EXPECT_FALSE(widget.isPlaying());
    ASSERT_GE(ticks.count(), 2);
    // One connection only: each step moves one tick.
    EXPECT_EQ(widget.currentTick(), unsigned(ticks.count() - 2));
}

TEST(TimeLineWidget, ReanchorsByPages)
{
    ShownTimeLine shown;
    KV::TimeLineWidget& widget = shown.widget;
    widget.setCurrentTick(95);
    EXPECT_EQ(widget.firstTick(), 50);
    widget.setCurrentTick(50);
    EXPECT_EQ(widget.firstTick(), 50);
    // Before the first resize there are no columns: the view counts as one.
    KV::TimeLineWidget narrow;
    narrow.setCurrentTick(37);
    EXPECT_EQ(narrow.firstTick(), 30);
}

TEST(TimeLineWidget, KeysAndForcedTicks)
{
    ShownTimeLine shown;
    KV::TimeLineWidget& widget = shown.widget;
    QSignalSpy ticks(&widget, &KV::TimeLineWidget::tickChanged);
    QTest::keyClick(&widget, Qt::Key_Left);
    EXPECT_EQ(ticks.count(), 0);
    QTest::keyClick(&widget, Qt::Key_Right);
    ASSERT_EQ(ticks.count(), 1);
    EXPECT_EQ(ticks.at(0).at(0).toUInt(), 1u);
    widget.setCurrentTick(1);
    EXPECT_EQ(ticks.count(), 1);
    widget.setCurrentTick(1, true);
    EXPECT_EQ(ticks.count(), 2);
}

TEST(TimeLineWidget, ClickAndDragPastTheEdge)
{
    ShownTimeLine shown;
    KV::TimeLineWidget& widget = shown.widget;
    // A click in the tick area moves the tick there.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(125 + 6 * 7 + 2, 40));
    EXPECT_EQ(widget.currentTick(), 7u);
    // Dragging the current tick 10 columns past the right edge scrolls by 10 every 250 ms.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(125 + 6 * 7 + 2, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(125 + 6 * 60 + 2, 40), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    EXPECT_EQ(widget.currentTick(), 7u);
    QTest::qWait(380);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(125 + 6 * 60 + 2, 40));
    EXPECT_EQ(widget.firstTick(), 10);
    EXPECT_EQ(widget.currentTick(), 17u);
}

TEST(TimeLineWidget, MarkerCells)
{
    struct Case
    {
        int length;
        int fadedColumns;
    };
    for (const Case& c : {Case{1, 0}, Case{4, 3}, Case{-1, 0}}) {
        SCOPED_TRACE(c.length);
        ShownTimeLine shown;
        shown.row.length = c.length;
        const QImage image = shown.widget.grab().toImage();
        const int top = 20 + 10;
        // The cell of tick 2 is filled with the marker colour.
        EXPECT_EQ(image.pixelColor(125 + 12 + 3, top), QColor(Qt::red));
        // The faded bar differs from an empty cell far away.
        const QColor empty = image.pixelColor(125 + 6 * 30 + 3, top);
        for (int column = 1; column <= 4; ++column) {
            const QColor cell = image.pixelColor(125 + 12 + 6 * column + 3, top);
            EXPECT_EQ(cell != empty, column <= c.fadedColumns) << column;
        }
    }
}
