// The main window's menu bar, menus by name, the Tools menu and the commands of the View,
// Tools and Help menus that the window carries out itself.
#include "einterface.h"

#include "managers/actionmanager.h"
#include "dialogs/calculator.h"
#include "dialogs/clipdlg.h"
#include "managers/configmanager.h"
#include "debugger/debugsession.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "shell/projectlifecycle.h"
#include "shell/updatecheck.h"
#include "widgets/epanelwidget.h"
#include "search/finddlgmlt.h"
#include "managers/historymanager.h"
#include "managers/scripting/scriptmanager.h"
#include "shell/translation.h"

#include "kv/editor/editor.h"
#include "kv/engineapi/engine.h"
#include "kv/editor/fileeditor.h"
#include "kv/widgets/menu.h"
#include "kv/widgets/menubar.h"
#include "kv/project/project.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QListView>
#include <QTabBar>
#include <QUrl>

#include <map>

namespace {

const char* const allowAll[] = {nullptr};

// One fixed menu command: its name, text id, what it runs and what enables it.
struct Command
{
    // Also the key by which action() and the tool bars find the command later.
    const char* name;
    // Id of the command's text in Translation::Unit.
    unsigned textId;
    // A SIGNAL or SLOT string, matched at run time. Null for commands that are connected
    // elsewhere, such as the dialogs opened from initMenus.
    const char* runs;
    // A signal with a bool that switches the action on and off; null when no signal does so.
    const char* enabledBy;
    // For a checkable command the slot in runs takes the new state as a bool.
    bool checkable;
};

// A null name stands for a separator.
constexpr Command separator{nullptr, 0, nullptr, nullptr, false};

const char* const interfaceEnabled = SIGNAL(enableInterface(bool));

// Kept apart from projectSaveCommands because initMenus puts the submenu of recent projects
// between the two.
const Command projectCommands[] = {
    {"file_new", 23, SLOT(fileNew()), nullptr, false},
    {KVS::Names::fileOpen, 24, SLOT(fileOpen()), nullptr, false},
    {"file_open_archive", 25, SLOT(fileOpenArchive()), nullptr, false},
    {"file_open_single", 26, SLOT(fileOpenSingle()), nullptr, false},
};

const Command projectSaveCommands[] = {
    {KVS::Names::fileSave, 31, SLOT(fileSave()), interfaceEnabled, false},
    {"file_saveas", 32, SLOT(fileSaveAs()), interfaceEnabled, false},
    separator,
    {"file_close", 28, SLOT(fileClose()), interfaceEnabled, false},
    {"file_close_all", 29, SLOT(fileCloseAll()), interfaceEnabled, false},
    {"file_close_others", 30, SLOT(fileCloseAllCurr()), interfaceEnabled, false},
    separator,
    {"file_backup", 33, SLOT(fileBackup()), interfaceEnabled, false},
    {"file_load_backup", 34, SLOT(fileLoadBackup()), interfaceEnabled, false},
    separator,
    {KVS::Names::fileRun, 36, SLOT(fileRun()), interfaceEnabled, false},
    separator,
    {"file_welcome", 37, SLOT(welcome()), nullptr, false},
    separator,
    {"file_exit", 38, SLOT(close()), nullptr, false},
};

// Undo, redo and the clipboard commands fire signals of the window, which connectEditor joins to
// the current file editor. With no such editor connected they reach nobody.
const Command editCommands[] = {
    {KVS::Names::editUndo, 40, SIGNAL(editUndo()), interfaceEnabled, false},
    {KVS::Names::editRedo, 41, SIGNAL(editRedo()), interfaceEnabled, false},
    separator,
    {KVS::Names::editCut, 42, SIGNAL(editCut()), interfaceEnabled, false},
    {KVS::Names::editCopy, 43, SIGNAL(editCopy()), interfaceEnabled, false},
    {KVS::Names::editPaste, 44, SIGNAL(editPaste()), interfaceEnabled, false},
    separator,
    {KVS::Names::editFindReplace, 45, SLOT(editFind()), interfaceEnabled, false},
    {KVS::Names::editFindReplaceMulti, 46, nullptr, nullptr, false},
};

// The first four entries must stay first and in this order: initMenus stores them in m_viewToggles
// by position, and switchEditor reads numbers 0, 1 and 3 for the left panel, the right panel and
// the action list.
const Command viewCommands[] = {
    {KVS::Names::viewLeftPanel, 48, SLOT(viewLeftPanel(bool)), nullptr, true},
    {KVS::Names::viewRightPanel, 49, SLOT(viewRightPanel(bool)), nullptr, true},
    {KVS::Names::viewOrganizer, 50, SLOT(viewOrganizer(bool)), nullptr, true},
    {KVS::Names::viewActions, 51, SLOT(viewActions(bool)), nullptr, true},
    {KVS::Names::viewCalculator, 52, nullptr, nullptr, false},
    {KVS::Names::viewClipboard, 53, nullptr, nullptr, false},
};

// No entry names a slot, because the receiver changes with the workspace. connectWork joins them
// by position, so the order matters here too.
const Command zoomCommands[] = {
    {"view_zoomreset", 60, nullptr, nullptr, false},
    {"view_zoomfit", 61, nullptr, nullptr, false},
    {"view_zoomout", 62, nullptr, nullptr, false},
    {"view_zoomin", 63, nullptr, nullptr, false},
};

// Begins with a separator because these entries follow the zoom submenu in the View menu.
const Command panelCommands[] = {
    separator,
    {KVS::Names::viewIssues, 54, SLOT(showIssues()), interfaceEnabled, false},
    {KVS::Names::viewAdvancedSearch, 55, SLOT(showAdvSearch()), interfaceEnabled, false},
    {KVS::Names::viewEngineOutput, 56, SLOT(showEngOutput()), interfaceEnabled, false},
    {KVS::Names::viewDebugger, 57, SLOT(showDebugger()), interfaceEnabled, false},
    {KVS::Names::viewWatch, 58, SLOT(showWatch()), interfaceEnabled, false},
};

// These slots belong to m_debug and not to the window, so initMenus builds them with a maker of
// its own that does not pass them through ownMethod.
const Command debugCommands[] = {
    {KVS::Names::debugStartEngine, 66, SLOT(debugEngine()), SIGNAL(debugEngEnable(bool)), false},
    {KVS::Names::debugStartEmul, 67, SLOT(debugEmulator()), SIGNAL(debugEmulEnable(bool)), false},
    separator,
    {KVS::Names::debugInterrupt, 68, SLOT(debugInterrupt()), SIGNAL(debugEnable(bool)), false},
    {KVS::Names::debugContinue, 69, SLOT(debugContinue()), SIGNAL(debugPauseEnable(bool)), false},
    {KVS::Names::debugStop, 70, SLOT(debugStop()), SIGNAL(debugEnable(bool)), false},
    {KVS::Names::debugRestart, 71, SLOT(debugRestart()), SIGNAL(debugEnable(bool)), false},
    separator,
    {KVS::Names::debugStepOver, 72, SLOT(debugStepOver()), SIGNAL(debugPauseEnable(bool)), false},
    {KVS::Names::debugStepInto, 73, SLOT(debugStepInto()), SIGNAL(debugPauseEnable(bool)), false},
    {KVS::Names::debugStepOut, 74, SLOT(debugStepOut()), SIGNAL(debugPauseEnable(bool)), false},
    {KVS::Names::debugStepFrame, 75, SLOT(debugStepFrame()), SIGNAL(debugPauseEnable(bool)), false},
    separator,
    {KVS::Names::debugBreakpoint, 76, SLOT(debugToggleBrk()), interfaceEnabled, false},
    {KVS::Names::debugBreakpointAdd, 78, SLOT(addBreakpoint()), nullptr, false},
};

// Three commands and a separator make the four entries that fixedToolsEntries counts. Change both
// together, or updateToolsMenu will delete a fixed entry or leave an old tool behind.
const Command toolsCommands[] = {
    {KVS::Names::toolsOptions, 89, SLOT(toolsOptions()), nullptr, false},
    separator,
    {KVS::Names::toolsPalEditor, 105, SLOT(toolsPalette()), nullptr, false},
    {KVS::Names::toolsScriptEditor, 90, SLOT(toolsScript()), nullptr, false},
};

const Command helpCommands[] = {
    {"check_updates", 92, SLOT(helpUpdate()), nullptr, false},
    separator,
    {"ref_docs", 93, SLOT(helpRefDocs()), nullptr, false},
    {"help_about", 94, SLOT(helpAbout()), nullptr, false},
};

// The fixed entries of the Tools menu, before the engine's tools and the tool scripts.
constexpr int fixedToolsEntries = 4;

} // namespace

