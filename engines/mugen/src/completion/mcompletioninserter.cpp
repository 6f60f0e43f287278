/*
 * Edits the document for a chosen completion entry, picking the edit by the document's
 * `completionMode`. An edit replaces the typed part, adds the punctuation that belongs to the
 * entry and puts the editor's cursor where typing goes on; headers and types also pass through
 * insertGroupParams() for missing parameter lines. The text changes sit between beginChange() and
 * endChange(). Where another list should follow, a key press is posted after endChange(), once the
 * editor has its new cursor.
 */
#include "completion/mcompletioninserter.h"

#include "document/mcodedocument.h"
#include "nodes/mgroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"

#include "kv/codeeditor/codeeditor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBlock>

namespace {

using namespace MDescriptorIds;

// Typed as if by the user once the popup is done, so that the next list opens.
void postKey(KV::CodeEditor* editor, int key, const QString& text)
{
    // The event queue takes ownership of the event, which is why it is created with new. Delivery
    // waits for the event loop, so the key arrives after the current insertion has finished.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text, false, 1));
}

void replaceWord(QTextCursor& cursor, const QString& text)
{
    // With no word at the cursor nothing is selected, and the text is simply inserted.
    cursor.select(QTextCursor::WordUnderCursor);
    cursor.insertText(text);
}

} // namespace

MCompletionInserter::MCompletionInserter(MCodeDocument& document)
    : m_document(document), m_descriptor(document.engineParser())
{
}

bool MCompletionInserter::insert(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    switch (m_document.completionMode) {
    case MCodeDocument::HeaderCompletion:
        return insertHeader(editor, cursor, text);
    case MCodeDocument::TypeCompletion:
        return insertType(editor, cursor, text);
    case MCodeDocument::TriggerCompletion:
        return insertTrigger(editor, cursor, text);
    case MCodeDocument::ParamCompletion:
        return insertParam(editor, cursor, text);
    default:
        return false;
    }
}

