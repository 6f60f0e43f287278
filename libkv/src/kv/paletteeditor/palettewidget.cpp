/*
 * Shows up to 256 colours as a grid in which entries can be selected, dragged to a new place and
 * stepped through an undo history. The history holds whole colour tables, and the palette object
 * works directly on the one currently shown. Its changing signal makes pushState copy that table
 * before the edit lands, and its changed signal repaints and is passed on to the owner. Each
 * change of the current state must therefore be followed by setTable, or edits would go to a table
 * that is not shown. Mouse handling turns points into indexes that callers check against the
 * colour count.
 */
#include "palettewidget.h"
#include "palettewidget_p.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

// The upper bound matters as well: without it the cast would turn 256 into 0.
unsigned char byteSize(int value)
{
    // A size of 0 would divide the hit test and the size hint by zero.
    return static_cast<unsigned char>(qBound(1, value, 255));
}

// Lightens a channel for the selection frame: 0 gives 128, 126 gives 254, and from 127 on the
// result is 255.
int contrast(int channel)
{
    return channel < 127 ? channel + 128 : 255;
}

} // namespace

PaletteWidgetPrivate::PaletteWidgetPrivate(PaletteWidget* widget) : palette(history[0]), q(widget)
{
    for (auto& state : history)
        std::fill(std::begin(state), std::end(state), RGBA(0, 0, 0, 255));
    // The changing signal has to arrive before the colours are altered, as pushState saves the old
    // state by moving the edit to a copy.
    connect(&palette, &PaletteObject::changing, this, &PaletteWidgetPrivate::internalPalChanging);
    connect(&palette, &PaletteObject::changed, this, &PaletteWidgetPrivate::internalPalChanged);
}

int PaletteWidgetPrivate::leftMargin() const
{
    // Centres the grid: a width of 200 with 16 columns of 12 pixels leaves a margin of 4. The
    // result is negative when the grid is wider than the widget.
    return (q->width() - columns * cellSize) / 2;
}

short PaletteWidgetPrivate::getColorIndex(QPoint point) const
{
    if (point.x() < 0 || point.y() < 0)
        return -1;
    // A point in the side margins counts as the nearest column. With 16 columns, cells of 12 and a
    // margin of 4, the point (30, 25) is column 2 in row 2, index 34.
    const int column = qBound(0, (point.x() - leftMargin()) / cellSize, columns - 1);
    const int row = point.y() / cellSize;
    // Points below the grid give indexes beyond the last colour, which callers must reject. The
    // cap keeps the value within a short.
    return static_cast<short>(std::min(row * columns + column, 32767));
}

void PaletteWidgetPrivate::clearSel()
{
    std::fill(std::begin(q->selection), std::end(q->selection), false);
}

// Makes a new current state that starts as a copy of the old one. States after the current one are
// dropped: at state 2 of 5, the copy becomes state 3, the count becomes 4 and nothing is left to
// redo.
void PaletteWidgetPrivate::pushState()
{
    // With nothing recorded, state 0 itself becomes the first state and the coming edit goes into
    // it, so that edit cannot be undone.
    if (count == 0) {
        count = 1;
    } else if (current == states - 1) {
        // In a full history the oldest state is given up and the rest move down by one, while
        // current stays at the last place.
        std::memmove(history[0], history[1], sizeof(history[0]) * (states - 1));
        count = states;
        std::copy(std::begin(history[states - 2]), std::end(history[states - 2]), history[states - 1]);
    } else {
        ++current;
        count = current + 1;
        std::copy(std::begin(history[current - 1]), std::end(history[current - 1]), history[current]);
    }
    // The palette object must be pointed at the copy before the edit is made, or the edit would
    // overwrite the state being kept.
    palette.setTable(shown());
}

void PaletteWidgetPrivate::internalPalChanging()
{
    // While locked, edits go into the current state without leaving an undo step.
    if (!locked)
        pushState();
}

void PaletteWidgetPrivate::internalPalChanged()
{
    q->update();
    emit q->changed();
}

void PaletteWidgetPrivate::paintColor(QPainter* painter, int x, int y, const RGBA& color, bool selected) const
{
    const int s = cellSize;
    const int h = s / 2;
    const QColor colour(color.red, color.green, color.blue, color.alpha);
    // A checkerboard shows through colours that are not fully opaque.
    if (color.alpha != 255) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::gray);
        painter->drawRect(x, y, h - 1, h - 1);
        painter->drawRect(x + h, y + h, h - 1, h - 1);
        painter->setBrush(Qt::white);
        painter->drawRect(x + h, y, h - 1, h - 1);
        painter->drawRect(x, y + h, h - 1, h - 1);
    }
    if (selected) {
        painter->setPen(colour);
        painter->setBrush(colour);
        // With a pen set, drawRect covers one pixel more than the given size, so s - 1 fills the
        // whole cell.
        painter->drawRect(x, y, s - 1, s - 1);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QColor(contrast(color.red), contrast(color.green), contrast(color.blue), 255));
        painter->drawRect(x + 2, y + 2, s - 5, s - 5);
        painter->setBrush(Qt::SolidPattern);
        return;
    }
    painter->setPen(QColor(128, 128, 128));
    painter->drawLine(x, y, x + s - 2, y);
    painter->drawLine(x, y, x, y + s - 2);
    painter->setPen(Qt::white);
    painter->drawLine(x, y + s - 1, x + s - 1, y + s - 1);
    painter->drawLine(x + s - 1, y, x + s - 1, y + s - 1);
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawRect(x + 1, y + 1, s - 3, s - 3);
}

