/*
 * Builds the main window and carries requests between the engine plug-ins, the open projects and
 * the shared panes. The constructor publishes the window as the global interface before the
 * plug-ins load, then runs a chain of init steps in which later ones use widgets of earlier ones.
 * start() applies the configuration and shows the window, and the costlier panes wait until its
 * first expose or an earlier request. Names of controls, actions and icons are looked up through
 * the current engine, or in the global sets without one, so the current engine decides what a name
 * resolves to. The project list runs parallel to the project tabs and may hold a null entry, which
 * stands for the welcome tab.
 */
#include "einterface.h"
#include "kvstudioglobal.h"

#include "dialogs/aboutdlg.h"
#include "managers/actionlist.h"
#include "managers/actionmanager.h"
#include "dialogs/calculator.h"
#include "dialogs/clipdlg.h"
#include "managers/colormanager.h"
#include "managers/configmanager.h"
#include "shell/names.h"
#include "widgets/eclickablelabel.h"
#include "controls/econtrol.h"
#include "debugger/debugeditor.h"
#include "debugger/debugsession.h"
#include "shell/eengine.h"
#include "widgets/epanelwidget.h"
#include "widgets/eissuesview.h"
#include "widgets/eshownpagestack.h"
#include "widgets/etreeview.h"
#include "search/eadvancedsearch.h"
#include "managers/historymanager.h"
#include "managers/languagemanager.h"
#include "widgets/eprogress.h"
#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/application.h"
#include "shell/externalrun.h"
#include "shell/projectlifecycle.h"
#include "shell/updatecheck.h"
#include "managers/iconmanager.h"
#include "dialogs/scripted.h"
#include "dialogs/eoptions.h"
#include "palettetool/paletteeditor.h"
#include "managers/presetmanager.h"
#include "managers/toolbarmanager.h"
#include "shell/translation.h"

#include "kv/core/names.h"
#include "kv/widgets/control.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/editor/fileeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/organizer/organizereditor.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/widgets/menu.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "kv/code/codedocument.h"
#include "kv/media/sprites.h"
#include "kv/render/texture.h"
#include "kv/code/textcodecs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QGridLayout>
#include <QPushButton>
#include <QProgressDialog>
#include <QCloseEvent>
#include <QColor>
#include <QDebug>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QTextCharFormat>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QWidgetAction>
#include <QWindow>

#include <algorithm>

namespace {

// Without a stored geometry that fits a screen (the first start, or a screen that is gone)
// the window takes most of the screen, centred, so that its panes show and its title bar
// stays on the screen.
QRect firstGeometry(const QScreen& screen)
{
    // On a screen with 1920 x 1040 available at the origin the window gets 1632 x 884, moved to
    // (144, 78). The available area leaves out task bars and docks, so the window does not start
    // beneath them.
    const QRect available = screen.availableGeometry();
    QRect geometry(QPoint(), available.size() * 0.85);
    geometry.moveCenter(available.center());
    return geometry;
}

// A stored dialog rectangle as the user left it while its centre lies on a screen; one on a
// screen that is gone comes back within `fallback`, centred.
QRect onAvailableScreen(QRect geometry, const QScreen& fallback)
{
    // Just the centre is tested: a dialog that hangs partly over a screen edge stays where the
    // user put it.
    if (QGuiApplication::screenAt(geometry.center()))
        return geometry;
    const QRect available = fallback.availableGeometry();
    // Each side shrinks on its own and never grows. A stored 1200 x 600 on an available 1024 x 768
    // becomes 1024 x 600, and 800 x 600 keeps its size.
    geometry.setSize(geometry.size().boundedTo(available.size()));
    geometry.moveCenter(available.center());
    return geometry;
}

} // namespace

namespace {

// What instance() returns: set in the constructor and cleared in the destructor, so it is null
// outside the window's life. It does not own the window.
EInterface* interfaceObj = nullptr;

// The editor list that allows an action in every editor.
const char* const allowAll[] = {nullptr};

// The workspace preset of an empty "preset" option.
const QString defaultPreset = QStringLiteral("Neo");

} // namespace

// True from the moment a modal dialog blocks the window until 250 ms after the block ends. event()
// ignores key releases meanwhile.
bool EInterface::s_blocked = false;

// Remembers the window's current engine and replaces it until the scope ends. The old value is
// read in the initialiser list, before the body overwrites it. Nested scopes restore in reverse
// order, and a null window makes both ends do nothing. A null engine sends the lookups and
// registrations made inside the scope to the global sets.
EInterface::CurrentEngineScope::CurrentEngineScope(EInterface* window, EEngine* engine)
    : m_window(window), m_previous(window ? window->m_currentEngine : nullptr)
{
    if (m_window)
        m_window->m_currentEngine = engine;
}

// Puts the remembered engine back however the block is left, also by an early return. An engine
// change made inside the scope is therefore undone here.
EInterface::CurrentEngineScope::~CurrentEngineScope()
{
    if (m_window)
        m_window->m_currentEngine = m_previous;
}

