/*
 * Drives the code workspace and the file editor on top of it through a WorkspaceInterface object:
 * the tests trigger the registered actions by name, then read back cursor, text, block visibility,
 * status texts and questions. CodeWorkspaceTest provides a shown workspace and two documents, and
 * CodeFileEditorTest extends it with a file editor and its outline tree. Dialogs and context menus
 * block their caller, so their answer is queued with a zero timer before the call that opens them.
 */
#include "codeeditor/editortestdocument.h"
#include "support/workspaceinterface.h"
#include "support/nullinterface.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/textcodecs.h"
#include "kv/core/regexp.h"
#include "kv/editor/codefileeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/snippets/snippetmanager.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Joins without a trailing line break, so the document has exactly `count` blocks: lines(200) ends
// in block 199, "k199 = 199".
QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("k%1 = %1").arg(i);
    return out.join(QLatin1Char('\n'));
}

// The workspace works on `iface` and is deleted in TearDown(), while that member is still alive.
class CodeWorkspaceTest : public ::testing::Test
{
protected:
    // CodeFileEditorTest inherits this function, so googletest calls it once more for that suite;
    // initialize() has to bear a second call in the same process.
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override
    {
        workspace = new KV::CodeWorkspace(iface);
        workspace->retranslate();
        workspace->widget()->resize(500, 300);
        workspace->widget()->show();
        a = new EditorTestDocument;
        b = new EditorTestDocument;
        a->fromString(lines(200));
        b->fromString(lines(50));
    }
    void TearDown() override
    {
        // The workspace goes first because it may still be showing one of the documents. The
        // documents are given up through release() and not deleted here.
        delete workspace;
        a->release();
        b->release();
    }
    KV::CodeEditor* editor() const { return workspace->editor(); }
    void trigger(const char* name) { iface.actions.value(QLatin1String(name))->trigger(); }

    WorkspaceInterface iface;
    KV::CodeWorkspace* workspace = nullptr;
    EditorTestDocument* a = nullptr;
    EditorTestDocument* b = nullptr;
};

TEST_F(CodeWorkspaceTest, RegistersActionsMenusAndControlsInOrder)
{
    QStringList codeMenu;
    // The code submenu is expected as the second entry of the edit menu. Separators become "-", so
    // the grouping is compared along with the order.
    for (QAction* action : iface.menus.value(QStringLiteral("edit"))->actions().at(1)->menu()->actions())
        codeMenu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(QStringList({QStringLiteral("code_goto"), QStringLiteral("code_prev_error"),
                           QStringLiteral("code_next_error"), QStringLiteral("code_prev_deprecation"),
                           QStringLiteral("code_next_deprecation"), QStringLiteral("-"), QStringLiteral("code_comment"),
                           QStringLiteral("code_fold_all"), QStringLiteral("code_unfold_all"), QStringLiteral("-"),
                           QStringLiteral("code_auto_indent"), QStringLiteral("code_auto_format")}),
              codeMenu);
    // The order differs from the menu on purpose of the check: here "next" comes before "prev", in
    // the menu it is the other way round.
    EXPECT_EQ(QStringList({QStringLiteral("view_code_bar"), QStringLiteral("code_goto"),
                           QStringLiteral("code_next_error"), QStringLiteral("code_prev_error"),
                           QStringLiteral("code_next_deprecation"), QStringLiteral("code_prev_deprecation"),
                           QStringLiteral("code_comment")}),
              iface.controls);
    // The bar toggle starts out disabled; activate() is what enables it.
    EXPECT_FALSE(iface.actions.value(QStringLiteral("view_code_bar"))->isEnabled());
    workspace->activate();
    EXPECT_TRUE(iface.actions.value(QStringLiteral("view_code_bar"))->isEnabled());
    EXPECT_TRUE(iface.actions.value(QStringLiteral("view_code_bar"))->isChecked());
    EXPECT_STREQ("code", workspace->name());
}

