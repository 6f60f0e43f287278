/*
 * Keeps an editor's highlights, parenthesis matching, code marks and margins in step with its
 * cursor and document. A cursor move refreshes the current-line highlight at once and leaves the
 * parenthesis search and the block highlight to single-shot timers, so a burst of moves costs one
 * search. Each kind of highlight has its own slot in extraSelections, and setExtraSelections joins
 * the slots into the one list that the base editor takes. The search runs on the parenthesis
 * entries stored with each line, not on the text. Edits arrive through contentsChange, which drops
 * the shown link and tells the affected marks their new line.
 */
#include "kv/codeeditor/codeeditor_p.h"

#include "kv/codeeditor/codeeditorextraarea.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/code/codemark.h"

#include <QCompleter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

namespace KV {

// One icon shared by all editors; the side area paints it on the line held in markedLine.
QIcon CodeEditorPrivate::m_lineMarkIcon;

namespace {

// The shading colour is read from the palette once, when the editor is built.
CodeEditor::SyntaxFormatting newEditorFormatting(const QPalette& palette)
{
    CodeEditor::SyntaxFormatting f;
    f.parenFormat.setForeground(Qt::red);
    f.mismatchFormat.setBackground(Qt::magenta);
    f.parenRangeFormat.setBackground(QColor(Qt::magenta).lighter(190));
    f.blockRangeColor = palette.color(QPalette::Base);
    return f;
}

// The index of the entry (of either kind) at `column`, or -1.
int parenthesisAt(const QVector<CodeBlockData::Parenthesis>& entries, int column)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (int(entries.at(i).position) == column)
            return i;
    }
    return -1;
}

// Returns null both for a line without data and for one without entries, so callers need a single
// test. The pointer leads into the line's own data and is meant for immediate use.
const QVector<CodeBlockData::Parenthesis>* parenthesesOf(const QTextBlock& block)
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    if (!data || data->parenthesis().isEmpty())
        return nullptr;
    return &data->parenthesis();
}

bool hasParenthesis(const QTextBlock& block, int column, bool closing)
{
    const auto* entries = parenthesesOf(block);
    if (!entries)
        return false;
    for (const CodeBlockData::Parenthesis& p : *entries) {
        // The column may be -1, when a caller looks before a cursor at the start of a line. The
        // signed compare then simply finds nothing.
        if (p.closing == closing && int(p.position) == column)
            return true;
    }
    return false;
}

QTextEdit::ExtraSelection selection(const QTextCursor& cursor, const QTextCharFormat& format)
{
    QTextEdit::ExtraSelection s;
    s.cursor = cursor;
    s.format = format;
    return s;
}

} // namespace

CodeEditorPrivate::CodeEditorPrivate(CodeEditor* editor)
    : q(editor), formatting(newEditorFormatting(editor->palette()))
{
    completer = new QCompleter(editor);
    // This tells the completer that its models are sorted without regard to case, which lets it
    // search them faster. A model in another order would lose matches.
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setWrapAround(false);
    completer->setWidget(editor);
    // Must exist before updateViewportMargins runs below, because the margin is computed from this
    // widget's font.
    extraArea = new CodeEditorExtraArea(*this, editor);

    connect(editor, &QPlainTextEdit::blockCountChanged, this, &CodeEditorPrivate::updateExtraAreaWidth);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditorPrivate::cursorPositionChanged);
    connect(editor, &QPlainTextEdit::updateRequest, this, &CodeEditorPrivate::updateRequest);
    connect(editor, &QPlainTextEdit::selectionChanged, this, &CodeEditorPrivate::clearLink);
    connect(editor, &QPlainTextEdit::modificationChanged, this, &CodeEditorPrivate::modificationChanged);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &CodeEditorPrivate::insertCompletion);

    parenthesesTimer.setSingleShot(true);
    parenthesesTimer.setParent(this);
    connect(&parenthesesTimer, &QTimer::timeout, this, &CodeEditorPrivate::parenthesesMatchingTimeOut);
    blockHighlightTimer.setSingleShot(true);
    blockHighlightTimer.setParent(this);
    connect(&blockHighlightTimer, &QTimer::timeout, this, &CodeEditorPrivate::blockHighlightTimeOut);

    updateViewportMargins();
    updateHighlights();
}

