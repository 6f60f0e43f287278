// The main window's open projects: their tabs and the switches between them, closing,
// the project status and the project tree.
#include "einterface.h"

#include "debugger/debugsession.h"

#include "dialogs/projdlg.h"
#include "managers/actionlist.h"
#include "managers/actionmanager.h"
#include "managers/presetmanager.h"
#include "managers/scripting/scriptmanager.h"
#include "managers/toolbarmanager.h"
#include "search/eadvancedsearch.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "shell/projectlifecycle.h"
#include "widgets/eissuesview.h"
#include "widgets/eprogress.h"

#include "kv/archive/archive.h"
#include "kv/editor/extraeditor.h"
#include "kv/editor/fileeditor.h"
#include "kv/project/messagelist.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>

// Keeps m_projects and the tab bar as parallel lists, in which one index stands for the same
// project in both, and carries a switch of tabs through to the engine, the issue list, the project
// tree and the editors. ProjectLifecycle reports its work through the signals connected here, and
// addProjectTab answers with a list entry and a tab. projTabsChanged turns a tab index into a
// project for showProject, which replaces the current project, parent and engine. closeProject
// moves to a neighbouring tab first, then drops entry and tab, and releases the project last. An
// entry of m_projects may be null, for a tab without a project.
void EInterface::initProjects()
{
    m_lifecycle = new ProjectLifecycle(
        *this, *m_history,
        [this](const QString& label) { return std::make_unique<EProgress>(this, label, false); }, this);
    connect(m_lifecycle, &ProjectLifecycle::added, this, &EInterface::addProjectTab);
    // The signal's index goes to the tab bar as it is, so it has to count tabs the way m_projects
    // does, null entries included.
    connect(m_lifecycle, &ProjectLifecycle::alreadyOpen, m_projectTabs, &QTabBar::setCurrentIndex);
    connect(m_lifecycle, &ProjectLifecycle::restored, this, &EInterface::refreshProjectTab);
    // A new name can create or end a clash with another tab, so all labels are worked out again
    // and not just this one.
    connect(m_lifecycle, &ProjectLifecycle::renamed, this,
            [this](KV::Project* project) {
                m_projectTabs->setTabData(m_projects.indexOf(project), project->name());
                labelProjectTabs();
            });
    connect(&m_autosaveTimer, &QTimer::timeout, m_lifecycle, &ProjectLifecycle::autoSave);
}

void EInterface::openProject(const QString& path)
{
    m_lifecycle->open(path);
}

void EInterface::newProject()
{
    // The inner block destroys the dialog before the script runs. A cancelled dialog and an empty
    // choice both leave the string empty and end the method.
    QString script;
    {
        ProjDlg chooser(this);
        if (chooser.exec() == QDialog::Accepted)
            script = chooser.getScript();
    }
    if (script.isEmpty())
        return;
    KVS::Script run(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr, m_lifecycle);
    run.fromFile(script);
}

void EInterface::addProjectTab(KV::Project* project, const QString& title, const QString& toolTip)
{
    // The list grows before the bar does: the first tab added to an empty QTabBar becomes current
    // at once, and a lookup in m_projects must already find the project then.
    m_projects << project;
    const int tab = m_projectTabs->addTab(title);
    // The tab's data keeps the bare name and its tooltip the project file's path. labelProjectTabs
    // builds the visible text from both, so both must be set before it runs.
    m_projectTabs->setTabData(tab, title);
    m_projectTabs->setTabToolTip(tab, toolTip);
    labelProjectTabs();
    m_projectTabs->setCurrentIndex(tab);
    m_projectTabs->show();
    updateProjStatus();
}

namespace {

// The name of the folder of the project file `path`, or the folder's whole path where
// another tab's project lies in a folder of that name.
QString folderLabel(const QTabBar& tabs, const QString& path)
{
    const QFileInfo file(path);
    const QString name = file.dir().dirName();
    for (int tab = 0; tab < tabs.count(); ++tab) {
        const QFileInfo other(tabs.tabToolTip(tab));
        // Comparing whole file paths skips the project's own tab. With /a/one/p and /b/one/q open,
        // the folder name "one" fits both, so the full path is returned; with /a/one/p and
        // /a/two/p the short names are enough.
        if (other.absoluteFilePath() != file.absoluteFilePath() && other.dir().dirName() == name)
            return QDir::toNativeSeparators(file.absolutePath());
    }
    return name;
}

} // namespace