TEST_F(CodeWorkspaceTest, SwitchingDocumentsRestoresTheirPositions)
{
    auto* label = workspace->widget()->findChild<QLabel*>();
    EXPECT_EQ(QStringLiteral("No document."), label->text());
    // isHidden() tells whether the widget itself was hidden and does not depend on its parents
    // being on screen, as isVisible() would.
    EXPECT_FALSE(label->isHidden());
    workspace->setDocument(a);
    EXPECT_TRUE(label->isHidden());
    KV::CodeEditor::LinePos pos;
    pos.line = 120;
    pos.column = 2;
    pos.scroll = 100;
    editor()->setCurrentLine(pos);
    // `b` has not been shown before, so it must open at the top; a position leaking over from `a`
    // would show up here as 120 or 100.
    workspace->setDocument(b);
    EXPECT_EQ(0, editor()->currentLine().line);
    EXPECT_EQ(0, editor()->currentLine().scroll);
    workspace->setDocument(a);
    EXPECT_EQ(120, editor()->currentLine().line);
    EXPECT_EQ(2, editor()->currentLine().column);
    EXPECT_EQ(100, editor()->currentLine().scroll);
    EXPECT_EQ(QStringLiteral("Encoding: %1").arg(a->codecName()), iface.status.value(2));
    workspace->setDocument(nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(editor()->isHidden());
}

TEST_F(CodeWorkspaceTest, SnippetMarkerPlacesTheCursor)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("engines/wstest/snippets"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/pair.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<snippet><code>ab CURSOR cd CURSOR</code></snippet>");
    // Closing flushes the buffered text to disk, so update() reads the whole snippet.
    file.close();
    SnippetManager::instance()->update(folder);
    b->fromString(QString());
    workspace->setDocument(b);
    trigger("code_snippet_insert");
    // Both markers are dropped while the blanks around them stay, which gives two blanks between
    // "ab" and "cd" and one after it. A line break follows the snippet.
    EXPECT_EQ(QStringLiteral("ab  cd \n"), b->toPlainText());
    // The first marker decides: "ab " is 3 characters long and the document was empty, so the
    // cursor lands at 3 and not at the end.
    EXPECT_EQ(3, editor()->textCursor().position());
    // The manager is a singleton and outlives this test. Pointing it at a folder that was not
    // created keeps this snippet from staying loaded for later tests.
    SnippetManager::instance()->update(dir.filePath(QStringLiteral("none")));
}

TEST_F(CodeWorkspaceTest, CommentTogglesTheLinesOfTheSelection)
{
    struct Case
    {
        const char* text;
        // Both offsets count from the start of the whole text, line breaks included. "a = 1\n"
        // takes 6 characters, so 7 is column 1 of the second line.
        int start;
        int end;
        const char* expected;
    };
    // The first line of the selection sets the direction for all of them. In the last case it
    // starts with ";", so marks are removed, and "b = 2", which has none, stays as it is.
    const Case cases[] = {
        {"a = 1\nb = 2", 0, 0, "a = 1\nb = 2"},         // column 0, no selection: nothing
        {"a = 1\nb = 2", 1, 1, ";a = 1\nb = 2"},        // column 1 toggles its line
        {"a = 1\nb = 2", 0, 7, ";a = 1\n;b = 2"},       // both lines
        {";a = 1\nb = 2\n;c", 0, 14, "a = 1\nb = 2\nc"}, // first commented: uncomment
    };
    for (const Case& c : cases) {
        b->fromString(QString::fromLatin1(c.text));
        workspace->setDocument(b);
        QTextCursor cursor(b);
        cursor.setPosition(c.start);
        // KeepAnchor leaves the anchor at `start` and moves only the position; with equal offsets
        // there is no selection.
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        trigger("code_comment");
        EXPECT_EQ(QString::fromLatin1(c.expected), b->toPlainText()) << c.text << " " << c.start;
        // With `b` taken off, setDocument(b) in the next round is again a real change of document.
        workspace->setDocument(nullptr);
        b->setObjectName(QString());
    }
}

// Accepts the go-to-line dialog with `value` once it shows.
void acceptGoTo(int value)
{
    // The timer can fire only once an event loop runs, which is the loop of the modal dialog. Call
    // this before the action that opens the dialog; afterwards would be too late, as the action
    // waits for the dialog to close.
    QTimer::singleShot(0, [value] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        // QSpinBox clamps to its range, so the test with 51 relies on the range reaching past the
        // 50 lines of the document.
        dialog->findChild<QSpinBox*>()->setValue(value);
        dialog->accept();
    });
}