CodeEditorPrivate::~CodeEditorPrivate()
{
    // The timers are members: no Qt parent may delete them.
    parenthesesTimer.setParent(nullptr);
    blockHighlightTimer.setParent(nullptr);
    // Deleted before the models, so that it does not outlive one it may be using.
    delete completer;
    qDeleteAll(completionModels);
}

void CodeEditorPrivate::setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection>& list)
{
    // Nothing was shown and nothing is to be shown, so the base editor is spared a needless
    // update.
    if (list.isEmpty() && extraSelections[kind].isEmpty())
        return;
    // A caller may change the slot in place and pass it back; it then needs no copy.
    if (&list != &extraSelections[kind])
        extraSelections[kind] = list;
    // The slots are joined in enum order, so parentheses and links come after the current line and
    // are painted over it.
    QList<QTextEdit::ExtraSelection> all;
    for (const auto& kindList : extraSelections)
        all += kindList;
    q->QPlainTextEdit::setExtraSelections(all);
}

void CodeEditorPrivate::updateHighlights()
{
    // With a match on display the delay is 0, so that the outdated one goes quickly; otherwise the
    // search waits 50 ms for the cursor to rest. Each call restarts the timer.
    if (formatting.parenMatching && q->hasFocus())
        parenthesesTimer.start(extraSelections[ParenthesesSelection].isEmpty() ? 50 : 0);
    updateCurrentLineHighlight();
    if (formatting.highlightBlocks) {
        // The line is noted now, but the enclosing blocks are worked out only when the timer
        // fires. Hovering over the folding column may replace the number in the meantime.
        highlightBlockNumber = q->textCursor().blockNumber();
        blockHighlightTimer.start(100);
    }
}

void CodeEditorPrivate::updateCurrentLineHighlight()
{
    QList<QTextEdit::ExtraSelection> list;
    QTextCursor cursor = q->textCursor();
    if (formatting.highlightLine) {
        // The full-width format is meant for a cursor without a selection, so a copy is cleared
        // and the user's selection stays as it is.
        QTextCursor plain = cursor;
        plain.clearSelection();
        QTextCharFormat format;
        format.setBackground(formatting.lineColor);
        format.setProperty(QTextFormat::FullWidthSelection, true);
        list.append(selection(plain, format));
    }
    setExtraSelections(CurrentLineSelection, list);

    // The highlight above is refreshed on each call, but the side area and the signal follow only
    // when the cursor enters another line.
    const int line = cursor.blockNumber();
    if (line == lastCurrentLine)
        return;
    const QPointF offset = q->contentOffset();
    auto repaintStrip = [&](const QTextBlock& block) {
        // Rounding outwards keeps a fractional block height from leaving a row of pixels
        // unpainted.
        const QRect r = q->blockBoundingGeometry(block).translated(offset).toAlignedRect();
        extraArea->update(0, r.top(), extraArea->width(), r.height());
    };
    // The number may be -1 at first, or may lie past the end after lines were deleted, hence the
    // checks before the repaint.
    const QTextBlock previous = q->document()->findBlockByNumber(lastCurrentLine);
    if (lastCurrentLine >= 0 && previous.isValid())
        repaintStrip(previous);
    const QTextBlock current = cursor.block();
    if (current.isValid() && current.isVisible())
        repaintStrip(current);
    lastCurrentLine = line;
    emit q->currentLineChanged(line);
}

void CodeEditorPrivate::cursorPositionChanged()
{
    updateHighlights();
    const QTextCursor cursor = q->textCursor();
    // The point carries the line as x and the column as y, both counted from 0.
    emit q->cursorChanged(QPoint(cursor.blockNumber(), cursor.columnNumber()));
}

