/*
 * Covers PresetManager from both sides: the static part, which runs a global preset and picks
 * style sheet, colour set and icon set, and a single manager with its registries of tool bars,
 * panels and controls. The Presets fixture writes its own resource files, applies presets by name
 * and reads the choice back from the style, colour and icon managers. Those managers, the start
 * tool bar and the global controls are shared by the whole process, so the tests put them in a
 * known state first or clear them afterwards. The last tests load the presets shipped with the
 * program.
 */
#include "managers/colormanager.h"
#include "managers/configmanager.h"
#include "managers/stylesheetmanager.h"
#include "shell/einterface.h"
#include "managers/iconmanager.h"
#include "shell/names.h"
#include "widgets/panel.h"
#include "managers/presetmanager.h"
#include "managers/toolbaritems.h"
#include "presets/resourcefolder.h"
#include "presets/testcontrol.h"

#include "support/kvtest.h"
#include "kv/script/luastate.h"
#include "support/messageboxcloser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QStackedLayout>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The same contents serve for each set, because the tests compare the names of the chosen sets and
// not what is in them.
const QByteArray colorSet = "<colors><color name=\"line\" value=\"1,2,3\"/></colors>";
const QByteArray iconSet = "<iconset><icon name=\"editor_new\" file=\"new.png\"/></iconset>";

// A main window over a resource folder with the styles, colour sets and icon sets
// "Dark"/"Nuvola" (the fallbacks), "Night" and "Day".
class Presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* style : {"Dark", "Night", "Day"}) {
            // The style's name goes into a CSS comment, so a test can tell from the application's
            // sheet which file was loaded.
            resources.write(QStringLiteral("styles/%1/stylesheet.css").arg(QLatin1String(style)),
                            QByteArray("QToolTip { margin: 1px; } /* ") + style + " */");
            resources.write(QStringLiteral("colorsets/%1.xml").arg(QLatin1String(style)), colorSet);
        }
        for (const char* icons : {"Nuvola", "Night", "Day"})
            resources.write(QStringLiteral("iconsets/%1/iconset.xml").arg(QLatin1String(icons)), iconSet);
        // The managers are refreshed only after the files are written, so that they find the new
        // sets.
        KVS::StylesheetManager::instance()->update();
        KVS::ColorManager::instance()->update();
        KVS::IconManager::update();
        // No set counts as loaded, so every run loads its own.
        KVS::ColorManager::instance()->load(QStringLiteral("none"), true);
    }

    void TearDown() override
    {
        // Both outlive the fixture: the sheet would style later tests, and the start list would
        // keep actions of a window that is about to go.
        qApp->setStyleSheet(QString());
        KVS::PresetManager::startToolBar()->clear();
    }

    void preset(const QString& name, const QByteArray& code)
    {
        // The file is not announced to the manager; apply finds it by its name.
        resources.write(QStringLiteral("presets/") + name + QStringLiteral(".lua"), code);
    }

    // What the last application chose.
    QStringList applied() const
    {
        // The order is style sheet, colour set, icon set, and the expected lists follow it.
        return {KVS::StylesheetManager::instance()->applied(), KVS::ColorManager::instance()->currentName(),
                KVS::IconManager::current()};
    }

    // Takes the icon set before the style sheet and colour set, as PresetManager::apply does,
    // which is not the order of applied().
    void apply(const QString& name, const QString& iconset = QString(), const QString& stylesheet = QString(),
               const QString& colorset = QString())
    {
        // Forces the colour set to be read again by the next application.
        KVS::ColorManager::instance()->load(QStringLiteral("Dark"), true);
        // Emptied as well, so the map does not keep the colours of the set just loaded.
        KVS::ColorManager::instance()->colors().clear();
        KVS::PresetManager::apply(name, iconset, stylesheet, colorset);
    }

    // Declared before the window, so the folder is still there while the window is destroyed.
    ResourceFolder resources;
    EInterface window;
};

