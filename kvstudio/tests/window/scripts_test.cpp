/*
 * Works the options dialog and the script editor as a user would, through the window's Tools
 * commands. These commands block in a modal dialog, so a test first queues a handler with
 * answers.then; the handler finds the dialog's widgets, uses them, closes the dialog and returns
 * true, or returns false when what it needs is not there. Values the handler captured are checked
 * once the command has returned, along with the dialog titles, which also show that no further box
 * came up. Pictures of the dialogs and the window are saved to the test output folder along the
 * way.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "dialogs/scripted.h"
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "shell/names.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/editor.h"
#include "support/kvtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <map>
#include <vector>

namespace {

// Actions the manager has no record of give null and simply do not match, so separators and
// foreign actions can be passed in.
bool isAction(const QAction* action, const char* name)
{
    const KVS::ActionInfo* info = KVS::ActionManager::info(action);
    return info && info->name == QLatin1String(name);
}

// The icon size of the shown toolbar that holds the action `name`; 0 when none shows it.
int toolBarIconSize(QWidget* window, const char* name)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        // Hidden bars are skipped because an action may also sit on a bar that the current layout
        // does not show.
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions())
            if (isAction(action, name))
                return bar->iconSize().width();
    }
    // No icon has size 0, so the tests' "greater than 0" checks fail when the action is on no
    // shown bar.
    return 0;
}

// In the options dialog: chooses `preset`, applies it and closes the dialog.
ModalAnswers::Answer choosePreset(const char* preset)
{
    // The lambda keeps the pointer, not the text, so `preset` must outlive the handler; the
    // callers pass string literals.
    return [preset](QWidget* dialog) {
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("preset"));
        auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("applyBut"));
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeBut"));
        if (!box || !apply || !close)
            return false;
        box->setCurrentText(QLatin1String(preset));
        // The preset takes effect through this click; the tests read the configuration and
        // toolbars only after the dialog is closed.
        apply->click();
        // One picture of the dialog is enough, so it is taken for a single preset.
        if (std::string(preset) == "Pinnacle") {
            auto* shortcuts = dialog->findChild<QTableView*>(QStringLiteral("atalhos"));
            if (shortcuts && shortcuts->window()->isVisible())
                dialog->grab().save(KVTest::outputPath(QStringLiteral("options.png")));
        }
        close->click();
        return true;
    };
}

TEST_F(WindowTest, TheOptionsDialogSwitchesTheWorkspacePreset)
{
    window->resize(1200, 800);
    window->show();
    std::map<std::string, int> sizes;
    for (const char* preset : {"Pinnacle", "Trellis", "Neo"}) {
        // A fresh object for each preset, so that `titles` holds this round's dialog alone.
        ModalAnswers answers;
        answers.then(choosePreset(preset));
        window->toolsOptions();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Options")}) << preset << ": no warning";
        EXPECT_EQ(KVS::ConfigManager::instance()->values.value(QLatin1String(KVS::Names::preset)).toString(),
                  QLatin1String(preset));
        // Lets pending layout and show events run, so the toolbars are measured as the new preset
        // leaves them.
        QApplication::processEvents();
        sizes[preset] = toolBarIconSize(window.get(), "file_new");
    }
    // Each preset lays out the start toolbar with its own button size.
    EXPECT_GT(sizes["Pinnacle"], sizes["Neo"]);
    EXPECT_GT(sizes["Neo"], sizes["Trellis"]);
    EXPECT_GT(sizes["Trellis"], 0);
    window->grab().save(KVTest::outputPath(QStringLiteral("preset-neo.png")));
}

// With a project open and its animations shown, a preset chosen in the options dialog
// lays out the main, the extra and the editor's toolbar with its own button size.
TEST_F(WindowTest, WithAProjectOpenTheOptionsPresetChangesAllThreeToolbars)
{
    window->resize(1400, 900);
    window->show();
    window->openProject(content(QStringLiteral("chars/ryuu/ryuu.def")));
    ASSERT_TRUE(window->currentProject());
    // Going to the animation file brings up the animation editor, whose own toolbar holds
    // anim_play.
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 0u, 0u, false));
    ASSERT_STREQ(window->currentEditor()->name(), "animations");
    // One action of each toolbar: main, extra, the animation editor's.
    const char* const shownBy[] = {"file_save", "view_zoomin", "anim_play"};
    // The sizes stand in the order of shownBy: sizes["Neo"][1] is the icon size of the bar with
    // view_zoomin under Neo.
    std::map<std::string, std::vector<int>> sizes;
    for (const char* preset : {"Pinnacle", "Trellis", "Neo"}) {
        ModalAnswers answers;
        answers.then(choosePreset(preset));
        window->toolsOptions();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Options")}) << preset << ": no warning";
        QApplication::processEvents();
        // Applying a preset must not switch the editor, or anim_play would be looked for on the
        // wrong toolbar.
        EXPECT_STREQ(window->currentEditor()->name(), "animations") << preset;
        for (const char* action : shownBy)
            sizes[preset].push_back(toolBarIconSize(window.get(), action));
        window->grab().save(KVTest::outputPath(QStringLiteral("preset-project-%1.png").arg(QLatin1String(preset))));
    }
    // The bound is the number of entries in shownBy and has to change with it.
    for (size_t bar = 0; bar < 3; ++bar) {
        SCOPED_TRACE(shownBy[bar]);
        EXPECT_GT(sizes["Pinnacle"][bar], sizes["Neo"][bar]);
        EXPECT_GT(sizes["Neo"][bar], sizes["Trellis"][bar]);
        EXPECT_GT(sizes["Trellis"][bar], 0);
    }
    // The editor's commands still reach it.
    QAction* play = window->action("anim_play");
    ASSERT_TRUE(play);
    play->trigger();
    EXPECT_TRUE(play->isChecked());
    // Triggered again to switch playing off before the test ends.
    play->trigger();
}

TEST_F(WindowTest, TheScriptEditorReopensWhereItClosed)
{
    window->show();
    // Larger than its least size, partly beyond the test's small screen.
    const QRect moved(130, 140, 900, 780);
    QRect reopened;
    // The first round moves the editor and closes it; the second opens it again and only reads
    // where it came up.
    for (int run = 0; run < 2; ++run) {
        ModalAnswers answers;
        answers.then([&](QWidget* dialog) {
            // Another dialog gives null here, and the handler then declines it instead of treating
            // it as the editor.
            auto* editor = qobject_cast<ScriptEd*>(dialog);
            if (!editor)
                return false;
            if (run == 0)
                editor->setGeometry(moved);
            else
                reopened = editor->geometry();

            // Closing by reject must store the geometry too, since the editor has no result to
            // accept.
            editor->reject();
            return true;
        });
        window->toolsScript();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Script Editor")});
    }
    // Position and size both count: the editor has to return to 130, 140 with 900 x 780, not be
    // shrunk or pushed back onto the screen.
    EXPECT_EQ(reopened, moved);
    EXPECT_EQ(window->option(QLatin1String(KVS::Names::scriptGeometry), QRect()).toRect(), moved);
}

// At its least size the editor fits a 1280 x 720 window, and its code editor keeps the
// least size it was given: the message list and the output take only a few lines each.
// Every command of its toolbar shows its icon.
TEST_F(WindowTest, TheScriptEditorFitsASmallWindowAtItsLeastSize)
{
    window->resize(1280, 720);
    window->show();
    QSize least;
    QSize code;
    QSize codeLeast;
    QStringList withoutIcon;
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
        auto* editor = qobject_cast<ScriptEd*>(dialog);
        auto* codeEditor = editor ? editor->findChild<KV::CodeEditor*>() : nullptr;
        if (!codeEditor)
            return false;
        least = editor->minimumSize();
        editor->resize(least);
        // The child widgets get their new sizes only when the layout has run, so `code` is read
        // after this.
        QApplication::processEvents();
        code = codeEditor->size();
        codeLeast = codeEditor->minimumSize();
        for (QAction* action : editor->findChild<QToolBar*>()->actions())
            if (action->icon().isNull())
                withoutIcon << KVS::ActionManager::info(action)->name;
        editor->grab().save(KVTest::outputPath(QStringLiteral("scripteditor_least.png")));
        editor->reject();
        return true;
    });
    window->toolsScript();
    // An ASSERT, because the sizes below stay unset if the handler did not get as far as the
    // editor.
    ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Script Editor")});
    EXPECT_EQ(withoutIcon, QStringList());
    EXPECT_EQ(codeLeast, QSize(550, 300));
    // Being exactly at its own minimum shows that the editor's least size holds no spare room and
    // does not squeeze the code.
    EXPECT_EQ(code, codeLeast) << "the code editor takes what the least size leaves";
    EXPECT_LE(least.width(), window->width()) << least.width() << " x " << least.height();
    EXPECT_LE(least.height(), window->height()) << least.width() << " x " << least.height();
}

TEST_F(WindowTest, TheScriptEditorRunsACodeSnippetFromTheToolsMenu)
{
    window->show();
    QString shown;
    ModalAnswers answers;
    answers.then([&shown](QWidget* dialog) {
        auto* editor = qobject_cast<ScriptEd*>(dialog);
        if (!editor)
            return false;
        // These widgets are picked by their order among the children: the second box and the first
        // text are the input, the second text is the output. Adding a box or text field ahead of
        // them shifts the indexes.
        const QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
        const QList<QPlainTextEdit*> texts = editor->findChildren<QPlainTextEdit*>();
        if (boxes.size() < 2 || texts.size() < 2)
            return false;
        // The test counts on entry 2 being the kind of script whose codeSnippet() is called and
        // whose result is printed.
        boxes.at(1)->setCurrentIndex(2);
        texts.at(0)->setPlainText(
            QStringLiteral("print('running')\nfunction codeSnippet()\n  return 'trigger1 = Time > ' .. 6 * 7\nend"));
        for (QAction* action : editor->findChild<QToolBar*>()->actions())
            if (isAction(action, "script_run"))
                action->trigger();
        // Read straight after the trigger, so the script has to finish within it.
        shown = texts.at(1)->toPlainText();
        editor->grab().save(KVTest::outputPath(QStringLiteral("scripteditor.png")));
        editor->reject();
        return true;
    });
    window->toolsScript();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Script Editor")});
    // The chunk itself runs first and prints "running"; then the function returns its text. In Lua
    // * binds tighter than .., so 6 * 7 is worked out before it is joined on.
    EXPECT_EQ(shown, QStringLiteral("running\ntrigger1 = Time > 42"));
}

TEST_F(WindowTest, TheScriptEditorShowsAShippedScriptInTheCodeEditor)
{
    window->show();
    // Checked only for null after the dialog has closed, never followed, since the widget may be
    // gone by then; the text is copied inside the handler.
    KV::CodeEditor* shownIn = nullptr;
    QString text;
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
        auto* editor = qobject_cast<ScriptEd*>(dialog);
        if (!editor)
            return false;
        const QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
        auto* code = editor->findChild<KV::CodeEditor*>();
        if (boxes.size() < 2 || !code)
            return false;
        // The engine's own common scripts: the throw tool's.
        boxes.at(0)->setCurrentIndex(boxes.at(0)->findData(QStringLiteral("mugen")));
        boxes.at(1)->setCurrentIndex(0);
        // The list of scripts is not looked up by name: whichever list view has an entry exactly
        // called "Throw" gets it selected, and the others are left alone.
        for (QListView* list : editor->findChildren<QListView*>()) {
            const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                               QStringLiteral("Throw"), 1, Qt::MatchExactly);
            if (!found.isEmpty())
                list->setCurrentIndex(found.first());
        }
        code->setFocus();
        code->setCurrentLine(12, KV::CodeEditor::LineVisible);
        QApplication::processEvents();
        shownIn = code;
        text = code->toPlainText();
        editor->grab().save(KVTest::outputPath(QStringLiteral("scripteditor_shipped.png")));
        editor->reject();
        return true;
    });
    window->toolsScript();
    ASSERT_TRUE(shownIn);
    // Any script with a function in it passes; the start of the text is printed if the check
    // fails.
    EXPECT_TRUE(text.contains(QLatin1String("function"))) << qPrintable(text.left(200));
}

} // namespace
