#pragma once

#include "debugger/debugwindow.h"
#include "shell/eclipboardmanager.h"

#include "kv/core/interface.h"
#include "kv/project/projectfile.h"

#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class Calculator;
class ClipDlg;
class EAdvancedSearch;
class EEngine;
class EIssuesView;
class EPanelWidget;
class EQuickFind;
class FindDlgMlt;
class EProgressProvider;
class EProgressWidget;
class ExternalRun;
class ProjectLifecycle;
class QCommandLinkButton;
class QDialog;
class QDockWidget;
class QGridLayout;
class QPushButton;
class QLabel;
class QListView;
class QProgressBar;
class QStackedLayout;
class QTabBar;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QActionGroup;
class QWidgetAction;

namespace KV {
class Engine;
class GraphicsWorkspace;
class OrganizerEditor;
class SoundWorkspace;
class CodeWorkspace;
class ParentProject;
class RegExp;
} // namespace KV


class EControl;

namespace KVS {
class ActionManager;
class DebugSession;
class ToolBarManager;
class HistoryManager;
}

// The program's main window and its side of the application interface.
class EInterface : public QMainWindow, public KV::Interface, public KVS::DebugWindow
{
    Q_OBJECT

public:
    // Makes the current engine wrapper `engine` for one scope (while an engine builds its
    // panes) and puts the previous one back.
    class CurrentEngineScope
    {
    public:
        CurrentEngineScope(EInterface* window, EEngine* engine);
        ~CurrentEngineScope();

    private:
        EInterface* m_window;
        EEngine* m_previous;
    };

    EInterface();
    ~EInterface() override;

    // Null before the window is made and after it is gone.
    static EInterface* instance();

    // Shows the window with the stored layout and the configuration applied.
    void start();
    void applyConfig();
    void emptyInterface();
    bool started() const;
    bool isInMainWindow() const;
    // Does what destroying the window does besides freeing memory, so that the process may
    // end without destroying it. False, with nothing done, while a project is open, a debug
    // run goes on or the clipboard holds the program's data (the application's teardown
    // hands that to the clipboard manager).
    bool releaseForExit();

    EEngine* currentEEngine() const { return m_currentEngine; }
    // The stacks of the left (editor) and right (extra editor) panel that preset panels
    // are pages of.
    QStackedLayout* editorPanelStack() const { return m_leftStack; }
    QStackedLayout* extraPanelStack() const { return m_rightStack; }
    // What opens, saves and releases the projects; each project it opens gets a new
    // current tab.
    ProjectLifecycle& projectLifecycle() const { return *m_lifecycle; }
    // With `ask`, an editor may refuse; the project then stays open. Null closes the
    // welcome tab.
    void closeProject(KV::Project* project, bool ask);
    void updateProjStatus();
    void updateEngine(KV::Project* previous, KV::Project* next);
    // Makes `project` the one the window shows: engine, explorer, issues, status, editor.
    void showProject(KV::Project* project);
    // The list index of the n-th real project, -1 when there are fewer; and the project
    // number of list index i (-1 for a negative i or past the list).
    Q_INVOKABLE int projIndex(int n) const;
    Q_INVOKABLE int tabIndex(int i) const;
    // Re-selects the editor after the editors or the project changed.
    void updateCurrEd();
    void updateMainToolbar();
    bool tabVisibility(const QList<KV::ProjectFile*>& files) const;
    void navigateTo(KV::ProjectFile* file, unsigned line, unsigned column);
    bool navigateTo(const QString& path, unsigned line, unsigned column, bool markLine) override;
    bool navigateTo(const QString& path, int fileType, unsigned line, unsigned column, bool markLine);
    void finishSearch(const QList<KV::ProjectFile::SearchResult>& results, const KV::RegExp& pattern,
                      unsigned flags);
    void updateBottomIcon();
    EAdvancedSearch* advancedSearch() const { return m_advancedSearch; }
    void addWorkspaceWidget(QWidget* widget);
    void addAsyncProgress(EProgressWidget* widget);
    void removeAsyncProgress(EProgressWidget* widget);
    QProgressBar* overallProgress() const { return m_progressBar; }
    QMenu* jobsMenu() const;
    KVS::HistoryManager* history() const { return m_history; }
    // Shows or hides the top-level menu of that object name.
    void menuVisibility(const char* name, bool visible);
    // Rebuilds the engine's tools and the tool scripts of the Tools menu.
    void updateToolsMenu();
    // The debug run and its commands.
    KVS::DebugSession* debugSession() const { return m_debug; }

