// Painting of the text area.

#include "kv/codeeditor/codeeditor.h"

#include "kv/codeeditor/codeeditor_p.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace KV {

namespace {

using Selections = QVector<QTextLayout::FormatRange>;

// Syntax-message underlines and the user's selection are drawn over the other ranges.
bool drawnOnTop(const QTextCharFormat& format)
{
    // A format that has an underline but also sets a foreground or background brush counts as an
    // ordinary range and is drawn with the lower ones.
    return format.underlineStyle() != QTextCharFormat::NoUnderline && !format.hasProperty(QTextFormat::ForegroundBrush)
        && !format.hasProperty(QTextFormat::BackgroundBrush);
}

// The box of an overwrite cursor at `column` of `line`.
QRectF overwriteBox(const QTextBlock& block, const QTextLine& line, int column, const QPointF& offset,
                    const QFontMetricsF& fm)
{
    const qreal x = line.cursorToX(column);
    const QString text = block.text();
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    qreal left = x;
    qreal width;
    // At or past the end of the text there is no next character to measure against, so the box is
    // one space wide.
    if (column >= text.size()) {
        width = space;
    } else {
        const qreal next = line.cursorToX(column + 1);
        width = next - x;
        // A tab can reach far to the next tab stop, so its box shrinks to one space at the tab's
        // right end. A tab from x 10 to 42 with a 4 pixel space gives left 38 and width 4.
        if (text.at(column) == QLatin1Char('\t') && space < width) {
            left = next - space;
            width = space;
        }
    }
    return QRectF(offset.x() + left, offset.y() + line.y(), width, line.height());
}

} // namespace

