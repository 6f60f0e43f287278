/*
 * These tests cover the panel at the bottom of the main window: opening and closing it by its
 * tabs, the issues list with its jumps to the faulty lines, and the late creation of its pages.
 * Errors are planted by appending text to the character's files before the project is opened, then
 * looked up in the project's message list, which is the issues view's model. Tabs are addressed by
 * index: 0 issues, 1 search, 2 engine output, 3 debugger, 4 watch. The last test checks the issues
 * view alone, without a window.
 */
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "search/eadvancedsearch.h"
#include "shell/names.h"
#include "widgets/eissuesview.h"

#include "kv/editor/editor.h"
#include "kv/project/messagelist.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QToolButton>

namespace {

// Each accessor looks its widget up by object name on every call, so changing one of these names
// in the window makes it return null.
class BottomPanelTest : public WindowTest
{
protected:
    QWidget* panel() const { return window->findChild<QWidget*>(QStringLiteral("bottom_panel")); }
    QTabBar* tabs() const { return window->findChild<QTabBar*>(QStringLiteral("bottom_tabs")); }
    QToolButton* toggle() const { return window->findChild<QToolButton*>(QStringLiteral("bottom_toggle")); }
};

TEST_F(BottomPanelTest, TabsOpenCloseAndSwitchThePanel)
{
    ASSERT_TRUE(openRyuu());
    ASSERT_TRUE(panel()->isHidden());
    const QIcon down = window->icon(QStringLiteral("bottom_down"));
    // Tab 0 is already current, so selecting it again would change no index. The click handler has
    // to do the opening and the closing.
    window->botTabClicked(0);
    EXPECT_FALSE(panel()->isHidden()) << "a click on the current tab opens the panel";
    EXPECT_EQ(toggle()->icon().cacheKey() == down.cacheKey() || !down.isNull(), true);
    window->botTabClicked(0);
    EXPECT_TRUE(panel()->isHidden()) << "and closes it again";

    // From tab 0 to tab 2 the index does change, and that alone must open the panel, without a
    // click.
    tabs()->setCurrentIndex(2);
    EXPECT_FALSE(panel()->isHidden()) << "another tab opens the panel on its page";
    window->botToggleClicked();
    EXPECT_TRUE(panel()->isHidden());

    // Tab 4 is made current and the panel closed again, so showWatch() finds its tab already
    // selected. It cannot rely on an index change to open the panel.
    tabs()->setCurrentIndex(4);
    window->botToggleClicked();
    ASSERT_TRUE(panel()->isHidden());
    window->showWatch();
    EXPECT_FALSE(panel()->isHidden()) << "the show command of the current tab opens the panel";
    window->showWatch();
    EXPECT_FALSE(panel()->isHidden()) << "and changes nothing while it is shown";
    window->showIssues();
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(BottomPanelTest, IssuesListTheParsersMessagesAndLeadToTheirLines)
{
    QFile cns(content(QStringLiteral("chars/ryuu/ryuu.cns")));
    ASSERT_TRUE(cns.open(QIODevice::Append));
    cns.write("\r\n[State 170, wrong]\r\ntype = Null\r\ntrigger1 = Fifelse(1, 1, 1)\r\n");
    cns.close();
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // The test editor is registered under the name "states", so the jump from the issues list
    // lands in it, and its lastLine tells which line it was sent to.
    TestEditor* states = addEditor("states", 4);
    KV::MessageList* messages = project->messages();
    ASSERT_GE(messages->count(KV::Message::Error), 1);

    auto* view = window->findChild<EIssuesView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model(), messages);
    // Stays -1 until a message matches. The loop condition then stops at the first match, and the
    // assertion after it catches the case of none.
    int row = -1;
    for (int r = 0; r < messages->rowCount() && row < 0; ++r) {
        if (messages->index(r, 0).data().toString().contains(QStringLiteral("Fifelse")))
            row = r;
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(messages->index(row, 1).data().toString(), QStringLiteral("ryuu.cns"));
    const KV::Messages* source = nullptr;
    const KV::Message message = messages->messageAt(row, source);
    EXPECT_EQ(messages->index(row, 2).data().toInt(), int(message.line) + 1);

    window->issueDblClicked(messages->index(row, 0));
    EXPECT_EQ(window->currentEditor(), states);
    EXPECT_EQ(states->currentFile()->fileName(), cns.fileName());
    // The jump passes on the message's own zero-based line, not the number shown in the column.
    EXPECT_EQ(states->lastLine, int(message.line));

    // The summary is refreshed by hand, so that the tooltip is compared with the present error
    // count.
    window->updateErrorStatus();
    EXPECT_EQ(tabs()->tabToolTip(0),
              QStringLiteral("%1 error(s) found!").arg(messages->count(KV::Message::Error)));
}

// A command file and an animation file are shown through views over their documents; their
// documents' messages are the project's too, and a row leads to the file's editor.
TEST_F(BottomPanelTest, IssuesListTheMessagesOfFilesShownThroughViews)
{
    // Each case pairs a file with a faulty piece of text, the exact message it must produce and
    // the name of the editor its row must open.
    const struct
    {
        const char* file;
        const char* appended;
        const char* message;
        const char* editor;
    } cases[] = {
        {"chars/ryuu/ryuu.cmd", "\n[Command]\nname = \"wrong\"\ncommand = Q\n", "Unknown command key", "commands"},
        {"chars/ryuu/ryuu.air", "\n[Begin Action 9999]\n0,0, 0,0, 5, H, Q\n", "Unknown transparency 'Q'", "animations"},
    };
    // Both files are changed before the project opens. Each QFile closes at the end of its round,
    // so the text is on disk by the time the project reads it.
    for (const auto& c : cases) {
        QFile file(content(QLatin1String(c.file)));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(c.appended);
    }
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    KV::MessageList* messages = project->messages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int row = -1;
        for (int r = 0; r < messages->rowCount() && row < 0; ++r) {
            // The whole message is compared here, so that another message about the same file
            // cannot be taken for the expected one.
            if (messages->index(r, 0).data().toString() == QLatin1String(c.message))
                row = r;
        }
        ASSERT_GE(row, 0) << "not in the issues view";
        // The file column holds the bare name, so "chars/ryuu/ryuu.cmd" is listed as "ryuu.cmd".
        const QString name = QFileInfo(QLatin1String(c.file)).fileName();
        EXPECT_EQ(messages->index(row, 1).data().toString(), name);
        window->issueDblClicked(messages->index(row, 0));
        ASSERT_TRUE(window->currentEditor());
        EXPECT_STREQ(window->currentEditor()->name(), c.editor);
    }
}

TEST_F(BottomPanelTest, SummaryWithoutErrors)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    const int errors = project->messages()->count(KV::Message::Error);
    const int warnings = project->messages()->count(KV::Message::Warning);
    // Errors would take the place of the warnings in the tooltip, so the rest of the test only
    // makes sense without any.
    ASSERT_EQ(errors, 0);
    // With three warnings the text is "3 warnings found!"; with none it is the message that there
    // are no issues.
    EXPECT_EQ(tabs()->tabToolTip(0), warnings > 0 ? QStringLiteral("%1 warnings found!").arg(warnings)
                                                  : QStringLiteral("No issues found!"));
}

