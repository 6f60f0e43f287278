/*
 * Draws and drives a strip of tick columns in which one tick is current. Mouse, keys and playback
 * all change currentTick, let reanchor bring it back into view and then emit tickChanged. Playback
 * is a timer whose interval is set anew after every step from what TimeLineClock returns, so late
 * steps are caught up. Mouse handling runs from press, which fixes dragMode, through move to
 * release, and is off during playback. Painting reads firstTick and visibleTicks, so these two
 * decide which ticks the columns stand for.
 */
#include "timelinewidget.h"

#include "kv/core/interface.h"
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelineclock.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace KV {

// Holds the state behind TimeLineWidget and the slots its two timers call; it emits the widget's
// signal through q.
class TimeLinePrivate : public QObject
{
    Q_OBJECT
public:
    explicit TimeLinePrivate(TimeLineWidget* q);

    TimeLineWidget* q;
    QList<TimeLine*> timeLines;
    unsigned ticksPerSecond = 60;
    int currentTick = 0;
    QElapsedTimer elapsed;
    QTimer timer;
    TimeLineClock clock;
    // 0 the label column or nothing, 1 the tick area, 2 the current-tick column.
    quint8 dragMode = 0;
    bool pressed = false;
    // Whole columns that fit right of the labels; set on resize, and zero or negative when the
    // widget is too narrow for one.
    int visibleTicks = 0;
    int firstTick = 0;
    int headerHeight = 20;
    int labelWidth = 125;
    int tickWidth = 6;
    int rowHeight = 30;
    // Ticks to move on each scrollTimer timeout, negative to the left; set while a drag is outside
    // the visible columns.
    int scrollStep = 0;
    QTimer scrollTimer;

    void reanchor();
    // Stores, re-anchors and emits when the tick differs or `force` is set.
    void moveTo(int tick, bool force);
    int tickAt(int x) const;
    quint8 hitTest(QPoint point) const;
    void updateCursor(QPoint point);
    void paintRuler(QPainter& painter) const;
    void paintRow(QPainter& painter, int row) const;

public slots:
    void moveTimeout();
    void timeStep();
};

TimeLinePrivate::TimeLinePrivate(TimeLineWidget* q) : q(q)
{
    timer.setInterval(16);
    scrollTimer.setInterval(250);
    connect(&scrollTimer, &QTimer::timeout, this, &TimeLinePrivate::moveTimeout);
}

// Turns pages instead of scrolling smoothly: the new first tick is the start of the current tick's
// page, rounded down to a multiple of 10. With 37 visible columns and tick 80, 80 - 80 % 37 is 74,
// so firstTick becomes 70. A tick still in view leaves firstTick alone.
void TimeLinePrivate::reanchor()
{
    // Before the first resize, or when not one column fits, the view counts as one column.
    const int visible = qMax(visibleTicks, 1);
    if (currentTick < firstTick || currentTick > firstTick + visibleTicks)
        firstTick = ((currentTick - currentTick % visible) / 10) * 10;
}

void TimeLinePrivate::moveTo(int tick, bool force)
{
    if (tick == currentTick && !force)
        return;
    // Both fields are set before the signal, so a slot that reads currentTick() or firstTick()
    // gets the new values. Repainting is left to the callers.
    currentTick = tick;
    reanchor();
    emit q->tickChanged(unsigned(tick));
}

int TimeLinePrivate::tickAt(int x) const
{
    // With firstTick 10, x = 143 gives 10 + (143 - 125) / 6 = 13. The clamp keeps points far to
    // the left from giving a negative tick, which would become huge as unsigned.
    return qMax(0, firstTick + (x - labelWidth) / tickWidth);
}

quint8 TimeLinePrivate::hitTest(QPoint point) const
{
    // The current column is tested first because it lies inside the tick area and would otherwise
    // count as 1. With tick 3 and firstTick 0 it covers x from 143 to 148.
    const int column = labelWidth + tickWidth * (currentTick - firstTick);
    if (point.x() >= column && point.x() < column + tickWidth)
        return 2;
    return point.x() > labelWidth ? 1 : 0;
}

void TimeLinePrivate::updateCursor(QPoint point)
{
    // The resize cursor shows that the column can be dragged, which is not possible during
    // playback.
    q->setCursor(!q->isPlaying() && hitTest(point) == 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

// Keeps scrolling while the pointer rests outside the columns, when no mouse move events come.
// View and tick shift by the same step, so the current column keeps its place on screen until a
// clamp at 0 takes hold.
void TimeLinePrivate::moveTimeout()
{
    firstTick = qMax(0, firstTick + scrollStep);
    moveTo(qMax(0, currentTick + scrollStep), false);
    q->update();
}

void TimeLinePrivate::timeStep()
{
    currentTick += 1;
    reanchor();
    emit q->tickChanged(unsigned(currentTick));
    q->update();
    // restart() returns the time since the previous step and begins the next measurement in one
    // call, so the time spent in slots and painting requests is counted too. The result replaces
    // the timer's interval for the coming step.
    const int next = clock.step(int(elapsed.restart()));
    timer.stop();
    timer.start(next);
}

void TimeLinePrivate::paintRuler(QPainter& painter) const
{
    painter.setPen(QPen(q->palette().color(QPalette::Current, QPalette::WindowText), 1));
    for (int i = firstTick; i < firstTick + visibleTicks; ++i) {
        // Half a tick width puts the mark in the middle of its column: tick 5 with firstTick 0 is
        // at 125 + 3 + 30 = 158.
        const int x = labelWidth + tickWidth / 2 + (i - firstTick) * tickWidth;
        if (i % 5 == 0) {
            painter.drawLine(x, headerHeight - 10, x, headerHeight - 1);
            painter.drawText(QRect(x - 20, 0, 40, headerHeight - 10), Qt::AlignCenter, QString::number(i));
        } else {
            painter.drawLine(x, headerHeight - 6, x, headerHeight - 1);
        }
    }
}

void TimeLinePrivate::paintRow(QPainter& painter, int row) const
{
    const QPalette& palette = q->palette();
    const int top = headerHeight + row * rowHeight;
    painter.setPen(palette.color(QPalette::Current, QPalette::Text));
    painter.drawText(QRect(8, top + 2, labelWidth - 16, rowHeight - 4), Qt::AlignCenter, timeLines[row]->name());
    const QColor window = palette.color(QPalette::Current, QPalette::Window);
    const QPen grid(window.darker(300));
    for (int i = 0; i < visibleTicks; ++i) {
        const int x = labelWidth + i * tickWidth;
        const QRect cell(x, top, tickWidth, rowHeight);
        TimeLine::Marker marker;
        painter.setPen(grid);
        if (!timeLines[row]->markerAtTick(unsigned(firstTick + i), marker)) {
            // Without a brush only the outline is drawn, so the bar of a marker further left stays
            // visible through this cell.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell);
            continue;
        }
        // The marker's own cell is not part of the bar: length 4 gives 18 pixels, while lengths 1
        // and -1 give zero or less and draw no bar.
        const int barWidth = (marker.length - 1) * tickWidth;
        if (barWidth > 0) {
            QLinearGradient fade(x + tickWidth, 0, x + tickWidth + barWidth, 0);
            fade.setColorAt(0, window);
            fade.setColorAt(1, marker.color);
            painter.setPen(Qt::NoPen);
            painter.setOpacity(0.33);
            painter.setBrush(fade);
            painter.drawRect(QRect(x + tickWidth, top, barWidth, rowHeight));
            // Opacity belongs to the painter, so it must be restored or the marker cell and all
            // later cells would be faint as well.
            painter.setOpacity(1.0);
            painter.setPen(grid);
        }
        painter.setBrush(marker.color);
        painter.drawRect(cell);
    }
}

TimeLineWidget::TimeLineWidget(QWidget* parent) : QWidget(parent), d(new TimeLinePrivate(this))
{
    setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
}

// Defined here because unique_ptr needs the complete TimeLinePrivate to delete it.
TimeLineWidget::~TimeLineWidget() = default;

void TimeLineWidget::addTimeLine(TimeLine* timeLine)
{
    const Interface* interface = Interface::instance();
    d->headerHeight = interface ? interface->scaleToDPI(20) : 20;
    d->timeLines << timeLine;
    // The height follows the number of rows: two rows under a 20 pixel header take 2 * 30 + 20 =
    // 80.
    setFixedHeight(d->timeLines.size() * d->rowHeight + d->headerHeight);
    show();
}

void TimeLineWidget::clearTimeLines()
{
    // Drops the pointers only; the rows stay with their owner. The current tick is kept.
    d->timeLines.clear();
    hide();
}

unsigned int TimeLineWidget::currentTick() const
{
    return unsigned(d->currentTick);
}

void TimeLineWidget::setCurrentTick(unsigned int tick, bool force)
{
    d->moveTo(int(tick), force);
    update();
}

unsigned int TimeLineWidget::ticksPerSecond() const
{
    return d->ticksPerSecond;
}

void TimeLineWidget::setTicksPerSecond(unsigned int ticks)
{
    d->ticksPerSecond = ticks;
    update();
}

void TimeLineWidget::play()
{
    // Disconnecting first keeps a second play() without stop() from connecting the slot twice,
    // which would advance two ticks per timeout.
    disconnect(&d->timer, &QTimer::timeout, d.get(), &TimeLinePrivate::timeStep);
    connect(&d->timer, &QTimer::timeout, d.get(), &TimeLinePrivate::timeStep);
    // The drift and the measured time of an earlier playback must not shape this one, so both
    // start afresh before the timer does.
    d->clock.reset();
    d->elapsed.start();
    d->timer.start();
    // Announces the starting tick at once; the first timeout already moves on to the next one.
    emit tickChanged(unsigned(d->currentTick));
}

void TimeLineWidget::stop()
{
    disconnect(&d->timer, &QTimer::timeout, d.get(), &TimeLinePrivate::timeStep);
    d->timer.stop();
}

bool TimeLineWidget::isPlaying() const
{
    // There is no separate flag: the timer's state is the playing state that the mouse and key
    // handlers test.
    return d->timer.isActive();
}

float TimeLineWidget::currentFPS() const
{
    return d->clock.fps();
}

int TimeLineWidget::firstTick() const
{
    return d->firstTick;
}

void TimeLineWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    d->paintRuler(painter);
    for (int row = 0; row < d->timeLines.size(); ++row)
        d->paintRow(painter, row);
    // Drawn last so that the line lies over ruler and rows. It is 2 pixels wide and centred in its
    // column: tick 3 with firstTick 0 gives x = 2 + 125 + 18 = 145.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::yellow);
    const int x = (d->tickWidth - 2) / 2 + d->labelWidth + (d->currentTick - d->firstTick) * d->tickWidth;
    painter.drawRect(QRect(x, 0, 2, height()));
}

void TimeLineWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A partly visible last column is not counted: a width of 725 gives (725 - 125) / 6 = 100.
    d->visibleTicks = (width() - d->labelWidth) / d->tickWidth;
}

void TimeLineWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isPlaying()) {
        // What was hit at the press decides the whole gesture. During playback pressed stays
        // false, so the later move and release do not change the tick.
        d->dragMode = d->hitTest(event->localPos().toPoint());
        d->pressed = true;
    }
    // A plain QWidget does not take focus on a click, and the arrow keys need it.
    setFocus(Qt::OtherFocusReason);
}

void TimeLineWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint point = event->localPos().toPoint();
    if (!d->pressed) {
        d->updateCursor(point);
        return;
    }
    if (d->dragMode != 2)
        return;
    const int tick = d->tickAt(point.x());
    const int right = d->firstTick + d->visibleTicks;
    if (tick < d->firstTick || tick > right) {
        // The step is the distance past the edge, so pulling further scrolls faster: with the
        // right limit at 100, tick 103 gives 3, and with firstTick 10, tick 8 gives -2. It is
        // renewed on every move, even while the timer runs.
        d->scrollStep = tick - (tick > right ? right : d->firstTick);
        if (!d->scrollTimer.isActive())
            d->scrollTimer.start();
        return;
    }
    d->scrollTimer.stop();
    d->moveTo(tick, false);
    update();
}

void TimeLineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    d->scrollTimer.stop();
    const QPoint point = event->localPos().toPoint();
    // A click in the tick area jumps on release, to the tick under the release point. A drag of
    // the current column has already moved the tick by then.
    if (d->pressed && d->dragMode == 1) {
        d->moveTo(d->tickAt(point.x()), false);
        update();
    }
    d->updateCursor(point);
    d->pressed = false;
}

void TimeLineWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (isPlaying())
        return;
    // The Left branch needs a tick of at least 1, so the current tick cannot fall below 0.
    if (event->key() == Qt::Key_Right)
        d->moveTo(d->currentTick + 1, false);
    else if (event->key() == Qt::Key_Left && d->currentTick >= 1)
        d->moveTo(d->currentTick - 1, false);
    else
        return;
    update();
}

} // namespace KV

#include "timelinewidget.moc"
