// The side area, folding, the block highlight and the folded-block popup.

#include "kv/codeeditor/codeeditor_p.h"

#include "kv/codeeditor/blockshading.h"
#include "kv/codeeditor/codeeditorextraarea.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/code/codemark.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <climits>

namespace KV {

namespace {

// Numbers from 0 to 9 give 1, and 1000 gives 4.
int digitCount(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The result is always odd, so that the column has a middle pixel for the fold line: a line
// spacing of 16 gives 17, and 17 gives 19.
int foldingColumnWidth(int ls)
{
    return ls + ls % 2 + 1;
}

// The following block, or the next visible one when it is folded away.
QTextBlock nextShownBlock(const QTextBlock& block)
{
    // Hidden lines count no lines of their own, so the line number of the first hidden block
    // belongs to the next shown one.
    const QTextBlock next = block.next();
    if (!next.isValid() || next.isVisible())
        return next;
    return block.document()->findBlockByLineNumber(next.firstLineNumber());
}

} // namespace

int CodeEditorPrivate::extraAreaWidth(int* markWidth) const
{
    const QFontMetrics fm(extraArea->font());
    const int ls = fm.lineSpacing();
    int width = 4;
    if (formatting.lineNumbers)
        width = qMax(2, digitCount(q->blockCount())) * fm.horizontalAdvance(QLatin1Char('9')) + 4;
    int marks = 0;
    if (formatting.codeMarks) {
        width += ls;
        marks = ls;
    } else {
        width += 2;
    }
    if (formatting.foldingMarkers)
        width += foldingColumnWidth(ls);
    if (markWidth)
        *markWidth = marks;
    return width;
}

// A line without data counts as depth 0.
int CodeEditorPrivate::foldingIndent(const QTextBlock& block)
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    return data ? data->foldingIndent() : 0;
}

bool CodeEditorPrivate::headsBlock(const QTextBlock& block)
{
    const QTextBlock next = block.next();
    // The next line must have data of its own; until then no fold is offered here.
    return next.isValid() && CodeBlockData::testBlockData(next) && foldingIndent(next) > foldingIndent(block);
}

// Walks the shown blocks as the text painting does, so that each row lines up with its text. For
// each exposed row it draws the marks, the fold line and marker, the change bar and the line
// number.
void CodeEditorPrivate::extraAreaPaintEvent(QPaintEvent* e)
{
    QPainter painter(extraArea);
    QPalette pal = q->palette();
    // Keeps the colours the same whether or not the editor's window is active.
    pal.setCurrentColorGroup(QPalette::Active);
    const QFontMetrics fm(extraArea->font());
    const int ls = fm.lineSpacing();
    int markWidth = 0;
    extraAreaWidth(&markWidth);
    const int boxWidth = formatting.foldingMarkers ? foldingColumnWidth(ls) : 0;
    // The left edge of the folding column; marks and line numbers lie to the left of it.
    const int inner = extraArea->width() - boxWidth;
    const QRect rect = e->rect();

    painter.fillRect(rect, pal.color(QPalette::Base));
    painter.fillRect(rect.intersected(QRect(0, rect.top(), inner, rect.height())),
                     pal.color(QPalette::Base).darker(115));

    const bool shown = highlightBlocks.isShown();
    // The innermost range is the last one in open but the first one in close.
    const int begin = shown ? highlightBlocks.open.last() : -1;
    const int end = shown ? highlightBlocks.close.first() : -1;
    // When the range is folded its last line is not shown, so the fold line has to be closed off
    // on the header instead.
    const bool endVisible = shown && q->document()->findBlockByNumber(end).isVisible();
    const QTextCursor cursor = q->textCursor();
    const int revision = m_document ? m_document->savedRevision() : 0;

    QTextBlock block = q->firstVisibleBlock();
    qreal top = q->blockBoundingGeometry(block).translated(q->contentOffset()).top();
    while (block.isValid() && top <= rect.bottom()) {
        const qreal height = q->blockBoundingRect(block).height();
        const qreal bottom = top + height;
        const QTextBlock next = nextShownBlock(block);
        const int line = block.blockNumber();
        if (bottom >= rect.top()) {
            const CodeBlockData* data = CodeBlockData::testBlockData(block);
            if (formatting.foldingMarkers || formatting.codeMarks) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, false);
                if (formatting.codeMarks && data) {
                    int i = 0;
                    // Several marks on one line overlap, each shifted 2 pixels to the right of the
                    // one before.
                    for (CodeMark* mark : data->marks())
                        mark->icon().paint(&painter, QRect(2 * i++, int(top), ls - 1, ls - 1), Qt::AlignCenter);
                }
                if (line == markedLine)
                    m_lineMarkIcon.paint(&painter, QRect(0, int(top), ls - 1, ls - 1), Qt::AlignCenter);
                if (formatting.foldingMarkers) {
                    // The line starts half a box below the top of the header and stops half a box
                    // above the bottom of the last row, where a short tick closes it. A box of 17
                    // gives 8 pixels at either end and a tick of 4.
                    if (begin <= line && line <= end) {
                        const int x = inner - 1 + boxWidth / 2;
                        const int itop = qRound(top);
                        const int ibottom = qRound(bottom);
                        const bool closing = line == end || (line == begin && !endVisible);
                        const int y1 = itop + (line == begin ? boxWidth / 2 : 0);
                        const int y2 = ibottom - (closing ? boxWidth / 2 : 0);
                        painter.setPen(Qt::gray);
                        painter.drawLine(x, y1, x, y2);
                        if (closing)
                            painter.drawLine(x, y2, x + boxWidth / 4, y2);
                    }
                    if (headsBlock(block)) {
                        // A box of 17 gives an inset of 4 and a square of 9, which is also the
                        // smallest size that drawFoldingMarker uses.
                        const int s = boxWidth / 4;
                        drawFoldingMarker(&painter, QRect(inner + s, int(top) + s, 2 * s + 1, 2 * s + 1),
                                          block.next().isVisible());
                    }
                }
                painter.restore();
            }
            // The bar appears on lines whose revision differs from the saved one: dark green for a
            // negative revision, red otherwise.
            if (formatting.markChanges && m_document && block.revision() != revision) {
                painter.setPen(QPen(block.revision() < 0 ? Qt::darkGreen : Qt::red, 2));
                painter.drawLine(inner - 1, int(top), inner - 1, int(bottom) - 1);
            }
            if (formatting.lineNumbers) {
                const int position = block.position();
                // The compares are strict, so a selection that ends exactly at the start of a line
                // does not touch that line.
                const bool selected = cursor.hasSelection()
                    ? cursor.selectionStart() < position + block.length() && cursor.selectionEnd() > position
                    : cursor.position() == position;
                QColor color = pal.color(QPalette::WindowText);
                if (!selected)
                    color.setAlpha(100);
                painter.setPen(color);
                // The number is aligned to the right, with 4 pixels left free before the folding
                // column.
                painter.drawText(QRectF(markWidth, top, inner - markWidth - 4, height), Qt::AlignRight,
                                 QString::number(line + 1));
            }
        }
        block = next;
        top = bottom;
    }
}