EInterface::EInterface() : m_progressProvider(new EProgressProvider(this))
{
    m_editorActions = new QActionGroup(this);
    connect(m_editorActions, &QActionGroup::triggered, this, &EInterface::editorSwitch);
    connect(m_progressProvider, &EProgressProvider::widgetShown, this, &EInterface::addAsyncProgress);
    connect(m_progressProvider, &EProgressProvider::widgetFinished, this, &EInterface::removeAsyncProgress);
    setWindowTitle(QStringLiteral("Orventa Korvane"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/icons/kv3.png")));
    interfaceObj = this;
    setGlobalInterface(this);
    // Plug-ins load here, with the interface already published.
    EEngine::list();
    connect(KVS::LanguageManager::instance(), &KVS::LanguageManager::langChanged, this, &EInterface::retranslate);

    m_central = new QWidget(this);
    setCentralWidget(m_central);
    // The order of these steps matters. initControls() wires its start button to the debug session
    // of initDebug() and takes actions out of the menus of initMenus(). initWorkspace() lays out
    // the side panels of initPanels() and the quick find bar of initToolWindows(). Actions and
    // controls made before initPanels() creates the project tabs are registered as global whatever
    // engine is current.
    initAction();
    initStatus();
    initToolWindows();
    initDebug();
    initMenus();
    initControls();
    initToolBars();
    initPanels();
    initWorkspace();
    initWelcome();
    initProjects();
    initRun();

    // The main area is left out here: completeWindow() appends it below these widgets after the
    // first frame, with stretch 1, so that it takes the remaining height.
    auto* layout = new QVBoxLayout(m_central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_projectTabs);
    layout->addWidget(m_welcome);
    layout->addWidget(m_editorToolBar);
}

// Makes just the quick find bar, which initWorkspace() places under the editors. The other tool
// windows are made when findMulti(), clipboard() or calculator() first asks for them.
void EInterface::initToolWindows()
{
    m_quickFind = new EQuickFind(this);
    m_quickFind->hide();
    connect(m_quickFind, &EQuickFind::closed, this, &EInterface::quickFindClosed);
}

// Makes the window on first use and hands out the same one afterwards. It is translated here
// because retranslate() passes over a tool window that does not exist yet. Code that just wants to
// know whether it exists must test m_findMulti, since calling this creates it.
FindDlgMlt& EInterface::findMulti()
{
    if (!m_findMulti) {
        m_findMulti = new FindDlgMlt(this);
        m_findMulti->retranslate();
        // Searches only while an editor's commands are connected.
        if (m_currentEditor)
            connectFindWindow();
    }
    return *m_findMulti;
}

// Made on first use like findMulti(). Its execAction signal is connected just once, together with
// the creation, so that one request is not carried out twice.
ClipDlg& EInterface::clipboard()
{
    if (!m_clipboard) {
        m_clipboard = new ClipDlg(this);
        m_clipboard->retranslate();
        connect(m_clipboard, &ClipDlg::execAction, this, &EInterface::execAction);
    }
    return *m_clipboard;
}

// Made on first use and translated at once, as the other tool windows are. It needs no connection
// to the window.
Calculator& EInterface::calculator()
{
    if (!m_calculator) {
        m_calculator = new Calculator(this);
        m_calculator->retranslate();
    }
    return *m_calculator;
}

// Takes the window down in dependency order: signals first, then presets, editor, projects, code
// workspace, progress jobs and finally the published pointers. Each step may still use what the
// later ones remove, so a new step has to go before whatever it relies on. Some of the senders can
// be null, such as a clipboard window that was never opened.
EInterface::~EInterface()
{
    // The children outlive this part of the window: nothing of theirs may reach it.
    for (QObject* sender : std::initializer_list<QObject*>{m_projectTabs, m_fileTabs, m_bottomTabs, m_bottomToggle,
                                                           m_leftPanel, m_editorActions, m_quickFind, m_clipboard,
                                                           m_run})
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    // What a close left of the presets goes while the actions' window exists.
    for (EEngine* engine : qAsConst(*EEngine::list()))
        engine->releasePreset();
    // The current editor lets go of its file before the projects release their files.
    disconnectEditor();
    // Before the progress jobs go: a file's save that still runs reports to its job.
    const QList<KV::Project*> projects = m_projects;
    // The list is emptied first and a copy is walked, so that code called back during a release
    // finds no half-released project in it. The null entry of the welcome tab is skipped below.
    m_projects.clear();
    for (KV::Project* project : projects) {
        if (project)
            m_lifecycle->release(project, false);
    }
    // After the editors that show their files in it.
    if (m_currentWorkspace == m_codeWorkspace)
        m_currentWorkspace = nullptr;
    // Null when the window goes before the workspaces were made, for instance when no first frame
    // was ever shown.
    if (m_codeWorkspace)
        m_codeWorkspace->release();
    // Deleted by hand rather than left to the window's child cleanup: its signals lead to
    // addAsyncProgress() and removeAsyncProgress(), which need the jobs menu and the progress bar.
    delete m_progressProvider;
    m_progressProvider = nullptr;
    KVS::LanguageManager::instance()->clear();
    // Nothing may reach the window through the interface while it goes.
    interfaceObj = nullptr;
    // Cleared together with the pointer behind instance(), so that both ways to the window end at
    // the same point.
    setGlobalInterface(nullptr);

    KVS::IconManager::dropWaiting();
    KVS::PresetManager::releaseGlobal();
}

EInterface* EInterface::instance()
{
    return interfaceObj;
}

// Registers an uncheckable action for every editor, with the window as receiver and the
// application's own texts. `slot` may also be a SIGNAL() string, as initControls() passes:
// triggering the action then re-emits that signal from the window. The last argument does not
// force the action into the global set, so once the project tabs exist a current engine would
// receive it.
QAction* EInterface::windowAction(const char* name, unsigned textId, const char* slot, const char* enableSignal)
{
    return action(allowAll, QString::fromLatin1(name), Translation::Unit::instance(), textId, false, this, slot,
                  enableSignal, false);
}

// Builds the dock with the list of actions. A click on a row goes to actionChanged(), which runs
// the action of that row.
void EInterface::initAction()
{
    m_actionDock = new QDockWidget(this);
    m_actionDock->setObjectName(QStringLiteral("actions"));
    QSizePolicy policy = m_actionDock->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    m_actionDock->setSizePolicy(policy);
    m_actionDock->setMinimumSize(160, 352);
    m_actionDock->setMaximumSize(160, 0x7FFFF);
    // Movable is the single feature granted: the dock has no close button and cannot float. Its
    // visibility can therefore follow the fourth view toggle, which loadConfig() reads from the
    // configuration.
    m_actionDock->setFeatures(QDockWidget::DockWidgetMovable);
    m_actionDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* holder = new QWidget(m_actionDock);
    auto* layout = new QHBoxLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_actionList = new QListView(holder);
    m_actionList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_actionList->setMinimumSize(100, 330);
    m_actionList->setMaximumSize(480, 65535);
    layout->addWidget(m_actionList);
    m_actionDock->setWidget(holder);
    connect(m_actionList, &QListView::clicked, this, &EInterface::actionChanged);
    addDockWidget(Qt::RightDockWidgetArea, m_actionDock);
}

// Lays out four text fields of equal stretch and a fixed progress bar at the end. setStatusText()
// addresses the fields by their index, 0 to 3.
void EInterface::initStatus()
{
    auto* bar = new QStatusBar(this);
    for (QLabel*& label : m_statusLabels) {
        label = new EClickableLabel;
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(label, 1);
    }
    m_jobsMenu = new KV::Menu(this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progressBar->setMaximumHeight(10);
    m_progressBar->setTextVisible(false);
    // The window filters the bar's events to turn a left click into the jobs menu; a progress bar
    // has no clicked signal of its own.
    m_progressBar->installEventFilter(this);
    bar->addWidget(m_progressBar);
    setStatusBar(bar);
}

// Makes the toolbar buttons that belong to the window itself and registers each under the name of
// its command, so that control(name) finds it. The menus must already be filled, because most
// buttons share the action of a menu entry.
void EInterface::initControls()
{
    const struct
    {
        const char* name;
        unsigned textId;
        const char* signal;
    } editorCommands[] = {
        {KVS::Names::editorNew, 95, SIGNAL(editorNew())},
        {KVS::Names::editorOpen, 96, SIGNAL(editorOpen())},
        {KVS::Names::editorSave, 97, SIGNAL(editorSave())},
        {"editor_saveas", 98, SIGNAL(editorSaveAs())},
    };
    // The command is passed as a SIGNAL() string, so that triggering it emits the window's own
    // signal. Whatever is connected to that signal at the time carries the command out.
    for (const auto& command : editorCommands) {
        QAction* commandAction = windowAction(command.name, command.textId, command.signal, nullptr);
        control(QString::fromLatin1(command.name), KV::Control::actionButton(commandAction));
    }
    // The receiver is the debug session, not the window, which is why windowAction() does not fit
    // here. The button is enabled and disabled by the debugPauseEnable signal that initDebug()
    // forwards.
    QAction* start = action(allowAll, QLatin1String(KVS::Names::debugStart), Translation::Unit::instance(), 65, false,
                            m_debug, SLOT(debugResume()), nullptr, false);
    connect(this, &EInterface::debugPauseEnable, start, &QAction::setEnabled);
    control(QLatin1String(KVS::Names::debugStart), KV::Control::actionButton(start));
    // `position` is the index in the menu's action list, where entries without a button here count
    // too: Edit uses 0, 1, 3, 4, 5, 7 and 8. An entry inserted into one of these menus shifts the
    // ones after it, and their numbers here must follow. A position beyond the end of the menu
    // would read outside the list.
    const struct
    {
        const char* name;
        KV::Menu* menu;
        int position;
    } menuCommands[] = {
        {KVS::Names::editUndo, m_editMenu, 0}, {KVS::Names::editRedo, m_editMenu, 1},
        {KVS::Names::editCut, m_editMenu, 3}, {KVS::Names::editCopy, m_editMenu, 4},
        {KVS::Names::editPaste, m_editMenu, 5}, {KVS::Names::editFindReplace, m_editMenu, 7},
        {KVS::Names::editFindReplaceMulti, m_editMenu, 8}, {KVS::Names::viewLeftPanel, m_viewMenu, 0},
        {KVS::Names::viewRightPanel, m_viewMenu, 1}, {KVS::Names::viewOrganizer, m_viewMenu, 2},
        {KVS::Names::viewActions, m_viewMenu, 3}, {KVS::Names::viewCalculator, m_viewMenu, 4},
        {KVS::Names::viewClipboard, m_viewMenu, 5}, {KVS::Names::debugInterrupt, m_debugMenu, 3},
        {KVS::Names::debugStop, m_debugMenu, 5}, {KVS::Names::debugRestart, m_debugMenu, 6},
        {KVS::Names::debugStepOver, m_debugMenu, 8}, {KVS::Names::debugStepInto, m_debugMenu, 9},
        {KVS::Names::debugStepOut, m_debugMenu, 10}, {KVS::Names::debugStepFrame, m_debugMenu, 11},
        {KVS::Names::toolsPalEditor, m_toolsMenu, 2},
    };
    for (const auto& command : menuCommands)
        control(QString::fromLatin1(command.name),
                KV::Control::actionButton(command.menu->actions().at(command.position)));
}

// Makes three bars, of which the main and extra ones are docked by loadConfig() at their stored
// areas. The editor bar is a plain child of the central widget and sits in its layout, so the user
// cannot dock it elsewhere.
void EInterface::initToolBars()
{
    m_mainToolBar = new QToolBar(tr("Main"), this);
    m_mainToolBar->setObjectName(QStringLiteral("main"));
    m_extraToolBar = new QToolBar(tr("Extra"), this);
    m_extraToolBar->setObjectName(QStringLiteral("extra"));
    m_editorToolBar = new QToolBar(m_central);
    for (QToolBar* bar : {m_mainToolBar, m_extraToolBar, m_editorToolBar})
        bar->setFloatable(false);
    // The managers fill the bars from lists of items. They are given the bars here and so have to
    // be made after them.
    m_mainToolBarManager = std::make_unique<KVS::ToolBarManager>(m_mainToolBar);
    m_extraToolBarManager = std::make_unique<KVS::ToolBarManager>(m_extraToolBar);
    m_editorToolBarManager = std::make_unique<KVS::ToolBarManager>(m_editorToolBar);
}

void EInterface::initPanels()
{
    // From here on m_projectTabs is set, which registerControl() and action() test: with a current
    // engine, new controls and actions now go to that engine instead of the global sets. Tab
    // indexes match the indexes of m_projects, the welcome tab included.
    m_projectTabs = new QTabBar(m_central);
    m_projectTabs->setObjectName(QStringLiteral("project_tabs"));
    m_projectTabs->setExpanding(false);
    m_projectTabs->setMovable(true);
    m_projectTabs->setTabsClosable(true);
    m_projectTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_projectTabs, &QTabBar::currentChanged, this, &EInterface::projTabsChanged);
    connect(m_projectTabs, &QTabBar::tabMoved, this, &EInterface::projTabsMoved);
    connect(m_projectTabs, &QTabBar::tabCloseRequested, this, &EInterface::projTabsClosed);

    // The left panel has two pages in a fixed order: the holding page at 0 and the explorer at 1.
    // The two tabs added below stand in the same order, as Editor and Project explorer.
    m_leftPanel = new EPanelWidget(m_central);
    m_leftPanel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // Sized by the page shown: the editor panels are laid out on first showing, and each
    // scrolls over its own height whichever were shown before.
    m_leftStack = new EShownPageStack(nullptr);
    m_leftPanel->setLayout(m_leftStack);
    // Handed to the widget controls as their holding page. It must exist before the first widget
    // control is laid out.
    auto* holdingPage = new QWidget(m_leftPanel);
    m_leftStack->addWidget(holdingPage);
    EWidgetControl::setHoldingPage(holdingPage);
    auto* explorerPage = new QWidget(m_leftPanel);
    auto* explorerLayout = new QVBoxLayout(explorerPage);
    explorerLayout->setContentsMargins(8, 8, 8, 8);
    explorerLayout->setSpacing(0);
    m_projectExplorer = new ETreeView(explorerPage);
    m_projectExplorer->setObjectName(QStringLiteral("project_explorer"));
    m_projectExplorer->setHeaderHidden(true);
    connect(m_projectExplorer, &QTreeView::doubleClicked, this, &EInterface::fileDoubleClicked);
    explorerLayout->addWidget(m_projectExplorer);
    m_leftStack->addWidget(explorerPage);
    // The tabs are made without a text: retranslate() sets both texts by index, here and at each
    // later language change.
    m_leftPanel->addTab(QString());
    m_leftPanel->addTab(QString());
    m_leftTabs = m_leftPanel->tabBar();
    connect(m_leftPanel, &EPanelWidget::currentTabChanged, this, &EInterface::editorTabChanged);

    m_rightPanel = new EPanelWidget(m_central);
    m_rightPanel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The debug panel keeps the width the user drags it to, run after run.
    m_rightPanel->setResizeEdge(Qt::LeftEdge);
    // A width dragged while no debugger runs is not remembered as the debug panel's.
    connect(m_rightPanel, &EPanelWidget::widthDragged, this, [this](int width) {
        if (debuggerRunning())
            m_debugPanelWidth = width;
    });
    m_rightStack = new QStackedLayout;
    m_rightPanel->setLayout(m_rightStack);
    // An empty page, so that the right panel's stack has something to show before a real page is
    // added.
    m_rightStack->addWidget(new QWidget(m_rightPanel));
}

// Builds the centre of the main area from top to bottom: file tabs, editors, quick find, bottom
// tabs and bottom panel. The left and right panels then go to its sides. The whole part stays
// hidden, and outside the window's layout, until completeWindow().
void EInterface::initWorkspace()
{
    m_fileTabs = new QTabBar(this);
    m_fileTabs->setObjectName(QStringLiteral("file_tabs"));
    m_fileTabs->setExpanding(false);
    m_fileTabs->setMovable(true);
    m_fileTabs->setTabsClosable(true);
    m_fileTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_fileTabs->hide();

    connect(m_fileTabs, &QTabBar::tabMoved, this, &EInterface::fileTabMoved);
    connect(m_fileTabs, &QTabBar::tabCloseRequested, this, &EInterface::fileTabClosed);

    m_bottomPanel = new QWidget(this);
    m_bottomPanel->setObjectName(QStringLiteral("bottom_panel"));
    auto* bottomStack = new EShownPageStack(m_bottomPanel);
    // The same stack under two types: the local pointer for the calls that follow, the member for
    // the code that fills the panel later.
    m_bottomStack = bottomStack;
    bottomStack->setContentsMargins(8, 8, 8, 8);
    bottomStack->setSpacing(4);
    m_bottomTabs = new QTabBar(this);
    m_bottomTabs->setObjectName(QStringLiteral("bottom_tabs"));
    m_bottomTabs->setExpanding(false);
    m_bottomTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_bottomToggle = new QToolButton(this);
    m_bottomToggle->setObjectName(QStringLiteral("bottom_toggle"));
    m_bottomToggle->setAutoRaise(true);
    connect(m_bottomTabs, &QTabBar::tabBarClicked, this, &EInterface::botTabClicked);
    connect(m_bottomToggle, &QToolButton::clicked, this, &EInterface::botToggleClicked);

    // A page in the panel's layout would be styled while hidden, and again with the sheet:
    // it goes in on the panel's first show (fillBottomPanel).
    m_issuesView = new EIssuesView(m_bottomPanel);
    connect(m_issuesView, &QAbstractItemView::doubleClicked, this, &EInterface::issueDblClicked);
    m_advancedSearch = new EAdvancedSearch(*this, m_bottomPanel);
    // The pages wait in m_bottomPages in this order, hidden because a child widget outside a
    // layout would otherwise appear with its parent at the parent's corner.
    for (QWidget* page : {static_cast<QWidget*>(m_issuesView), static_cast<QWidget*>(m_advancedSearch)}) {
        page->hide();
        m_bottomPages << page;
    }
    // Five tabs without a text. retranslate() gives tab 0 text 54 and so on up to tab 4 with text
    // 58, so a change of the count has to be made in both loops.
    for (int tab = 0; tab < 5; ++tab)
        m_bottomTabs->addTab(QString());
    m_debug->makeMenus(this);
    // Connected once the tabs are in: the first tab would show the panel and look up its
    // toggle's icon before any icon set is loaded. The toggle gets its icon with the
    // configuration (applyConfig).
    connect(m_bottomTabs, &QTabBar::currentChanged, this, &EInterface::botTabChanged);
    // Emitted from the window itself, so that what is connected to the two signals starts
    // disabled, before the debug session has sent a state of its own.
    emit breakEnable(false);
    emit watchEnable(false);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_bottomTabs);
    header->addWidget(m_bottomToggle);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMaximumSize);
    column->addWidget(m_fileTabs);
    // The editors' stack begins with an empty page at index 0. addWorkspaceWidget() appends the
    // workspaces behind it, so their indexes start at 1.
    m_editorArea = new QStackedLayout;
    m_editorArea->addWidget(new QWidget(this));
    column->addLayout(m_editorArea, 1);
    column->addWidget(m_quickFind);
    column->addLayout(header);
    column->addWidget(m_bottomPanel);
    m_bottomPanel->hide();

    // A window of its own until the window's first frame is out (completeWindow): the
    // window's first show polishes its whole widget tree, this part's too, though hidden.
    m_mainArea = new QWidget(this, Qt::Window);
    m_mainArea->hide();
    auto* area = new QHBoxLayout(m_mainArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(m_leftPanel);
    area->addLayout(column, 1);
    area->addWidget(m_rightPanel);
}

// Builds the page shown while no project is open: help and support on the left, recent projects on
// the right. Its labels and buttons stay without text until retranslate() runs.
// rebuildRecentProjects() fills the right side.
void EInterface::initWelcome()
{
    m_welcome = new QWidget(m_central);
    m_welcome->hide();
    auto* page = new QHBoxLayout(m_welcome);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const QString heading = QStringLiteral("font-size: %1pt;").arg(12);
    const QString description = QStringLiteral("font-size: %1pt; color: #808080;").arg(9);
    // Labels 0, 2 and 4 are headings, 1 and 3 are grey descriptions that wrap. retranslate() sets
    // their texts by the same indexes.
    for (int i = 0; i < 5; ++i) {
        m_welcomeTexts[i] = new QLabel(m_welcome);
        m_welcomeTexts[i]->setStyleSheet(i % 2 == 0 ? heading : description);
        m_welcomeTexts[i]->setWordWrap(i % 2 == 1);
    }
    m_welcomeTexts[1]->setMaximumWidth(300);
    m_welcomeTexts[3]->setMaximumWidth(140);

    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    left->setContentsMargins(24, 24, 24, 24);
    m_getStarted = new QPushButton(m_welcome);
    m_supportUs = new QPushButton(m_welcome);
    left->addWidget(m_welcomeTexts[0]);
    left->addWidget(m_welcomeTexts[1]);
    left->addWidget(m_getStarted);
    left->addWidget(m_welcomeTexts[2]);
    auto* support = new QHBoxLayout;
    support->setContentsMargins(0, 0, 0, 0);
    support->setSpacing(8);
    support->addWidget(m_welcomeTexts[3]);
    auto* qrCode = new QLabel(m_welcome);
    qrCode->setPixmap(QPixmap(QStringLiteral(":/icons/icons/qrcode.png")));
    support->addWidget(qrCode);
    left->addLayout(support);
    left->addWidget(m_supportUs);
    left->addStretch();
    page->addLayout(left);

    auto* separator = new QWidget(m_welcome);
    separator->setFixedWidth(1);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    separator->setStyleSheet(QStringLiteral("background-color: #777;"));
    page->addWidget(separator);

    m_recentLayout = new QGridLayout;
    m_recentLayout->setSpacing(12);
    m_recentLayout->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    header->addWidget(m_welcomeTexts[4]);
    header->addStretch();
    m_welcomeEdit = new QToolButton(m_welcome);
    m_welcomeEdit->setCheckable(true);
    m_welcomeDelete = new QToolButton(m_welcome);
    m_welcomeDelete->hide();
    header->addWidget(m_welcomeEdit);
    header->addWidget(m_welcomeDelete);
    connect(m_supportUs, &QPushButton::clicked, this, &EInterface::donate);
    connect(m_getStarted, &QPushButton::clicked, this, &EInterface::helpRefDocs);
    connect(m_welcomeDelete, &QToolButton::clicked, this, &EInterface::welcomeDelete);
    connect(m_welcomeEdit, &QToolButton::toggled, this, &EInterface::welcomeEditToggled);
    m_recentLayout->addLayout(header, 0, 0, 1, 2);
    // Row 0 holds the header, the rows from 1 on the buttons, two to a row. The stretching spacer
    // in row 30 pushes them to the top, and rows 1 to 29 leave room for 58 entries above it.
    m_recentLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 30, 0);
    page->addLayout(m_recentLayout, 1);
}

