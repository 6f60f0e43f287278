/*
 * Connects the text widget's events to the state kept in the private object `d`: folding, links,
 * highlights, timers and the side area. Mouse and key handlers update that state first and then
 * mostly pass the event on to the base class. Switching documents undoes the old connections,
 * clears what referred to the old text, and then sets up the new document. Folding changes the
 * visibility of the document's own text blocks, using their per-line data and folding indents.
 */
#include "codeeditor.h"

#include "kv/codeeditor/codeeditor_p.h"
#include "kv/codeeditor/codeeditorextraarea.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

namespace KV {

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), d(new CodeEditorPrivate(this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves with no button held would not arrive, and mouseMoveEvent needs them
    // for links and folded blocks.
    viewport()->setAttribute(Qt::WA_MouseTracking);
    setFrameStyle(0);
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::setDocument(CodeDocument* document)
{
    const QFont font = this->font();
    // The connections made further down are removed before the swap, so the old document can no
    // longer reach this editor's private object or side area.
    if (CodeDocument* old = d->codeDocument()) {
        disconnect(old, &QTextDocument::contentsChange, d.get(), nullptr);
        disconnect(old, &QObject::destroyed, d.get(), nullptr);
        disconnect(old->documentLayout(), nullptr, d->extraArea, nullptr);
    }
    d->setCodeDocument(nullptr);
    // The base class keeps an empty document of its own while no code document is shown.
    QPlainTextEdit::setDocument(nullptr);
    // A pending parenthesis check and the existing selections refer to the old text, so both are
    // dropped before the new document is shown.
    d->parenthesesTimer.stop();
    d->setExtraSelections(CodeEditorPrivate::ParenthesesSelection, {});
    d->lastCurrentLine = -1;
    if (document)
        QPlainTextEdit::setDocument(document);
    setCursorWidth(2);
    if (document) {
        d->setCodeDocument(document);
        d->markedBlockCount = document->blockCount();
        document->setDefaultFont(font);
        connect(document, &QTextDocument::contentsChange, d.get(), &CodeEditorPrivate::contentsChange);
        // The base class would go on painting a destroyed document.
        connect(document, &QObject::destroyed, d.get(), [this] { d->documentDestroyed(); });
        // A line read again can change the fold marks of the lines around it.
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::updateBlock, d->extraArea,
                QOverload<>::of(&QWidget::update));
    }
    d->updateViewportMargins();
    d->updateHighlights();
    // Needed even when the font is the same: the tab distance is kept in the document's text
    // option, so a new document has to be given it again.
    setFont(font);
}

void CodeEditor::setFont(const QFont& font)
{
    QFont f = font;
    if (!f.fixedPitch())
        f.setFixedPitch(true);
    if (f.styleHint() != QFont::Monospace)
        f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    // Setting an equal font is skipped, but the tab distance below is still refreshed. It follows
    // the adjusted font: a space 8 pixels wide gives stops every 32 pixels.
    if (f != this->font())
        QPlainTextEdit::setFont(f);
    setTabStopDistance(4 * QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')));
}

const CodeEditor::SyntaxFormatting& CodeEditor::syntaxFormatting() const
{
    return d->formatting;
}

// Fields not assigned here, such as markChanges, blockShading and linkFormat, keep the defaults of
// the structure.
CodeEditor::SyntaxFormatting CodeEditor::configuredFormatting(const Interface& iface)
{
    SyntaxFormatting f;
    auto flag = [&](const char* key, bool fallback) { return iface.option(QLatin1String(key), fallback).toBool(); };
    f.lineNumbers = flag("code_line_numbers", true);
    f.highlightLine = flag("code_highlight_line", true);
    f.highlightBlocks = flag("code_highlight_blocks", false);
    f.foldingMarkers = flag("code_folding_markers", true);
    f.parenMatching = flag("code_paren_matching", true);
    f.lineColor = iface.color(QStringLiteral("line"));
    f.blockRangeColor = iface.color(QStringLiteral("block_range"));
    f.parenRangeFormat.setBackground(QBrush(iface.color(QStringLiteral("paren_range"))));
    f.parenFormat = iface.textFormat(QStringLiteral("paren"));
    return f;
}

void CodeEditor::setSyntaxFormatting(const SyntaxFormatting& formatting)
{
    d->formatting = formatting;
    updateBlockHighlight();
}

void CodeEditor::updateBlockHighlight()
{
    // Switching the highlight off only needs the open ranges dropped; switching it on needs them
    // worked out again for the current cursor.
    if (d->formatting.highlightBlocks)
        d->updateHighlights();
    else
        d->highlightBlocks.open.clear();
    update();
    viewport()->update();
    d->extraArea->update();
}

CodeEditor::LinePos CodeEditor::currentLine() const
{
    const QTextCursor cursor = textCursor();
    LinePos pos;
    pos.line = cursor.blockNumber();
    pos.column = cursor.position() - cursor.block().position();
    pos.scroll = verticalScrollBar()->value();
    return pos;
}

void CodeEditor::setCurrentLine(LinePos pos)
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlockByNumber(pos.line);
    // The column is clamped to the line. A block's length counts its separator, so a block at 100
    // with length 6 ends at 105, and column 9 lands there. For a line that does not exist the
    // cursor stays put, though the scroll value is still applied.
    if (block.isValid())
        cursor.setPosition(qMin(block.position() + qMax(0, pos.column), block.position() + block.length() - 1));
    setTextCursor(cursor);
    // Must follow setTextCursor, which may itself scroll to show the cursor and would undo the
    // restored value.
    verticalScrollBar()->setValue(pos.scroll);
    d->parenthesesTimer.start(50);
    emit cursorChanged(QPoint(cursor.blockNumber(), cursor.columnNumber()));
}

void CodeEditor::setCurrentLine(unsigned line, LineType type)
{
    const unsigned n = displayedLineCount();
    QTextCursor cursor = textCursor();
    auto moveTo = [&](unsigned number) {
        const QTextBlock block = document()->findBlockByNumber(int(number));
        cursor.setPosition(block.isValid() ? block.position() : document()->lastBlock().position());
        setTextCursor(cursor);
    };
    if (line < n) {
        moveTo(line);
    } else {
        // At least 1, so that `count - 1` cannot wrap around in unsigned arithmetic.
        const unsigned count = unsigned(qMax(1, document()->lineCount()));
        if (line >= count)
            line = count - 1;
        unsigned offset = type == LineTop ? n : type == LineCenter ? n / 2 : 0;
        if (line + offset >= count)
            offset = count - line - 1;
        moveTo(line + offset);
        if (offset != 0) {
            cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::MoveAnchor, int(offset));
            setTextCursor(cursor);
        }
    }
    d->parenthesesTimer.start(50);
}