void CodeEditorPrivate::drawFoldingMarker(QPainter* painter, const QRect& rect, bool expanded) const
{
    const int size = qMax(9, rect.width());
    // The pixmaps are loaded at the first call and then kept for all editors.
    static const QPixmap contract(QStringLiteral(":/kvl_icons/icons/contract.png"));
    static const QPixmap expand(QStringLiteral(":/kvl_icons/icons/expand.png"));
    painter->drawPixmap(QRect(rect.left(), rect.top(), size, size), expanded ? contract : expand);
}

// Handles presses, releases and moves in one place. Two fields carry the state between events:
// lineSelectionAnchor is the line where a drag over the line numbers began, and markPressLine the
// line pressed for a mark request; both are -1 when idle.
void CodeEditorPrivate::extraAreaMouseEvent(QMouseEvent* e)
{
    // Only the height of the mouse matters for finding the line, so x is set to 0.
    QTextCursor cursor = q->cursorForPosition(QPoint(0, e->pos().y()));
    int markWidth = 0;
    extraAreaWidth(&markWidth);
    const int ls = q->fontMetrics().lineSpacing();
    const bool inFolding = e->pos().x() > extraArea->width() - 1 - ls - ls % 2;
    const int line = cursor.blockNumber();

    // Hovering over the folding column picks the line under the mouse for the block highlight.
    // Elsewhere the text cursor's line is used if block highlighting is on; if not, -1 removes the
    // highlight.
    if (e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton && formatting.foldingMarkers) {
        const int old = highlightBlockNumber;
        highlightBlockNumber = -1;
        if (inFolding)
            highlightBlockNumber = line;
        else if (formatting.highlightBlocks)
            highlightBlockNumber = q->textCursor().blockNumber();
        // The first highlight waits 120 ms, so that passing over the area does not flash. Once one
        // is shown, it follows without delay.
        if (old != highlightBlockNumber)
            blockHighlightTimer.start(highlightBlocks.isShown() ? 0 : 120);
    }
    if (e->type() == QEvent::MouseMove) {
        const Qt::CursorShape shape = e->pos().x() <= markWidth ? Qt::PointingHandCursor : Qt::ArrowCursor;
        if (extraArea->cursor().shape() != shape)
            extraArea->setCursor(shape);
    }

    // Qt sends a double click in place of the second press, so both count as a press; otherwise
    // every other quick click would be lost.
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (press && e->button() == Qt::LeftButton) {
        if (inFolding) {
            if (!formatting.foldingMarkers)
                return;
            const QTextBlock block = cursor.block();
            // A folded header opens on a click anywhere in its row of the column. An open block is
            // folded by a click anywhere along its highlighted range.
            if (block.next().isValid() && !block.next().isVisible()) {
                q->toggleBlockVisible(block);
                moveCursorVisible(false);
            } else if (foldBox().contains(e->pos())) {
                // The list of headers cannot be empty here, because foldBox gives an empty
                // rectangle when no range is shown, and that contains no point.
                q->toggleBlockVisible(q->document()->findBlockByNumber(highlightBlocks.open.last()));
                moveCursorVisible(false);
            }
        } else if (formatting.lineNumbers && e->pos().x() > markWidth) {
            lineSelectionAnchor = line;
            QTextCursor selection = cursor;
            selection.setVisualNavigation(true);
            // Goes to the end of the line and then one step over the line break, so that the whole
            // line is selected. On the last line the second step has nowhere to go.
            selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            selection.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
            q->setTextCursor(selection);
        } else {
            // The press is only remembered; the request is sent on release.
            markPressLine = line;
        }
        return;
    }

    if (lineSelectionAnchor < 0) {
        // A mark is requested only if the button is released on the line where it was pressed. The
        // signal counts lines from 1.
        if (e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton && formatting.codeMarks
            && formatting.markRequests && markPressLine >= 0) {
            const int pressed = markPressLine;
            markPressLine = -1;
            if (pressed == line)
                emit q->markRequested(line + 1);
        }
        return;
    }

    if (e->type() == QEvent::MouseMove) {
        const QTextBlock anchor = q->document()->findBlockByNumber(lineSelectionAnchor);
        QTextCursor selection = cursor;
        selection.setVisualNavigation(true);
        if (line < lineSelectionAnchor) {
            selection.setPosition(anchor.next().isValid() ? anchor.next().position() : anchor.position()
                                                                                            + anchor.length() - 1);
            selection.setPosition(cursor.block().position(), QTextCursor::KeepAnchor);
        } else {
            // Dragging downwards anchors at the start of the pressed line and reaches past the end
            // of the line under the mouse.
            selection.setPosition(anchor.position());
            selection.setPosition(cursor.block().position(), QTextCursor::KeepAnchor);
            selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            selection.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        }
        // While the mouse is above or below the area, a timer keeps the selection growing. A timer
        // already running is left alone, so that further moves do not keep putting it off.
        const int y = e->pos().y();
        if (y >= 0 && y <= extraArea->height())
            autoScrollTimer.stop();
        else if (!autoScrollTimer.isActive())
            autoScrollTimer.start(100, q);
        q->setTextCursor(selection);
        return;
    }
    // During a drag, an event that is neither a left press nor a move, such as the release, ends
    // it.
    autoScrollTimer.stop();
    lineSelectionAnchor = -1;
}