TEST_F(CodeWorkspaceTest, GoToLinePastTheEndAsks)
{
    workspace->setDocument(b);
    acceptGoTo(50);
    trigger("code_goto");
    EXPECT_TRUE(iface.questions.isEmpty());
    // The dialog counts lines from 1 and blocks count from 0, so 50 is block 49, the last one, and
    // needs no question.
    EXPECT_EQ(49, editor()->textCursor().blockNumber());
    acceptGoTo(51);
    iface.answer = KV::Interface::Yes;
    // Back to the start, since the first jump left the cursor in block 49 and the last check would
    // otherwise hold without any move.
    editor()->setTextCursor(QTextCursor(b));
    trigger("code_goto");
    ASSERT_EQ(1, iface.questions.size());
    EXPECT_TRUE(iface.questions.first().endsWith(QStringLiteral("|Invalid line! Do you want go to the last line?")));
    EXPECT_EQ(49, editor()->textCursor().blockNumber());
}

TEST_F(CodeWorkspaceTest, MessageNavigationVisitsErrorsAndDeprecations)
{
    // The test parser reports every line it cannot read as an error.
    b->fromString(QStringLiteral("a = 1\nbad\nb = 2\nworse\n"));
    workspace->setDocument(b);
    // Errors sit in blocks 1 and 3. The third step forward stays at 3, so the search does not wrap
    // around to 1.
    trigger("code_next_error");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
    trigger("code_next_error");
    EXPECT_EQ(3, editor()->textCursor().blockNumber());
    trigger("code_next_error");
    EXPECT_EQ(3, editor()->textCursor().blockNumber());
    trigger("code_prev_error");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
    // No deprecation anywhere: the cursor stays.
    trigger("code_next_deprecation");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
}

TEST_F(CodeWorkspaceTest, DeprecationNavigationPassesOverWarnings)
{
    b->fromString(QStringLiteral("a = 1\nwarn = 2\nold = 3\nwarn = 4\nold = 5"));
    workspace->setDocument(b);
    // Blocks 1 and 3 hold warnings, blocks 2 and 4 deprecations. Going from 0 to 2, from 2 to 4
    // and back to 2 passes a warning each time.
    trigger("code_next_deprecation");
    EXPECT_EQ(2, editor()->textCursor().blockNumber());
    trigger("code_next_deprecation");
    EXPECT_EQ(4, editor()->textCursor().blockNumber());
    trigger("code_prev_deprecation");
    EXPECT_EQ(2, editor()->textCursor().blockNumber());
}

TEST_F(CodeWorkspaceTest, FoldAllThenUnfoldAllShowsEveryLine)
{
    b->fromString(QStringLiteral("[A]\na = 1\nb = 2\n[B]\nc = 3\n[C]\nd = 4\ne = 5"));
    workspace->setDocument(b);
    const QString before = b->toPlainText();
    trigger("code_fold_all");
    // Blocks 0, 3 and 5 are the section heads. Blocks 1, 4 and 6 get hidden, but block 7, the last
    // of the document, stays visible although it belongs to [C].
    EXPECT_FALSE(b->findBlockByNumber(1).isVisible());
    EXPECT_FALSE(b->findBlockByNumber(4).isVisible());
    EXPECT_FALSE(b->findBlockByNumber(6).isVisible());
    EXPECT_TRUE(b->lastBlock().isVisible());
    trigger("code_unfold_all");
    for (QTextBlock block = b->begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.isVisible()) << block.blockNumber();
    // Folding changes only the visibility of blocks; the text must come out unchanged.
    EXPECT_EQ(before, b->toPlainText());
}

