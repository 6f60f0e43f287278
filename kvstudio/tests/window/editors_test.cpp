/*
 * Drives the window's editor switching, file tabs, navigation and searches through test editors
 * that record what reaches them. Each test opens the Ryuu project first; those with test editors
 * then register them by name and file type, make the window act and read the recorded counts,
 * lines or patterns. Setting switchOut to false makes an editor refuse to be left, and it has to
 * be set back before the next switch that should succeed. Options go through the shared
 * ConfigManager instance, and ModalAnswers has to exist before a call that may open a dialog.
 */
#include "window/modalanswers.h"
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "managers/presetmanager.h"
#include "widgets/panel.h"
#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/eengine.h"
#include "shell/names.h"

#include "kv/core/regexp.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QTreeView>

namespace {

// The bar is looked up by its object name, so renaming it in the window makes this return null.
QTabBar* fileTabs(EInterface& window)
{
    return window.findChild<QTabBar*>(QStringLiteral("file_tabs"));
}

TEST_F(WindowTest, EditorSwitchCases)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // The number is the file type the editor handles. Whether its action shows depends on the
    // project having files of that type, which the two visibility checks below confirm before the
    // cases rely on it.
    TestEditor* states = addEditor("states", 4);
    TestEditor* animations = addEditor("animations", 3);
    TestEditor* backgrounds = addEditor("backgrounds", 7);
    ASSERT_TRUE(states->action()->isVisible()) << "the project has state files";
    ASSERT_FALSE(backgrounds->action()->isVisible()) << "and no background file";

    window->switchEditor(states);
    ASSERT_EQ(window->currentEditor(), states);
    EXPECT_TRUE(states->isActive());
    EXPECT_TRUE(states->currentFile());
    EXPECT_EQ(project->option(QStringLiteral("lastEditor")).toString(), QStringLiteral("states"));

    struct Case
    {
        const char* name;
        KV::Editor* target;
        bool refuse;
        KV::Editor* expected;
    };
    // The rows run in order, each starting from the editor the row before left current. Rows three
    // and four ask for the same target, so the refusal alone explains their different results.
    const Case cases[] = {
        {"the same editor: nothing, not even a refresh", states, false, states},
        {"a hidden action without files of its type", backgrounds, false, states},
        {"a refused switch-out keeps the editor", animations, true, states},
        {"another editor", animations, false, animations},
        {"null: the project explorer alone", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        // Read before the switch, since both the refusal and the activation count belong to the
        // editor being left.
        auto* current = qobject_cast<TestEditor*>(window->currentEditor());
        const int activations = current ? current->activations : 0;
        if (current)
            current->switchOut = !c.refuse;
        window->switchEditor(c.target);
        EXPECT_EQ(window->currentEditor(), c.expected) << c.name;
        if (c.expected == current && current)
            EXPECT_EQ(current->activations, activations) << c.name;
        // Without this the refusal of row three would carry over, and row four could not leave the
        // states editor.
        if (current)
            current->switchOut = true;
    }
    EXPECT_FALSE(states->isActive());
    EXPECT_FALSE(animations->isActive());
    EXPECT_EQ(window->currentWorkspace(), nullptr);
    EXPECT_EQ(window->currentExtraEditor(), nullptr);
    EXPECT_TRUE(animations->action()->isChecked() == false || window->currentEditor() == nullptr);
}

TEST_F(WindowTest, TheEnginesEditorsRegisterInTheEnginesOrder)
{
    ASSERT_TRUE(openRyuu());
    const char* const order[] = {"definitions", "sprites", "animations", "backgrounds", "commands",
                                 "states",      "sounds",  "emulator"};
    const QStackedLayout* stack = window->editorPanelStack();
    // indexOf gives -1 for a panel that is not in the stack, so starting at -1 makes a missing
    // first panel fail too. Other panels may lie between these; only the rising order counts.
    int previous = -1;
    for (const char* name : order) {
        ASSERT_TRUE(mugen()->editor(QLatin1String(name))) << name;
        const int at = stack->indexOf(mugen()->presetManager()->editorPanel(QLatin1String(name)));
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
}

TEST_F(WindowTest, FileTabsFollowTheEditorsFiles)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* states = addEditor("states", 4);
    TestEditor* animations = addEditor("animations", 3);
    QTabBar* tabs = fileTabs(*window);
    ASSERT_EQ(project->filesByType(4).size(), 2) << "ryuu.cns and common1.cns";

    window->switchEditor(animations);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_TRUE(tabs->isHidden()) << "one file and no can_close_editor";
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::canCloseEditor)] = true;
    // The bar takes up the option on a switch, and switching to the current editor does nothing,
    // hence the detour through states.
    window->switchEditor(states);
    window->switchEditor(animations);
    EXPECT_FALSE(tabs->isHidden());
    // Off again, so the bar showing below is due to the two state files and not to this option.
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::canCloseEditor)] = false;

    // Edited before the switch, so the tab has to get its star when the bar is filled. Tabs follow
    // the order of filesByType: file 1 is tab 1.
    edit(project->filesByType(4).at(1));
    window->switchEditor(states);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_FALSE(tabs->tabText(0).endsWith(QLatin1Char('*')));
    EXPECT_TRUE(tabs->tabText(1).endsWith(QLatin1Char('*')));
    EXPECT_EQ(tabs->tabToolTip(1), project->filesByType(4).at(1)->fileName());

    // Choosing a tab changes both the editor's file and the project's selected file for that type.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(states->currentFile(), project->filesByType(4).at(1));
    EXPECT_EQ(project->selectedFile(4), 1u);
    // switchOut also guards a change of file within one editor: the bar moves to tab 0 and has to
    // be put back to 1.
    states->switchOut = false;
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentIndex(), 1) << "a refusing editor keeps its file";
    states->switchOut = true;
}