// One step of scrolling while a drag is held outside the area. The mouse may be resting and send
// no events, so its position is read directly and a move is made up to extend the selection to the
// newly shown line.
void CodeEditorPrivate::autoScroll()
{
    const QPoint pos = extraArea->mapFromGlobal(QCursor::pos());
    const int height = extraArea->height();
    q->verticalScrollBar()->triggerAction(pos.y() < (height - 1) / 2 ? QAbstractSlider::SliderSingleStepSub
                                                                    : QAbstractSlider::SliderSingleStepAdd);
    // The left button is reported as held, so that the event counts as part of the drag and not as
    // hovering.
    QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    extraAreaMouseEvent(&move);
    // The interval is set anew at each step, because it depends on how far away the mouse is now.
    autoScrollTimer.start(CodeEditorExtraArea::autoScrollInterval(pos.y(), height), q);
}

void CodeEditorPrivate::extraAreaLeaveEvent(QEvent*)
{
    // A made-up move outside the folding column ends the hover, so that the highlight falls back
    // to the text cursor's line or goes away.
    QMouseEvent move(QEvent::MouseMove, QPoint(-1, -1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    extraAreaMouseEvent(&move);
}

void CodeEditorPrivate::blockHighlightTimeOut()
{
    HighlightBlocks result;
    QTextBlock block;
    if (highlightBlockNumber >= 0) {
        block = q->document()->findBlockByNumber(highlightBlockNumber);
        // On a header the search starts from its first inner line, so that the block it opens is
        // included.
        if (block.isValid() && block.next().isValid() && foldingIndent(block.next()) > foldingIndent(block))
            block = block.next();
    }
    QTextBlock closeBlock = block;
    while (block.isValid()) {
        const int level = foldingIndent(block);
        while (block.previous().isValid() && foldingIndent(block) >= level)
            block = block.previous();
        // The climb reached the first line of the document without finding a lesser depth, so
        // there is no further enclosing block.
        if (foldingIndent(block) == level)
            break;
        result.open.prepend(block.blockNumber());
        while (closeBlock.next().isValid() && foldingIndent(closeBlock.next()) >= level)
            closeBlock = closeBlock.next();
        result.close.append(closeBlock.blockNumber());
        // The shading begins at whichever of the header and the last line is indented less, so
        // that it covers both.
        result.indent.prepend(qMin(visualIndent(block), visualIndent(closeBlock)));
    }
    // Both areas are repainted only if the ranges really changed. With no line chosen the result
    // is empty, which clears the old highlight.
    if (result != highlightBlocks) {
        highlightBlocks = result;
        q->viewport()->update();
        extraArea->update();
    }
}

// Returns the x position of the first character that is not a space, in pixels rather than
// columns, so tabs count at their drawn width. Blank lines give 0.
int CodeEditorPrivate::visualIndent(const QTextBlock& block) const
{
    if (!block.isValid())
        return 0;
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace()) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + i);
            return q->cursorRect(cursor).x();
        }
    }
    return 0;
}

