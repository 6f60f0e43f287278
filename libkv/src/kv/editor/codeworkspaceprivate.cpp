/*
 * Carries out the commands of the code menu, toolbar and encoding menu on the document the editor
 * currently shows. Commands that change text or move between messages first ask canEdit(), which
 * covers both a missing document and a read-only editor. They work on a copy of the editor's text
 * cursor and hand it back with setTextCursor(), since changing the copy does not move the visible
 * cursor. Messages and fold levels are read from the data attached to text blocks, and blocks
 * without data are skipped.
 */
#include "kv/editor/codeworkspace_p.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/codeeditor/gotodlg.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/names.h"
#include "kv/project/messages.h"
#include "kv/snippets/snipdlg.h"
#include "kv/snippets/snippetmanager.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QTextBlock>
#include <QToolBar>

namespace KV {

namespace {

// Message kinds of the navigation commands.
const int s_errorKind = 0;
const int s_deprecationKind = 2;

} // namespace

// Takes the first entry in the block's list that fits, and writes to the cursor only on a hit.
// Message columns count from the start of the block, so the block's position is added to get a
// document position.
bool nextBlockMsg(int kind, const QTextBlock& block, int from, QTextCursor* cursor)
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    if (!data)
        return false;
    for (const CodeBlockData::SyntaxMessage& m : data->syntaxMessages()) {
        if (m.kind == kind && int(m.start) >= from) {
            cursor->setPosition(block.position() + int(m.start));
            return true;
        }
    }
    return false;
}

bool prevBlockMsg(int kind, const QTextBlock& block, int before, QTextCursor* cursor)
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    if (!data)
        return false;
    for (const CodeBlockData::SyntaxMessage& m : data->syntaxMessages()) {
        if (m.kind == kind && int(m.end) < before) {
            cursor->setPosition(block.position() + int(m.start));
            return true;
        }
    }
    return false;
}

void CodeWorkspacePrivate::visitMessage(int kind, bool forward)
{
    if (!canEdit())
        return;
    QTextCursor c = editor->textCursor();
    QTextBlock block = c.block();
    // Searching forward starts one column past the cursor. After a jump to a message at column 5
    // the next search starts at 6, so the same message is not found again.
    bool found = forward ? nextBlockMsg(kind, block, c.positionInBlock() + 1, &c)
                         : prevBlockMsg(kind, block, c.positionInBlock(), &c);
    while (!found) {
        block = forward ? block.next() : block.previous();
        // The search ends at the edge of the document without wrapping round. The cursor is still
        // where it was, so setting it below moves nothing.
        if (!block.isValid())
            break;
        found = forward ? nextBlockMsg(kind, block, 0, &c) : prevBlockMsg(kind, block, block.length(), &c);
    }
    editor->setTextCursor(c);
}

void CodeWorkspacePrivate::nextError()
{
    visitMessage(s_errorKind, true);
}

void CodeWorkspacePrivate::prevError()
{
    visitMessage(s_errorKind, false);
}

void CodeWorkspacePrivate::nextDepr()
{
    visitMessage(s_deprecationKind, true);
}

void CodeWorkspacePrivate::prevDepr()
{
    visitMessage(s_deprecationKind, false);
}

void CodeWorkspacePrivate::showContextMenu(const QPoint& pos)
{
    QMenu* menu = editor->createStandardContextMenu();
    menu->addSeparator();
    menu->addMenu(codeMenu);
    menu->exec(editor->mapToGlobal(pos));
    // The caller owns the standard menu. The code menu was only added as a submenu and survives
    // this delete.
    delete menu;
}

void CodeWorkspacePrivate::snipActivated(int index)
{
    if (!canEdit() || index < 0)
        return;
    QString text = SnippetManager::instance()->snippet(iface, unsigned(index));
    if (text.isEmpty())
        return;
    const QString marker = QStringLiteral("CURSOR");
    const int p = text.indexOf(marker);
    if (p >= 0)
        text.remove(marker);
    // Inserting replaces the selection, if there is one, and leaves the cursor behind the new
    // text.
    editor->insertPlainText(text);
    if (p >= 0) {
        QTextCursor cursor = editor->textCursor();
        // Steps back from the end of the insertion to where the marker stood. For "if (CURSOR)"
        // the marker is at 4 and the remaining "if ()" has 5 characters, so the cursor goes back 1
        // and lands between the parentheses.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, text.size() - p);
        editor->setTextCursor(cursor);
    }
    editor->setFocus();
}

void CodeWorkspacePrivate::snipInsert()
{
    snipActivated(snippetBox->currentIndex());
}