// Replaces the buttons of the recent list with new ones from the history. Button j stands for
// history entry j, which welcomeDelete() relies on.
void EInterface::rebuildRecentProjects()
{
    // Edit mode is left first: the toggle then still acts on the old buttons, through
    // welcomeEditToggled(), and the new ones start as plain buttons.
    m_welcomeEdit->setChecked(false);
    m_welcomeDelete->hide();
    // A button may be the one whose release asked for the rebuild: it goes once its signal
    // is done.
    for (QCommandLinkButton* button : qAsConst(m_recentButtons)) {
        button->hide();
        button->deleteLater();
    }
    m_recentButtons.clear();
    const QStringList& files = m_history->files();
    const QStringList& names = m_history->names();
    // An empty history gives one wide button that triggers the normal open command. It is kept in
    // m_recentButtons as well, so that the next rebuild removes it.
    if (files.isEmpty()) {
        auto* open = new QCommandLinkButton(tr("Open project..."),
                                            tr("No recent projects. Open one now and start the fun!"), m_welcome);
        m_recentLayout->addWidget(open, 1, 0, 1, 2);
        if (QAction* fileOpen = action(KVS::Names::fileOpen))
            connect(open, &QCommandLinkButton::released, fileOpen, &QAction::trigger);
        m_recentButtons << open;
        return;
    }
    // Entries fill two columns row by row: entry 0 goes to row 1, column 0, and entry 3 to row 2,
    // column 1. value() gives an empty title where a file has no name at its index.
    for (int j = 0; j < files.size(); ++j) {
        auto* button = new QCommandLinkButton(names.value(j), files.at(j), m_welcome);
        button->setToolTip(files.at(j));
        m_recentLayout->addWidget(button, j / 2 + 1, j % 2);
        connect(button, &QCommandLinkButton::released, this, &EInterface::loadRecentProj);
        m_recentButtons << button;
    }
}