void CodeEditorPrivate::paintBlockShading(QPainter& painter)
{
    if (!formatting.blockShading || !highlightBlocks.isShown())
        return;
    const int count = highlightBlocks.indent.size();
    const int viewportWidth = q->viewport()->width();
    const int limit = q->viewport()->height() + 5;
    const QPointF offset = q->contentOffset();
    QTextBlock block = q->firstVisibleBlock();
    while (block.isValid()) {
        const QRectF r = q->blockBoundingGeometry(block).translated(offset);
        const int n = block.blockNumber();
        int depth = 0;
        for (int open : highlightBlocks.open)
            depth += open <= n ? 1 : 0;
        for (int close : highlightBlocks.close)
            depth -= close < n ? 1 : 0;
        // The layers are painted from the outside in, each over the last. Layer 0 spans the full
        // width; deeper ones start at their own indent and end 8 pixels further from the right
        // edge per level. The depth does not exceed the number of ranges, so the index into indent
        // stays valid.
        for (int i = 0; i <= depth; ++i) {
            const int v = i == 0 ? 0 : highlightBlocks.indent.at(i - 1);
            painter.fillRect(QRectF(r.left() + v, r.top(), viewportWidth - v - 8 * i, r.height()),
                             blockShadingColor(formatting.blockRangeColor, i, count));
        }
        if (r.bottom() > limit)
            break;
        block = nextShownBlock(block);
    }
}