// The SIGNAL and SLOT macros put a digit before the signature, so method + 1 skips it:
// SLOT(fileNew()) is looked up as "fileNew()". Gives null when the window has no such method,
// which spares callers a connection that would fail at run time.
const char* EInterface::ownMethod(const char* method) const
{
    return method && metaObject()->indexOfMethod(method + 1) >= 0 ? method : nullptr;
}

namespace {

// Taking the array by reference lets the compiler work out its length. Each separator also takes a
// place in the menu's actions(), which matters wherever entries are fetched by index.
template <std::size_t Count, typename Make>
void addCommands(QMenu* menu, const Command (&commands)[Count], Make make)
{
    for (const Command& command : commands) {
        if (command.name)
            menu->addAction(make(command));
        else
            menu->addSeparator();
    }
}

} // namespace

// Builds the menu bar from the tables above. m_debug must exist by now, because the debug commands
// are connected to it. The order of the topLevel calls is the order in the bar, and menu() counts
// on Tools and Help being the last two.
void EInterface::initMenus()
{
    auto* bar = new KV::MenuBar(this);
    auto make = [this](const Command& command) {
        return action(allowAll, QString::fromLatin1(command.name), Translation::Unit::instance(), command.textId,
                      command.checkable, this, ownMethod(command.runs), command.enabledBy, false);
    };
    auto topLevel = [this, bar](const char* objectName) {
        auto* menu = new KV::Menu(this);
        menu->setObjectName(QString::fromLatin1(objectName));
        bar->addMenu(menu);
        return menu;
    };

    m_projectMenu = topLevel("");
    addCommands(m_projectMenu, projectCommands, make);
    m_recentMenu = new KV::Menu(m_projectMenu);
    m_projectMenu->addMenu(m_recentMenu);
    addCommands(m_projectMenu, projectSaveCommands, make);

    m_editMenu = topLevel(KVS::Names::editMenu);
    addCommands(m_editMenu, editCommands, make);

    m_viewMenu = topLevel(KVS::Names::viewMenu);
    addCommands(m_viewMenu, viewCommands, make);
    // Taken by position, which works because viewCommands was added first and starts with the four
    // toggles.
    for (int i = 0; i < 4; ++i)
        m_viewToggles[i] = m_viewMenu->actions().at(i);
    m_zoomMenu = new KV::Menu(m_viewMenu);
    m_viewMenu->addMenu(m_zoomMenu);
    addCommands(m_zoomMenu, zoomCommands, make);
    for (int i = 0; i < 4; ++i)
        m_zoomActions[i] = m_zoomMenu->actions().at(i);
    addCommands(m_viewMenu, panelCommands, make);

    m_debugMenu = topLevel(KVS::Names::debugMenu);
    // The debug run carries the commands out; the window's signals enable them.
    auto makeDebug = [this](const Command& command) {
        QAction* made = action(allowAll, QString::fromLatin1(command.name), Translation::Unit::instance(),
                               command.textId, command.checkable, m_debug, command.runs, nullptr, false);
        if (command.enabledBy)
            connect(this, command.enabledBy, made, SLOT(setEnabled(bool)));
        return made;
    };
    addCommands(m_debugMenu, debugCommands, makeDebug);
    m_toolsMenu = topLevel(KVS::Names::toolsMenu);
    addCommands(m_toolsMenu, toolsCommands, make);
    m_helpMenu = topLevel("");
    addCommands(m_helpMenu, helpCommands, make);

    // The accessors are called when the command is used, so building the menus asks for none of
    // these dialogs.
    connect(action(KVS::Names::editFindReplaceMulti), &QAction::triggered, this, [this] { findMulti().showDlg(); });
    connect(action(KVS::Names::viewCalculator), &QAction::triggered, this, [this] { calculator().showDlg(); });
    connect(action(KVS::Names::viewClipboard), &QAction::triggered, this, [this] { clipboard().showDlg(); });
    setMenuBar(bar);
    m_history = new KVS::HistoryManager(m_recentMenu, this);
    // Connected by string and only if the window really offers openProject(QString) as a method
    // that can be invoked.
    if (const char* open = ownMethod(SLOT(openProject(QString))))
        connect(m_history, SIGNAL(entryTriggered(QString)), this, open);
    connect(m_history, &KVS::HistoryManager::cleared, this, &EInterface::clearHistory);
    m_history->load();
    m_history->update();
}