// Opens the project whose path stands as the description of the clicked button. It depends on
// sender(), so it works just as a slot of such a button. In edit mode a click selects the entry
// instead of opening it.
void EInterface::loadRecentProj()
{
    auto* button = qobject_cast<QCommandLinkButton*>(sender());
    if (!button || m_welcomeEdit->isChecked())
        return;
    // When the history does not take the path, the list is rebuilt, so that the page shows the
    // history as it now is.
    if (!m_history->triggerEntry(button->description()))
        rebuildRecentProjects();
}

void EInterface::welcomeDelete()
{
    // From the last row up, so that the rows still to remove keep their place.
    bool removed = false;
    for (int j = m_recentButtons.size() - 1; j >= 0; --j) {
        if (m_recentButtons.at(j)->isChecked()) {
            m_history->removeEntry(unsigned(j));
            removed = true;
        }
    }
    // Rebuilt once after the loop and not inside it, because a rebuild empties the list the loop
    // walks.
    if (removed)
        rebuildRecentProjects();
}

// Brings the welcome page to the front while projects are open, adding its tab on first use.
// Without a project there is nothing to switch, since the page is shown without a tab then.
void EInterface::welcome()
{
    if (m_projects.isEmpty())
        return;
    if (!m_projects.contains(nullptr)) {
        // The list gets its null entry before the tab is inserted at the same index, so there is
        // never a tab without an entry behind it. The other projects and tabs move up by one
        // together.
        m_projects.insert(0, nullptr);
        m_projectTabs->insertTab(0, tr("Welcome"));
    }
    m_projectTabs->setCurrentIndex(m_projects.indexOf(nullptr));
}

// Switches the recent list between opening and selecting. Each button starts unchecked in both
// directions, so a selection does not carry over into the next edit.
void EInterface::welcomeEditToggled(bool on)
{
    for (QCommandLinkButton* button : qAsConst(m_recentButtons)) {
        button->setCheckable(on);
        button->setChecked(false);
        button->update();
    }
    m_welcomeDelete->setVisible(on);
}

void EInterface::donate()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(KVS_DONATION_URL)));
}

// The dialog lives in a block of its own, so that it is gone before the window takes the focus
// back and the pending events are handled.
void EInterface::toolsOptions()
{
    {
        EOptions options(this);
        options.show();
    }
    activateWindow();
    setFocus();
    QApplication::processEvents();
    // With a project open only the editor's toolbars follow the preset by themselves.
    updateMainToolbar();
}

// Runs a dialog modally where it was last left and stores its rectangle afterwards, whether it was
// accepted or cancelled. Without a stored value the rectangle is null, and the dialog keeps the
// geometry it chose itself.
void EInterface::execInLastGeometry(QDialog& dialog, const char* option)
{
    const QString key = QLatin1String(option);
    const QRect stored = this->option(key, QRect()).toRect();
    if (!stored.isNull())
        dialog.setGeometry(onAvailableScreen(stored, *screen()));
    dialog.exec();
    setOption(key, dialog.geometry());
}

// Switches to the engine's sprite editor first, when a project is open and its engine has one.
// Without a project the palette editor is given a null project and still opens.
void EInterface::toolsPalette()
{
    if (m_currentProject && m_currentEngine)
        if (KV::Editor* sprites = m_currentEngine->editor(QStringLiteral("sprites")))
            switchEditor(sprites);
    PaletteEditor editor(m_currentProject, this);
    execInLastGeometry(editor, KVS::Names::advpalGeometry);
}

void EInterface::helpAbout()
{
    AboutDlg(this).exec();
}

// Sets every text of the window again and passes the call on to presets, engines, workspaces and
// extra editors. Parts not made yet are passed over; makeWorkspaces() and the tool window getters
// translate them when they are made. Texts that depend on a project come last.
void EInterface::retranslate()
{
    KVS::PresetManager::retranslateGlobal();
    for (EEngine* engine : qAsConst(*EEngine::list()))
        engine->retranslate();
    for (KV::Workspace* workspace : defaultWorkspaces())
        workspace->retranslate();
    for (KV::ExtraEditor* extra : defaultExtraEditors())
        extra->retranslate();
    retranslateMenus();
    m_leftTabs->setTabText(0, tr("Editor"));
    m_leftTabs->setTabText(1, tr("Project explorer"));
    const Translation::Unit* texts = Translation::Unit::instance();
    // Tab 0 takes text 54 and tab 4 takes text 58, so the ids have to stay consecutive and in tab
    // order.
    for (int tab = 0; tab < 5; ++tab)
        m_bottomTabs->setTabText(tab, texts->trText(54 + unsigned(tab)));
    m_mainToolBar->setWindowTitle(tr("Main"));
    m_extraToolBar->setWindowTitle(tr("Extra"));
    m_actionDock->setWindowTitle(texts->trText(51));
    m_welcomeTexts[0]->setText(tr("New to Korvane?"));
    m_welcomeTexts[1]->setText(tr("Learn how to edit and create your own game and explore Korvane."));
    m_welcomeTexts[2]->setText(tr("Support us"));
    m_welcomeTexts[3]->setText(
        tr("Help us to make Korvane the pinnacle editing software for the most popular 2D game engines.\nThe "
           "software is a work of many years. A lot of contribution to the community we love!"));
    m_welcomeTexts[4]->setText(tr("Recent Projects"));
    m_getStarted->setText(tr("GET STARTED NOW"));
    m_supportUs->setText(tr("SUPPORT US NOW"));
    m_welcomeEdit->setText(tr("Edit"));
    m_welcomeDelete->setText(tr("Remove selected"));
    m_quickFind->retranslate();
    if (m_findMulti)
        m_findMulti->retranslate();
    if (m_clipboard)
        m_clipboard->retranslate();
    if (m_calculator)
        m_calculator->retranslate();
    m_advancedSearch->retranslate();
    // Texts shown from translations when the project or the editors last changed.
    updateExtraEditorName();
    // What follows describes the open project and its editor, and the welcome page has neither.
    if (!m_currentProject)
        return;
    updateProjStatus();
    if (m_currentEditor) {
        m_leftPanel->setTitle(editorTitle(*m_currentEditor));
        updateEditorName();
    }
}

// The editor is destroyed at the end of its block, so what it does on closing is finished before
// the menu is read again.
void EInterface::toolsScript()
{
    {
        ScriptEd editor(this, m_lifecycle);
        execInLastGeometry(editor, KVS::Names::scriptGeometry);
    }
    // Scripts saved in the editor join the menu.
    updateToolsMenu();
    refreshCurrentEditor();
}

// Runs the action behind a clicked row. The row number is used directly as the index in the
// current engine's action list, so the view's model must show that list unsorted and unfiltered. A
// disabled action is ignored, and without a current engine nothing happens.
void EInterface::actionChanged(const QModelIndex& index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || !m_currentEngine)
        return;
    QAction* chosen = m_currentEngine->actionManager()->list()->at(unsigned(index.row()));
    if (chosen && chosen->isEnabled())
        chosen->trigger();
}

// Brings the finished window to the screen: icons and presets, then the stored configuration, then
// the welcome page, then show(). The configuration comes before show() so that the first frame
// already has its colours, texts and toolbars.
void EInterface::start()
{
    KVS::PresetManager::update();
    KVS::IconManager::update();
    // Paired with the release() in completeWindow(), which runs after the first frame or when
    // something asks for a workspace earlier.
    KVS::IconManager::hold();
    loadConfig();
    applyConfig();
    emptyInterface();
    updateToolsMenu();
    show();
    // The rest is made once the first frame is out, unless something asks for it before.
    // Every widget asks to be polished when made: the main area's would be before that frame.
    for (QWidget* part : m_mainArea->findChildren<QWidget*>())
        QCoreApplication::removePostedEvents(part, QEvent::PolishRequest);
    QCoreApplication::removePostedEvents(m_mainArea, QEvent::PolishRequest);
    // The native window exists only after show(), so the filter cannot be installed earlier. It
    // waits for the first expose, see eventFilter().
    windowHandle()->installEventFilter(this);
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    const QRect geometry(store->values[QLatin1String(KVS::Names::windowLeft)].toInt(),
                         store->values[QLatin1String(KVS::Names::windowTop)].toInt(),
                         store->values[QLatin1String(KVS::Names::windowWidth)].toInt(),
                         store->values[QLatin1String(KVS::Names::windowHeight)].toInt());
    // The stored rectangle leaves out the frame: one at the screen's top edge (the shipped
    // 0, 0) would put the title bar above the screen, one off every screen out of reach.
    const QScreen* at = QGuiApplication::screenAt(geometry.topLeft());
    const QRect available = at ? at->availableGeometry() : QRect();
    // The top edge has to lie below the top of the available area: with the area starting at 25, a
    // stored top of 25 is refused and 30 is accepted. An invalid rectangle, for example one with a
    // width of 0, is refused as well.
    const bool onScreen = at && geometry.isValid() && geometry.top() > available.top();
    setGeometry(onScreen ? geometry : firstGeometry(*screen()));
    // Set after the geometry, so that a window restored as maximised has a normal rectangle to go
    // back to.
    setWindowState(Qt::WindowStates(store->values[QLatin1String(KVS::Names::windowState)].toInt()));
    if (store->values[QLatin1String(KVS::Names::autoUpdate)].toBool())
        UpdateCheck::tellUser(*this, true, this);
}

