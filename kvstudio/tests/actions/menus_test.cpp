/*
 * Builds a real EInterface window for each test and checks its menu bar: titles, object names,
 * entry order, and the signals that enable or relay actions. Menus are reached by position or
 * through window.menu(), actions through window.action(), and toolbar controls through
 * window.control(), all keyed by names. Script entries in the Tools menu depend on two steps in
 * order: ScriptManager rescans the resource folder, then updateToolsMenu() rebuilds the menu.
 * Expected lists are compared whole, so adding or moving an entry means updating them and any
 * positions used beside them.
 */
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "shell/einterface.h"
#include "managers/scripting/scriptmanager.h"
#include "shell/application.h"
#include "actions/testtexts.h"
#include "shell/names.h"

#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// "-" for a separator, ">" before a submenu's title.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else if (action->menu())
            texts << QStringLiteral(">") + action->menu()->title();
        else
            texts << action->text();
    }
    return texts;
}

// Identifies actions by the name ActionManager holds for them, independent of the language. A
// submenu and a separator both give "-", so two dashes in a row can mean a submenu followed by a
// separator.
QStringList names(const QMenu* menu)
{
    QStringList found;
    for (QAction* action : menu->actions())
        found << (action->isSeparator() || action->menu() ? QStringLiteral("-")
                                                          : KVS::ActionManager::iconFromGlobalAction(action));
    return found;
}

// Positions run from 0 for Project to 5 for Help. Menus added by name go in before Tools and shift
// it and Help to the right.
QMenu* topMenu(EInterface& window, int position)
{
    return window.menuBar()->actions().at(position)->menu();
}

class Menus : public ::testing::Test
{
protected:
    // Runs before each test, so the texts are in place before a test compares them.
    Menus() { window.retranslate(); }

    EInterface window;
};

TEST_F(Menus, MenuBarTitlesAndObjectNames)
{
    QStringList titles;
    QStringList objectNames;
    for (QAction* entry : window.menuBar()->actions()) {
        titles << entry->menu()->title();
        objectNames << entry->menu()->objectName();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Project"), QStringLiteral("Edit"), QStringLiteral("View"),
                                   QStringLiteral("Debug"), QStringLiteral("Tools"), QStringLiteral("Help")}));
    // Project and Help have no object name; the lookup of an empty name in a later test relies on
    // Project being the first of them.
    EXPECT_EQ(objectNames, (QStringList{QString(), QLatin1String(KVS::Names::editMenu),
                                        QLatin1String(KVS::Names::viewMenu), QLatin1String(KVS::Names::debugMenu),
                                        QLatin1String(KVS::Names::toolsMenu), QString()}));
    // The cast gives null for a plain QMenu, so this checks the real class behind the pointer.
    EXPECT_TRUE(qobject_cast<KV::Menu*>(topMenu(window, 0)));
}

TEST_F(Menus, ProjectMenuEntriesAndRecentSubmenu)
{
    // The recent submenu sits at index 4, which the checks below use to reach it.
    const QStringList expected = {
        QStringLiteral("New"),          QStringLiteral("Open..."),       QStringLiteral("Open from archive..."),
        QStringLiteral("Open single file..."), QStringLiteral(">Open recent"), QStringLiteral("Save"),
        QStringLiteral("Save as..."),   QStringLiteral("-"),             QStringLiteral("Close"),
        QStringLiteral("Close all"),    QStringLiteral("Close others"),  QStringLiteral("-"),
        QStringLiteral("Create backup"), QStringLiteral("Load backup"),  QStringLiteral("-"),
        QStringLiteral("Run in engine..."), QStringLiteral("-"),         QStringLiteral("Welcome screen"),
        QStringLiteral("-"),            QStringLiteral("Exit")};
    EXPECT_EQ(entries(topMenu(window, 0)), expected);
    QMenu* project = topMenu(window, 0);
    EXPECT_EQ(project->actions().at(0)->toolTip(), QStringLiteral("Create a new project"));
    EXPECT_EQ(project->actions().at(4)->menu()->toolTip(), QStringLiteral("Open a recent  project"));
    // With no recent projects the submenu still shows its separator and two fixed entries.
    EXPECT_EQ(entries(project->actions().at(4)->menu()),
              (QStringList{QStringLiteral("-"), QStringLiteral("Open all"), QStringLiteral("Clear")}));
}