void EInterface::labelProjectTabs()
{
    // Tabs of projects with the same name also show the folder each lies in.
    QHash<QString, int> uses;
    for (int tab = 0; tab < m_projectTabs->count(); ++tab)
        ++uses[m_projectTabs->tabData(tab).toString()];
    for (int tab = 0; tab < m_projectTabs->count(); ++tab) {
        const QVariant title = m_projectTabs->tabData(tab);
        // A tab that was never given a name as its data keeps the text it has.
        if (!title.isValid())
            continue;
        const QString path = m_projectTabs->tabToolTip(tab);
        // Two tabs named "Quest" in the folders one and two become "Quest (one)" and "Quest
        // (two)", while a single "Town" stays plain. Without a path there is no folder to show, so
        // the name stands alone.
        const bool shared = uses.value(title.toString()) > 1 && !path.isEmpty();
        m_projectTabs->setTabText(tab, shared ? QStringLiteral("%1 (%2)").arg(title.toString(),
                                                                              folderLabel(*m_projectTabs, path))
                                              : title.toString());
    }
}

void EInterface::projTabsChanged(int index)
{
    // QTabBar reports -1 once no tab is left. The debugger is stopped before the project pointer
    // is cleared, and debugEnable runs after it, the same order as in showProject.
    if (index < 0) {
        m_debug->debugStop();
        m_currentProject = nullptr;
        m_issuesView->setModel(nullptr);
        setWindowTitle(QStringLiteral("Orventa Korvane"));
        m_debug->debugEnable();
        return;
    }
    KV::Project* next = m_projects.value(index);
    // A new index for the project already shown rebuilds nothing. An index beyond the list gives a
    // null project, as a tab without one does.
    if (next != m_currentProject)
        showProject(next);
}

// Calls showProject directly, because projTabsChanged would ignore a project that is already
// current. Old and new project are then the same, which is harmless as the signals are cut before
// they are connected again.
void EInterface::refreshProjectTab()
{
    if (m_currentProject)
        showProject(m_currentProject);
}

void EInterface::showProject(KV::Project* next)
{
    // The engine's preset places the shared workspaces' controls.
    completeWindow();
    // A debug run belongs to the project it started on.
    m_debug->debugStop();
    // The editor is let go while its own engine is still the current one; updateEngine may replace
    // that engine on the next line.
    disconnectEditor();
    updateEngine(m_currentProject, next);
    // m_currentProject still names the outgoing project here. Without these disconnects its later
    // changes would update the status of the new project, and a refresh would connect each slot
    // twice.
    if (m_currentProject) {
        disconnect(m_currentProject->messages(), &KV::MessageList::updated, this, &EInterface::updateErrorStatus);
        disconnect(m_currentProject, &KV::Project::fileRemoved, this, &EInterface::fileRemoved);
        disconnect(m_currentProject, &KV::Project::fileAdded, this, &EInterface::fileAdded);
    }
    // Read after updateEngine, so that the actions come from the incoming project's engine.
    m_actionList->setModel(m_currentEngine ? m_currentEngine->actionManager()->list() : nullptr);
    if (m_currentEngine)
        m_currentEngine->setProject(next);
    m_currentProject = next;
    if (!next) {
        m_currentParent = nullptr;
    } else {
        connect(next->messages(), &KV::MessageList::updated, this, &EInterface::updateErrorStatus);
        connect(next, &KV::Project::fileRemoved, this, &EInterface::fileRemoved);
        connect(next, &KV::Project::fileAdded, this, &EInterface::fileAdded);
        if (next->parent() != m_currentParent)
            m_currentParent = next->parent();
        m_issuesView->setModel(next->messages());
        m_projectExplorer->setModel(m_currentParent);
        m_projectExplorer->expandAll();
    }
    // Both status updates follow the assignment of m_currentProject; updateProjStatus reads it and
    // empties the interface when it is null.
    updateErrorStatus();
    updateProjStatus();
    if (next) {
        // The project stores the name of its last editor. If there is none, or the engine has no
        // editor of that name, updateCurrEd takes over.
        const QString last = next->option(QStringLiteral("lastEditor")).toString();
        KV::Editor* named = m_currentEngine && !last.isEmpty() ? m_currentEngine->editor(last) : nullptr;
        if (named)
            switchEditor(named);
        else
            updateCurrEd();
    }
    setWindowTitle(next ? tr("%1 - Korvane").arg(next->name()) : QStringLiteral("Orventa Korvane"));
    m_debug->debugEnable();
}

