/*
 * These tests check the code workspace, where files of several kinds share one code editor whose
 * document is exchanged as the user navigates. They open files by path and line, then compare the
 * editor's document, text and cursor with the project's own. Others send real mouse and key
 * events, to open a help page by control-click and to go on typing after a save. Two of them also
 * write screenshots to the test output folder. Events are processed between steps, because layout
 * and focus settle only in the event loop.
 */
#include "window/windowtest.h"

#include "shell/eengine.h"

#include "kv/code/codeblockdata.h"
#include "kv/code/codedocument.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

KV::CodeWorkspace* codeWorkspace(EInterface& window)
{
    return qobject_cast<KV::CodeWorkspace*>(window.defaultWorkspace(KV::Interface::WorkspaceCode));
}

// A file that is a view over another gives that content file's document; any other file is its own
// document. A null file, or one that is no code document, gives null.
KV::CodeDocument* documentOf(KV::ProjectFile* file)
{
    KV::ProjectFile* content = file ? file->contentFile() : nullptr;
    return dynamic_cast<KV::CodeDocument*>(content ? content : file);
}

// The first block whose next line is indented deeper: it heads a fold.
QTextBlock foldHeader(const KV::CodeDocument& document, int from)
{
    // The loop stops before the last block, which has no successor to compare with. Blocks without
    // data are passed over, so a header needs data on both lines, for example an indent of 0
    // followed by 1.
    for (QTextBlock block = document.findBlockByNumber(from); block.next().isValid(); block = block.next()) {
        const KV::CodeBlockData* here = KV::CodeBlockData::testBlockData(block);
        const KV::CodeBlockData* next = KV::CodeBlockData::testBlockData(block.next());
        if (here && next && next->foldingIndent() > here->foldingIndent())
            return block;
    }
    // An invalid block means that no fold was found; callers have to test isValid().
    return QTextBlock();
}

} // namespace

TEST_F(WindowTest, CodeFilesOpenInTheirEnginesEditorInTheSharedCodeWorkspace)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    KV::CodeWorkspace* code = codeWorkspace(*window);
    ASSERT_TRUE(code);
    // The switch actions of editors made while the project opened are shown only now.
    mugen()->setProject(project);
    // The lines count from zero, as block numbers do, so the cursor check can compare them without
    // a shift.
    const struct
    {
        const char* file;
        const char* editor;
        unsigned line;
    } cases[] = {{"chars/ryuu/ryuu.cns", "states", 40},
                 {"chars/ryuu/ryuu.def", "definitions", 3},
                 {"chars/ryuu/ryuu.cmd", "commands", 12},
                 {"chars/ryuu/common1.cns", "states", 100}};
    for (const auto& c : cases) {
        const QString path = content(QLatin1String(c.file));
        ASSERT_TRUE(window->navigateTo(path, c.line, 0u, false)) << c.file;
        KV::Editor* editor = window->currentEditor();
        ASSERT_TRUE(editor) << c.file;
        EXPECT_STREQ(editor->name(), c.editor);
        EXPECT_EQ(window->currentWorkspace(), code) << c.file;
        KV::CodeDocument* document = documentOf(member(project, QFileInfo(path).fileName()));
        ASSERT_TRUE(document) << c.file;
        // Pointers are compared: the shared editor must show the project's document itself, so
        // that edits reach the file that gets saved.
        EXPECT_EQ(code->editor()->document(), document) << c.file;
        EXPECT_EQ(code->editor()->toPlainText(), document->toPlainText()) << c.file;
        EXPECT_EQ(unsigned(code->editor()->textCursor().blockNumber()), c.line) << c.file;
    }
}