void CodeEditorPrivate::parenthesesMatchingTimeOut()
{
    if (q->isReadOnly() || !m_document)
        return;
    QTextCursor backward = q->textCursor();
    QTextCursor forward = backward;
    // Both directions are tried, because the cursor can stand between two pairs. In "(a)(b)" at
    // column 3 the backward match selects "(a)" and the forward one "(b)".
    const int b = matchCursorBackward(&backward);
    const int f = matchCursorForward(&forward);
    QList<QTextEdit::ExtraSelection> list;
    if (b != 0 || f != 0) {
        const QPair<const QTextCursor*, int> matches[] = {{&backward, b}, {&forward, f}};
        for (const auto& m : matches) {
            const QTextCursor& c = *m.first;
            if (!c.hasSelection())
                continue;
            if (m.second == 2) {
                list.append(selection(c, formatting.mismatchFormat));
                continue;
            }
            // The whole range goes in first and its two end characters after it, so that the
            // parenthesis format is painted over the range background.
            list.append(selection(c, formatting.parenRangeFormat));
            QTextCursor first = c;
            first.setPosition(c.selectionStart());
            first.setPosition(c.selectionStart() + 1, QTextCursor::KeepAnchor);
            list.append(selection(first, formatting.parenFormat));
            QTextCursor last = c;
            last.setPosition(c.selectionEnd() - 1);
            last.setPosition(c.selectionEnd(), QTextCursor::KeepAnchor);
            list.append(selection(last, formatting.parenFormat));
        }
    }
    // An empty list removes the match shown before.
    setExtraSelections(ParenthesesSelection, list);
}

// Looks at the character right after the cursor, which must be an opening entry. On success the
// cursor selects the whole pair.
int CodeEditorPrivate::matchCursorForward(QTextCursor* cursor) const
{
    cursor->clearSelection();
    const QTextBlock block = cursor->block();
    if (!hasParenthesis(block, cursor->position() - block.position(), false))
        return 0;
    return checkOpenParenthesis(cursor);
}

// Looks at the character just before the cursor, hence the -1, and it must be a closing entry.
int CodeEditorPrivate::matchCursorBackward(QTextCursor* cursor) const
{
    cursor->clearSelection();
    const QTextBlock block = cursor->block();
    if (!hasParenthesis(block, cursor->position() - block.position() - 1, true))
        return 0;
    return checkClosedParenthesis(cursor);
}

// Walks forward through the stored entries and counts nested openings until a closing one turns up
// at depth 0. In "(a(b)c)" from column 0, the entry at 2 raises the depth to 1, the one at 4
// lowers it to 0 and the one at 6 is the match, so columns 0 to 7 are selected. Without a match
// the cursor stays where it is and the result is 0.
int CodeEditorPrivate::checkOpenParenthesis(QTextCursor* cursor) const
{
    QTextBlock block = cursor->block();
    const auto* entries = parenthesesOf(block);
    if (!entries)
        return 0;
    int i = parenthesisAt(*entries, cursor->position() - block.position());
    if (i < 0)
        return 0;
    int depth = 0;
    for (++i;; ++i) {
        // Moves past lines without entries. The index restarts at 0 here and is used at once,
        // since the loop's increment runs only after an entry has been handled.
        while (!entries || i >= entries->size()) {
            block = block.next();
            if (!block.isValid())
                return 0;
            entries = parenthesesOf(block);
            i = 0;
        }
        const CodeBlockData::Parenthesis& p = entries->at(i);
        if (!p.closing) {
            ++depth;
        } else if (depth < 1) {
            // The anchor stays before the opening parenthesis, and the +1 takes in the closing
            // one.
            cursor->setPosition(block.position() + int(p.position) + 1, QTextCursor::KeepAnchor);
            return 1;
        } else {
            --depth;
        }
    }
}