// Paints in layers: block shading, then each exposed block from the first visible one down, then
// the line cursor, the collapsed markers and the folded-block popup. The running offset holds the
// top left corner of the current block in viewport coordinates.
void CodeEditor::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    QTextDocument* doc = document();
    QPointF offset(contentOffset());
    QRect er = e->rect();
    const QRect viewportRect = viewport()->rect();
    const bool editable = !isReadOnly();
    const qreal maximumWidth = doc->documentLayout()->documentSize().width();
    painter.setBrushOrigin(offset);
    const int maxX = int(offset.x() + qMax(qreal(viewportRect.width()), maximumWidth) - doc->documentMargin()
                         + cursorWidth());
    er.setRight(qMin(er.right(), maxX));
    painter.setClipRect(er);

    d->paintBlockShading(painter);

    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const QTextCursor cursor = textCursor();
    const QFont defaultFont = doc->defaultFont();
    const QFontMetricsF fm(defaultFont);
    painter.setPen(context.palette.text().color());

    // The line cursor is drawn after every block, so that no later block paints over it.
    QTextLayout* cursorLayout = nullptr;
    QPointF cursorOffset;
    int cursorPosition = 0;
    QPen cursorPen;

    // Reset on each paint, so the popup is drawn only if the walk below comes across the hovered
    // folded block again.
    d->popupBlock = QTextBlock();
    QTextBlock block = firstVisibleBlock();
    while (block.isValid()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        QTextLayout* layout = block.layout();
        // Blocks outside the exposed rectangle are not drawn, but they still have to advance the
        // offset further down.
        if (r.bottom() >= er.top() && r.top() <= er.bottom()) {
            if (layout->font() != defaultFont)
                layout->setFont(defaultFont);
            const int blpos = block.position();
            const int bllen = block.length();
            Selections below;
            Selections above;
            // The paint context puts the user's selection last, after the extra selections, which
            // is how it is told apart below.
            const int last = context.selections.size() - 1;
            for (int i = 0; i <= last; ++i) {
                const QAbstractTextDocumentLayout::Selection& range = context.selections.at(i);
                // Document positions become columns of this block. A selection from 90 to 110 over
                // a block at 100 gives start -10 and length 20, which covers columns 0 to 9.
                // Ranges without length are dropped.
                const int selStart = range.cursor.selectionStart() - blpos;
                const int selEnd = range.cursor.selectionEnd() - blpos;
                if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
                    QTextLayout::FormatRange o;
                    o.start = selStart;
                    o.length = selEnd - selStart;
                    o.format = range.format;
                    const bool userSelection = i == last && cursor.hasSelection();
                    (userSelection || drawnOnTop(range.format) ? above : below).append(o);
                }
            }

            const bool drawCursor = (editable || (textInteractionFlags() & Qt::TextSelectableByKeyboard))
                && context.cursorPosition >= blpos && context.cursorPosition < blpos + bllen;
            const int column = context.cursorPosition - blpos;
            if (drawCursor && d->formatting.highlightLine) {
                // This is the one layout line that holds the cursor, so in a wrapped block only
                // that row is filled, not the whole block.
                const QTextLine line = layout->lineForTextPosition(column);
                if (line.isValid())
                    painter.fillRect(QRectF(0, offset.y() + line.y(), viewportRect.width() - offset.x(), line.height()),
                                     d->formatting.lineColor);
            }
            Selections overwrite;
            if (drawCursor && overwriteMode()) {
                const QTextLine line = layout->lineForTextPosition(column);
                if (line.isValid()) {
                    painter.fillRect(overwriteBox(block, line, column, offset, fm), context.palette.text());
                    // The box has just been filled with the text colour, so the character under it
                    // is drawn again in the base colour to stay readable. A tab has no glyph to
                    // redraw.
                    if (column < block.text().size() && block.text().at(column) != QLatin1Char('\t')) {
                        QTextLayout::FormatRange o;
                        o.start = column;
                        o.length = 1;
                        o.format.setForeground(palette().base());
                        overwrite.append(o);
                    }
                }
            }
            // A draw shapes the line again unless glyphs are cached; the second one uses the
            // first one's and frees them, as a single draw would.
            layout->setCacheEnabled(true);
            layout->draw(&painter, offset, below, er);
            layout->setCacheEnabled(false);
            // Later ranges paint over earlier ones, so the character in the overwrite box comes
            // after the user's selection.
            layout->draw(&painter, offset, above + overwrite, er);
            if (drawCursor && !overwriteMode()) {
                cursorLayout = layout;
                // Copied because the running offset moves on with the following blocks.
                cursorOffset = offset;
                cursorPosition = column;
                cursorPen = painter.pen();
            }
        }
        offset.ry() += r.height();
        if (offset.y() > viewportRect.height())
            break;
        QTextBlock next = block.next();
        // Folded lines are hidden and count no lines, so looking up the line number of the first
        // hidden one leads to the next shown block. If that hidden line is the hovered one, its
        // popup is placed one pixel below the header.
        if (next.isValid() && !next.isVisible()) {
            if (next.blockNumber() == d->visibleFoldedBlockNumber) {
                d->popupBlock = next;
                d->popupOffset = offset + QPointF(0, 1);
            }
            next = doc->findBlockByLineNumber(next.firstLineNumber());
        }
        block = next;
    }

    if (cursorLayout) {
        painter.setPen(cursorPen);
        cursorLayout->drawCursor(&painter, cursorOffset, cursorPosition, cursorWidth());
    }

    // The rest of the viewport is filled only when the walk ran past the last block, and only if
    // there is nothing to scroll or scrolling may centre the last line.
    if (backgroundVisible() && !block.isValid() && offset.y() <= er.bottom()
        && (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum())) {
        painter.fillRect(QRect(QPoint(er.left(), int(offset.y())), er.bottomRight()), palette().window());
    }

    // These come last so that the popup covers both the text and the markers.
    d->paintCollapsedMarkers(painter, er);
    if (d->popupBlock.isValid())
        d->drawCollapsedBlockPopup(painter, d->popupBlock, d->popupOffset, er);
}

} // namespace KV