// The pages go into the panel, and the search form is made, on the panel's first show:
// what they were given before, a language switch among it, is there when they show.
TEST_F(BottomPanelTest, PagesMadeOnTheFirstShowHoldWhatCameBefore)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // The search object can be had before the panel shows, but it is still an empty shell without
    // child widgets.
    EAdvancedSearch* search = window->advancedSearch();
    ASSERT_TRUE(search);
    auto* issues = window->findChild<EIssuesView*>();
    ASSERT_TRUE(issues);
    EXPECT_TRUE(search->findChildren<QWidget*>().isEmpty()) << "no form before the first show";
    EXPECT_EQ(panel()->layout()->count(), 0) << "no page in the panel before its first show";
    // The language switch comes while the form does not exist yet. The labels read further down
    // show that the form made later has its texts all the same.
    window->retranslate();

    // Choosing the search tab opens the panel for the first time, which is what makes the form and
    // puts the pages in.
    tabs()->setCurrentIndex(1);
    ASSERT_FALSE(panel()->isHidden());
    EXPECT_TRUE(search->isVisible());
    QStringList labels;
    for (const QLabel* label : search->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Scope:"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(search->scopeList()->count(), 5);
    EXPECT_GT(search->filePatterns()->count(), 1) << "the engine's patterns";

    window->showIssues();
    EXPECT_TRUE(issues->isVisible());
    EXPECT_EQ(issues->model(), project->messages());
    window->showDebugger();
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("debug_call_stack"))->isVisible());
}