// Control-click on a trigger and on a controller type of raptor's state file opens the
// word's written page; the page shows over the window, which is written beside the test
// binary with the page painted where it stands.
TEST_F(WindowTest, ControlClickOpensTheWrittenPageOfATriggerOrAController)
{
    // The fixture is copied into the test's content folder, so the project is opened on copies and
    // the original stays untouched.
    const QString folder = content(QStringLiteral("chars/raptor"));
    QDir().mkpath(folder);
    const QString from = KVTest::fixturePath(QStringLiteral("chars/raptor"));
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        // QFile::copy() carries the permissions over, so a read-only fixture would otherwise give
        // read-only copies.
        QFile(folder + QLatin1Char('/') + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    window->resize(1400, 900);
    window->show();
    window->openProject(folder + QStringLiteral("/raptor.def"));
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    mugen()->setProject(project);
    const QString path = folder + QStringLiteral("/raptor.cns");
    KV::CodeDocument* document = documentOf(member(project, QStringLiteral("raptor.cns")));
    ASSERT_TRUE(document);
    const struct
    {
        const char* line;
        const char* word;
        // Headings that only the written text of the page has.
        QStringList sections;
        const char* shot;
    } cases[] = {{"trigger1 = Time >= 0", "Time", {"Value", "Forms", "Example"}, "trigger_page_window.png"},
                 {"type = NotHitBy", "NotHitBy", {"Parameters", "default", "Example"},
                  "controller_page_window.png"}};
    for (const auto& c : cases) {
        // find() gives a null cursor when the text is missing, and its block is then invalid,
        // which the assertion catches.
        const QTextBlock line = document->find(QLatin1String(c.line)).block();
        ASSERT_TRUE(line.isValid()) << c.line;
        // Navigating first brings the line into view; a click position computed for a line off
        // screen would miss the viewport.
        ASSERT_TRUE(window->navigateTo(path, unsigned(line.blockNumber()), 0u, false));
        KV::CodeEditor* editor = codeWorkspace(*window)->editor();
        ASSERT_EQ(editor->document(), document);
        QApplication::processEvents();
        QTextCursor onWord(line);
        // One past the word's start puts the cursor inside the word, not on its edge. In "trigger1
        // = Time >= 0" the word starts at 11, so the cursor goes to 12.
        onWord.setPosition(line.position() + line.text().indexOf(QLatin1String(c.word)) + 1);
        // The rectangle is in viewport coordinates, which is why the mapping and the mouse events
        // below use the viewport and not the editor.
        const QPoint at = editor->cursorRect(onWord).center();
        // The page opens where the mouse is, as it does for a user's click.
        QCursor::setPos(editor->viewport()->mapToGlobal(at));
        QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QTest::mouseRelease(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QApplication::processEvents();
        QTextEdit* page = nullptr;
        // The page is a window of its own and no child of the main window, so it is searched among
        // the top-level widgets and recognised by its title.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* text = qobject_cast<QTextEdit*>(top);
            page = text && text->isVisible() && text->documentTitle() == QLatin1String(c.word) ? text : page;
        }
        ASSERT_TRUE(page) << "no page shown for " << c.word;
        const QString shown = page->toPlainText();
        for (const QString& section : c.sections)
            EXPECT_TRUE(shown.contains(section)) << c.word << ": no " << section.toStdString();
        QImage shot = window->grab().toImage();
        QPainter painter(&shot);
        // Grabbing the main window leaves other windows out, so the page is painted in at its
        // offset. With the page at 500,300 and the window at 100,50 it goes to 400,250.
        painter.drawImage(page->geometry().topLeft() - window->geometry().topLeft(), page->grab().toImage());
        painter.end();
        QDir().mkpath(KVTest::outputPath());
        EXPECT_TRUE(shot.save(KVTest::outputPath(QLatin1String(c.shot))));
        // Closed so that the next round starts without this page on the screen.
        page->close();
    }
}

// The main window showing ryuu.cns: line numbers, a saved and an unsaved change bar, a fold
// and a parenthesis match; written beside the test binary.
TEST_F(WindowTest, ScreenshotOfAStateFileInTheCodeWorkspace)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    window->resize(1400, 900);
    mugen()->setProject(project);
    const QString path = content(QStringLiteral("chars/ryuu/ryuu.cns"));
    ASSERT_TRUE(window->navigateTo(path, 0u, 0u, false));
    KV::CodeWorkspace* code = codeWorkspace(*window);
    ASSERT_TRUE(code);
    KV::CodeDocument* document = documentOf(member(project, QStringLiteral("ryuu.cns")));
    ASSERT_TRUE(document);
    KV::CodeEditor* editor = code->editor();
    const QTextBlock header = foldHeader(*document, 8);
    ASSERT_TRUE(header.isValid());
    // Folds the block's body away; the last check of the test confirms that it is still hidden.
    editor->toggleBlockVisible(header);
    QTextBlock paren = header.next();
    // The search starts inside the closed fold, so hidden lines are skipped until a visible one
    // with a parenthesis turns up.
    while (paren.isValid() && (!paren.isVisible() || !paren.text().contains(QLatin1Char('('))))
        paren = paren.next();
    ASSERT_TRUE(paren.isValid());
    // Two changes just above the parenthesis, so that both bars are on screen with it.
    const auto appendTo = [&](int block, const QString& text) {
        // Works through a cursor of its own and adds no line break, so the editor's cursor stays
        // out of it and the block numbers remain valid for the second change.
        QTextCursor end(document->findBlockByNumber(block));
        end.movePosition(QTextCursor::EndOfBlock);
        end.insertText(text);
    };
    appendTo(paren.blockNumber() - 2, QStringLiteral(" ; saved change"));
    // Writing the file between the two changes is what tells them apart: the first becomes a saved
    // change, the second stays unsaved.
    ASSERT_TRUE(document->toFile(*KV::FileSystemArchive::instance(), path, 0, nullptr));
    appendTo(paren.blockNumber() - 1, QStringLiteral(" ; unsaved change"));
    QTextCursor cursor(paren);
    // The cursor is set right before the opening parenthesis, so that the match is highlighted in
    // the picture.
    cursor.setPosition(paren.position() + paren.text().indexOf(QLatin1Char('(')));
    editor->setTextCursor(cursor);
    editor->setFocus();
    const QImage shot = window->grab().toImage();
    QDir().mkpath(KVTest::outputPath());
    const QString file = KVTest::outputPath(QStringLiteral("main_window_cns.png"));
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    EXPECT_FALSE(header.next().isVisible());
}

// Saving the project shows its progress dialog for a moment; the keyboard comes back to
// the code editor, which goes on taking keys.
TEST_F(WindowTest, TypingGoesOnAfterASave)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    mugen()->setProject(project);
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.cns")), 0u, 0u, false));
    KV::CodeEditor* editor = codeWorkspace(*window)->editor();
    window->activateWindow();
    editor->setFocus();
    // Focus arrives through the event loop, so typing waits for it; keys sent too early would not
    // show what the test is after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }));
    QTest::keyClicks(editor, QStringLiteral("ab"));
    window->fileSave();
    waitForSaves();
    // The result is not used, since the check below reports a failure. The wait only gives the
    // window up to two seconds to become active again.
    QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 2000);
    // A little more event handling, so that a focus change arriving late is seen by the checks.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    // The keys go to whatever widget has the focus, as a user's would. The cursor must still stand
    // after "ab" for the line to begin with "abcd".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
    EXPECT_TRUE(editor->document()->firstBlock().text().startsWith(QLatin1String("abcd")));
}