// The ids share one numbering with the command tables, where a menu's own id comes before those of
// its entries: 39 is for the Edit menu and 40 for its first command.
void EInterface::retranslateMenus()
{
    const Translation::Unit* texts = Translation::Unit::instance();
    KV::trMenu(m_projectMenu, *texts, 22);
    KV::trMenu(m_recentMenu, *texts, 27);
    KV::trMenu(m_editMenu, *texts, 39);
    KV::trMenu(m_viewMenu, *texts, 47);
    KV::trMenu(m_zoomMenu, *texts, 59);
    KV::trMenu(m_debugMenu, *texts, 64);
    KV::trMenu(m_toolsMenu, *texts, 88);
    KV::trMenu(m_helpMenu, *texts, 91);
    m_history->update();
}

// Returns the top-level menu with this object name and creates it when there is none, so asking
// twice gives the same menu.
KV::Menu* EInterface::menu(const char* name)
{
    const QString objectName = QString::fromLatin1(name);
    const QList<QAction*> entries = menuBar()->actions();
    for (QAction* entry : entries) {
        if (auto* found = qobject_cast<KV::Menu*>(entry->menu()); found && found->objectName() == objectName)
            return found;
    }
    auto* created = new KV::Menu(this);
    created->setObjectName(objectName);
    // A new menu goes before the last two. With the six menus from initMenus, before is 4, the
    // place of Tools, so the new one lands between Debug and Tools, and later ones follow it in
    // the order of their creation. A bar with fewer than two entries gets it at the end.
    const int before = entries.size() - 2;
    if (before >= 0)
        menuBar()->insertMenu(entries.at(before), created);
    else
        menuBar()->addMenu(created);
    return created;
}