TEST_F(WindowTest, ClosingTheMainFilesTabDropsItsChanges)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // A name of its own: the engine's definitions editor is there too.
    TestEditor* definitions = addEditor("test_definitions", 0);
    window->switchEditor(definitions);
    KV::ProjectFile* main = project->mainFile();
    ASSERT_EQ(definitions->currentFile(), main);
    // More edits than undo steps are kept.
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::undoLimit)] = 2;
    // With a limit of 2, undoing from the fifth edit gets back no further than the third, so undo
    // alone cannot bring the file to its unmodified state.
    for (int i = 0; i < 5; ++i)
        edit(main, QStringLiteral("; edit %1").arg(i));
    ASSERT_TRUE(main->isModified());
    ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    const int tab = fileTabs(*window)->currentIndex();
    // Invoked by name, so fileTabClosed has to stay a slot or invokable method taking an int;
    // otherwise the call does nothing.
    QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, tab));
    // The same object has to survive, as the project still points to it; its changes are dropped
    // in place.
    EXPECT_EQ(project->mainFile(), main) << "the main file stays loaded";
    EXPECT_FALSE(main->isModified());
    EXPECT_NE(window->currentEditor(), definitions) << "its only file of the type was closed";
}

TEST_F(WindowTest, ClipboardCommandsReachTheEditor)
{
    ASSERT_TRUE(openRyuu());
    TestEditor* states = addEditor("states", 4);
    window->switchEditor(states);
    window->execAction(EClipboardManager::Cut);
    window->execAction(EClipboardManager::Copy);
    window->execAction(EClipboardManager::Paste);
    // The raw value 5 ends up as a paste as well, which makes two pastes against one cut and one
    // copy.
    window->execAction(EClipboardManager::Action(5));
    EXPECT_EQ(states->cuts, 1);
    EXPECT_EQ(states->copies, 1);
    EXPECT_EQ(states->pastes, 2);
}