// Makes the shared code, graphics and sound workspaces, the organizer and the debug panes, once.
// The code workspace serves as the mark that they exist, and it comes first because the debug
// session is started with its editor.
void EInterface::makeWorkspaces()
{
    if (m_codeWorkspace)
        return;
    // Their controls are global, also when an engine asks for them while it builds its panes.
    const CurrentEngineScope global(this, nullptr);
    // The number of global actions before the panes add theirs, so that the new ones can be told
    // apart. With 40 before and 52 after, mid(40) yields the 12 new ones, and just those get their
    // icon below.
    const int actionsBefore = KVS::ActionManager::globalActions().size();
    m_codeWorkspace = new KV::CodeWorkspace(*this);
    addWorkspaceWidget(m_codeWorkspace->widget());
    m_graphicsWorkspace = std::make_unique<KV::GraphicsWorkspace>(*this);
    addWorkspaceWidget(m_graphicsWorkspace->widget());
    m_organizer = std::make_unique<KV::OrganizerEditor>(*this);
    m_debug->start(m_codeWorkspace->editor());
    m_soundWorkspace = std::make_unique<KV::SoundWorkspace>(*this);
    addWorkspaceWidget(m_soundWorkspace->widget());
    // As the configuration's last apply would have left them: their actions came after the
    // icon set.
    for (QAction* made : KVS::ActionManager::globalActions().mid(actionsBefore))
        made->setIcon(KVS::IconManager::globalIcon(KVS::ActionManager::iconFromGlobalAction(made)));
    // The configuration was applied before these panes existed, so the calls that retranslate()
    // and applyConfig() make for existing panes are made up for here.
    for (KV::Workspace* workspace : defaultWorkspaces()) {
        workspace->retranslate();
        workspace->reconfig();
    }
    for (KV::ExtraEditor* extra : defaultExtraEditors()) {
        extra->retranslate();
        extra->reconfig();
    }
}

// Finishes what start() left out of the first frame. It is called by the first expose, or earlier
// by a request for a default workspace or extra editor, and may run any number of times.
void EInterface::completeWindow()
{
    KVS::IconManager::release();
    makeWorkspaces();
    // The main area stops being a window of its own once the layout below has taken it in. A later
    // call ends here, so the area is added and polished just once.
    if (!m_mainArea->isWindow())
        return;
    // Still hidden: the layout takes it in without showing it.
    static_cast<QBoxLayout*>(m_central->layout())->addWidget(m_mainArea, 1);
    // Here because emptyInterface() skips the list as long as the main area is still a separate
    // window.
    rebuildRecentProjects();
    // Polished now, while the user looks at the first frame, rather than at the first open.
    // Each one: a widget a size hint polished before passes over its children.
    m_mainArea->ensurePolished();
    for (QWidget* part : m_mainArea->findChildren<QWidget*>())
        part->ensurePolished();
}

// Puts stored values into the window: view toggles, toolbar places, action dock, quick find and
// tool windows. It reads from the configuration store and does not apply presets or language,
// which applyConfig() does next.
void EInterface::loadConfig()
{
    KVS::ActionManager::load();
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    // In the order of m_viewToggles: left panel, right panel, organizer, action list. The index 3
    // used further down is therefore the action list.
    const char* const toggleKeys[] = {KVS::Names::showLeftPanel, KVS::Names::showRightPanel,
                                      KVS::Names::showOrganizer, KVS::Names::showActionList};
    for (int i = 0; i < 4; ++i)
        m_viewToggles[i]->setChecked(store->values[QString::fromLatin1(toggleKeys[i])].toBool());
    // A missing or zero value means no area in Qt's area enums, and a bar or dock cannot be added
    // there, so the fallback replaces it.
    auto area = [store](const char* key, int fallback) {
        const int value = store->values[QString::fromLatin1(key)].toInt();
        return value == 0 ? fallback : value;
    };
    const auto mainArea = Qt::ToolBarArea(area(KVS::Names::mainToolbar, Qt::TopToolBarArea));
    const auto extraArea = Qt::ToolBarArea(area("extra_toolbar", Qt::TopToolBarArea));
    const bool mainFirst = store->values[QLatin1String(KVS::Names::toolbarFirst)].toBool();
    // A break makes sense just when both bars share an area: it puts the second one on a row of
    // its own.
    const bool breakBetween = extraArea == mainArea && store->values[QLatin1String(KVS::Names::toolbarBreak)].toBool();
    // Bars added to the same area line up in the order of the calls, so the stored "first" flag
    // decides which one is added first. The break has to come between the two calls.
    addToolBar(mainFirst ? mainArea : extraArea, mainFirst ? m_mainToolBar : m_extraToolBar);
    if (breakBetween)
        addToolBarBreak(mainArea);
    addToolBar(mainFirst ? extraArea : mainArea, mainFirst ? m_extraToolBar : m_mainToolBar);

    m_actionDock->resize(store->values[QLatin1String(KVS::Names::actionListWidth)].toInt(), 100);
    addDockWidget(Qt::DockWidgetArea(area(KVS::Names::actionListArea, Qt::RightDockWidgetArea)), m_actionDock);
    m_actionDock->setVisible(m_viewToggles[3]->isChecked());
    m_quickFind->setVisible(store->values[QLatin1String(KVS::Names::showQuicksearch)].toBool());
    restoreDialogsStates();
}

// Gives the visitor each tool window's name, its pointer, which is null if it was never opened,
// and a function that makes it. Saving uses the pointer and so creates nothing; restoring calls
// the function just for a window that was open. The names are part of the stored keys, so renaming
// one loses its stored state.
template<typename Visit>
void EInterface::forEachToolWindow(Visit&& visit)
{
    visit(QStringLiteral("find_multi"), m_findMulti, [this]() -> QWidget* { return &findMulti(); });
    visit(QStringLiteral("clipboard"), m_clipboard, [this]() -> QWidget* { return &clipboard(); });
    visit(QStringLiteral("calculator"), m_calculator, [this]() -> QWidget* { return &calculator(); });
}

void EInterface::saveDialogsState()
{
    forEachToolWindow([this](const QString& name, QWidget* window, auto&&) {
        // A window that was never made counts as hidden. For a hidden one just the flag is
        // written, and the last stored position stays.
        const bool visible = window && window->isVisible();
        setOption(QStringLiteral("show_%1").arg(name), visible);
        if (!visible)
            return;
        setOption(QStringLiteral("%1_x").arg(name), window->geometry().x());
        setOption(QStringLiteral("%1_y").arg(name), window->geometry().y());
        // Hidden after its state has been written. The other way round it would be stored as
        // closed.
        window->hide();
    });
}

// Opens the tool windows that saveDialogsState() recorded as visible, under keys such as
// "show_calculator" and "calculator_x". Just the position was stored: the size comes from the
// window's own hint.
void EInterface::restoreDialogsStates()
{
    forEachToolWindow([this](const QString& name, QWidget*, auto&& make) {
        if (!option(QStringLiteral("show_%1").arg(name), false).toBool())
            return;
        QWidget* window = make();
        window->setGeometry(QRect(QPoint(option(QStringLiteral("%1_x").arg(name), 0).toInt(),
                                         option(QStringLiteral("%1_y").arg(name), 0).toInt()),
                                  window->sizeHint()));
        window->show();
    });
}

// Applies the whole configuration, at the start and whenever it has changed. The preset goes first
// because icons, colours and panels come from it, then the language, and then the panes read their
// options again. Open projects and the current editor stay open.
void EInterface::applyConfig()
{
    // Stopped while the editors are cut off from their commands and set up anew. It starts again
    // at the end, if a positive interval is set.
    m_autosaveTimer.stop();
    // The counterpart is connectEditor() further down. Without this step the commands of an open
    // editor would be connected a second time.
    disconnectEditorCommands();
    KV::TextCodecs::setDefaultCodec(EOptions::defaultCodecIndex());
    // Room for the panel's title: at a pixel ratio of 1.5 the 30 becomes 45 and the margin 47.
    const int top = scaleToDPI(30) + 2;
    m_leftPanel->setContentsMargins(2, top, 2, 2);
    m_rightPanel->setContentsMargins(2, top, 2, 2);
    const QString preset = option(QLatin1String(KVS::Names::preset), QString()).toString();
    KVS::PresetManager::apply(preset.isEmpty() ? defaultPreset : preset,
                              option(QLatin1String(KVS::Names::iconset), QString()).toString(),
                              option(QLatin1String(KVS::Names::stylesheet), QString()).toString(),
                              option(QLatin1String(KVS::Names::colorset), QString()).toString());
    // After the preset, because icon() must already look in the newly chosen icon set.
    KV::CodeEditor::setLineMarkIcon(icon(QLatin1String(KVS::Names::debugCurrentLine)));
    const QString language = option(QLatin1String(KVS::Names::language), QString()).toString();
    KVS::LanguageManager::instance()->setActive(language);
    retranslate();
    const bool rehighlight = KVS::ColorManager::instance()->currentName() != EOptions::lastColorset
                             || language != KVS::LanguageManager::instance()->active();
    // Before the panes read their options again, so that they find the painting mode already
    // decided.
    applyOpenGLMode();
    for (KV::Workspace* workspace : defaultWorkspaces())
        workspace->reconfig();
    for (KV::ExtraEditor* extra : defaultExtraEditors())
        extra->reconfig();
    for (EEngine* engine : qAsConst(*EEngine::list()))
        engine->reconfig();
    // The formats are built from the colour set just applied and must be in place before documents
    // are highlighted again below.
    applySyntaxFormats();
    if (rehighlight)
        rehighlightProjects();
    if (m_projects.isEmpty()) {
        emptyInterface();
        // Also under the welcome page: the toolbar takes the new preset's start list.
        m_mainToolBarManager->setItems(KVS::PresetManager::startToolBar(), false);
    }
    m_quickFind->iconsChanged();
    updateBottomIcon();
    updateErrorStatus();
    // The editor stays, with its commands and the toolbars of the new preset.
    if (m_currentEditor) {
        connectEditor();
        showEditorToolBars(*m_currentEditor, true);
    }
    emit enableInterface(!m_projects.isEmpty());
    // The option is in minutes: 5 gives 300000 ms. Zero or a missing value leaves the timer
    // stopped, which switches autosave off.
    m_autosaveTimer.setInterval(option(QLatin1String(KVS::Names::autosaveInterval), 0).toInt() * 60000);
    if (m_autosaveTimer.interval() > 0)
        m_autosaveTimer.start();
}