// Hides the entry in the bar and not the menu itself. Unlike menu() it creates nothing, so an
// unknown name has no effect.
void EInterface::menuVisibility(const char* name, bool visible)
{
    const QString objectName = QString::fromLatin1(name);
    for (QAction* entry : menuBar()->actions()) {
        if (entry->menu() && entry->menu()->objectName() == objectName) {
            entry->setVisible(visible);
            return;
        }
    }
}

void EInterface::clearHistory()
{
    if (m_projects.isEmpty())
        emptyInterface();
    rebuildRecentProjects();
}

// Without any editor actions the panel stays hidden even when the toggle is on.
void EInterface::viewLeftPanel(bool checked)
{
    m_leftPanel->setVisible(checked && !m_editorActions->actions().isEmpty());
}

// The toggle alone is not enough: the panel also needs a current editor that uses it and at least
// one editor action.
void EInterface::viewRightPanel(bool checked)
{
    m_rightPanel->setVisible(m_currentEditor && (m_currentEditor->areas() & 2) && checked
                             && !m_editorActions->actions().isEmpty());
}

// The option is stored before the editor is restarted, so an editor that reads it on activation
// gets the new value. A file editor is then given the project's current file again, since the
// restart may have dropped it.
void EInterface::viewOrganizer(bool checked)
{
    setOption(QLatin1String(KVS::Names::showOrganizer), checked);
    if (!m_currentEditor)
        return;
    m_currentEditor->deactivate();
    m_currentEditor->activate();
    auto* fileEditor = qobject_cast<KV::FileEditor*>(m_currentEditor);
    if (fileEditor && m_currentProject)
        fileEditor->setCurrentFile(m_currentProject->file(fileEditor->canEditFileType()));
}

void EInterface::viewActions(bool checked)
{
    setOption(QLatin1String(KVS::Names::showActionList), checked);
    if (m_actionList)
        m_actionList->setVisible(checked);
}

namespace {

// A tool script: its name and the folder of the engine it comes with (empty for a common
// script). Ordered by name alone, so a common script and an engine script of one name are
// one entry.
struct ToolItem
{
    QString name;
    QString engine;

    bool operator<(const ToolItem& other) const { return name < other.name; }
};

// An entry with an empty list is a tool of its own; one with items is a folder.
using ToolMap = std::map<ToolItem, QList<ToolItem>>;

// The engine folder "abc" and the script "util/count" give "engines/abc/scripts/tool/util/count";
// without an engine the path starts at "scripts/tool/". toolActivated loads the script from this
// same path.
QString toolPath(const QString& engine, const QString& relative)
{
    const QString prefix = engine.isEmpty() ? QString() : QStringLiteral("engines/") + engine + QLatin1Char('/');
    return prefix + QStringLiteral("scripts/tool/") + relative;
}

} // namespace