void EInterface::projTabsMoved(int from, int to)
{
    // The list follows the move of the tab, or later lookups by index would find the wrong
    // project. QList::move needs both positions to be valid, hence the range test.
    if (from >= 0 && to >= 0 && from < m_projects.size() && to < m_projects.size())
        m_projects.move(from, to);
}

void EInterface::projTabsClosed(int index)
{
    closeProject(m_projects.value(index), true);
}

void EInterface::updateEngine(KV::Project* previous, KV::Project* next)
{
    // Two projects on one engine keep its preset, toolbar and menus; showProject then only hands
    // the engine its new project.
    if (previous && next && previous->parent()->engine() == next->parent()->engine())
        return;
    if (m_currentEngine) {
        m_currentEngine->engineChanged(false);
        m_currentEngine->setProject(nullptr);
    }
    m_currentEngine = EEngine::fromProject(next);
    if (m_currentEngine) {
        // The preset is applied before the main toolbar is read from its manager, and the engine
        // hears that it is active only when the toolbar is in place.
        m_currentEngine->presetManager()->apply(option(QLatin1String(KVS::Names::preset), QString()).toString());
        m_mainToolBarManager->setItems(m_currentEngine->presetManager()->toolBar(QStringLiteral("main")), false);
        m_currentEngine->engineChanged(true);
    }
    if (m_advancedSearch)
        m_advancedSearch->engineSwitched();
    updateToolsMenu();
}

// Finds the entry, counts the projects that would remain, and takes the engine and tabs down
// accordingly. A null project matches the first null entry, so a tab without a project can be
// closed too, with no question and no release.
void EInterface::closeProject(KV::Project* project, bool ask)
{
    if (project && project == m_currentProject)
        m_debug->debugStop();
    EEngine* engine = EEngine::fromProject(project);
    // For A, B and C with A and B on one engine, closing B gives index 1, others 2 and sameEngine
    // 1, so the engine stays in use. Null entries count for neither number.
    int index = -1;
    int others = 0;
    int sameEngine = 0;
    for (int i = 0; i < m_projects.size(); ++i) {
        KV::Project* entry = m_projects.at(i);
        if (entry == project && index < 0) {
            index = i;
        } else if (entry) {
            ++others;
            if (EEngine::fromProject(entry) == engine)
                ++sameEngine;
        }
    }
    if (index >= 0) {
        bool removed = false;
        if (project) {
            // A refusal returns before any tab, editor or list entry has been touched.
            if (ask && !m_lifecycle->mayClose(*project))
                return;
            if (index == m_projectTabs->currentIndex()) {
                disconnectEditor();
                if (m_currentExtraEditor) {
                    m_currentExtraEditor->deactivate();
                    m_currentExtraEditor = nullptr;
                }
                disconnectWork();
                // The neighbour is selected while list and tabs still match: closing tab 0 selects
                // 1, closing tab 2 selects 1.
                if (m_projectTabs->count() > 1)
                    m_projectTabs->setCurrentIndex(index == 0 ? 1 : index - 1);
            }
            if (sameEngine == 0 && engine) {
                engine->engineChanged(false);
                engine->setProject(nullptr);
                // Selecting the neighbour may already have made another engine current, and that
                // one must stay.
                if (m_currentEngine == engine)
                    m_currentEngine = nullptr;
            }
            if (others == 0) {
                // The welcome tab, when it is there, goes with the last project.
                m_projects.clear();
                // The list is already empty, so an index reported during the removals finds no
                // project. Going from the end leaves the indexes of the remaining tabs unchanged.
                while (m_projectTabs->count() > 0)
                    m_projectTabs->removeTab(m_projectTabs->count() - 1);
                removed = true;
            }
        }
        if (!removed) {
            // The entry goes before the tab, so that an index reported by removeTab fits the
            // shortened list. With A, B and C open and C shown, removing A puts C at 1 in both.
            m_projects.removeAt(index);
            m_projectTabs->removeTab(index);
            labelProjectTabs();
        }
        if (project)
            m_lifecycle->release(project, m_closing);
    }
    if (m_projects.isEmpty()) {
        const Qt::ToolBarArea extraArea = toolBarArea(m_extraToolBar);
        const QRect mainPlace = m_mainToolBar->geometry();
        const QRect extraPlace = m_extraToolBar->geometry();
        // The main toolbar is first when it lies higher, or at the same height and further left.
        const bool mainFirst = mainPlace.top() < extraPlace.top()
                               || (mainPlace.top() == extraPlace.top() && mainPlace.left() < extraPlace.left());
        setOption(QStringLiteral("extra_toolbar"), unsigned(extraArea));
        // A break belongs to the toolbar that comes after it, so the second of the two is asked.
        // With the extra toolbar hidden, the stored value is kept.
        if (m_extraToolBar->isVisible())
            setOption(QLatin1String(KVS::Names::toolbarBreak),
                      toolBarBreak(mainFirst ? m_extraToolBar : m_mainToolBar));
        setOption(QLatin1String(KVS::Names::toolbarFirst), mainFirst);
        m_currentParent = nullptr;
        m_currentEngine = nullptr;
        m_issuesView->setModel(nullptr);
        m_projectExplorer->setModel(nullptr);
        emptyInterface();
    }
}