TEST_F(Presets, ArgumentsWinOverThePresetsGlobalsWhichWinOverTheDefaults)
{
    // These globals are set while the file loads, before apply() is called.
    preset(QStringLiteral("Choosing"), "stylesheet = 'Night'\ncolorset = 'Night'\niconset = 'Night'\n"
                                      "function apply() end\n");
    // Here they are set only inside apply(), so they count only if they are read after it has run.
    // No icon set is named, which leaves the fallback.
    preset(QStringLiteral("Late"), "function apply() stylesheet = 'Night'; colorset = 'Night' end\n");
    preset(QStringLiteral("Silent"), "function apply() end\n");
    const struct
    {
        const char* preset;
        const char* iconset;
        const char* stylesheet;
        const char* colorset;
        // Style, colour and icon. In the third case only a style is passed, so Day comes from the
        // argument and both Nights from the script: {"Day", "Night", "Night"}.
        QStringList chosen;
    } cases[] = {
        {"Choosing", "", "", "", {"Night", "Night", "Night"}},
        {"Choosing", "Day", "Day", "Day", {"Day", "Day", "Day"}},
        {"Choosing", "", "Day", "", {"Day", "Night", "Night"}},
        {"Late", "", "", "", {"Night", "Night", "Nuvola"}},
        {"Silent", "", "", "", {"Dark", "Dark", "Nuvola"}},
        {"Absent", "", "", "", {"Dark", "Dark", "Nuvola"}},
        {"Absent", "Day", "Day", "Day", {"Day", "Day", "Day"}},
    };
    for (const auto& entry : cases) {
        // A new closer for each case, so a message box is blamed on the preset that raised it.
        MessageBoxCloser closer;
        apply(QString::fromLatin1(entry.preset), QString::fromLatin1(entry.iconset),
              QString::fromLatin1(entry.stylesheet), QString::fromLatin1(entry.colorset));
        EXPECT_EQ(applied(), entry.chosen) << entry.preset << ' ' << entry.stylesheet;
        // This holds for the absent preset too: a missing file quietly gives the defaults or the
        // arguments.
        EXPECT_TRUE(closer.titles.isEmpty()) << entry.preset;
    }
    // The last case chose Day, and its sheet is the one in force on the application.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("/* Day */")));
}

TEST_F(Presets, TheStartToolBarIsFilledAfreshByEveryApplication)
{
    preset(QStringLiteral("Start"), "function apply()\n"
                                    "  local start = KV.toolBar('start')\n"
                                    "  start.iconSize = 32\n"
                                    "  start:addButton('editor_new')\n"
                                    "  start:addSeparator()\n"
                                    "  start:addButton('editor_open')\n"
                                    "  start:addButton('editor_open')\n"
                                    "end\n");
    apply(QStringLiteral("Start"));
    // Applied twice on purpose: without clearing, the list would hold eight entries instead of
    // four.
    apply(QStringLiteral("Start"));
    KVS::ToolBarItems* start = KVS::PresetManager::startToolBar();
    ASSERT_EQ(start->actions().size(), 4);
    EXPECT_EQ(start->iconSize(), 32);
    EXPECT_EQ(start->actions().at(0), window.action(KVS::Names::editorNew));
    // A separator is kept in the list as a null pointer, so code that walks the list must expect
    // one.
    EXPECT_EQ(start->actions().at(1), nullptr);
    EXPECT_EQ(start->actions().at(2), window.action(KVS::Names::editorOpen));
    // The same action may stand in the list twice; a QWidget's own action list would keep it only
    // once.
    EXPECT_EQ(start->actions().at(3), window.action(KVS::Names::editorOpen));
}

TEST_F(Presets, TheMainToolBarShowsTheStartListWithoutAProject)
{
    preset(QStringLiteral("Neo"), "function apply() KV.toolBar('start'):addButton('editor_new') end\n");
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::preset)] = QString();
    window.start();
    QToolBar* main = window.findChild<QToolBar*>(QStringLiteral("main"));
    ASSERT_TRUE(main);
    // The list was filled by the Neo preset written above, so start() has both run it and copied
    // the list to the visible tool bar.
    EXPECT_EQ(main->actions(), QList<QAction*>{window.action(KVS::Names::editorNew)});
    EXPECT_FALSE(main->isHidden());
    window.hide();
}