// Rebuilds what follows the fixed entries: first the current engine's own tools, then the scripts
// in order of name, with folders as submenus.
void EInterface::updateToolsMenu()
{
    // A copy of the list, so removing actions from the menu does not shift the indexes used in the
    // loop.
    const QList<QAction*> entries = m_toolsMenu->actions();
    for (int i = fixedToolsEntries; i < entries.size(); ++i) {
        m_toolsMenu->removeAction(entries.at(i));
        // A submenu owns the action that stands for it in the parent menu. Deleting the menu
        // deletes that action too, so only plain entries are deleted directly.
        if (QMenu* folder = entries.at(i)->menu())
            delete folder;
        else
            delete entries.at(i);
    }
    ToolMap tools;
    KVS::ScriptManager* scripts = KVS::ScriptManager::instance();
    const QMap<KV::Engine*, QStringList> lists = scripts->scriptList(QStringLiteral("tool"));
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        QString engineFolder;
        // A null key holds the scripts common to all engines. Lists of engines other than the
        // current one are passed over.
        if (list.key()) {
            if (EEngine::fromEngine(list.key()) != m_currentEngine)
                continue;
            engineFolder = EEngine::list()->key(m_currentEngine);
        }
        for (const QString& script : list.value()) {
            // Split at the first slash: "util/count" becomes the item "count" in the folder
            // "util". The folder's key has no engine, so common and engine scripts share one
            // folder while each item remembers where it comes from. A script without a slash gets
            // an empty list, the mark of a tool of its own.
            const int slash = script.indexOf(QLatin1Char('/'));
            if (slash >= 0)
                tools[ToolItem{script.left(slash), QString()}] << ToolItem{script.mid(slash + 1), engineFolder};
            else
                tools[ToolItem{script, engineFolder}].clear();
        }
    }
    KV::Engine* engine = m_currentEngine ? m_currentEngine->engine() : nullptr;
    const unsigned engineTools = engine ? engine->toolCount() : 0;
    // Returns before the separator is added, so the menu does not end in a bare line.
    if (engineTools == 0 && tools.empty())
        return;
    m_toolsMenu->addSeparator();
    for (unsigned i = 0; i < engineTools; ++i) {
        QAction* tool = m_toolsMenu->addAction(icon(engine->queryString(KV::Engine::ToolIcon, i)),
                                               engine->queryString(KV::Engine::ToolName, i));
        // Engine tools carry their number and scripts their path; toolActivated tells the two
        // apart by this.
        tool->setData(i);
        connect(tool, &QAction::triggered, this, &EInterface::toolActivated);
    }
    auto addTool = [this, scripts](QMenu* menu, const QString& name, const QString& path) {
        QAction* tool = menu->addAction(scripts->trText(name, path));
        tool->setData(path);
        connect(tool, &QAction::triggered, this, &EInterface::toolActivated);
    };
    for (const auto& [key, items] : tools) {
        if (items.isEmpty()) {
            addTool(m_toolsMenu, key.name, toolPath(key.engine, key.name));
            continue;
        }
        auto* folder = new KV::Menu(scripts->trText(key.name, QStringLiteral("tool")), m_toolsMenu);
        m_toolsMenu->addMenu(folder);
        // Puts the folder name back in front of the item, which restores the path that was split
        // above.
        for (const ToolItem& item : items)
            addTool(folder, item.name, toolPath(item.engine, key.name + QLatin1Char('/') + item.name));
    }
}

// Works only as a slot of a tool's action, since it reads the tool from sender(); a direct call
// finds no action and returns.
void EInterface::toolActivated()
{
    auto* tool = qobject_cast<QAction*>(sender());
    if (!tool)
        return;
    const QString data = tool->data().toString();
    if (data.isEmpty())
        return;
    bool number = false;
    // An engine tool's data such as "3" converts to a number. A script path starts with "scripts/"
    // or "engines/" and never does, so it goes on to be loaded as a script.
    const unsigned index = data.toUInt(&number);
    if (number) {
        if (m_currentEngine)
            m_currentEngine->engine()->executeTool(index, m_currentProject);
        return;
    }
    KVS::Script script(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr, m_lifecycle);
    if (!script.fromFile(data))
        return;
    script.call("main");
    // The script may have changed the open projects, so the current tab is announced once more to
    // bring the window in line with it.
    if (m_projectTabs->count() > 0 && ownMethod(SLOT(projTabsChanged(int))))
        QMetaObject::invokeMethod(this, "projTabsChanged", Q_ARG(int, m_projectTabs->currentIndex()));
}

void EInterface::helpUpdate()
{
    UpdateCheck::tellUser(*this, false, this);
}

void EInterface::helpRefDocs()
{
    QString page = resourcePath() + QStringLiteral("/docs/")
                   + option(QLatin1String(KVS::Names::language), QString()).toString()
                   + QStringLiteral("/index.html");
    // A language without its own pages falls back to the English ones.
    if (!QFile::exists(page))
        page = resourcePath() + QStringLiteral("/docs/en-us/index.html");
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}