unsigned CodeEditor::displayedLineCount() const
{
    // Division rounds down, so a partly visible last line is not counted.
    return unsigned(viewport()->height() / QFontMetrics(font()).height());
}

void CodeEditor::markCurrentLine(bool on)
{
    // The mark is held as a block number, with -1 meaning that no line is marked.
    d->markedLine = on ? textCursor().blockNumber() : -1;
    d->extraArea->update();
}

void CodeEditor::setLineMarkIcon(const QIcon& icon)
{
    CodeEditorPrivate::m_lineMarkIcon = icon;
}

// The visibility of the next line tells whether to fold or unfold. A block counts as foldable only
// if it has line data and the next line is indented deeper; the body runs until a line that is not
// deeper or has no data.
void CodeEditor::toggleBlockVisible(const QTextBlock& block)
{
    const bool wasVisible = block.next().isVisible();
    CodeBlockData* data = CodeBlockData::testBlockData(block);
    const int indent = CodeEditorPrivate::foldingIndent(block);
    if (data && block.next().isValid() && CodeEditorPrivate::foldingIndent(block.next()) > indent) {
        const QTextBlock last = document()->lastBlock();
        QTextBlock b = block.next();
        while (b.isValid() && CodeBlockData::testBlockData(b) && CodeEditorPrivate::foldingIndent(b) > indent) {
            if (wasVisible) {
                // The last line stays, so the document never ends in hidden lines.
                if (b == last)
                    break;
                // Hiding alone is not enough: the line count of 0 also takes the line out of the
                // document's height.
                b.setVisible(false);
                b.setLineCount(0);
            } else {
                b.setVisible(true);
                // A block that has not been laid out yet reports 0 lines, so at least 1 is used to
                // give it height again.
                b.setLineCount(qMax(1, b.layout()->lineCount()));
                const CodeBlockData* inner = CodeBlockData::testBlockData(b);
                // An inner block that was folded stays folded. With body indents 2, 3, 3, 2 and
                // the first of these folded, its line is shown, the two lines of indent 3 are
                // skipped, and the last line is shown.
                if (inner && inner->isFolded() && b.next().isValid()) {
                    const int innerIndent = CodeEditorPrivate::foldingIndent(b);
                    while (b.next().isValid() && CodeEditorPrivate::foldingIndent(b.next()) > innerIndent)
                        b = b.next();
                }
            }
            b = b.next();
        }
        data->setFolded(wasVisible);
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // Changing blocks directly does not tell the view, so a repaint is requested and the new size
    // announced for the scroll bars to follow.
    layout->requestUpdate();
    emit layout->documentSizeChanged(layout->documentSize());
}

void CodeEditor::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == d->autoScrollTimer.timerId())
        d->autoScroll();
    else if (e->timerId() == d->foldedBlockTimer.timerId())
        d->foldedBlockTimeOut();
    // Passed on for every timer, since the base class runs timers of its own.
    QPlainTextEdit::timerEvent(e);
}

void CodeEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QTextBlock folded = d->foldedBlockAt(e->pos());
        if (folded.isValid()) {
            toggleBlockVisible(folded);
            viewport()->setCursor(Qt::IBeamCursor);
        }
        // Must come before linkPressed is set, because showing or clearing a link resets that
        // flag. It marks a press that began on a link.
        d->updateLink(e);
        if (d->shownLink)
            d->linkPressed = true;
    }
    QPlainTextEdit::mousePressEvent(e);
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* e)
{
    if (d->linkPressed && (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::ShiftModifier)
        && e->button() == Qt::LeftButton) {
        // The link is looked up again where the button is released. A move onto another link or
        // off it has already reset linkPressed, so a drag does not open anything. An opened link
        // consumes the event; otherwise the base class gets it.
        CodeLink* link = d->findLinkAt(cursorForPosition(e->pos()));
        if (link && d->openLink(link)) {
            d->clearLink();
            return;
        }
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

void CodeEditor::mouseMoveEvent(QMouseEvent* e)
{
    d->updateLink(e);
    // The base class sees moves only while a button is held, as when dragging a selection;
    // otherwise the move serves the hover over folded blocks.
    if (e->buttons() != Qt::NoButton)
        QPlainTextEdit::mouseMoveEvent(e);
    else
        d->hoverFoldedBlock(e->pos());
    // Typing hides the mouse pointer in keyPressEvent, and the first move brings it back.
    if (viewport()->cursor().shape() == Qt::BlankCursor)
        viewport()->setCursor(Qt::IBeamCursor);
}

void CodeEditor::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control)
        d->clearLink();
    QPlainTextEdit::keyReleaseEvent(e);
}

void CodeEditor::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    d->updateHighlights();
}

void CodeEditor::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    // Restores the pointer hidden by typing, so it does not stay invisible once the editor has
    // lost focus.
    if (viewport()->cursor().shape() == Qt::BlankCursor)
        viewport()->setCursor(Qt::IBeamCursor);
}

void CodeEditor::leaveEvent(QEvent* e)
{
    d->clearLink();
    QPlainTextEdit::leaveEvent(e);
}

void CodeEditor::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect r = contentsRect();
    // The side area takes the leading edge, mirrored for right-to-left layouts: 50 pixels wide in
    // a 400 pixel rectangle from 0, it starts at 0 or at 350.
    d->extraArea->setGeometry(
        QStyle::visualRect(layoutDirection(), r, QRect(r.left(), r.top(), d->extraAreaWidth(), r.height())));
}

void CodeEditor::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange) {
        QFont f = d->extraArea->font();
        // Only the point size is copied, so the side area keeps the rest of its own font.
        f.setPointSizeF(font().pointSizeF());
        d->extraArea->setFont(f);
        d->updateViewportMargins();
        d->extraArea->update();
    }
}

bool CodeEditor::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        // While Control is held the mouse is used for links, so message tips are suppressed.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            return true;
        const auto* help = static_cast<QHelpEvent*>(e);
        const QTextCursor cursor = cursorForPosition(help->pos());
        const CodeBlockData* data = CodeBlockData::testBlockData(cursor.block());
        if (!data)
            return true;
        const int column = cursor.columnNumber();
        for (const CodeBlockData::SyntaxMessage& message : data->syntaxMessages()) {
            // Both ends of the range count as inside. The first message that covers the column
            // ends the search, even if its text is empty and nothing is shown.
            if (int(message.start) <= column && column <= int(message.end)) {
                if (!message.text.isEmpty())
                    QToolTip::showText(help->globalPos(), message.text, viewport());
                break;
            }
        }
        return true;
    }
    if (e->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(e);
        // A right click moves the cursor to the click, so the menu applies to that place, but an
        // existing selection is left alone.
        if (menu->reason() == QContextMenuEvent::Mouse && !textCursor().hasSelection())
            setTextCursor(cursorForPosition(menu->pos()));
    }
    return QPlainTextEdit::viewportEvent(e);
}

} // namespace KV
