// Keys, completion and links.

#include "kv/codeeditor/codeeditor.h"

#include "kv/codeeditor/codeeditor_p.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/code/codelink.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QXmlStreamReader>

namespace KV {

namespace {

// Tests a typed character against a fixed set of punctuation; keyPressEvent does not open its own
// completion list right after one of these.
bool isEndOfWord(QChar c)
{
    static const QString endOfWord = QStringLiteral("~!@#$%^&*)_+{}|:\"<>?,./;'[]\\-=");
    return endOfWord.contains(c);
}

// A character that joins a prefix to the word before it.
bool continuesWord(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
    return c.isLetterOrNumber();
}

// Removes plain spaces only, tabs stay. It lets "type = " match a model prefix written "type=".
QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

void CodeEditor::keyPressEvent(QKeyEvent* e)
{
    // Insert toggles overwrite mode here, and the base class still receives the key.
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    viewport()->setCursor(Qt::BlankCursor);
    d->clearVisibleFoldedBlock();

    QCompleter* completer = d->completer;
    CodeDocument* document = d->codeDocument();
    // With the list open, these keys belong to the completer. Ignoring the event leaves it for the
    // completer to act on, and keeps a tab or line break out of the text. Escape also tells the
    // document that completion has ended.
    if (completer->popup()->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->ignore();
            return;
        case Qt::Key_Escape:
            if (document)
                document->autoCompleteDone();
            e->ignore();
            return;
        default:
            break;
        }
    }

    // The key is applied first, so the completion below sees the text with the new character
    // already in it.
    QPlainTextEdit::keyPressEvent(e);
    // Shift or Control pressed alone, or a combination without text, does not touch the
    // completion.
    if ((e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && e->text().isEmpty())
        return;

    QString prefix;
    QTextCursor cursor = textCursor();
    // The document gets the first chance; the prefix models are consulted only if it declines.
    const bool handled = document && document->autoComplete(cursor, completer, e->key(), prefix);
    setTextCursor(cursor);

    bool show = false;
    if (!handled) {
        QTextCursor line = cursor;
        line.movePosition(QTextCursor::StartOfLine);
        const QString text = withoutSpaces(cursor.block().text().mid(line.positionInBlock(),
                                                                     cursor.positionInBlock() - line.positionInBlock()));
        QStringListModel* model = nullptr;
        for (auto it = d->completionModels.cbegin(); it != d->completionModels.cend(); ++it) {
            if (!text.endsWith(it.key(), Qt::CaseInsensitive))
                continue;
            // The match must start at a word boundary. For the prefix "type=", the text "mytype="
            // gives index 7 - 5 - 1 = 1, a "y", and is refused, while "type=" alone gives -1 and
            // is accepted.
            const int before = text.size() - it.key().size() - 1;
            if (before < 0 || !continuesWord(text.at(before))) {
                model = it.value();
                break;
            }
        }
        QTextCursor word = textCursor();
        word.select(QTextCursor::WordUnderCursor);
        prefix = word.selectedText();
        // With the prefix "type=", typing the "=" shows nothing because it ends a word, but a
        // space after it does, since spaces are removed before matching.
        show = model && !(e->text().size() > 0 && isEndOfWord(e->text().back()));
        if (show)
            completer->setModel(model);
    }
    if (completer->completionPrefix() != prefix)
        completer->setCompletionPrefix(prefix);
    if (handled || show) {
        // The popup opens at the cursor, wide enough for its entries and the scroll bar.
        QRect rect = cursorRect();
        rect.setWidth(completer->popup()->sizeHintForColumn(0)
                      + completer->popup()->verticalScrollBar()->sizeHint().width());
        completer->complete(rect);
    } else if (completer->popup()->isVisible()) {
        completer->popup()->hide();
        if (document)
            document->autoCompleteDone();
    }
}

bool CodeEditor::completerFromFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("model"))
            continue;
        // The prefix is kept as written. As keyPressEvent strips spaces from the line before
        // comparing, a prefix that contains a space cannot match.
        const QString prefix = reader.attributes().value(QLatin1String("prefix")).toString();
        QStringList words;
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("model"))
                break;
            if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("word"))
                words.append(reader.attributes().value(QLatin1String("value")).toString());
        }
        // A list cut short by an error is dropped, not stored half-read.
        if (reader.hasError())
            break;
        // A repeated prefix replaces the earlier list, which is freed here because the map holds
        // plain pointers. For a new prefix the lookup gives null, and deleting that does nothing.
        delete d->completionModels.value(prefix);
        d->completionModels.insert(prefix, new QStringListModel(words));
    }
    return !reader.hasError();
}