// The strip of the folding column beside the innermost highlighted range, from the top of its
// header to the bottom of its last line. It is empty when no range is shown, so a hit test against
// it fails.
QRect CodeEditorPrivate::foldBox() const
{
    if (!highlightBlocks.isShown() || highlightBlockNumber < 0)
        return QRect();
    const QTextBlock first = q->document()->findBlockByNumber(highlightBlocks.open.last());
    const QTextBlock last = q->document()->findBlockByNumber(highlightBlocks.close.first());
    if (!first.isValid() || !last.isValid())
        return QRect();
    const int ls = q->fontMetrics().lineSpacing();
    const QPointF offset = q->contentOffset();
    const int top = int(q->blockBoundingGeometry(first).translated(offset).top());
    const int bottom = int(q->blockBoundingGeometry(last).translated(offset).bottom());
    const int left = extraArea->width() - 1 - ls - ls % 2;
    // A rectangle built from two corners includes both, hence the -1 on the right and at the
    // bottom.
    return QRect(QPoint(left, top), QPoint(extraArea->width() - 1, bottom - 1));
}

void CodeEditorPrivate::moveCursorVisible(bool ensureVisible)
{
    QTextCursor cursor = q->textCursor();
    // After folding, the cursor may sit in a hidden line. Moving up with visual navigation skips
    // hidden lines and brings it to a shown one.
    if (!cursor.block().isVisible()) {
        cursor.setVisualNavigation(true);
        cursor.movePosition(QTextCursor::Up);
        q->setTextCursor(cursor);
    }
    if (ensureVisible)
        q->ensureCursorVisible();
}

// Both the painting and the hit test take the box from here, so the area that reacts to the mouse
// is the one drawn. It stands a little to the right of the last layout line, which matters when
// the header is wrapped.
QRectF CodeEditorPrivate::collapsedMarkerBox(const QTextBlock& block, const QPointF& offset) const
{
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const qreal top = q->blockBoundingGeometry(block).translated(offset).top();
    const qreal x = line.naturalTextRect().right() - 1 + offset.x() + 12;
    const qreal width = q->fontMetrics().horizontalAdvance(QStringLiteral(" ... "));
    return QRectF(x, line.y() + top, width, line.height() - 1);
}