void CodeWorkspacePrivate::snipNew()
{
    // Qt separates the lines of a selected text with U+2029, which is turned into ordinary
    // newlines for the dialog.
    SnipDlg dialog(&iface, editor->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
    dialog.exec();
}

void CodeWorkspacePrivate::snipEdit()
{
    const QString path = SnippetManager::instance()->filePath(snippetBox->currentIndex());
    if (path.isEmpty())
        return;
    SnipDlg dialog(&iface, path);
    dialog.exec();
}

void CodeWorkspacePrivate::errorActivated(int row)
{
    // The cast fails for the placeholder model set when there are no messages.
    auto* messages = qobject_cast<Messages*>(messageBox->model());
    if (!messages || !document())
        return;
    const Message m = messages->at(unsigned(row), Message::All);
    const QTextBlock block = document()->findBlockByNumber(int(m.line));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // The column is limited to the end of the line, since the text may have become shorter than
    // the message assumes. A block holding "abc" has length 4 with its separator, so column 9
    // becomes 3, right behind the "c".
    cursor.setPosition(block.position() + qMin(int(m.column), block.length() - 1));
    editor->setTextCursor(cursor);
    editor->setFocus();
}

// Requires a shown document, which both callers check first. The codec is set before the question,
// so a reload already reads with the new one, and answering No keeps the new codec with the text
// as it is.
void CodeWorkspacePrivate::applyCodec(int index)
{
    CodeDocument* doc = document();
    doc->setCodecId(index);
    if (doc->fileExists()) {
        const KTranslator& texts = *KTranslator::instance();
        if (iface.ask(Interface::Question, texts.trText(79), texts.trText(80), Interface::Yes | Interface::No,
                      Interface::Yes)
            == Interface::Yes)
            doc->reload();
    }
}

void CodeWorkspacePrivate::encTriggered(QAction* a)
{
    if (!document())
        return;
    applyCodec(a->objectName().toInt());
    updateEncoding();
}

void CodeWorkspacePrivate::showTextBar(bool show)
{
    toolBar->setVisible(show);
    // The action's own state is stored when there is one; the argument counts only without it.
    iface.setOption(QLatin1String(Names::showCodeBar), viewCodeBar ? viewCodeBar->isChecked() : show);
}

void CodeWorkspacePrivate::goToLine()
{
    if (!canEdit())
        return;
    auto* dialog = new GoToDlg(iface.mainWindow(), editor->textCursor().blockNumber() + 1);
    QPointer<GoToDlg> guard(dialog);
    if (dialog->exec() == QDialog::Accepted && guard) {
        const int v = dialog->getValue();
        CodeDocument* doc = document();
        if (v > doc->blockCount()) {
            if (iface.ask(Interface::Question, KTranslator::instance()->trText(95),
                          tr("Invalid line! Do you want go to the last line?"), Interface::Yes | Interface::No,
                          Interface::Yes)
                == Interface::Yes)
                editor->setCurrentLine(unsigned(doc->lineCount() - 1), CodeEditor::LineTop);
        } else {
            editor->setCurrentLine(unsigned(v - 1), CodeEditor::LineTop);
        }
    }
    delete guard.data();
}

// Toggles line comments over the selected lines. The first line decides the direction for all of
// them: if it starts with the prefix, prefixes are removed, otherwise one is added to each line,
// including those that already have one.
void CodeWorkspacePrivate::comment()
{
    CodeDocument* doc = document();
    if (!canEdit())
        return;
    const QString prefix = doc->lineCommentPrefix();
    QTextCursor cursor = editor->textCursor();
    int end = cursor.selectionEnd();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const bool uncomment = block.text().startsWith(prefix);
    QTextCursor work = cursor;
    work.clearSelection();
    doc->beginChange();
    // The end must move with every edit, because the following blocks shift too. With the prefix
    // "//", lines at 0 and 6 and a selection ending at 10, the first insertion moves the second
    // line to 8 and the end to 12. A line that starts exactly at the end is left out.
    for (; block.isValid() && block.position() < end; block = block.next()) {
        work.setPosition(block.position());
        if (!uncomment) {
            work.insertText(prefix);
            end += prefix.size();
        } else if (block.text().startsWith(prefix)) {
            // While uncommenting, lines without the prefix are passed over unchanged.
            work.setPosition(block.position() + prefix.size(), QTextCursor::KeepAnchor);
            work.removeSelectedText();
            end -= prefix.size();
        }
    }
    doc->endChange();
    editor->setTextCursor(work);
}

// The predicate is a plain function pointer, so lambdas passed in cannot capture anything.
// Visibility is read when the walk reaches a line, so toggling one fold can affect the test for
// later lines.
void CodeWorkspacePrivate::toggleFolds(bool (*toggles)(bool visible, unsigned indent, unsigned previous))
{
    QTextDocument* doc = editor->document();
    unsigned previous = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const CodeBlockData* data = CodeBlockData::testBlockData(b);
        if (!data)
            continue;
        const unsigned indent = unsigned(data->foldingIndent());
        if (toggles(b.isVisible(), indent, previous))
            editor->toggleBlockVisible(b.previous());
        // Holds the indent of the last line that had data; lines without data do not reset it.
        previous = indent;
    }
}

void CodeWorkspacePrivate::foldAll()
{
    // A rise in indent marks the first line inside a fold. With indents 0, 1, 1 the second line
    // triggers a toggle on the first, and the third does not because 1 is not greater than 1.
    toggleFolds([](bool visible, unsigned indent, unsigned previous) { return visible && indent > previous; });
}

// Only folds that open a block at the outermost level; folds inside keep their state.
void CodeWorkspacePrivate::unfoldAll()
{
    toggleFolds([](bool visible, unsigned indent, unsigned previous) { return !visible && previous == 0 && indent == 1; });
}

void CodeWorkspacePrivate::reformat(bool indentOnly)
{
    if (!canEdit())
        return;
    QTextCursor cursor = editor->textCursor();
    CodeDocument* doc = document();
    // The selection is passed on as whole lines by block number; without a selection both numbers
    // are the cursor's line.
    const uint first = uint(doc->findBlock(cursor.selectionStart()).blockNumber());
    const uint last = uint(doc->findBlock(cursor.selectionEnd()).blockNumber());
    doc->reformatCode(first, last, indentOnly);
    cursor.clearSelection();
    editor->setTextCursor(cursor);
}

void CodeWorkspacePrivate::autoIndent()
{
    reformat(true);
}

void CodeWorkspacePrivate::autoFormat()
{
    reformat(false);
}

} // namespace KV