bool MCompletionInserter::insertHeader(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    m_document.beginChange();
    // Looked up before any edit, because the "]" added below would otherwise be mistaken for one
    // that the line already had.
    const bool closed = cursor.block().text().contains(QLatin1Char(']'));
    const int line = cursor.block().position();
    cursor.setPosition(line + m_document.completionStart);
    cursor.setPosition(line + m_document.completionEnd, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    const quint32 id = m_descriptor.keyIntFromLowerCase(text.toLower());
    if (id == Block::State) {
        // With `[st` typed below state definition 200, choosing `State` gives `[State 200]`;
        // `after` is column 10 of the line, just before the bracket.
        const QString number = stateNumber(cursor);
        if (!number.isEmpty())
            cursor.insertText(QLatin1Char(' ') + number);
    } else if (id == Block::StateDef) {
        cursor.insertText(QStringLiteral(" "));
    }
    const int after = cursor.position();
    if (!closed)
        cursor.insertText(QStringLiteral("]"));
    insertGroupParams(text, cursor);
    cursor.setPosition(after);
    editor->setTextCursor(cursor);
    m_document.endChange();
    return true;
}

bool MCompletionInserter::insertType(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    m_document.beginChange();
    replaceWord(cursor, text);
    const int after = cursor.position();
    insertGroupParams(text, cursor);
    // The parameter lines may be inserted exactly at this cursor's position, which pushes it along
    // with the text. Setting it back to `after` keeps it behind the type name.
    cursor.setPosition(after);
    editor->setTextCursor(cursor);
    m_document.endChange();
    return true;
}

bool MCompletionInserter::insertTrigger(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    const quint32 id = m_descriptor.keyIntFromLowerCase(text.toLower());
    // Redirection words are not looked up as triggers, so their form stays None and they get no
    // parentheses from the form branches below.
    const bool redirection = (id >= Word::Root && id <= Word::Target) || id == m_descriptor.keyIntFromLowerCase(QStringLiteral("helper"));
    const MTrigger* trigger = redirection ? nullptr : m_descriptor.trigger(id);
    const MTrigger::Type form = trigger ? trigger->form : MTrigger::None;
    m_document.beginChange();
    replaceWord(cursor, text);
    if (id == Word::Root || id == Word::Parent) {
        cursor.insertText(QStringLiteral(","));
    } else if (id == Word::PlayerId) {
        cursor.insertText(QStringLiteral("(),"));
    } else if (form == MTrigger::Exp || form == MTrigger::Exp2 || form == MTrigger::Exp3 || form == MTrigger::ExpWord) {
        cursor.insertText(QStringLiteral("()"));
        cursor.movePosition(QTextCursor::Left);
    } else if (form == MTrigger::Const) {
        // Only the closing parenthesis is written here, and the cursor goes before it. The "("
        // posted below then completes the pair, `const|)` becoming `const(|)` with the cursor at
        // the bar, and opens the next list as a typed key would.
        cursor.insertText(QStringLiteral(")"));
        cursor.movePosition(QTextCursor::Left);
    }
    editor->setTextCursor(cursor);
    m_document.endChange();
    if (id == Word::Root || id == Word::Parent)
        postKey(editor, Qt::Key_Space, QStringLiteral(" "));
    else if (form == MTrigger::Const || form == MTrigger::ConstExp)
        postKey(editor, Qt::Key_ParenLeft, QStringLiteral("("));
    return true;
}

bool MCompletionInserter::insertParam(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    m_document.beginChange();
    // Everything from the start of the line to the cursor is replaced, indentation included: `
    // ty` becomes `type =`, and the posted space makes it `type = `. Text right of the cursor
    // stays.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text + QStringLiteral(" ="));
    editor->setTextCursor(cursor);
    m_document.endChange();
    postKey(editor, Qt::Key_Space, QStringLiteral(" "));
    return true;
}

QString MCompletionInserter::stateNumber(const QTextCursor& cursor) const
{
    const KV::CodeNode* node = nullptr;
    // The search begins one line above the cursor, so the header being written is not taken for
    // its own state.
    for (QTextBlock line = cursor.block().previous(); line.isValid() && !node; line = line.previous())
        node = m_document.nodeInBlock(line);
    if (node && node->type() != KV::CodeNode::Group)
        node = node->previous(KV::CodeNode::Group, 0);
    while (node) {
        const auto* block = static_cast<const MGroup*>(node);
        // A group outside the state class ends the search, so a number is never taken from a
        // definition on the far side of another kind of block. Other state groups are stepped over
        // until a StateDef is reached.
        if (!(block->key() & Class::State))
            break;
        if (block->key() == Block::StateDef)
            return QString::number(block->number());
        node = node->previous(KV::CodeNode::Group, 0);
    }
    return QString();
}

QList<quint32> MCompletionInserter::requiredParams(quint32 block) const
{
    QList<quint32> ids;
    // These blocks get a type line even when no table is found for them, and it comes before the
    // table's required parameters.
    if (block == Block::State || block == Block::BG || block == Block::BGCtrl || block == Block::FontDef)
        ids.append(Key::Type);
    const int fileType = int(m_document.root().fileType());
    // The tables the parser reads the block with: a character file holds state blocks too.
    const MGroupInfo* info = fileType >= 0 && fileType < MCodeFile::FileTypeCount
                                 ? m_descriptor.blockInfo(MCodeFile::roleKind(fileType, block), block)
                                 : nullptr;
    if (!info)
        return ids;
    for (auto it = info->params.cbegin(); it != info->params.cend(); ++it) {
        if (it.value()->required)
            ids.append(it.key());
    }
    return ids;
}

// Opens no change of its own, so a caller that wants one undo step must bracket the call. The
// cursor is a copy; moving it here does not set the caller's.
void MCompletionInserter::insertGroupParams(const QString& name, QTextCursor cursor)
{
    QList<quint32> ids = requiredParams(m_descriptor.keyIntFromLowerCase(name.toLower()));
    if (ids.isEmpty())
        return;
    QTextBlock last = cursor.block();
    for (QTextBlock line = last.next(); line.isValid(); line = line.next()) {
        const QString text = line.text().trimmed();
        if (text.startsWith(QLatin1Char('[')))
            break;
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Only lines with "=" move the insertion point. Blank lines between the block's last
        // parameter and the next header thus stay below the new lines.
        last = line;
        const quint32 key = m_descriptor.keyIntFromLowerCase(text.left(equals).trimmed().toLower());
        if (key != InvalidKey)
            ids.removeAll(key);
    }
    // A block's length includes its separator, so the end of the text is one less: a line at
    // position 40 with 8 characters has length 9 and ends at 48.
    cursor.setPosition(last.position() + last.length() - 1);
    for (quint32 id : qAsConst(ids)) {
        QString word = m_descriptor.keywordFromKeyInt(id);
        if (!word.isEmpty())
            word[0] = word.at(0).toLower();
        cursor.insertText(QLatin1Char('\n') + word + QStringLiteral(" = "));
    }
}