void CodeEditorPrivate::paintCollapsedMarkers(QPainter& painter, const QRect& clip)
{
    const QPointF offset = q->contentOffset();
    const QTextCursor cursor = q->textCursor();
    const QPalette& pal = q->palette();
    QTextBlock block = q->firstVisibleBlock();
    while (block.isValid()) {
        const QRectF r = q->blockBoundingGeometry(block).translated(offset);
        if (r.top() > clip.bottom())
            break;
        const QTextBlock next = block.next();
        // A shown block followed by a hidden one is the header of a collapsed block.
        if (block.isVisible() && r.bottom() >= clip.top() && next.isValid() && !next.isVisible()) {
            const QRectF box = collapsedMarkerBox(block, offset);
            painter.save();
            // The marker is drawn as selected when the selection covers the start of the first
            // hidden line.
            const bool selected = cursor.hasSelection() && cursor.selectionStart() <= next.position()
                && next.position() < cursor.selectionEnd();
            if (selected)
                painter.setBrush(pal.highlight());
            painter.setPen(Qt::gray);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // The half pixel shift puts the one-pixel outline onto whole pixels, and it is taken
            // back before the text is drawn.
            painter.translate(0.5, 0.5);
            painter.drawRoundedRect(box.adjusted(0, 0, 0, -1), 2, 2);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.translate(-0.5, -0.5);
            if (selected)
                painter.setPen(pal.color(QPalette::HighlightedText));
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("..."));
            painter.restore();
        }
        block = nextShownBlock(block);
    }
}

// Returns the header of the collapsed block whose marker is at the position, not the hidden line,
// or an invalid block. The box is written only on a hit.
QTextBlock CodeEditorPrivate::foldedBlockAt(const QPoint& pos, QRect* box) const
{
    const QPointF offset = q->contentOffset();
    const int height = q->viewport()->height();
    QTextBlock block = q->firstVisibleBlock();
    while (block.isValid()) {
        const QRectF r = q->blockBoundingGeometry(block).translated(offset);
        if (r.top() > height)
            break;
        const QTextBlock next = block.next();
        if (block.isVisible() && r.bottom() >= 0 && next.isValid() && !next.isVisible()) {
            const QRectF marker = collapsedMarkerBox(block, offset);
            if (marker.contains(pos)) {
                if (box)
                    *box = marker.toAlignedRect();
                return block;
            }
        }
        block = nextShownBlock(block);
    }
    return QTextBlock();
}

void CodeEditorPrivate::hoverFoldedBlock(const QPoint& pos)
{
    const QTextBlock b = foldedBlockAt(pos);
    // The popup is identified by its first hidden line, which is the number the text painting
    // compares with.
    const int n = b.isValid() ? b.next().blockNumber() : -1;
    if (n < 0) {
        clearVisibleFoldedBlock();
    } else if (n != visibleFoldedBlockNumber) {
        // The popup is only proposed here, and each move over the marker restarts the 40 ms wait,
        // so it opens once the mouse rests.
        suggestedFoldedBlockNumber = n;
        foldedBlockTimer.start(40, q);
    }
    // The flag makes sure that the cursor shape is set only on entering or leaving a marker.
    if (b.isValid() && !handCursor) {
        handCursor = true;
        q->viewport()->setCursor(Qt::PointingHandCursor);
    } else if (!b.isValid() && handCursor) {
        handCursor = false;
        q->viewport()->setCursor(Qt::IBeamCursor);
    }
}

// Turns the proposed popup into the visible one; the repaint then draws it. The timer would
// repeat, so it has to be stopped.
void CodeEditorPrivate::foldedBlockTimeOut()
{
    visibleFoldedBlockNumber = suggestedFoldedBlockNumber;
    suggestedFoldedBlockNumber = -1;
    foldedBlockTimer.stop();
    q->viewport()->update();
}

void CodeEditorPrivate::clearVisibleFoldedBlock()
{
    // Drops a popup that is still waiting as well, or it would open after the mouse has left.
    suggestedFoldedBlockNumber = -1;
    foldedBlockTimer.stop();
    if (visibleFoldedBlockNumber >= 0) {
        visibleFoldedBlockNumber = -1;
        q->viewport()->update();
    }
}