// Offers the completion to the document first and edits the text itself only if the document
// declines. Either way the document is told that completion is done.
void CodeEditorPrivate::insertCompletion(const QString& completion)
{
    if (m_document && m_document->insertCompletion(q, q->textCursor(), completion)) {
        m_document->autoCompleteDone();
        return;
    }
    QTextCursor cursor = q->textCursor();
    if (!completer->completionPrefix().isEmpty()) {
        // The cursor stands behind the typed part, so one step left puts it inside the word that
        // is then selected whole: "spr" is replaced by "sprite", not extended to "sprsprite". With
        // an empty prefix the text is simply inserted.
        cursor.movePosition(QTextCursor::Left);
        cursor.movePosition(QTextCursor::StartOfWord);
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    }
    cursor.insertText(completion);
    q->setTextCursor(cursor);
    if (m_document)
        m_document->autoCompleteDone();
}

// cursorForPosition returns the nearest position even for a point far beyond the line's end, so
// the x coordinate is checked as well. Over the left half of a character the nearest position lies
// left of the mouse, so the next position is tried too.
bool CodeEditorPrivate::isOnText(const QPoint& pos) const
{
    const QTextCursor cursor = q->cursorForPosition(pos);
    if (q->cursorRect(cursor).right() >= pos.x())
        return true;
    QTextCursor right = cursor;
    return right.movePosition(QTextCursor::Right) && q->cursorRect(right).right() >= pos.x();
}

void CodeEditorPrivate::updateLink(QMouseEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        const QTextCursor cursor = q->cursorForPosition(e->pos());
        CodeLink* link = isOnText(e->pos()) ? findLinkAt(cursor) : nullptr;
        if (link) {
            showLink(link, cursor.block());
            return;
        }
    }
    clearLink();
}

CodeLink* CodeEditorPrivate::findLinkAt(const QTextCursor& cursor) const
{
    const QTextBlock block = cursor.block();
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    if (!data)
        return nullptr;
    const int column = cursor.position() - block.position();
    for (CodeLink* link : data->links()) {
        // The end column counts as part of the link, so where two links touch, the one listed
        // first wins.
        if (link->start() <= column && column <= link->end())
            return link;
    }
    return nullptr;
}

void CodeEditorPrivate::showLink(CodeLink* link, const QTextBlock& block)
{
    // Returning early keeps linkPressed, so small moves within one link between press and release
    // do not cancel the click.
    if (link == shownLink)
        return;
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(block);
    s.cursor.setPosition(block.position() + link->start());
    s.cursor.setPosition(block.position() + link->end(), QTextCursor::KeepAnchor);
    s.format = formatting.linkFormat;
    s.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    setExtraSelections(LinkSelection, {s});
    q->viewport()->setCursor(Qt::PointingHandCursor);
    // Remembers the link so that the next move can be compared with it. The pointer is not owned
    // here, and a press made on a previous link is forgotten.
    shownLink = link;
    linkPressed = false;
}

void CodeEditorPrivate::clearLink()
{
    if (!shownLink)
        return;
    setExtraSelections(LinkSelection, {});
    q->viewport()->setCursor(Qt::IBeamCursor);
    shownLink = nullptr;
    linkPressed = false;
}

bool CodeEditorPrivate::openLink(CodeLink* link)
{
    // A null link counts as not opened, so the caller goes on with its normal handling.
    return link && link->open();
}

} // namespace KV