// Turns OpenGL textures on unless native painting is chosen; the option states the opposite of the
// flag. Open sprites refresh their textures just on the change from off to on, and in the other
// cases the method ends early.
void EInterface::applyOpenGLMode()
{
    const bool wasEnabled = KV::Texture::isOpenGLEnabled();
    const bool enable = !option(QLatin1String(KVS::Names::nativePainting), false).toBool();
    KV::Texture::setOpenGLEnabled(enable);
    if (wasEnabled || !enable)
        return;
    // The welcome tab's null entry gives an empty file list and so drops out of the inner loop.
    for (KV::Project* project : qAsConst(m_projects))
        for (KV::ProjectFile* file : project ? project->files() : QList<KV::ProjectFile*>())
            if (auto* sprites = dynamic_cast<KV::Sprites*>(file))
                sprites->refreshTextures();
}

void EInterface::applySyntaxFormats()
{
    // The index is the token type, so the names have to stand in the order of
    // CodeParserSyntax::TokenType. Each one is also the key of an entry in the colour set. A new
    // token type needs its name at the matching place.
    static const char* const names[KV::CodeParserSyntax::TokenTypeCount] = {
        "foreground", "comment", "number", "string", "keyword",
        "block", "block_type", "function", "const", "keyword_value"};
    for (int type = 0; type < KV::CodeParserSyntax::TokenTypeCount; ++type)
        KV::CodeDocument::setSyntaxFormat(KV::CodeParserSyntax::TokenType(type),
                                          textFormat(QLatin1String(names[type])));
}

// Colours or language changed: every code document of the open projects is highlighted
// again, one progress step a file.
void EInterface::rehighlightProjects()
{
    if (m_projects.isEmpty())
        return;
    // Each entry of the project list counts for 100 units. The null button text leaves out the
    // cancel button, so the work runs to its end.
    QProgressDialog progress(tr("Reparsing... Please wait."), QString(), 0, 100 * m_projects.size(), this);
    progress.setWindowModality(Qt::WindowModal);
    for (int i = 0; i < m_projects.size(); ++i) {
        const QList<KV::ProjectFile*> files = m_projects.at(i) ? m_projects.at(i)->files() : QList<KV::ProjectFile*>();
        // Whole-number steps: three files advance by 33 each, to 99, and the last call for the
        // project rounds it up to 100. With more than 100 files the step is 0 and the bar moves
        // once a project.
        const int step = files.isEmpty() ? 0 : 100 / files.size();
        for (int k = 0; k < files.size(); ++k) {
            // A node view (command or animation list) stands for its document.
            KV::ProjectFile* content = files.at(k)->contentFile();
            if (auto* document = dynamic_cast<KV::CodeDocument*>(content ? content : files.at(k)))
                document->rehighlight();
            progress.setValue(100 * i + step * (k + 1));
        }
        progress.setValue(100 * (i + 1));
    }
}

// Returns the window to its state without a current project. It clears the current pointers
// without releasing anything, so the editor and the project must have been let go before. A second
// call ends at once while the welcome page is shown.
void EInterface::emptyInterface()
{
    // isHidden() tells whether the page itself was hidden, not whether it can be seen, so this
    // also works before the window's first show.
    if (!m_welcome->isHidden())
        return;
    m_currentProject = nullptr;
    m_currentEditor = nullptr;
    m_currentExtraEditor = nullptr;
    m_currentWorkspace = nullptr;
    // A closing window is not shown again: its welcome page would be laid out for nothing.
    if (!m_closing)
        m_mainToolBarManager->setItems(KVS::PresetManager::startToolBar(), false);
    // The tab bar stays while the list has entries, for example when the user looks at the welcome
    // tab beside open projects.
    m_projectTabs->setVisible(!m_projects.isEmpty());
    m_editorToolBar->hide();
    m_extraToolBar->hide();
    m_leftPanel->hide();
    m_rightPanel->hide();
    for (QLabel* label : m_statusLabels)
        label->hide();
    m_progressBar->hide();
    m_mainArea->hide();
    if (!m_closing) {
        // Before, completeWindow makes them: a command link button's first icon costs a
        // search of the icon theme.
        if (!m_mainArea->isWindow())
            rebuildRecentProjects();
        m_welcome->show();
    }
    emit enableInterface(false);
    // Without a project nothing can be debugged: the Debug menu says so from the start.
    m_debug->debugEnable();
}

// The welcome page is made near the end of the constructor, so its pointer tells whether the
// window has been built far enough to be used.
bool EInterface::started() const
{
    return m_welcome != nullptr;
}

// Does the part of the teardown that has effects outside the process, so that the program can end
// without destroying the window. It returns false, with nothing changed, when a project is open, a
// debugger runs or the clipboard holds data of this process. After true the window is no longer
// fit for work: the run helper and the sound workspace are gone.
bool EInterface::releaseForExit()
{
    if (!m_projects.isEmpty() || debuggerRunning() || QGuiApplication::clipboard()->ownsClipboard())
        return false;
    // A running engine is ended and the run's copies of its files are removed.
    delete m_run;
    // Cleared because the destructor and engineRunning() test this pointer before they use it.
    m_run = nullptr;
    // The sound pane's sample keeps its undo bytes in the disk cache's temporary file.
    m_soundWorkspace.reset();
    // What the engines' teardown at the end of the process would write.
    for (EEngine* engine : qAsConst(*EEngine::list()))
        if (engine->engine())
            engine->engine()->save();
    return true;
}

bool EInterface::isInMainWindow() const
{
    return QApplication::activeWindow() == this;
}

// Asks all questions before it changes anything: first whether to close at all, if the option says
// so, then each project about its unsaved changes. Any refusal ignores the event and leaves every
// project open.
void EInterface::closeEvent(QCloseEvent* event)
{
    if (option(QLatin1String(KVS::Names::confirmClose), true).toBool()
        && QMessageBox::question(this, tr("Close"), tr("Do you really want to close Korvane?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::No) {
        event->ignore();
        return;
    }
    // Every project is asked before any closes: a kept change keeps the whole workspace.
    for (KV::Project* project : qAsConst(m_projects)) {
        if (project && !m_lifecycle->mayClose(*project)) {
            event->ignore();
            return;
        }
    }
    // While this is set, emptyInterface() skips the start toolbar and the welcome page, which
    // would otherwise be built when the last project closes.
    m_closing = true;
    // Closes from the back, which leaves the indexes of the remaining tabs alone. The loop ends
    // because each closeProject() has to take its entry out of the list, also the null one of the
    // welcome tab.
    while (!m_projects.isEmpty())
        closeProject(m_projects.last(), false);
    m_closing = false;
    // After the projects have closed, so that what their closing changes in the history or the
    // options is saved too.
    saveConfig();
    event->accept();
}

// Collects the window's state in the configuration values that loadConfig() and start() read at
// the next start.
void EInterface::saveConfig()
{
    m_history->save();
    KVS::ActionManager::save();
    QMap<QString, QVariant>& values = KVS::ConfigManager::instance()->values;
    // The bar's own state: on the welcome page the main area around it is hidden.
    values[QLatin1String(KVS::Names::showQuicksearch)] = !m_quickFind->isHidden();
    values[QLatin1String(KVS::Names::showLeftPanel)] = m_viewToggles[0]->isChecked();
    values[QLatin1String(KVS::Names::showRightPanel)] = m_viewToggles[1]->isChecked();
    // A maximised window keeps the rectangle stored earlier. Overwriting it with the
    // screen-filling one would leave no normal size to return to.
    if (!isMaximized()) {
        const QRect frameless = geometry();
        values[QLatin1String(KVS::Names::windowLeft)] = frameless.left();
        values[QLatin1String(KVS::Names::windowTop)] = frameless.top();
        values[QLatin1String(KVS::Names::windowWidth)] = frameless.width();
        values[QLatin1String(KVS::Names::windowHeight)] = frameless.height();
    }
    // Stored as a number even when maximised, since start() restores the state separately from the
    // rectangle.
    values[QLatin1String(KVS::Names::windowState)] = int(windowState());
    values[QLatin1String(KVS::Names::mainToolbar)] = unsigned(toolBarArea(m_mainToolBar));
    saveDialogsState();
}

// Follows the modal dialogs that block the window and handles the keys of the quick find bar.
// Apart from the one early return, events go on to QMainWindow afterwards, also those acted on
// here.
bool EInterface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:
        s_blocked = true;
        if (QApplication::activeModalWidget() == this)
            return true;
        break;
    case QEvent::WindowUnblocked:
        // The key that closed the dialog is released after this: it must not search.
        QTimer::singleShot(250, this, &EInterface::unblock);
        break;
    case QEvent::KeyRelease:
        // Acting on the release rather than the press is what makes the block necessary: the Enter
        // press that accepts a dialog goes to the dialog, but its release can arrive here. Escape
        // hides a visible bar; Return and Enter search just while the search field has the focus.
        if (!s_blocked) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && m_quickFind->isVisible())
                m_quickFind->hide();
            else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_quickFind->hasSearchFocus())
                m_quickFind->doSearch(0);
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void EInterface::unblock()
{
    s_blocked = false;
}