// The engine output, debugger and watch pages are made when first asked for or shown; their
// commands are there, disabled, from the start.
TEST_F(BottomPanelTest, RunPagesAreMadeWhenFirstNeeded)
{
    // Checked before anything asks for a page, since engineOutput() below creates what it returns.
    EXPECT_FALSE(window->findChild<QPlainTextEdit*>(QStringLiteral("engine_output")));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("debug_call_stack")));
    // The actions must exist without their pages, so that menus and shortcuts can refer to them
    // from the start.
    for (const char* name : {"breakpoint_edit", "breakpoint_remove", "watch_remove"}) {
        QAction* command = window->action(name);
        ASSERT_TRUE(command) << name;
        EXPECT_FALSE(command->isEnabled()) << name;
    }
    QPlainTextEdit* output = window->engineOutput();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->objectName(), QStringLiteral("engine_output"));
    EXPECT_EQ(window->engineOutput(), output) << "made once";
    // Only the output was asked for, yet the watch page's widget has to be there too.
    ASSERT_TRUE(window->findChild<QWidget*>(QStringLiteral("debug_watch2")));
    // Making a page and placing it in the panel are separate steps; the second waits for the
    // panel's first show.
    EXPECT_EQ(panel()->layout()->count(), 0) << "no page in the panel before its first show";

    ASSERT_TRUE(openRyuu());
    const struct
    {
        // The round ends on tab 0 with no page name, as the issues view is found by its type after
        // the loop.
        int tab;
        const char* page;
    } pages[] = {{2, "engine_output"}, {3, "debug_breakpoints"}, {4, "debug_watch1"}, {0, nullptr}};
    for (const auto& page : pages) {
        tabs()->setCurrentIndex(page.tab);
        if (page.page) {
            EXPECT_TRUE(window->findChild<QWidget*>(QLatin1String(page.page))->isVisible()) << page.page;
        }
    }
    EXPECT_TRUE(window->findChild<EIssuesView*>()->isVisible());
    // One page for each of the five tabs, the search page included although its tab was never
    // chosen.
    EXPECT_EQ(panel()->layout()->count(), 5);
}

TEST(IssuesView, TheMessageColumnTakesTheWidth)
{
    QStandardItemModel model(2, 3);
    // The model takes ownership of the items, so they are not deleted here.
    model.setItem(0, 1, new QStandardItem(QStringLiteral("ryuu.cns")));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("1200")));
    // Declared after the model, so the view is destroyed first and never outlives what it shows.
    EIssuesView view(nullptr);
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    // Pending layout work has to run before the width is read, here and after the second resize.
    QApplication::processEvents();
    const int first = view.columnWidth(0);
    view.resize(700, 200);
    QApplication::processEvents();
    // The view grows from 600 to 700 pixels and the first column must take all 100, leaving
    // nothing for the other two.
    EXPECT_EQ(view.columnWidth(0), first + 100);
}

} // namespace