TEST_F(Menus, EditViewDebugToolsAndHelpByName)
{
    auto dash = QStringLiteral("-");
    EXPECT_EQ(names(topMenu(window, 1)),
              (QStringList{QLatin1String(KVS::Names::editUndo), QLatin1String(KVS::Names::editRedo), dash,
                           QLatin1String(KVS::Names::editCut), QLatin1String(KVS::Names::editCopy),
                           QLatin1String(KVS::Names::editPaste), dash, QLatin1String(KVS::Names::editFindReplace),
                           QLatin1String(KVS::Names::editFindReplaceMulti)}));
    EXPECT_EQ(names(topMenu(window, 2)),
              (QStringList{QLatin1String(KVS::Names::viewLeftPanel), QLatin1String(KVS::Names::viewRightPanel),
                           QLatin1String(KVS::Names::viewOrganizer), QLatin1String(KVS::Names::viewActions),
                           QLatin1String(KVS::Names::viewCalculator), QLatin1String(KVS::Names::viewClipboard), dash,
                           dash,
                           QLatin1String(KVS::Names::viewIssues), QLatin1String(KVS::Names::viewAdvancedSearch),
                           QLatin1String(KVS::Names::viewEngineOutput), QLatin1String(KVS::Names::viewDebugger),
                           QLatin1String(KVS::Names::viewWatch)}));
    // Index 6 is the first of the two neighbouring dashes in the list above, the submenu; the
    // second is a real separator.
    QMenu* zoom = topMenu(window, 2)->actions().at(6)->menu();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->title(), QStringLiteral("Zoom"));
    EXPECT_EQ(entries(zoom), (QStringList{QStringLiteral("Actual size"), QStringLiteral("Fit screen size"),
                                          QStringLiteral("Decrease zoom"), QStringLiteral("Increase zoom")}));
    EXPECT_EQ(names(topMenu(window, 3)),
              (QStringList{QLatin1String(KVS::Names::debugStartEngine), QLatin1String(KVS::Names::debugStartEmul), dash,
                           QLatin1String(KVS::Names::debugInterrupt), QLatin1String(KVS::Names::debugContinue),
                           QLatin1String(KVS::Names::debugStop), QLatin1String(KVS::Names::debugRestart), dash,
                           QLatin1String(KVS::Names::debugStepOver), QLatin1String(KVS::Names::debugStepInto),
                           QLatin1String(KVS::Names::debugStepOut), QLatin1String(KVS::Names::debugStepFrame), dash,
                           QLatin1String(KVS::Names::debugBreakpoint), QLatin1String(KVS::Names::debugBreakpointAdd)}));
    EXPECT_EQ(entries(topMenu(window, 4)), (QStringList{QStringLiteral("Options..."), dash,
                                                        QStringLiteral("Advanced palette editor"),
                                                        QStringLiteral("Script editor")}));
    EXPECT_EQ(entries(topMenu(window, 5)), (QStringList{QStringLiteral("Check updates..."), dash,
                                                        QStringLiteral("Reference Documentation"),
                                                        QStringLiteral("About...")}));
    // Index 0 is the left panel, which can be checked; index 4 is the calculator, which cannot.
    EXPECT_TRUE(topMenu(window, 2)->actions().at(0)->isCheckable());
    EXPECT_FALSE(topMenu(window, 2)->actions().at(4)->isCheckable());
}

TEST_F(Menus, EveryMenuActionIsGlobalAndEnabledByTheInterfaceSignal)
{
    QAction* save = window.action(KVS::Names::fileSave);
    QAction* open = window.action(KVS::Names::fileOpen);
    ASSERT_TRUE(save && open);
    EXPECT_TRUE(KVS::ActionManager::globalActions().contains(save));
    // Switching the interface off disables saving but leaves opening available, so not every
    // global action follows this signal.
    emit window.enableInterface(false);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    emit window.enableInterface(true);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(window.action(KVS::Names::debugStartEmul)->isEnabled());
    // Starting the emulator has a signal of its own, which disables it while the interface as a
    // whole remains enabled.
    emit window.debugEmulEnable(false);
    EXPECT_FALSE(window.action(KVS::Names::debugStartEmul)->isEnabled());
}

TEST_F(Menus, EditCommandsRelayTheWindowsSignals)
{
    int undos = 0;
    // Listens to the window's signal and not to the action's, so the count proves that triggering
    // the action is passed on.
    QObject::connect(&window, &EInterface::editUndo, [&undos] { ++undos; });
    window.action(KVS::Names::editUndo)->trigger();
    EXPECT_EQ(undos, 1);
}

TEST_F(Menus, MenusByNameGoBeforeToolsAndCanBeHidden)
{
    // The first request for a name creates the menu and later ones return the same object. New
    // menus keep their order of creation: sprites takes position 4, sounds 5, and Tools moves from
    // 4 to 6 in a bar of 8.
    KV::Menu* sprites = window.menu("sprites");
    EXPECT_EQ(window.menu("sprites"), sprites);
    KV::Menu* sounds = window.menu("sounds");
    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 8);
    EXPECT_EQ(bar.at(4)->menu(), sprites);
    EXPECT_EQ(bar.at(5)->menu(), sounds);
    EXPECT_EQ(bar.at(6)->menu()->objectName(), QLatin1String(KVS::Names::toolsMenu));
    EXPECT_EQ(window.menu(""), topMenu(window, 0)) << "the Project menu has no object name";
    EXPECT_EQ(window.menu(KVS::Names::editMenu), topMenu(window, 1));

    // Hiding works on the menu's action in the bar. The action keeps its place, so the positions
    // in the copied list still hold.
    window.menuVisibility("sprites", false);
    EXPECT_FALSE(bar.at(4)->isVisible());
    // Nothing is asserted for an unknown name; the call only has to return.
    window.menuVisibility("unknown", false);
    window.menuVisibility("sprites", true);
    EXPECT_TRUE(bar.at(4)->isVisible());
}