    // KVS::DebugWindow
    KV::ParentProject* currentParentProject() const override { return m_currentParent; }
    // Shows a bottom page: selects its tab, or opens the panel on it.
    void showBottomTab(int index) override;
    // Made with the debugger's pages on first use.
    QPlainTextEdit* engineOutput() override;
    bool prepareRun(KV::ParentProject::ProcessInfo& info) override;
    bool engineRunning() const override;
    void cleanPaths(QStringList& paths) override;
    const KV::Translator* texts() const override;

    // KV::Interface
    QString trText(unsigned id) const override;
    QString trToolTip(unsigned id) const override;
    QWidget* mainWindow() const override;
    Button ask(Severity severity, const QString& title, const QString& text, unsigned buttons,
               Button defaultButton) override;
    QString applicationPath() const override;
    QString resourcePath() const override;
    QString settingsPath() const override;
    KV::ProgressProvider* progressProvider() const override;
    KV::Engine* currentEngine() const override;
    KV::Editor* currentEditor() const override;
    KV::Editor* editor(const char* name) const override;
    KV::Editor* editor(const KV::ProjectFile* file, int fileType) const override;
    KV::ExtraEditor* currentExtraEditor() const override;
    KV::ExtraEditor* extraEditor(const char* name) const override;
    void navigateTo(const QString& path, int fileType, unsigned line, unsigned column) override;
    bool saveFileAs(KV::ProjectFile* file, int fileType) override;
    void controlsMade(const KV::Editor& editor) override;
    void controlsMade(const KV::ExtraEditor& extra) override;
    unsigned projectCount() const override;
    KV::Project* projectAt(unsigned index) const override;
    KV::Project* currentProject() const override;
    int projectIndex(const KV::Project* project) const override;
    int scaleToDPI(int size) const override;
    unsigned scaleToDPI(unsigned size) const override;
    QIcon icon(const QString& name) const override;
    QColor color(const QString& name) const override;
    QTextCharFormat textFormat(const QString& name) const override;
    QVariant option(const QString& key, const QVariant& defaultValue) const override;
    void setOption(const QString& key, const QVariant& value) override;
    void setStatusText(unsigned field, const QString& text) override;
    QWidget* control(const QString& name) override;
    QWidget* control(const QString& name, QWidget* widget) override;
    QWidget* control(const QString& name, const KV::Control& declaration) override;
    void changeControlTranslation(const QString& name, const int* textIds) override;
    KV::Menu* menu(const char* name) override;
    QAction* action(const char* name) override;
    QAction* action(const char* const* editors, const QString& name, const KV::Translator* translator,
                    unsigned textId, bool checkable, QObject* receiver, const char* slot,
                    const char* enableSignal, bool global) override;
    QAction* editorAction(const QString& name, const KV::Translator* translator, unsigned textId) override;
    KV::Workspace* currentWorkspace() const override;
    KV::Workspace* defaultWorkspace(DefaultWorkspaces which) override;
    KV::ExtraEditor* defaultExtraEditor(DefaultExtraEditors which) override;
    void refreshCurrentEditor() override;
    void switchEditor(KV::Editor* editor) override;
    void switchExtraEditor(KV::ExtraEditor* editor, unsigned width) override;
    void switchWorkspace(KV::Workspace* workspace) override;

public slots:
    void retranslate();
    // Opens a file handed over by another start of the program.
    void openFile(const QString& fileName);
    // Runs the script editor modally in its last geometry.
    void toolsScript();
    void toolsPalette();
    // Shows the welcome page as a tab beside the open projects.
    void welcome();
    void welcomeEditToggled(bool on);
    void donate();
    void toolsOptions();
    void helpAbout();
    void viewLeftPanel(bool checked);
    void viewRightPanel(bool checked);
    void viewOrganizer(bool checked);
    void viewActions(bool checked);
    void toolActivated();
    void helpRefDocs();
    // Opens a project file, or an archive whose project file an engine finds.
    void openProject(const QString& path);
    // The template chooser, then the chosen template script.
    void newProject();
    void projTabsChanged(int index);
    // Shows the current tab's project again, as after a restore rewrote its files.
    void refreshProjectTab();
    void projTabsMoved(int from, int to);
    void projTabsClosed(int index);
    void fileAdded(const KV::ProjectFile* file, int type);
    void fileRemoved(const KV::ProjectFile* file, int type);
    void fileDoubleClicked(const QModelIndex& index);
    void fileChanged(const QString& path);
    void fileNew();
    void fileOpen();
    void fileOpenArchive();
    void fileOpenSingle();
    void fileSave();
    void fileSaveAs();
    void fileClose();
    void fileCloseAll();
    void fileCloseAllCurr();
    void fileBackup();
    void fileLoadBackup();
    void editorSwitch(QAction* action);
    void editorTabChanged(int index);
    void fileTabChanged(int index);
    void fileTabMoved(int from, int to);
    void fileTabClosed(int index);
    void updateEditorName();
    void updateExtraEditorName();
    void setExtraWidth();
    void execAction(EClipboardManager::Action action);
    void editFind();
    void quickFind(const QString& pattern, bool caseSensitive, unsigned flags);
    void find(const QString& pattern, bool caseSensitive, unsigned flags);
    void quickReplace(const QString& text, unsigned flags);
    void replace(const QString& text, unsigned flags);
    void quickFindClosed();
    void botTabChanged(int index);
    void botTabClicked(int index);
    void botToggleClicked();
    void showIssues();
    void showAdvSearch();
    void showEngOutput();
    void showDebugger();
    void showWatch();
    void issueDblClicked(const QModelIndex& index);
    void updateErrorStatus();
    void fileRun();
    // Asks the release site for a newer release; it answers later and never holds the window.
    void helpUpdate();

signals:
    void enableInterface(bool enabled);
    void editorNew();
    void editorOpen();
    void editorSave();
    void editorSaveAs();
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    void debugEmulEnable(bool enabled);
    void debugEngEnable(bool enabled);
    void debugPauseEnable(bool enabled);
    void debugEnable(bool enabled);
    void breakEnable(bool enabled);
    void watchEnable(bool enabled);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void progressChanged();
    void actionChanged(const QModelIndex& index);
    void unblock();
    void clearHistory();
    void welcomeDelete();
    // A recent-project button was released: opens its entry unless the list is being edited.
    void loadRecentProj();

private:
    void initAction();
    void initStatus();
    void initMenus();
    void retranslateMenus();
    void initControls();
    void initToolBars();
    void initPanels();
    void initWorkspace();
    // Puts the bottom panel's pages into it, before its first show.
    void fillBottomPanel();
    // The engine output, debugger and watch pages: few starts use them, and every widget
    // made before the first show is styled and polished with the window.
    void makeRunPages();
    void initWelcome();
    void rebuildRecentProjects();
    // Steps of applyConfig.
    void applyOpenGLMode();
    void applySyntaxFormats();
    void rehighlightProjects();
    // Appends the project's tab, makes it current and shows the project's status.
    void addProjectTab(KV::Project* project, const QString& title, const QString& toolTip);
    // Sets each project tab's text from its project's title, with the folder where titles repeat.
    void labelProjectTabs();
    void connectEditor();
    // The find window's searches go to the current editor.
    void connectFindWindow();
    // Undoes connectEditor; the editor stays current and active.
    void disconnectEditorCommands();
    void disconnectEditor();
    // The text of the editor's switch action, which titles the left panel.
    QString editorTitle(const KV::Editor& editor) const;
    // The editor's own toolbar and, when it uses one, the extra toolbar of its workspace
    // (rebuilt only when the workspace changed).
    void showEditorToolBars(const KV::Editor& editor, bool workspaceChanged);
    void connectWork();
    void disconnectWork();
    // The stored results of the front end that sent a search or replace.
    QList<KV::ProjectFile::SearchResult>& searchResults(bool quick);
    void runSearch(bool quick, const QString& pattern, bool caseSensitive, unsigned flags);
    void runReplace(bool quick, const QString& text, unsigned flags);
    // Makes `editor` current again after the current project's files of its type changed.
    void handEditorOver(KV::Editor* editor);
    void workWidgetDestroyed(QObject* object);
    // While a debug run exists the debug panel stands in for a missing side editor.
    bool debuggerRunning() const;
    // The shared workspaces and side editors made so far, in the order of their indexes.
    QList<KV::Workspace*> defaultWorkspaces() const;
    QList<KV::ExtraEditor*> defaultExtraEditors() const;
    // Null until made.
    KV::Workspace* madeWorkspace(DefaultWorkspaces which) const;
    KV::ExtraEditor* madeExtraEditor(DefaultExtraEditors which) const;
    // The shared workspaces and side editors, configured as the last apply left the window.
    void makeWorkspaces();
    // What the welcome page hides: the workspaces and the main area, taken into the window
    // and polished. Right after the first frame, or when something needs it before.
    void completeWindow();
    void loadConfig();
    void saveConfig();
    void initToolWindows();
    // The tool windows, made when first used.
    FindDlgMlt& findMulti();
    ClipDlg& clipboard();
    Calculator& calculator();
    // Visits the tool windows whose visibility and place are kept in the options "show_%1",
    // "%1_x" and "%1_y": their name, the window when made, and what makes it.
    template<typename Visit>
    void forEachToolWindow(Visit&& visit);
    // The debug run, before the menus that call its commands.
    void initDebug();
    void saveDialogsState();
    void restoreDialogsStates();
    QAction* windowAction(const char* name, unsigned textId, const char* slot, const char* enableSignal);
    // Runs `dialog` modally where it last closed, the rectangle kept in `option`.
    void execInLastGeometry(QDialog& dialog, const char* option);
    // `method` when the window has that slot or signal, else null.
    const char* ownMethod(const char* method) const;
    void registerControl(const QString& name, EControl* control);
    // The project lifecycle and the external run, wired to the tabs and views.
    void initProjects();
    void initRun();
    // The run dialog's pick among the engine's programs, in its last geometry: the row, or
    // -1 when cancelled.
    int chooseEngineProgram(KV::Engine& engine, unsigned last);
    // The control of that name: the current engine's preset manager's (global ones first),
    // else the global one.
    EControl* findControl(const QString& name) const;