TEST_F(CodeWorkspaceTest, ZoomHasNoBoundsOfItsOwn)
{
    workspace->reconfig();
    EXPECT_EQ(10, editor()->font().pointSize());
    for (int i = 0; i < 50; ++i)
        workspace->zoomIn();
    // Each step adds 2 points without an upper limit: 10 + 50 * 2 = 110.
    EXPECT_EQ(110, editor()->font().pointSize());
    workspace->zoomActual();
    // Down by 2 while a font can have the size: 8, 6, 4, 2; no font has 0 points.
    for (int i = 0; i < 6; ++i)
        workspace->zoomOut();
    EXPECT_EQ(2, editor()->font().pointSize());
    // A view narrower than its margin fits to no size: the font stays.
    workspace->setDocument(b);
    editor()->resize(30, 100);
    workspace->zoomFit();
    EXPECT_EQ(2, editor()->font().pointSize());
    // A wide view fits a short line at a size of hundreds of points.
    workspace->zoomActual();
    b->fromString(QStringLiteral("ab"));
    editor()->resize(1500, 100);
    workspace->zoomFit();
    EXPECT_GT(editor()->font().pointSize(), 96);
    // All lines are empty, so there is no text width to fit, and zoomFit() must leave the font
    // alone.
    b->fromString(QStringLiteral("\n\n"));
    workspace->zoomActual();
    const int actual = editor()->font().pointSize();
    workspace->zoomFit();
    EXPECT_EQ(actual, editor()->font().pointSize());
}

} // namespace

namespace {

// The smallest concrete file editor. Its release() does nothing, as the fixture owns the object
// and deletes it in TearDown().
class TestFileEditor : public KV::CodeFileEditor
{
public:
    using KV::CodeFileEditor::CodeFileEditor;
    QAction* action() const override { return nullptr; }
    const char* name() const override { return "test"; }
    int canEditFileType() const override { return 0; }
    void release() override {}
};

// Runs action `row` of the context menu once it pops up.
void pickFromMenu(int row)
{
    // Uses the same queued timer as acceptGoTo(), here fired by the loop of the popup menu.
    QTimer::singleShot(0, [row] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(nullptr, menu);
        // `row` is an index into actions(), counted from 0, where separators count as well.
        menu->actions().at(row)->trigger();
        // Triggering an action from code does not close the popup. Without close() the caller
        // would keep waiting for the menu.
        menu->close();
    });
}

class CodeFileEditorTest : public CodeWorkspaceTest
{
protected:
    void SetUp() override
    {
        // The global interface is set before the workspace is built and cleared after it is gone,
        // so both are covered for their whole lifetime.
        setGlobalInterface(&iface);
        CodeWorkspaceTest::SetUp();
        fileEditor = new TestFileEditor(workspace, "test_tree");
        fileEditor->retranslate();
        fileEditor->activate();
        tree = iface.trees.value(0);
        // A fatal failure here skips the test body, but TearDown() still runs; `fileEditor` is
        // already set by then.
        ASSERT_NE(nullptr, tree);
        // The tree needs a size and has to be shown, because nodeCommand() takes the menu position
        // from the rectangles of its rows.
        tree->resize(300, 300);
        tree->show();
    }
    void TearDown() override
    {
        // Tears down in reverse: the file is let go before the base class releases the documents,
        // and the file editor is deleted before the workspace it was built on.
        fileEditor->setCurrentFile(nullptr);
        fileEditor->deactivate();
        delete fileEditor;
        CodeWorkspaceTest::TearDown();
        setGlobalInterface(nullptr);
    }