PaletteWidget::PaletteWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<PaletteWidgetPrivate>(this))
{
    std::fill(std::begin(selection), std::end(selection), false);
    // Without tracking, move events arrive just while a button is held, and the colour tooltip
    // would not appear on hovering.
    setMouseTracking(true);
}

PaletteWidget::~PaletteWidget() = default;

void PaletteWidget::setCellSize(int size)
{
    d->cellSize = byteSize(size);
}

void PaletteWidget::setColumnCount(int columns)
{
    d->columns = byteSize(columns);
}

void PaletteWidget::setRedistributable(bool on)
{
    d->redistributable = on;
}

void PaletteWidget::setMultiSelect(bool on)
{
    d->multiSelect = on;
}

bool PaletteWidget::multiSelect() const
{
    return d->multiSelect;
}

void PaletteWidget::setSelect(bool on)
{
    d->select = on;
}

void PaletteWidget::lock()
{
    // This is a flag and not a counter, so a single unlock ends it however often lock was called.
    d->locked = true;
}

void PaletteWidget::unlock()
{
    d->locked = false;
}

bool PaletteWidget::isLocked() const
{
    return d->locked;
}

PaletteObject* PaletteWidget::palette()
{
    return &d->palette;
}

const PaletteObject* PaletteWidget::palette() const
{
    return &d->palette;
}

void PaletteWidget::setColorCount(unsigned short count)
{
    // The grid has 256 cells at most.
    d->colorCount = std::min<unsigned short>(count, 256);
    // Entries beyond a smaller count could otherwise stay selected without being visible.
    d->clearSel();
    updateGeometry();
}

void PaletteWidget::reset()
{
    if (d->locked)
        return;
    d->current = 0;
    // A count of 0 tells pushState that the next change belongs in state 0 instead of in a copy.
    d->count = 0;
    std::fill(std::begin(d->history[0]), std::end(d->history[0]), RGBA(0, 0, 0, 0));
    d->palette.setTable(d->shown());
    update();
}

// Keeps the colours now shown as the one remaining state. Unlike after reset, the count is 1, so
// the next edit gets a copy and can be undone back to here.
void PaletteWidget::flatten()
{
    if (d->locked)
        return;
    if (d->current != 0)
        std::copy(std::begin(d->history[d->current]), std::end(d->history[d->current]), d->history[0]);
    d->current = 0;
    d->count = 1;
    d->palette.setTable(d->shown());
    update();
}

void PaletteWidget::undo()
{
    if (d->locked || d->current == 0)
        return;
    // The count stays as it is, which is what lets redo return to this state until a new edit cuts
    // it off.
    --d->current;
    d->palette.setTable(d->shown());
    update();
    emit changed();
}

void PaletteWidget::redo()
{
    if (d->locked || d->current + 1 >= d->count)
        return;
    ++d->current;
    d->palette.setTable(d->shown());
    update();
    emit changed();
}

// The result 0 means either that entry 0 is selected or that nothing is.
unsigned char PaletteWidget::firstSelection() const
{
    const auto found = std::find(std::begin(selection), std::end(selection), true);
    return found == std::end(selection) ? 0 : static_cast<unsigned char>(found - std::begin(selection));
}

void PaletteWidget::clearSelection()
{
    d->clearSel();
    update();
}

QSize PaletteWidget::sizeHint() const
{
    // Rounds up so that a partly filled row counts: 20 colours in 16 columns give 35 / 16 = 2
    // rows.
    const int rows = (d->colorCount + d->columns - 1) / d->columns;
    return QSize(d->columns * d->cellSize, rows * d->cellSize);
}

QSize PaletteWidget::minimumSizeHint() const
{
    return QSize(192, 192);
}

void PaletteWidget::resizeEvent(QResizeEvent* event)
{
    const int w = event->size().width();
    const int h = event->size().height();
    if (d->redistributable) {
        d->columns = byteSize(w / d->cellSize);
    } else {
        // The columns stay and the cells adapt. The height is divided by the column count as well,
        // which fits a square grid: 200 by 160 with 16 columns gives 12 and 10, so the cells
        // become 10.
        int size = w / d->columns;
        if (h / d->columns < size)
            size = h / d->columns;
        d->cellSize = byteSize(size);
    }
    updateGeometry();
}

void PaletteWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Another button clears the pressed index, so it cannot begin a drag.
        d->pressed = -1;
        return;
    }
    const QPoint p = event->localPos().toPoint();
    d->pressed = d->getColorIndex(p);
    if (d->pressed >= 0 && d->pressed < d->colorCount)
        d->pressOffset = QPoint(p.x() % d->cellSize, p.y() % d->cellSize);
}

void PaletteWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint p = event->localPos().toPoint();
    const short i = d->getColorIndex(p);
    // A drag begins once the pointer is over a different cell, so a slight movement within the
    // cell still ends as a click.
    if (i != d->pressed && d->pressed >= 0 && d->pressed < d->colorCount) {
        d->dragPos = p;
        d->dragging = true;
        update();
        return;
    }
    if (i >= 0 && i < d->colorCount) {
        const RGBA& c = d->shown()[i];
        QToolTip::showText(event->globalPos(),
                           QStringLiteral("%1, %2, %3, %4").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha));
    }
}

void PaletteWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const short t = d->getColorIndex(event->localPos().toPoint());
    if (t >= 0 && t < d->colorCount) {
        if (d->dragging) {
            const short s = d->pressed;
            // The colours are moved directly in the table and not through the palette object, so
            // the undo step and the changed signal have to be supplied here.
            if (!d->locked)
                d->pushState();
            // Fetched after pushState, which may have made another table the current one.
            RGBA* colours = d->shown();
            const RGBA moved = colours[s];
            // The entries between the two places shift by one to close the gap. Moving index 3 to
            // 1 turns A B C D into A D B C, and moving 1 to 3 gives A C D B. The backward copy is
            // needed where the target overlaps the end of the source.
            if (t < s)
                std::copy_backward(colours + t, colours + s, colours + s + 1);
            else
                std::copy(colours + s + 1, colours + t + 1, colours + s);
            colours[t] = moved;
            update();
            emit changed();
            emit colorMoved(static_cast<unsigned short>(s), static_cast<unsigned short>(t));
        } else {
            // The selection is updated before colorClick is emitted, so receivers already see the
            // new one.
            if (d->select)
                clickSelect(t, event->button(), event->modifiers());
            emit colorClick(static_cast<unsigned short>(t), event->button());
        }
    }
    // Cleared for a release outside the colours too, which abandons the drag without changing
    // anything.
    d->dragging = false;
    d->pressed = -1;
    update();
}

// The modifiers must match exactly, so Ctrl and Shift together do nothing. Ctrl adds an entry but
// does not remove it; the right button does that. Shift selects from the highest selected entry to
// the clicked one: with 3 and 7 selected, a click on 10 leaves 7 to 10 selected, and a click on 2
// leaves 2 to 7.
void PaletteWidget::clickSelect(short t, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button == Qt::RightButton) {
        selection[t] = false;
        emit selectionChanged();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (modifiers == Qt::NoModifier) {
        d->clearSel();
        selection[t] = true;
        emit selectionChanged();
    } else if (modifiers == Qt::ControlModifier && d->multiSelect) {
        selection[t] = true;
        emit selectionChanged();
    } else if (modifiers == Qt::ShiftModifier && d->multiSelect) {
        int highest = -1;
        for (int i = d->colorCount - 1; i >= 0 && highest < 0; --i)
            if (selection[i])
                highest = i;
        // The highest entry has to be found before this, as clearing wipes it out.
        d->clearSel();
        // Shift on the highest selected entry itself leaves it selected alone.
        if (highest < 0 || highest == t) {
            selection[t] = true;
            emit selectionChanged();
        } else {
            std::fill(selection + std::min<int>(highest, t), selection + std::max<int>(highest, t) + 1, true);
            emit selectionChanged();
            emit multiColorClick();
        }
    }
}

void PaletteWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Reset before the signal, whose receiver may open a dialog, so that later movement cannot
    // start a drag.
    d->pressed = -1;
    const short i = d->getColorIndex(event->localPos().toPoint());
    if (i >= 0 && i < d->colorCount)
        emit colorDblClick(static_cast<unsigned short>(i));
}

void PaletteWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int m = d->leftMargin();
    const int s = d->cellSize;
    const bool floating = d->dragging && rect().contains(d->dragPos);
    for (int i = 0; i < d->colorCount && i < 256; ++i) {
        // The dragged colour leaves its cell empty while the pointer is inside the widget.
        if (floating && i == d->pressed)
            continue;
        d->paintColor(&painter, m + (i % d->columns) * s, (i / d->columns) * s, d->shown()[i], selection[i]);
    }
    // Drawn after the grid so that the dragged colour lies on top of the other cells.
    if (d->dragging && d->pressed >= 0 && d->pressed < 256)
        d->paintColor(&painter, m + d->dragPos.x() - d->pressOffset.x(), d->dragPos.y() - d->pressOffset.y(),
                      d->shown()[d->pressed], false);
}

} // namespace KV