TEST_F(WindowTest, NavigatesByFileAndLine)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* states = addEditor("states", 4);
    TestEditor* animations = addEditor("animations", 3);
    TestEditor* commands = addEditor("commands", 6);

    // No type is given: the window finds the file in the project and picks the editor from the
    // file's type.
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 0u, 0u, false));
    EXPECT_EQ(window->currentEditor(), animations);
    EXPECT_EQ(animations->currentFile(), member(project, QStringLiteral("ryuu.air")));
    EXPECT_EQ(animations->lastLine, 0);

    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/common1.cns")), 120u, 4u, false));
    EXPECT_EQ(window->currentEditor(), states);
    EXPECT_EQ(states->currentFile(), member(project, QStringLiteral("common1.cns")));
    EXPECT_EQ(states->lastLine, 120);
    EXPECT_EQ(states->lastColumn, 4);

    // A file of the project under another type joins under the asked one.
    const QString cns = content(QStringLiteral("chars/ryuu/ryuu.cns"));
    // Here the type, 6, comes before the line and overrides the one the file has in the project.
    ASSERT_TRUE(window->navigateTo(cns, 6, 3u, 0u, false));
    EXPECT_EQ(window->currentEditor(), commands);
    EXPECT_EQ(commands->currentFile()->fileName(), cns);
    // fileID is a set of bits, one for each type: type 6 is bit 6, or 64.
    EXPECT_TRUE(project->fileID(commands->currentFile()) & (1u << 6));

    // A stage in another tab: navigating to ryuu's file switches back.
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    // Makes sure the stage is in front, or the return to the first project below would prove
    // nothing.
    ASSERT_NE(window->currentProject(), project);
    window->navigateTo(member(project, QStringLiteral("ryuu.air")), 7u, 0u);
    EXPECT_EQ(window->currentProject(), project);
    EXPECT_EQ(animations->lastLine, 7);
}

TEST_F(WindowTest, ProjectTreeDoubleClickShowsTheFile)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* animations = addEditor("animations", 3);
    auto* tree = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(tree && tree->model());
    QModelIndex air;
    // Looks through the top-level rows and stops at the first match; the index stays invalid if
    // there is none.
    for (int row = 0; row < tree->model()->rowCount() && !air.isValid(); ++row) {
        if (tree->model()->index(row, 0).data().toString() == QStringLiteral("ryuu.air"))
            air = tree->model()->index(row, 0);
    }
    ASSERT_TRUE(air.isValid());
    window->fileDoubleClicked(air);
    EXPECT_EQ(window->currentEditor(), animations);
    EXPECT_EQ(animations->currentFile(), member(project, QStringLiteral("ryuu.air")));
}