    // Selects the outline rows of the nodes on `lines` and opens the context menu on the
    // row of `clicked`, picking `row`.
    void nodeCommand(const QList<int>& lines, int clicked, int row)
    {
        // Drops what an earlier command in the same test selected, so only the given rows take
        // part.
        tree->selectionModel()->clearSelection();
        for (int line : lines)
            tree->selectionModel()->select(b->indexInLine(unsigned(line)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndex at = b->indexInLine(unsigned(clicked));
        // visualRect() is empty for a row that is not on show; scrollTo() opens the parents of the
        // row and brings it into view.
        tree->scrollTo(at);
        // Must be queued before the signal: the emit runs the slot directly and returns only when
        // the menu has closed.
        pickFromMenu(row);
        emit tree->customContextMenuRequested(tree->visualRect(at).center());
    }

    TestFileEditor* fileEditor = nullptr;
    QTreeView* tree = nullptr;
};

TEST_F(CodeFileEditorTest, StatusTextsCountErrorsOnly)
{
    QStringList text = lines(118).split(QLatin1Char('\n'));
    // Each insert adds a line, 118 + 2 = 120. The first one also shifts the rows below it, so
    // block 10 holds "k9 = 9", whose 6 characters leave room for the 5 steps to the right.
    text.insert(3, QStringLiteral("bad"));
    text.insert(60, QStringLiteral("worse"));
    b->fromString(text.join(QLatin1Char('\n')));
    fileEditor->setCurrentFile(b);
    QTextCursor cursor(b->findBlockByNumber(10));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    editor()->setTextCursor(cursor);
    // Line and column are shown counting from 1: block 10 and offset 5 become 11 and 6.
    EXPECT_EQ(QStringLiteral("Line: 11, Column: 6, Line count: 120"), iface.status.value(0));
    EXPECT_EQ(QStringLiteral("Syntax error count: 2"), iface.status.value(1));
}

TEST_F(CodeFileEditorTest, NavigateToCarriesTheColumnOn)
{
    fileEditor->setCurrentFile(a);
    // Line and column count from 0 here, unlike the line number in the go-to dialog.
    fileEditor->navigateTo(40, 3);
    EXPECT_EQ(40, editor()->textCursor().blockNumber());
    EXPECT_EQ(3, editor()->textCursor().positionInBlock());
    EXPECT_FALSE(editor()->textCursor().hasSelection());
    // "k40 = 40" has 8 characters: column 10 is the second of the next line.
    fileEditor->navigateTo(40, 10);
    EXPECT_EQ(41, editor()->textCursor().blockNumber());
    EXPECT_EQ(1, editor()->textCursor().positionInBlock());
}

TEST_F(CodeFileEditorTest, FindSelectsTheFirstHitAndHighlightsTheOthers)
{
    b->fromString(QStringLiteral("x = hit\ny = 1\nz = hit\nw = hit"));
    fileEditor->setCurrentFile(b);
    // Reads the current extra selections at each call, so the same lambda serves before and after
    // the second search.
    auto yellow = [&] {
        int n = 0;
        for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
            n += s.format.background().color() == QColor(Qt::yellow) ? 1 : 0;
        return n;
    };
    // Flag 8 finds every hit.
    const auto hits = fileEditor->find(KV::RegExp(QRegularExpression(QStringLiteral("hit"))), 8);
    ASSERT_EQ(3, hits.size());
    EXPECT_EQ(QStringLiteral("hit"), editor()->textCursor().selectedText());
    EXPECT_EQ(0, editor()->textCursor().blockNumber());
    // The first hit is marked by the cursor's selection and not in yellow, which leaves 3 - 1 = 2.
    EXPECT_EQ(2, yellow());
    // An empty pattern would match at each position as a regular expression; find() has to return
    // nothing for it and also remove the old highlights.
    EXPECT_TRUE(fileEditor->find(KV::RegExp(QRegularExpression(QString())), 0).isEmpty());
    EXPECT_EQ(0, yellow());
}

TEST_F(CodeFileEditorTest, CopiedNodePastesAfterAnother)
{
    b->fromString(QStringLiteral("[A]\na = 1\n[B]\nb = 2\n[C]\nc = 3"));
    fileEditor->setCurrentFile(b);
    // Emptied first, so the text checked below can come only from the copy command.
    QApplication::clipboard()->clear();
    nodeCommand({0}, 0, 2);
    // Menu row 2 copies. The clipboard holds U+2029 where the document has line breaks, as
    // QTextCursor::selectedText() returns them; the break after the section is included.
    EXPECT_EQ(QStringLiteral("[A]\u2029a = 1\u2029"), QApplication::clipboard()->text());
    // Menu row 4 pastes behind the last line of [B], not behind its head. The copied text brings
    // its own final break and one more is added, hence the blank line before [C].
    nodeCommand({2}, 2, 4);
    EXPECT_EQ(QStringLiteral("[A]\na = 1\n[B]\nb = 2\n[A]\na = 1\n\n[C]\nc = 3"), b->toPlainText());
}

TEST_F(CodeFileEditorTest, CutOfAGroupWithItsValueRemovesItOnce)
{
    b->fromString(QStringLiteral("[A]\na = 1\n[B]\nb = 2\n[C]\nc = 3"));
    fileEditor->setCurrentFile(b);
    // Menu row 1 cuts. Row 3 lies inside the section of row 2, so its range is already covered;
    // removing it a second time would eat into [C].
    nodeCommand({2, 3}, 2, 1);
    EXPECT_EQ(QStringLiteral("[A]\na = 1\n[C]\nc = 3"), b->toPlainText());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("[B]\u2029b = 2\u2029")));
}

} // namespace