// Watches two objects: the native window until its first expose, and the progress bar for clicks.
bool EInterface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // The window paints its first frame while it handles the expose; the rest comes after.
        watched->removeEventFilter(this);
        // The event is delivered by hand so that painting is over before completeWindow() starts.
        // The filter is removed first, or this call would come straight back here. Returning true
        // then keeps Qt from delivering the same event twice.
        QCoreApplication::sendEvent(watched, event);
        completeWindow();
        return true;
    }
    if (watched == m_progressBar && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_jobsMenu->isEmpty()) {
        // The menu opens above the bar, as the bar lies at the window's lower edge: with the bar's
        // top at 900 and a menu 120 high it opens at 780. Without running jobs the click does
        // nothing here.
        const QPoint corner = m_progressBar->mapToGlobal(QPoint(0, 0));
        m_jobsMenu->popup(QPoint(corner.x(), corner.y() - m_jobsMenu->sizeHint().height()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void EInterface::openFile(const QString& fileName)
{
    // As the user would: an archive opens as the project it holds, not as a file of one.
    if (ProjectLifecycle::isArchive(fileName))
        openProject(fileName);
    else
        navigateTo(fileName, 0u, 0u, false);
}

// Appends the widget to the editors' stack without showing it; the empty first page stays current
// until something switches.
void EInterface::addWorkspaceWidget(QWidget* widget)
{
    m_editorArea->addWidget(widget);
}

QMenu* EInterface::jobsMenu() const
{
    return m_jobsMenu;
}

// Adds a job's progress widget to the jobs menu. A separator goes in before each job but the
// first, so three jobs make five entries. removeAsyncProgress() relies on this pattern.
void EInterface::addAsyncProgress(EProgressWidget* widget)
{
    auto* jobAction = new QWidgetAction(this);
    // The action takes ownership of the widget, so deleting the action later deletes the widget as
    // well.
    jobAction->setDefaultWidget(widget);
    m_jobActions << jobAction;
    if (!m_jobsMenu->isEmpty())
        m_jobsMenu->addSeparator();
    m_jobsMenu->addAction(jobAction);
    connect(widget, &EProgressWidget::progressChanged, this, &EInterface::progressChanged);
    m_progressBar->show();
    progressChanged();
}

// Takes a finished job out of the menu together with one separator. A widget without an entry is
// ignored, so a second call for the same one does no harm.
void EInterface::removeAsyncProgress(EProgressWidget* widget)
{
    const auto found = std::find_if(m_jobActions.begin(), m_jobActions.end(),
                                    [widget](QWidgetAction* job) { return job->defaultWidget() == widget; });
    if (found == m_jobActions.end())
        return;
    QWidgetAction* jobAction = *found;
    m_jobActions.erase(found);
    disconnect(widget, &EProgressWidget::progressChanged, this, &EInterface::progressChanged);
    // A copy from before the removal: the positions used below refer to this list, not to the menu
    // as it shrinks.
    const QList<QAction*> entries = m_jobsMenu->actions();
    const int position = entries.indexOf(jobAction);
    m_jobsMenu->removeAction(jobAction);
    // Removes the separator in front of the job, or for the first job the one behind it. With job,
    // separator, job, the last job is at 2 and takes entry 1 with it, and so does the first job at
    // 0. A single job has no separator.
    if (position > 0)
        m_jobsMenu->removeAction(entries.at(position - 1));
    else if (position == 0 && entries.size() > 1)
        m_jobsMenu->removeAction(entries.at(1));
    // The widget may be inside its own signal: it goes once control is back in the loop.
    jobAction->deleteLater();
    // The job has already left m_jobActions, so its share no longer counts in the sum.
    progressChanged();
}

// Shows the sum over all running jobs in the status bar. Two jobs at 30 of 100 and 0 of 50 show as
// 30 of 150.
void EInterface::progressChanged()
{
    int value = 0;
    int maximum = 0;
    for (QWidgetAction* job : qAsConst(m_jobActions)) {
        auto* widget = static_cast<EProgressWidget*>(job->defaultWidget());
        // A progress bar that has not started, or was reset, reports a value below its minimum,
        // such as -1. Counted as it is, it would lower the sum.
        value += std::max(widget->bar()->value(), 0);
        maximum += widget->bar()->maximum();
    }
    // Covers both the end of every job and the case without jobs, where both sums are 0.
    if (value == maximum) {
        m_progressBar->reset();
        return;
    }
    // The maximum is set before the value, because QProgressBar ignores a value outside its range.
    if (m_progressBar->maximum() != maximum)
        m_progressBar->setMaximum(maximum);
    m_progressBar->setValue(value);
}

QString EInterface::trText(unsigned id) const
{
    return Translation::Unit::instance()->trText(id);
}

QString EInterface::trToolTip(unsigned id) const
{
    return Translation::Unit::instance()->trToolTip(id);
}

// The interface method is const but hands out a widget that callers may use as a parent, so the
// constness is dropped here.
QWidget* EInterface::mainWindow() const
{
    return const_cast<EInterface*>(this);
}

// Translates the interface's button flags to those of QMessageBox, shows the box modally over the
// window and translates the answer back. One table serves both directions, so a new button needs
// just one new pair.
KV::Interface::Button EInterface::ask(Severity severity, const QString& title, const QString& text,
                                      unsigned buttons, Button defaultButton)
{
    static const QPair<Button, QMessageBox::StandardButton> pairs[] = {
        {Ok, QMessageBox::Ok},         {Yes, QMessageBox::Yes}, {YesToAll, QMessageBox::YesToAll},
        {No, QMessageBox::No},         {NoToAll, QMessageBox::NoToAll},
        {Ignore, QMessageBox::Ignore},
    };
    QMessageBox::StandardButtons standard;
    QMessageBox::StandardButton standardDefault = QMessageBox::NoButton;
    for (const auto& pair : pairs) {
        if (buttons & pair.first)
            standard |= pair.second;
        if (defaultButton == pair.first)
            standardDefault = pair.second;
    }
    // A question that offers nothing but OK tells rather than asks.
    const QMessageBox::Icon icon = severity == Critical                     ? QMessageBox::Critical
                                   : severity == Warning                    ? QMessageBox::Warning
                                   : severity == Information || buttons == Ok ? QMessageBox::Information
                                                                              : QMessageBox::Question;
    QMessageBox box(icon, title, text, standard, this);
    box.setDefaultButton(standardDefault);
    const int chosen = box.exec();
    for (const auto& pair : pairs)
        if (chosen == pair.second)
            return pair.first;
    // Reached when the box returns something that is not in the table. The caller then gets its
    // own default as the answer.
    return defaultButton;
}

QString EInterface::applicationPath() const
{
    return Application::resourceFolder() + QStringLiteral("/qt5");
}

QString EInterface::resourcePath() const
{
    return Application::resourceFolder();
}

QString EInterface::settingsPath() const
{
    return KVS::ConfigManager::path();
}

KV::ProgressProvider* EInterface::progressProvider() const
{
    return m_progressProvider;
}

KV::Engine* EInterface::currentEngine() const
{
    return m_currentEngine ? m_currentEngine->engine() : nullptr;
}

KV::Editor* EInterface::currentEditor() const
{
    return m_currentEditor;
}

// Looks in the current engine by the editor's name, and gives null without an engine. The overload
// for a file asks the engine of that file's project instead, which need not be the current one.
KV::Editor* EInterface::editor(const char* name) const
{
    return m_currentEngine ? m_currentEngine->editor(QString::fromLatin1(name)) : nullptr;
}

// A null file leads to a null project and so to a null wrapper, which ends in a null editor.
KV::Editor* EInterface::editor(const KV::ProjectFile* file, int fileType) const
{
    EEngine* wrapper = EEngine::fromProject(file ? file->project() : nullptr);
    return wrapper ? wrapper->editor(fileType) : nullptr;
}

KV::ExtraEditor* EInterface::currentExtraEditor() const
{
    return m_currentExtraEditor;
}

KV::ExtraEditor* EInterface::extraEditor(const char* name) const
{
    return m_currentEngine ? m_currentEngine->extraEditor(QString::fromLatin1(name)) : nullptr;
}

// Saves through the file editor that the project's engine has for this type. False means there is
// no such editor and nothing was done. True means just that the save was handed over, not that the
// user went through with it.
bool EInterface::saveFileAs(KV::ProjectFile* file, int fileType)
{
    auto* fileEditor = dynamic_cast<KV::FileEditor*>(editor(file, fileType));
    if (!fileEditor)
        return false;
    KV::FileEditor::saveFileAs(file, fileEditor, this);
    return true;
}

// Editors are shown only for the current engine, so their panels are its.
void EInterface::controlsMade(const KV::Editor& editor)
{
    // Lays out the panel registered under the editor's name. Without a current engine there are no
    // presets and nothing is laid out.
    if (KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr)
        presets->layOut(presets->editorPanel(QString::fromLatin1(editor.name())));
}

void EInterface::controlsMade(const KV::ExtraEditor& extra)
{
    if (KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr)
        presets->layOut(presets->extraPanel(QString::fromLatin1(extra.name())));
}

// Counts the tabs, so an open welcome tab is included. Code that loops up to this number must
// expect a null from projectAt().
unsigned EInterface::projectCount() const
{
    return unsigned(m_projects.size());
}

// Null has two meanings: an index past the end, or the welcome tab. The unsigned index needs no
// test for negative values.
KV::Project* EInterface::projectAt(unsigned index) const
{
    return index < projectCount() ? m_projects.at(int(index)) : nullptr;
}

KV::Project* EInterface::currentProject() const
{
    return m_currentProject;
}

// Gives -1 for a project that is not in the list. A null argument finds the welcome tab, if it is
// open.
int EInterface::projectIndex(const KV::Project* project) const
{
    return m_projects.indexOf(const_cast<KV::Project*>(project));
}

namespace {

// Named apart from QWidget::devicePixelRatio(), the window's own whole-number ratio, which
// would hide it inside the members.
double desktopPixelRatio()
{
    return QApplication::desktop()->devicePixelRatioF();
}

} // namespace

// Rounds down: 30 at a ratio of 1.25 is 37.5 and becomes 37.
int EInterface::scaleToDPI(int size) const
{
    return int(size * desktopPixelRatio());
}

unsigned EInterface::scaleToDPI(unsigned size) const
{
    return unsigned(size * desktopPixelRatio());
}

QIcon EInterface::icon(const QString& name) const
{
    // The engine's set falls back to the global one; the global lookup alone would look for
    // the global images in the engine's folder while an engine is current.
    const QIcon result = m_currentEngine ? m_currentEngine->presetManager()->iconManager()->icon(name)
                                         : KVS::IconManager::globalIcon(name);
    // Logged rather than treated as an error: the caller gets a null icon, and its button simply
    // shows none.
    if (result.isNull())
        qDebug() << "Missing icon" << name;
    return result;
}

QColor EInterface::color(const QString& name) const
{
    return KVS::ColorManager::instance()->entry(name).color;
}

// Builds a text format from the named entry of the active colour set: weight, slant and text
// colour. It is a snapshot, which is why applyConfig() sets the syntax formats again after a
// change.
QTextCharFormat EInterface::textFormat(const QString& name) const
{
    const KVS::ColorManager::Color entry = KVS::ColorManager::instance()->entry(name);
    QTextCharFormat format;
    format.setFontWeight(entry.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(entry.italic);
    format.setForeground(QBrush(entry.color));
    return format;
}

// The default applies just when the key is missing; it is not written back. Two callers of the
// same key can therefore pass different defaults and see different values.
QVariant EInterface::option(const QString& key, const QVariant& defaultValue) const
{
    return KVS::ConfigManager::instance()->values.value(key, defaultValue);
}

void EInterface::setOption(const QString& key, const QVariant& value)
{
    KVS::ConfigManager::instance()->values[key] = value;
}

// Fields are numbered 0 to 3, and a higher number is ignored. The labels are shown and hidden
// elsewhere, so setting a text does not make a field visible.
void EInterface::setStatusText(unsigned field, const QString& text)
{
    if (field < 4)
        m_statusLabels[field]->setText(text);
}

// Looks in the current engine's preset, or in the global set without an engine. A control is
// therefore found under the engine that was current when it was registered.
EControl* EInterface::findControl(const QString& name) const
{
    return m_currentEngine ? m_currentEngine->presetManager()->control(name)
                           : KVS::PresetManager::globalControl(name);
}

QWidget* EInterface::control(const QString& name)
{
    EControl* found = findControl(name);
    return found ? found->widget() : nullptr;
}

// The counterpart of findControl(), with one more condition: before the project tabs exist,
// controls become global even if an engine is current. This keeps the window's own buttons
// available whichever engine comes later.
void EInterface::registerControl(const QString& name, EControl* control)
{
    // While the window builds itself every control is global.
    if (m_projectTabs && m_currentEngine)
        m_currentEngine->presetManager()->addControl(name, control);
    else
        KVS::PresetManager::addGlobalControl(name, control);
}

// Registers a widget that already exists, with an empty set of events, so the wrapper connects
// nothing of its own to it. Returning the same widget lets the call stand inside an expression.
QWidget* EInterface::control(const QString& name, QWidget* widget)
{
    registerControl(name, new EWidgetControl(widget, KV::WidgetControl::Events()));
    return widget;
}

// Makes the wrapper that suits the declared kind of control, registers it and returns its widget.
// Kinds not listed get a plain widget control.
QWidget* EInterface::control(const QString& name, const KV::Control& declaration)
{
    EControl* made = nullptr;
    switch (declaration.type) {
    case KV::Control::ActionButton:
        made = new EToolButtonControl(declaration.action);
        break;
    case KV::Control::ActionMenuButton:
        made = new EMenuToolButtonControl(declaration.action, declaration.declaredMenu());
        break;
    case KV::Control::Button:
    case KV::Control::Label:
    case KV::Control::CheckBox:
        // Of the wrappers made here, the Etr kind is the one whose texts can be exchanged later
        // through changeControlTranslation(). For these three kinds the declared size selects it;
        // a combo box always gets it.
        made = declaration.size == 64 ? static_cast<EControl*>(new EtrWidgetControl(&declaration))
                                      : new EWidgetControl(&declaration);
        break;
    case KV::Control::ComboBox:
        made = new EtrWidgetControl(&declaration);
        break;
    default:
        made = new EWidgetControl(&declaration);
        break;
    }
    registerControl(name, made);
    return made->widget();
}

// Gives a control new text ids. An unknown name, or a control made with another wrapper, is passed
// over without a message.
void EInterface::changeControlTranslation(const QString& name, const int* textIds)
{
    if (auto* translated = dynamic_cast<EtrWidgetControl*>(findControl(name)))
        translated->setTranslation(textIds);
}

// Actions are identified by their icon name, which is the name they were registered with. The
// result is null when there is none, so callers test it before they use it.
QAction* EInterface::action(const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    return m_currentEngine ? m_currentEngine->actionManager()->findByIcon(wanted)
                           : KVS::ActionManager::findGlobalByIcon(wanted);
}

// Registers an action with the current engine, or in the global set when `global` is set, no
// engine is current or the window is still being built. `editors` is an array of names that ends
// with a null pointer; allowAll holds just that null and stands for every editor.
QAction* EInterface::action(const char* const* editors, const QString& name, const KV::Translator* translator,
                            unsigned textId, bool checkable, QObject* receiver, const char* slot,
                            const char* enableSignal, bool global)
{
    if (m_projectTabs && m_currentEngine && !global)
        return m_currentEngine->actionManager()->add(editors, name, translator, textId, checkable, receiver, slot,
                                                     enableSignal);
    return KVS::ActionManager::addGlobal(editors, name, translator, textId, checkable, receiver, slot,
                                         enableSignal);
}

// Gives the checkable switch action for an editor name, making it on the first request. Null
// without a current engine, as the action belongs to that engine's manager.
QAction* EInterface::editorAction(const QString& name, const KV::Translator* translator, unsigned textId)
{
    KVS::ActionManager* actions = m_currentEngine ? m_currentEngine->actionManager() : nullptr;
    if (!actions)
        return nullptr;
    // An action of that name already in the group is reused, so that editors with the same name
    // share one button instead of adding a second.
    for (QAction* existing : m_editorActions->actions()) {
        if (actions->iconFromAction(existing) == name)
            return existing;
    }
    // No receiver is set, since the group reports a click to editorSwitch(). The group is also
    // exclusive by default, so checking one action unchecks the others.
    QAction* created = actions->add(allowAll, name, translator, textId, true, nullptr, nullptr, nullptr);
    m_editorActions->addAction(created);
    return created;
}

KV::Workspace* EInterface::currentWorkspace() const
{
    return m_currentWorkspace;
}

// May run before the first frame, when an engine asks for a workspace early. completeWindow() then
// does the postponed work at once, so that the result is not null for the three known kinds.
KV::Workspace* EInterface::defaultWorkspace(DefaultWorkspaces which)
{
    completeWindow();
    return madeWorkspace(which);
}

// Just looks: it makes nothing and gives null for a workspace that does not exist yet. The paths
// that run before the first frame use this one, since defaultWorkspace() would force everything to
// be built.
KV::Workspace* EInterface::madeWorkspace(DefaultWorkspaces which) const
{
    switch (which) {
    case WorkspaceCode:
        return m_codeWorkspace;
    case WorkspaceGraphics:
        return m_graphicsWorkspace.get();
    case WorkspaceSound:
        return m_soundWorkspace.get();
    default:
        return nullptr;
    }
}

// The counterpart of madeWorkspace() for the organizer and the debug panel. It creates nothing
// either.
KV::ExtraEditor* EInterface::madeExtraEditor(DefaultExtraEditors which) const
{
    switch (which) {
    case ExtraEditorOrganizer: return m_organizer.get();
    case ExtraEditorDebug: return m_debug->panel();
    default: return nullptr;
    }
}

// Holds just the workspaces made so far, without null entries. retranslate() and applyConfig() can
// therefore loop over it during the start, when it is empty.
QList<KV::Workspace*> EInterface::defaultWorkspaces() const
{
    QList<KV::Workspace*> made;
    for (DefaultWorkspaces which : {WorkspaceCode, WorkspaceGraphics, WorkspaceSound})
        if (KV::Workspace* workspace = madeWorkspace(which))
            made << workspace;
    return made;
}

QList<KV::ExtraEditor*> EInterface::defaultExtraEditors() const
{
    QList<KV::ExtraEditor*> made;
    for (DefaultExtraEditors which : {ExtraEditorOrganizer, ExtraEditorDebug})
        if (KV::ExtraEditor* extra = madeExtraEditor(which))
            made << extra;
    return made;
}

// Completes the window first, as defaultWorkspace() does, because the organizer is made together
// with the workspaces.
KV::ExtraEditor* EInterface::defaultExtraEditor(DefaultExtraEditors which)
{
    completeWindow();
    return madeExtraEditor(which);
}

void EInterface::initDebug()
{
    m_debug = new KVS::DebugSession(*this, *this, this);
    // Each signal of the session is passed on as the window's signal with the same signature.
    // Menus and actions can then connect to the window alone, whichever object caused the change.
    for (const char* signal : {SIGNAL(debugEmulEnable(bool)), SIGNAL(debugEngEnable(bool)),
                               SIGNAL(debugPauseEnable(bool)), SIGNAL(debugEnable(bool)), SIGNAL(breakEnable(bool)),
                               SIGNAL(watchEnable(bool))})
        connect(m_debug, signal, this, signal);
}

// The session is tested too, since this can be asked while the window is still building itself.
bool EInterface::debuggerRunning() const
{
    return m_debug && m_debug->currentDebugger();
}

// False without a current project's parent, and otherwise whatever the run helper reports. `info`
// is filled in by the helper, so it is not to be relied on after false.
bool EInterface::prepareRun(KV::ParentProject::ProcessInfo& info)
{
    return m_currentParent && m_run->prepare(*m_currentParent, info);
}

// A process that is still starting counts as running. After releaseForExit() the helper is gone
// and the answer is false.
bool EInterface::engineRunning() const
{
    return m_run && m_run->process().state() != QProcess::NotRunning;
}

void EInterface::cleanPaths(QStringList& paths)
{
    ExternalRun::cleanPaths(paths);
}

const KV::Translator* EInterface::texts() const
{
    return Translation::Unit::instance();
}