    QTimer m_autosaveTimer;
    EProgressProvider* m_progressProvider = nullptr;
    EEngine* m_currentEngine = nullptr;
    KV::Project* m_currentProject = nullptr;
    KV::Editor* m_currentEditor = nullptr;
    KV::ExtraEditor* m_currentExtraEditor = nullptr;
    KV::Workspace* m_currentWorkspace = nullptr;
    // The shared code workspace (workspace 0), made by completeWindow().
    KV::CodeWorkspace* m_codeWorkspace = nullptr;
    KV::ParentProject* m_currentParent = nullptr;
    QList<KV::Project*> m_projects;
    QList<KV::ProjectFile::SearchResult> m_quickResults;
    QList<KV::ProjectFile::SearchResult> m_findResults;
    // The right panel's width before the debug panel widened it; 0 when none.
    int m_extraWidth = 0;
    // The debug panel's width; 0 until the user drags it.
    int m_debugPanelWidth = 0;

    QWidget* m_central = nullptr;
    QDockWidget* m_actionDock = nullptr;
    QListView* m_actionList = nullptr;
    QLabel* m_statusLabels[4] = {};
    KV::Menu* m_jobsMenu = nullptr;
    KV::Menu* m_projectMenu = nullptr;
    KV::Menu* m_recentMenu = nullptr;
    KV::Menu* m_editMenu = nullptr;
    KV::Menu* m_viewMenu = nullptr;
    KV::Menu* m_zoomMenu = nullptr;
    KV::Menu* m_debugMenu = nullptr;
    KV::Menu* m_toolsMenu = nullptr;
    KV::Menu* m_helpMenu = nullptr;
    // The View toggles: left panel, right panel, organizer, action list.
    QAction* m_viewToggles[4] = {};
    // Actual size, fit, zoom out, zoom in.
    QAction* m_zoomActions[4] = {};
    KVS::HistoryManager* m_history = nullptr;
    // One checkable action per editor of the editor switcher.
    QActionGroup* m_editorActions = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QList<QWidgetAction*> m_jobActions;
    QToolBar* m_mainToolBar = nullptr;
    QToolBar* m_extraToolBar = nullptr;
    QToolBar* m_editorToolBar = nullptr;
    std::unique_ptr<KVS::ToolBarManager> m_mainToolBarManager;
    std::unique_ptr<KVS::ToolBarManager> m_extraToolBarManager;
    std::unique_ptr<KVS::ToolBarManager> m_editorToolBarManager;
    // The shared graphics pane (workspace 1), made by completeWindow().
    std::unique_ptr<KV::GraphicsWorkspace> m_graphicsWorkspace;
    // The shared organizer (extra editor 0), made by completeWindow().
    std::unique_ptr<KV::OrganizerEditor> m_organizer;
    // The shared sound pane (workspace 2), made by completeWindow().
    std::unique_ptr<KV::SoundWorkspace> m_soundWorkspace;
    QTabBar* m_projectTabs = nullptr;
    EPanelWidget* m_leftPanel = nullptr;
    // The left panel's own tab bar.
    QTabBar* m_leftTabs = nullptr;
    QStackedLayout* m_leftStack = nullptr;
    EPanelWidget* m_rightPanel = nullptr;
    QStackedLayout* m_rightStack = nullptr;
    QTreeView* m_projectExplorer = nullptr;
    QTabBar* m_fileTabs = nullptr;
    QStackedLayout* m_editorArea = nullptr;
    QWidget* m_bottomPanel = nullptr;
    QStackedLayout* m_bottomStack = nullptr;
    // Pages not yet in the panel: it has not been shown.
    QList<QWidget*> m_bottomPages;
    QTabBar* m_bottomTabs = nullptr;
    QToolButton* m_bottomToggle = nullptr;
    QPlainTextEdit* m_engineOutput = nullptr;
    EIssuesView* m_issuesView = nullptr;
    EAdvancedSearch* m_advancedSearch = nullptr;
    QWidget* m_mainArea = nullptr;
    QWidget* m_welcome = nullptr;
    QLabel* m_welcomeTexts[5] = {};
    QPushButton* m_getStarted = nullptr;
    QPushButton* m_supportUs = nullptr;
    QToolButton* m_welcomeEdit = nullptr;
    QToolButton* m_welcomeDelete = nullptr;
    QGridLayout* m_recentLayout = nullptr;
    QList<QCommandLinkButton*> m_recentButtons;
    EQuickFind* m_quickFind = nullptr;
    // Null until first used.
    FindDlgMlt* m_findMulti = nullptr;
    ClipDlg* m_clipboard = nullptr;
    Calculator* m_calculator = nullptr;
    ProjectLifecycle* m_lifecycle = nullptr;
    ExternalRun* m_run = nullptr;
    KVS::DebugSession* m_debug = nullptr;
    // Set while the window's close closes the projects: the window is not shown again.
    bool m_closing = false;
    // Set while a modal dialog is open over the window and 250 ms after.
    static bool s_blocked;
};