// The mirror image of checkOpenParenthesis: it walks backwards, and closing entries raise the
// depth. The selection ends before the opening parenthesis and so includes it.
int CodeEditorPrivate::checkClosedParenthesis(QTextCursor* cursor) const
{
    QTextBlock block = cursor->block();
    const auto* entries = parenthesesOf(block);
    if (!entries)
        return 0;
    int i = parenthesisAt(*entries, cursor->position() - block.position() - 1);
    if (i < 0)
        return 0;
    int depth = 0;
    for (--i;; --i) {
        while (i < 0) {
            block = block.previous();
            if (!block.isValid())
                return 0;
            entries = parenthesesOf(block);
            // A line without entries gives -1, which keeps the loop going to the line before.
            i = entries ? entries->size() - 1 : -1;
        }
        const CodeBlockData::Parenthesis& p = entries->at(i);
        if (p.closing) {
            ++depth;
        } else if (depth < 1) {
            cursor->setPosition(block.position() + int(p.position), QTextCursor::KeepAnchor);
            return 1;
        } else {
            --depth;
        }
    }
}

void CodeEditorPrivate::documentDestroyed()
{
    // The document's lines owned the shown link.
    shownLink = nullptr;
    linkPressed = false;
    // The slot is cleared directly, without handing a new list to the base editor, because its
    // cursors belong to the document that is going away. The setDocument call comes last, when no
    // stale state is left.
    extraSelections[LinkSelection].clear();
    highlightBlocks = HighlightBlocks();
    visibleFoldedBlockNumber = suggestedFoldedBlockNumber = -1;
    popupBlock = QTextBlock();
    q->setDocument(nullptr);
}

void CodeEditorPrivate::contentsChange(int position, int charsRemoved, int charsAdded)
{
    // A re-parsed line releases the links it owned.
    clearLink();
    QTextDocument* doc = q->document();
    const QTextBlock at = doc->findBlock(position);
    // Line numbers change only with the line count, and only from the changed line on, so
    // a keystroke within a line never walks the document.
    const int blockCount = doc->blockCount();
    // An edit that leaves the number of lines unchanged skips the walk.
    const bool renumber = blockCount != markedBlockCount;
    markedBlockCount = blockCount;
    if (renumber)
        updateMarksLineNumber(at);
    updateMarksBlock(at);
    const QTextBlock end = doc->findBlock(position + charsAdded);
    if (charsRemoved == 0 && end != at)
        updateMarksBlock(end);
}

void CodeEditorPrivate::updateMarksLineNumber(const QTextBlock& from)
{
    // Marks count lines from 1. The number is looked up once and then counted along with the loop.
    int n = from.blockNumber() + 1;
    for (QTextBlock b = from; b.isValid(); b = b.next(), ++n) {
        if (const CodeBlockData* data = CodeBlockData::testBlockData(b)) {
            for (CodeMark* mark : data->marks())
                mark->updateLineNumber(n);
        }
    }
}

void CodeEditorPrivate::updateMarksBlock(const QTextBlock& block)
{
    if (const CodeBlockData* data = CodeBlockData::testBlockData(block)) {
        for (CodeMark* mark : data->marks())
            mark->updateBlock(block);
    }
}

void CodeEditorPrivate::updateViewportMargins()
{
    const int width = extraAreaWidth();
    // In a right-to-left layout the room for the side area is kept on the right.
    if (q->isRightToLeft())
        q->setViewportMargins(0, 0, width, 0);
    else
        q->setViewportMargins(width, 0, 0, 0);
}

// The new block count is not needed, since the width is computed afresh from the editor.
void CodeEditorPrivate::updateExtraAreaWidth(int)
{
    updateViewportMargins();
}

void CodeEditorPrivate::updateRequest(const QRect& r, int dy)
{
    // A scroll moves the pixels of the side area along with the text. Otherwise the same rows are
    // repainted, except for updates at most 4 pixels wide, such as a blinking cursor, which do not
    // concern it.
    if (dy != 0)
        extraArea->scroll(0, dy);
    else if (r.width() > 4)
        extraArea->update(0, r.y(), extraArea->width(), r.height());
    if (r.contains(q->viewport()->rect()))
        updateViewportMargins();
}

void CodeEditorPrivate::modificationChanged(bool m)
{
    // When the document becomes unmodified the change bars have to be drawn afresh, as they
    // compare each line with the saved revision.
    if (!m)
        extraArea->update();
}

} // namespace KV