// Draws the hidden lines in a box over the text. The first pass measures them, since the frame has
// to be painted before any text, and the second pass draws them.
void CodeEditorPrivate::drawCollapsedBlockPopup(QPainter& painter, const QTextBlock& block, QPointF offset,
                                                const QRect& clip)
{
    const qreal margin = q->document()->documentMargin();
    qreal maxWidth = 0;
    qreal height = 0;
    // A hidden line has no height, so it is made visible for as long as it is measured or drawn.
    // Hiding it again also resets its line count to 0, on which the lookup of the next shown block
    // depends.
    auto show = [](QTextBlock b, bool visible) {
        b.setVisible(visible);
        if (!visible)
            b.setLineCount(0);
    };
    // Each line is hidden again within its own round. The loop ends at the first visible block,
    // which is where the folded part stops.
    for (QTextBlock b = block; b.isValid() && !b.isVisible(); b = b.next()) {
        show(b, true);
        const QTextLayout* layout = b.layout();
        height += q->blockBoundingRect(b).height();
        for (int i = 0; i < layout->lineCount(); ++i)
            maxWidth = qMax(maxWidth, layout->lineAt(i).naturalTextWidth() + 2 * margin);
        show(b, false);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(0.5, 0.5);
    painter.setPen(Qt::gray);
    painter.setBrush(q->palette().base());
    painter.drawRoundedRect(QRectF(offset, QSizeF(maxWidth, height)), 2, 2);
    painter.restore();
    for (QTextBlock b = block; b.isValid() && !b.isVisible(); b = b.next()) {
        show(b, true);
        b.layout()->draw(&painter, offset, QVector<QTextLayout::FormatRange>(), clip);
        // Taken while the line is still visible, because afterwards its height would be 0.
        const qreal h = q->blockBoundingRect(b).height();
        show(b, false);
        offset.ry() += h;
    }
}

// ---- the side area widget ----


CodeEditorExtraArea::CodeEditorExtraArea(CodeEditorPrivate& editorPrivate, QWidget* editor)
    : QWidget(editor), m_editor(editorPrivate)
{
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only with a button held, and the folding column could
    // not react to hovering.
    setMouseTracking(true);
}

QSize CodeEditorExtraArea::sizeHint() const
{
    // Only the width is meaningful here; the height is left at 0.
    return QSize(m_editor.extraAreaWidth(), 0);
}

int CodeEditorExtraArea::autoScrollInterval(int y, int height)
{
    // The distance outside the area, measured alike above and below. With a height of 200, both y
    // 220 and y -21 give 20, and so 4900 / 400 = 12 ms. Up to 7 pixels, and inside, where the
    // value is negative, the interval stays at 100 ms, which also avoids a division by zero.
    // Beyond 70 pixels the result is 0, as fast as the event loop allows.
    const int d = qMax(y, height - 1 - y) - height;
    return d > 7 ? 4900 / (d * d) : 4900 / 49;
}

void CodeEditorExtraArea::mousePressEvent(QMouseEvent* e)
{
    m_editor.extraAreaMouseEvent(e);
}

void CodeEditorExtraArea::mouseReleaseEvent(QMouseEvent* e)
{
    m_editor.extraAreaMouseEvent(e);
}

void CodeEditorExtraArea::mouseMoveEvent(QMouseEvent* e)
{
    m_editor.extraAreaMouseEvent(e);
}

void CodeEditorExtraArea::wheelEvent(QWheelEvent* e)
{
    // The viewport handles the wheel, so turning it over the side area scrolls the text.
    QCoreApplication::sendEvent(m_editor.q->viewport(), e);
}

void CodeEditorExtraArea::leaveEvent(QEvent* e)
{
    m_editor.extraAreaLeaveEvent(e);
}

void CodeEditorExtraArea::paintEvent(QPaintEvent* e)
{
    m_editor.extraAreaPaintEvent(e);
}

} // namespace KV