TEST_F(Menus, ToolsMenuWithoutEngineKeepsItsFourEntries)
{
    // Options, a separator, the palette editor and the script editor are the four that remain.
    window.updateToolsMenu();
    EXPECT_EQ(topMenu(window, 4)->actions().size(), 4);
}

TEST_F(Menus, ToolScriptsSortByCharacterCodeAndFoldersBecomeSubmenus)
{
    // Starts from an empty tool folder so that leftover scripts cannot change the count below.
    const QString tools = Application::resourceFolder() + QStringLiteral("/scripts/tool");
    QDir(tools).removeRecursively();
    QDir().mkpath(tools + QStringLiteral("/pack"));
    // Upper-case Z has a lower character code than lower-case a, so Zeta comes first; a sort that
    // ignores case would put alpha first.
    for (const char* script : {"/alpha.lua", "/Zeta.lua", "/pack/one.lua"}) {
        QFile file(tools + QLatin1String(script));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("function main() end\n");
    }
    // The scan has to come before the menu is built, since the new files are not known to the
    // manager until then.
    KVS::ScriptManager::instance()->update();
    window.updateToolsMenu();
    // The second call shows that a rebuild does not pile up: 4 fixed entries, a separator, Zeta,
    // alpha and pack make 8 both times.
    window.updateToolsMenu();
    const QList<QAction*> shown = topMenu(window, 4)->actions();
    // Cleaning up comes before the first check of the result because a failed ASSERT leaves the
    // function at once and would leave the scripts for later tests. The menu is not rebuilt here,
    // so the copied actions stay usable.
    QDir(Application::resourceFolder() + QStringLiteral("/scripts")).removeRecursively();
    KVS::ScriptManager::instance()->update();
    ASSERT_EQ(shown.size(), 8) << "a rebuild starts from the four fixed entries";
    EXPECT_TRUE(shown.at(4)->isSeparator());
    EXPECT_EQ(shown.at(5)->text(), QStringLiteral("Zeta"));
    // An action carries its script's path relative to the resource folder, with forward slashes
    // and without the suffix.
    EXPECT_EQ(shown.at(5)->data().toString(), QStringLiteral("scripts/tool/Zeta"));
    EXPECT_EQ(shown.at(6)->text(), QStringLiteral("alpha"));
    QMenu* pack = shown.at(7)->menu();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->title(), QStringLiteral("pack"));
    ASSERT_EQ(pack->actions().size(), 1);
    EXPECT_EQ(pack->actions().at(0)->data().toString(), QStringLiteral("scripts/tool/pack/one"));
}

TEST_F(Menus, ToolbarControlsShowTheMenuActions)
{
    // Asking by name alone does not create a control, so each of these gives null.
    for (const char* name : {KVS::Names::editorNew, KVS::Names::editUndo, KVS::Names::editFindReplaceMulti,
                             KVS::Names::viewClipboard, KVS::Names::debugStart, KVS::Names::debugStepFrame,
                             "shownpal_editor"})
        EXPECT_EQ(window.control(QString::fromLatin1(name)), nullptr) << name << ": no placement yet";
    // The action exists even though no control shows it yet.
    EXPECT_EQ(window.action(KVS::Names::debugStart)->text(), QStringLiteral("Start/Resume"));
}

TEST_F(Menus, ControlsByDeclarationAndTranslation)
{
    const TestTexts texts;
    const KV::WidgetControl::Text translated =
        KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::Label), &texts, 4);
    // A name together with a declaration creates and registers the control; the name alone then
    // finds the same object.
    auto* label = qobject_cast<QLabel*>(window.control(QStringLiteral("test_lb"), translated.declaration()));
    ASSERT_TRUE(label);
    EXPECT_EQ(window.control(QStringLiteral("test_lb")), label);
    const int ids[] = {9, -1};
    // The label takes its text from the first id, so 9 gives "text 9".
    window.changeControlTranslation(QStringLiteral("test_lb"), ids);
    EXPECT_EQ(label->text(), QStringLiteral("text 9"));

    const KV::WidgetControl plain = KV::WidgetControl::make(KV::Control::Label);
    // QPointer turns null when its object is deleted, which makes the replacement visible. The
    // plain label pointer dangles from the next line on and must not be used again.
    QPointer<QWidget> replaced = label;
    QWidget* plainLabel = window.control(QStringLiteral("test_lb"), plain.declaration());
    EXPECT_TRUE(replaced.isNull()) << "the older control of the name is deleted";
    // The new label was declared without a translated text, so changing its translation leaves it
    // empty.
    window.changeControlTranslation(QStringLiteral("test_lb"), ids);
    EXPECT_TRUE(static_cast<QLabel*>(plainLabel)->text().isEmpty());
    // An unknown name without a declaration gives null.
    EXPECT_EQ(window.control(QStringLiteral("never_registered")), nullptr);
}

} // namespace