void EInterface::updateProjStatus()
{
    m_statusLabels[0]->setText(m_currentProject ? tr("Project: %1, %2")
                                                      .arg(m_currentProject->typeName(),
                                                           m_currentProject->versionString())
                                                : QString());
    if (!m_currentProject) {
        emptyInterface();
        return;
    }
    // A hidden welcome page means the work area is already up, so only the first project shows it
    // and emits the signal. isHidden tests the page's own state, even while the window itself is
    // not shown yet.
    if (m_welcome->isHidden())
        return;
    for (QLabel* label : m_statusLabels)
        label->show();
    m_welcome->hide();
    m_mainArea->show();
    emit enableInterface(true);
}

void EInterface::fileAdded(const KV::ProjectFile*, int type)
{
    if (KV::Editor* editor = m_currentEngine ? m_currentEngine->editor(type) : nullptr)
        EEngine::editorVisibility(editor, true);
}

void EInterface::fileRemoved(const KV::ProjectFile*, int type)
{
    auto* current = qobject_cast<KV::FileEditor*>(m_currentEditor);
    // The current editor is preferred when it edits this type, as the engine's lookup by type
    // could give a different one.
    KV::Editor* editor = current && current->canEditFileType() == type
                             ? m_currentEditor
                             : (m_currentEngine ? m_currentEngine->editor(type) : nullptr);
    auto* fileEditor = qobject_cast<KV::FileEditor*>(editor);
    if (!fileEditor || !m_currentProject)
        return;
    // The editor is hidden only when no file of its type is left: of two files, removing one
    // changes nothing.
    if (m_currentProject->filesByType(fileEditor->canEditFileType()).isEmpty()) {
        EEngine::editorVisibility(editor, false);
        updateCurrEd();
    }
}

void EInterface::fileDoubleClicked(const QModelIndex& index)
{
    if (!m_currentParent || !m_currentEngine)
        return;
    const KV::ParentProject::Path* node = m_currentParent->itemPath(index);
    if (!node)
        return;
    // Opening a project can switch tabs and so replace m_currentParent. The parent, path and type
    // are therefore taken from the node before openProject is called.
    KV::ParentProject* parent = m_currentParent;
    QString projectFile = m_currentEngine->projectPath(node, *parent->archive());
    QString file = node->absolutePath();
    int type = node->fileType();
    if (projectFile.isEmpty() && m_currentEngine->opensAsProject(node)) {
        projectFile = file;
        type = 0;
    }
    if (!projectFile.isEmpty()) {
        m_lifecycle->openProject(parent, *parent->archive(), projectFile, ProjectLifecycle::interactiveFlags);
        file = projectFile;
    }
    KV::ProjectFile* served = m_currentProject && type >= 0 ? m_currentProject->file(type) : nullptr;
    // The type is the position of the lowest set bit in the file's ID: ID 8 gives type 3. Zero has
    // no set bit and is excluded, since the count would then be the full width of the integer.
    if (served && served->fileName() == file && m_currentProject->fileID(served) != 0)
        type = int(qCountTrailingZeroBits(m_currentProject->fileID(served)));
    navigateTo(file, type, 0u, 0u, false);
}

void EInterface::fileChanged(const QString&)
{
    activateWindow();
    raise();
}

// Turns the position among real projects into an index in m_projects, skipping null entries: for
// null, A, B, position 1 gives index 2. A position that does not exist gives -1.
int EInterface::projIndex(int n) const
{
    int seen = -1;
    for (int i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i) && ++seen == n)
            return i;
    }
    return -1;
}

// The reverse of projIndex: for null, A, B, index 2 gives 1. With no project up to that index the
// result is -1.
int EInterface::tabIndex(int i) const
{
    if (i < 0 || i >= m_projects.size())
        return -1;
    int count = 0;
    for (int j = 0; j <= i; ++j)
        count += m_projects.at(j) ? 1 : 0;
    return count - 1;
}