TEST_F(Presets, UnknownActionsAndControlsWarnAndTheScriptGoesOn)
{
    preset(QStringLiteral("Unknown"), "function apply()\n"
                                      "  local start = KV.toolBar('start')\n"
                                      "  start:addButton('no_such_action')\n"
                                      "  placed = KV.gridLayout():addControl('no_such_control', 0, 0)\n"
                                      "  start:addButton('editor_save')\n"
                                      "end\n");
    MessageBoxCloser closer;
    apply(QStringLiteral("Unknown"));
    // One box for the action and one for the control, in the order the script reached them.
    EXPECT_EQ(closer.titles, (QStringList{QStringLiteral("Warning!"), QStringLiteral("Warning!")}));
    EXPECT_EQ(closer.texts, (QStringList{QStringLiteral("The action 'no_such_action' doesn't exists!"),
                                         QStringLiteral("The control 'no_such_control' doesn't exists!")}));
    // The save button comes after both unknown names in the script, so its presence shows that the
    // script was not stopped.
    EXPECT_EQ(KVS::PresetManager::startToolBar()->actions(), QList<QAction*>{window.action(KVS::Names::editorSave)});
}

TEST_F(Presets, AScriptErrorEndsOnlyTheScript)
{
    // The style is chosen while the file loads and the error comes later, in apply().
    preset(QStringLiteral("Broken"), "stylesheet = 'Night'\nfunction apply() error('broken preset') end\n");
    MessageBoxCloser closer;
    apply(QStringLiteral("Broken"));
    ASSERT_EQ(closer.titles, QStringList{QStringLiteral("Script error!")});
    EXPECT_TRUE(closer.texts.first().contains(QStringLiteral("broken preset"))) << qPrintable(closer.texts.first());
    // The style set before the error still counts, while the colour and icon sets, never named,
    // fall back.
    EXPECT_EQ(applied(), (QStringList{QStringLiteral("Night"), QStringLiteral("Dark"), QStringLiteral("Nuvola")}));
}

TEST_F(Presets, GlobalControlsArePlacedAndTakenBackBeforeTheNextRun)
{
    // Once registered, the control belongs to the manager, so the test does not delete it.
    auto* control = new TestControl;
    KVS::PresetManager::addGlobalControl(QStringLiteral("test_edit"), control);
    // The same control is placed twice within one run, and minsize must hand back the very control
    // it was called on.
    preset(QStringLiteral("Place"), "function apply()\n"
                                    "  local grid = KV.gridLayout()\n"
                                    "  local edit = grid:addControl('test_edit', 1, 2)\n"
                                    "  placedSame = edit:minsize(50, 20) == edit\n"
                                    "  rows = grid:addControl('test_edit', 0, 0, 1, 1) ~= nil\n"
                                    "end\n");
    apply(QStringLiteral("Place"));
    // One reset for each application, not for each placement: the script places the control twice,
    // yet the count is 1, and 2 after the next run.
    EXPECT_EQ(control->resets, 1);
    ASSERT_TRUE(control->widget());
    // The control's widget is named after the name it was registered under.
    EXPECT_EQ(control->widget()->objectName(), QStringLiteral("test_edit"));
    EXPECT_EQ(control->widget()->minimumSize(), QSize(50, 20));
    // The layout the preset made went with the script.
    EXPECT_EQ(control->widget()->parentWidget(), nullptr);
    apply(QStringLiteral("Place"));
    EXPECT_EQ(control->resets, 2);

    KVS::PresetManager::retranslateGlobal();
    EXPECT_EQ(control->retranslations, 1);
    bool deleted = false;
    // Registered under a name already taken, so it replaces the first control, and the flag
    // watches this second one.
    KVS::PresetManager::addGlobalControl(QStringLiteral("test_edit"), new TestControl(true, &deleted));
    KVS::PresetManager::releaseGlobal();
    EXPECT_TRUE(deleted);
}

TEST(PresetList, BaseNamesOfEveryReadableFileUpToTheFirstDot)
{
    ResourceFolder resources;
    KVS::PresetManager::update();
    // The list may already hold presets from elsewhere, so the test compares what is added and not
    // the whole list.
    const QStringList before = KVS::PresetManager::presets();
    resources.write(QStringLiteral("presets/Zeta.lua"), "");
    // The name is cut at the first dot, so this is listed as Alpha. The extension is not looked
    // at, which lets notes.txt in as well.
    resources.write(QStringLiteral("presets/Alpha.lua.bak"), "");
    resources.write(QStringLiteral("presets/notes.txt"), "");
    // A folder is not listed even if its name ends in .lua, and the file inside it is not looked
    // for.
    resources.write(QStringLiteral("presets/folder.lua/inside.lua"), "");
    KVS::PresetManager::update();
    QStringList expected = before;
    expected << QStringLiteral("Alpha") << QStringLiteral("Zeta") << QStringLiteral("notes");
    // Both lists are sorted before comparing, so the order in which presets are listed is left
    // open.
    expected.sort();
    QStringList listed = KVS::PresetManager::presets();
    listed.sort();
    EXPECT_EQ(listed, expected);
}