TEST_F(WindowTest, NavigatesToFilesOutsideTheOpenProjects)
{
    ASSERT_TRUE(openRyuu());
    TestEditor* animations = addEditor("animations", 3);
    const QString stray = content(QStringLiteral("stray/extra.air"));
    // QFile::copy creates no folders, so the target's folder has to be there first.
    QDir().mkpath(content(QStringLiteral("stray")));
    ASSERT_TRUE(QFile::copy(content(QStringLiteral("chars/ryuu/ryuu.air")), stray));
    ASSERT_TRUE(window->navigateTo(stray, 0u, 0u, false));
    EXPECT_EQ(window->projectCount(), 2u) << "a new untitled project holds it";
    EXPECT_EQ(animations->currentFile()->fileName(), stray);

    // The file is really created, so the refusal below comes from its unknown type and not from a
    // missing file.
    QFile notes(content(QStringLiteral("stray/notes.xyz")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    EXPECT_FALSE(window->navigateTo(notes.fileName(), 0u, 0u, false));
    EXPECT_EQ(window->projectCount(), 2u);

    // The main definition of a project that is not open opens it.
    window->fileCloseAll();
    ASSERT_EQ(window->projectCount(), 0u);
    window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.def")), 0u, 0u, false);
    ASSERT_TRUE(window->currentProject());
    EXPECT_EQ(window->currentProject()->name(), QStringLiteral("Ryuu"));
}

TEST_F(WindowTest, SearchesTheCurrentEditor)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* states = addEditor("states", 4);
    window->switchEditor(states);
    ASSERT_EQ(states->currentFile(), project->file(4));
    QTabBar* tabs = fileTabs(*window);
    const int current = tabs->currentIndex();
    ASSERT_GE(current, 0);
    {
        // The block ends this recorder before the silent one starts, so each holds the dialogs of
        // its own searches.
        ModalAnswers answers;
        window->quickFind(QStringLiteral("no such text anywhere"), false, 0);
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Find")});
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Nothing found!")});
    }
    ModalAnswers silent;
    // The same text that brought up the message above opens no dialog with this flag.
    window->quickFind(QStringLiteral("no such text anywhere"), false, 0x40000000);
    EXPECT_TRUE(silent.titles.isEmpty());
    EXPECT_EQ(states->lastPattern, QStringLiteral("no such text anywhere")) << "text documents search as typed";

    // The other state file holds a match: its tab is marked, the current one never.
    window->quickFind(QStringLiteral("statedef"), false, 0x40000000 | 8);
    EXPECT_TRUE(tabs->tabIcon(current).isNull());
    // There are two state files, so the other tab is 1 - current: 0 gives 1 and 1 gives 0.
    EXPECT_FALSE(tabs->tabIcon(1 - current).isNull());

    // Replace without "all" changes the first match only, then searches on silently.
    auto* bar = window->findChild<EQuickFind*>();
    ASSERT_TRUE(bar);
    // quickReplace is given just the replacement; the text to look for comes from the bar.
    bar->activate(QStringLiteral("[Statedef "));
    KV::ProjectFile* file = states->currentFile();
    // The bracket is escaped here because it would open a character class in a pattern, while the
    // bar takes it as typed.
    const int before = file->search(KV::RegExp(QStringLiteral("\\[Statedef "), QRegularExpression::CaseInsensitiveOption), 8).size();
    ASSERT_GT(before, 0);
    // The replacement ends in an underscore instead of a space, so a replaced header no longer
    // matches and the count falls by exactly one.
    window->quickReplace(QStringLiteral("[Statedef_"), 0);
    EXPECT_EQ(file->search(KV::RegExp(QStringLiteral("\\[Statedef "), QRegularExpression::CaseInsensitiveOption), 8).size(),
              before - 1);
    EXPECT_TRUE(silent.titles.isEmpty());
}

// The multi-line find window is made on first use, while an editor is current: it searches
// that editor, and after a switch the next one.
TEST_F(WindowTest, TheFindWindowSearchesTheEditorCurrentWhenItIsOpened)
{
    ASSERT_TRUE(openRyuu());
    TestEditor* states = addEditor("states", 4);
    TestEditor* animations = addEditor("animations", 3);
    window->switchEditor(states);
    ASSERT_TRUE(states->currentFile());
    // Shows that the find window does not exist yet, so the trigger below is what creates it.
    ASSERT_FALSE(window->findChild<FindDlgMlt*>());
    window->action(KVS::Names::editFindReplaceMulti)->trigger();
    auto* dialog = window->findChild<FindDlgMlt*>();
    ASSERT_TRUE(dialog);
    auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("findTxt"));
    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("next_but"));
    ASSERT_TRUE(text && next);
    text->setPlainText(QStringLiteral("statedef"));
    ModalAnswers answers;
    next->click();
    EXPECT_EQ(states->lastPattern, QStringLiteral("statedef"));
    window->switchEditor(animations);
    ASSERT_TRUE(animations->currentFile());
    // The dialog stays open across the switch; the next click has to reach the new editor.
    text->setPlainText(QStringLiteral("begin"));
    next->click();
    EXPECT_EQ(animations->lastPattern, QStringLiteral("^begin$")) << "an item list matches whole names";
    // The earlier pattern is still there, so the second search did not go to the states editor as
    // well.
    EXPECT_EQ(states->lastPattern, QStringLiteral("statedef"));
}

TEST_F(WindowTest, ItemListsMatchWholeNames)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* sprites = addEditor("sprites", 1);
    window->switchEditor(sprites);
    ASSERT_TRUE(sprites->currentFile());
    ModalAnswers answers;
    window->quickFind(QStringLiteral("kfm"), false, 0x40000000);
    // The anchors keep "kfm" from matching a longer name such as "kfm2"; the text editor's pattern
    // stays as typed.
    EXPECT_EQ(sprites->lastPattern, QStringLiteral("^kfm$"));
}

} // namespace