TEST(EnginePresets, RegistriesAreMadeOnceByName)
{
    EInterface window;
    KVS::PresetManager manager;
    // These five exist from the start, each with an icon size of 24.
    for (const char* name : {"main", "extra", "code", "graphics", "sound"}) {
        ASSERT_TRUE(manager.toolBar(QString::fromLatin1(name))) << name;
        EXPECT_EQ(manager.toolBar(QString::fromLatin1(name))->iconSize(), 24);
    }
    // toolBar only looks a name up; addToolBar makes the bar, and asked again for the same name it
    // returns the one it has.
    EXPECT_EQ(manager.toolBar(QStringLiteral("sprites")), nullptr);
    KVS::ToolBarItems* sprites = manager.addToolBar(QStringLiteral("sprites"));
    EXPECT_EQ(manager.addToolBar(QStringLiteral("sprites")), sprites);

    const int pages = window.editorPanelStack()->count();
    KVS::Panel* panel = manager.addEditorPanel(QStringLiteral("sprites"), window.editorPanelStack());
    ASSERT_TRUE(panel);
    EXPECT_EQ(manager.addEditorPanel(QStringLiteral("sprites"), window.editorPanelStack()), panel);
    // The panel was asked for twice but joined the stack once, as its last page.
    EXPECT_EQ(window.editorPanelStack()->count(), pages + 1);
    EXPECT_EQ(window.editorPanelStack()->indexOf(panel), pages);
    KVS::Panel* extra = manager.addExtraPanel(QStringLiteral("thumbnails"), window.extraPanelStack());
    EXPECT_GE(window.extraPanelStack()->indexOf(extra), 1);
    EXPECT_EQ(manager.extraPanel(QStringLiteral("thumbnails")), extra);
    // Editor panels and extra panels are kept apart, so a name used by one kind is unknown to the
    // other.
    EXPECT_EQ(manager.editorPanel(QStringLiteral("thumbnails")), nullptr);
    // Without a stack to join, no panel is made.
    EXPECT_EQ(manager.addExtraPanel(QStringLiteral("absent"), nullptr), nullptr);
    EXPECT_EQ(manager.extraPanel(QStringLiteral("absent")), nullptr);
}

TEST(EnginePresets, GlobalControlsComeFirstAndANameTakenTwiceReplaces)
{
    EInterface window;
    KVS::PresetManager manager;
    bool firstDeleted = false;
    auto* first = new TestControl(true, &firstDeleted);
    manager.addControl(QStringLiteral("spr_name"), first);
    EXPECT_EQ(manager.control(QStringLiteral("spr_name")), first);
    auto* second = new TestControl;
    manager.addControl(QStringLiteral("spr_name"), second);
    // The manager owns its controls, so one that is replaced is deleted at once, and pointers to
    // it must not be used afterwards.
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(manager.control(QStringLiteral("spr_name")), second);

    auto* global = new TestControl;
    KVS::PresetManager::addGlobalControl(QStringLiteral("spr_name"), global);
    // The global control hides the manager's own control of the same name but does not remove it;
    // once the globals are released below, the own one is found again.
    EXPECT_EQ(manager.control(QStringLiteral("spr_name")), global);
    manager.retranslate();
    EXPECT_EQ(second->retranslations, 1);
    // A manager retranslates only its own controls; the global ones are reached through
    // retranslateGlobal.
    EXPECT_EQ(global->retranslations, 0);
    KVS::PresetManager::releaseGlobal();
    EXPECT_EQ(manager.control(QStringLiteral("spr_name")), second);
    EXPECT_EQ(manager.control(QStringLiteral("absent")), nullptr);
}

TEST(EnginePresets, ApplyingEmptiesListsControlsAndPanelLayouts)
{
    EInterface window;
    KVS::PresetManager manager;
    // Declared after the manager, so it is destroyed first; by then apply has emptied the list
    // that points to it.
    QAction action(nullptr);
    manager.toolBar(QStringLiteral("main"))->addAction(&action);
    auto* control = new TestControl;
    manager.addControl(QStringLiteral("spr_name"), control);
    KVS::Panel* panel = manager.addEditorPanel(QStringLiteral("sprites"), window.editorPanelStack());
    ASSERT_TRUE(panel);
    auto* layout = new QVBoxLayout(panel);
    // A QPointer, so the test can tell a widget that survived from one deleted along with the
    // layout.
    QPointer<QWidget> placed = control->setup(QStringLiteral("spr_name"));
    layout->addWidget(placed);

    // The one-argument apply works on this manager alone; the static four-argument one also picks
    // the style, colour and icon sets.
    manager.apply(QStringLiteral("Neo"));
    EXPECT_TRUE(manager.toolBar(QStringLiteral("main"))->actions().isEmpty());
    EXPECT_EQ(control->resets, 1);
    EXPECT_EQ(panel->layout(), nullptr);
    ASSERT_TRUE(placed);
    // Deleting a QLayout does not delete its widgets, so the control's widget stays a child of the
    // panel.
    EXPECT_EQ(placed->parentWidget(), panel);
}

TEST(EnginePresets, ResetEmptiesMenusLeftWithSeparatorsOnly)
{
    EInterface window;
    // The menus belong to the window's menu bar and are not registered with the manager, so reset
    // has to find them there.
    QMenu* onlySeparators = window.menuBar()->addMenu(QStringLiteral("Separators"));
    onlySeparators->addSeparator();
    onlySeparators->addSeparator();
    QMenu* used = window.menuBar()->addMenu(QStringLiteral("Used"));
    used->addSeparator();
    used->addAction(QStringLiteral("entry"));
    {
        KVS::PresetManager manager;
        bool deleted = false;
        manager.addControl(QStringLiteral("spr_name"), new TestControl(true, &deleted));
        manager.reset();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(manager.control(QStringLiteral("spr_name")), nullptr);
    }
    EXPECT_TRUE(onlySeparators->actions().isEmpty());
    // The separator and the entry both stay: a menu with any real action is left as it is.
    EXPECT_EQ(used->actions().size(), 2);
}

} // namespace

namespace {

// Returns file names without their folder, sorted by name. A missing folder gives an empty list,
// which is why the callers look for Neo.lua before they trust their loops.
QStringList shippedPresets(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.lua")}, QDir::Files, QDir::Name);
}

TEST_F(Presets, ShippedPresetsRunCleanAndFillTheStartToolBar)
{
    const QString shipped = KVTest::stagePath(QStringLiteral("Resources/presets/"));
    const QStringList files = shippedPresets(shipped);
    ASSERT_TRUE(files.contains(QStringLiteral("Neo.lua")));
    for (const QString& file : files) {
        // Copied into the test's resource folder, where apply looks presets up by name.
        resources.write(QStringLiteral("presets/") + file, KVTest::readFile(shipped + file));
        MessageBoxCloser closer;
        apply(QFileInfo(file).baseName());
        EXPECT_TRUE(closer.texts.isEmpty()) << qPrintable(file + QLatin1Char(' ') + closer.texts.join(QLatin1Char(' ')));
        // Each application empties the start list first, so these actions come from this preset
        // and not from the one before.
        EXPECT_FALSE(KVS::PresetManager::startToolBar()->actions().isEmpty()) << qPrintable(file);
    }
}

// The scripts are only compiled, since running them would need an engine with its controls and
// panels. luaL_loadfile parses a file and leaves it on the stack without calling it.
TEST(ShippedEnginePresets, EveryEnginePresetCompiles)
{
    const QString shipped = KVTest::stagePath(QStringLiteral("Resources/engines/mugen/presets/"));
    const QStringList files = shippedPresets(shipped);
    EXPECT_TRUE(files.contains(QStringLiteral("Neo.lua")));
    for (const QString& file : files) {
        // A new state for each file, so nothing left on the stack by one reaches the next.
        KV::LuaState lua;
        // Kept in a variable because constData points into it and must stay valid during the call.
        const QByteArray path = QFile::encodeName(shipped + file);
        // On failure Lua leaves the error message on top of the stack, and the lines below print
        // it.
        EXPECT_EQ(luaL_loadfile(lua.state(), path.constData()), LUA_OK)
            << qPrintable(file) << ' ' << lua_tostring(lua.state(), -1);
    }
}

} // namespace
