// The main window's open projects: opening, new projects, tab switches, closing, the
// project status and autosave.
#include "einterface.h"

#include "dialogs/projdlg.h"
#include "managers/actionlist.h"
#include "managers/actionmanager.h"
#include "managers/historymanager.h"
#include "managers/presetmanager.h"
#include "managers/scripting/scriptmanager.h"
#include "managers/toolbarmanager.h"
#include "search/eadvancedsearch.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/eissuesview.h"
#include "widgets/eprogress.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/names.h"
#include "kv/editor/extraeditor.h"
#include "kv/editor/fileeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/extension/archiveextension.h"
#include "kv/extension/extensionmanager.h"
#include "kv/project/messagelist.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>

namespace {

// Interactive opens: syntax highlighting and the code model of the definition.
constexpr unsigned interactiveFlags = 6;
constexpr unsigned noHistoryFlag = 1;

EEngine* engineOf(const KV::Project* project)
{
    const KV::ParentProject* parent = project ? project->parent() : nullptr;
    return parent ? EEngine::fromEngine(parent->engine()) : nullptr;
}

KV::ArchiveExtension* archiveExtensionFor(const QString& suffix)
{
    for (KV::Extension* extension : KV::ExtensionManager::list(KV::Extension::TypeArchive)) {
        if (QString::fromLatin1(extension->extension()).toLower() == suffix)
            return static_cast<KV::ArchiveExtension*>(extension);
    }
    return nullptr;
}

} // namespace

void EInterface::openProject(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    KV::ArchiveExtension* extension = archiveExtensionFor(suffix);
    if (!extension) {
        openProject(nullptr, *KV::FileSystemArchive::instance(), path, interactiveFlags);
        return;
    }
    KV::Archive* archive = extension->archive(path, false);
    if (!archive)
        return;
    QString inside;
    for (EEngine* engine : qAsConst(*EEngine::list())) {
        inside = engine->engine()->fileFromArchive(*archive);
        if (!inside.isEmpty())
            break;
    }
    if (!inside.isEmpty()) {
        KV::Project* project = openProject(nullptr, *archive, inside, interactiveFlags);
        if (project) {
            m_history->addEntry(path, project->name());
            setOption(QLatin1String(KV::Names::projectPath), QFileInfo(path).absolutePath());
        }
    }
    // The project keeps a reference of its own.
    archive->release();
}

KV::Project* EInterface::openProject(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                     unsigned flags)
{
    for (int i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i) && m_projects.at(i)->fileName() == path) {
            m_projectTabs->setCurrentIndex(i);
            return nullptr;
        }
    }
    KV::Project* project = nullptr;
    {
        EProgress job(this, tr("Loading project..."), false);
        project = EEngine::projectFromFile(parent, archive, path, &job, flags);
    }
    if (!project)
        return nullptr;
    setupProject(project);
    addProjectTab(project, project->name(), path);
    if (!(flags & noHistoryFlag) && &archive == KV::FileSystemArchive::instance()) {
        m_history->addEntry(path, project->name());
        setOption(QLatin1String(KV::Names::projectPath), QFileInfo(path).absolutePath());
    }
    updateProjStatus();
    KV::ParentProject* opened = project->parent();
    if (opened->refCount() == 1 && option(QLatin1String(KVS::Names::backupOnload), false).toBool()) {
        KV::ProgressStats* job = m_progressProvider->create(tr("Auto backup in progress..."), false);
        job->setMode(KV::ProgressStats::Background);
        opened->backup(tr("Auto"), job);
    }
    return project;
}

void EInterface::newProject()
{
    QString script;
    {
        ProjDlg chooser(this);
        if (chooser.exec() == QDialog::Accepted)
            script = chooser.getScript();
    }
    if (script.isEmpty())
        return;
    KVS::Script run(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr, this);
    run.fromFile(script);
}

KV::Project* EInterface::newProject(EEngine* engine, int type, unsigned flags)
{
    KV::Project* project = engine ? engine->createProject(nullptr, type, flags) : nullptr;
    if (!project)
        return nullptr;
    setupProject(project);
    const QString name = project->name();
    addProjectTab(project, name.isEmpty() ? tr("Project %1").arg(++m_unnamedProjects) : name, QString());
    updateProjStatus();
    return project;
}

void EInterface::setupProject(KV::Project* project)
{
    connect(project, &KV::Project::nameChanged, this, &EInterface::projNameChanged);
}

void EInterface::releaseProject(KV::Project* project)
{
    disconnect(project, &KV::Project::nameChanged, this, &EInterface::projNameChanged);
    if (EEngine* engine = engineOf(project))
        engine->releaseProject(project);
    else
        project->release();
}

void EInterface::addProjectTab(KV::Project* project, const QString& title, const QString& toolTip)
{
    m_projects << project;
    const int tab = m_projectTabs->addTab(title);
    m_projectTabs->setTabToolTip(tab, toolTip);
    m_projectTabs->setCurrentIndex(tab);
    m_projectTabs->show();
}

void EInterface::projTabsChanged(int index)
{
    if (index < 0) {
        m_currentProject = nullptr;
        m_issuesView->setModel(nullptr);
        setWindowTitle(QStringLiteral("Orventa Korvane"));
        return;
    }
    KV::Project* next = m_projects.value(index);
    if (next == m_currentProject)
        return;
    disconnectEditor();
    updateEngine(m_currentProject, next);
    if (m_currentProject) {
        disconnect(m_currentProject->messages(), &KV::MessageList::updated, this, &EInterface::updateErrorStatus);
        disconnect(m_currentProject, &KV::Project::fileRemoved, this, &EInterface::fileRemoved);
        disconnect(m_currentProject, &KV::Project::fileAdded, this, &EInterface::fileAdded);
    }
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
    updateErrorStatus();
    updateProjStatus();
    if (next) {
        const QString last = next->option(QStringLiteral("lastEditor")).toString();
        KV::Editor* named = m_currentEngine && !last.isEmpty() ? m_currentEngine->editor(last) : nullptr;
        if (named)
            switchEditor(named);
        else
            updateCurrEd();
    }
    setWindowTitle(next ? tr("%1 - Korvane").arg(next->name()) : QStringLiteral("Orventa Korvane"));
}

void EInterface::projTabsMoved(int from, int to)
{
    if (from >= 0 && to >= 0 && from < m_projects.size() && to < m_projects.size())
        m_projects.move(from, to);
}

void EInterface::projTabsClosed(int index)
{
    closeProject(m_projects.value(index), true);
}

void EInterface::updateEngine(KV::Project* previous, KV::Project* next)
{
    if (previous && next && previous->parent()->engine() == next->parent()->engine())
        return;
    if (m_currentEngine) {
        m_currentEngine->engineChanged(false);
        m_currentEngine->setProject(nullptr);
    }
    m_currentEngine = next ? engineOf(next) : nullptr;
    if (m_currentEngine) {
        m_currentEngine->presetManager()->apply(option(QLatin1String(KVS::Names::preset), QString()).toString());
        m_mainToolBarManager->setItems(m_currentEngine->presetManager()->toolBar(QStringLiteral("main")), false);
        m_currentEngine->engineChanged(true);
    }
    if (m_advancedSearch)
        m_advancedSearch->engineSwitched();
    updateToolsMenu();
}

void EInterface::closeProject(KV::Project* project, bool ask)
{
    EEngine* engine = engineOf(project);
    int index = -1;
    int others = 0;
    int sameEngine = 0;
    for (int i = 0; i < m_projects.size(); ++i) {
        KV::Project* entry = m_projects.at(i);
        if (entry == project && index < 0) {
            index = i;
        } else if (entry) {
            ++others;
            if (engineOf(entry) == engine)
                ++sameEngine;
        }
    }
    if (index >= 0) {
        bool removed = false;
        if (project) {
            if (ask && engine && !engine->canDiscardChanges(project))
                return;
            if (index == m_projectTabs->currentIndex()) {
                disconnectEditor();
                if (m_currentExtraEditor) {
                    m_currentExtraEditor->deactivate();
                    m_currentExtraEditor = nullptr;
                }
                disconnectWork();
                if (m_projectTabs->count() > 1)
                    m_projectTabs->setCurrentIndex(index == 0 ? 1 : index - 1);
            }
            if (sameEngine == 0 && engine) {
                engine->engineChanged(false);
                engine->setProject(nullptr);
                if (m_currentEngine == engine)
                    m_currentEngine = nullptr;
            }
            if (others == 0) {
                // The welcome tab, when it is there, goes with the last project.
                m_projects.clear();
                while (m_projectTabs->count() > 0)
                    m_projectTabs->removeTab(m_projectTabs->count() - 1);
                removed = true;
            }
        }
        if (!removed) {
            m_projects.removeAt(index);
            m_projectTabs->removeTab(index);
        }
        if (project)
            releaseProject(project);
    }
    if (m_projects.isEmpty()) {
        const Qt::ToolBarArea extraArea = toolBarArea(m_extraToolBar);
        const QRect mainPlace = m_mainToolBar->geometry();
        const QRect extraPlace = m_extraToolBar->geometry();
        const bool mainFirst = mainPlace.top() < extraPlace.top()
                               || (mainPlace.top() == extraPlace.top() && mainPlace.left() < extraPlace.left());
        setOption(QStringLiteral("extra_toolbar"), unsigned(extraArea));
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
    if (m_welcome->isHidden())
        return;
    for (QLabel* label : m_statusLabels)
        label->show();
    m_welcome->hide();
    m_mainArea->show();
    emit enableInterface(true);
}

void EInterface::projNameChanged()
{
    auto* project = qobject_cast<KV::Project*>(sender());
    const int index = m_projects.indexOf(project);
    if (!project || index < 0)
        return;
    m_history->updateEntry(project->fileName(), project->name());
    m_projectTabs->setTabText(index, project->name());
}

void EInterface::fileAdded(const KV::ProjectFile*, int type)
{
    if (KV::Editor* editor = m_currentEngine ? m_currentEngine->editor(type) : nullptr)
        EEngine::editorVisibility(editor, true);
}

void EInterface::fileRemoved(const KV::ProjectFile*, int type)
{
    auto* current = qobject_cast<KV::FileEditor*>(m_currentEditor);
    KV::Editor* editor = current && current->canEditFileType() == type
                             ? m_currentEditor
                             : (m_currentEngine ? m_currentEngine->editor(type) : nullptr);
    auto* fileEditor = qobject_cast<KV::FileEditor*>(editor);
    if (!fileEditor || !m_currentProject)
        return;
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
    KV::ParentProject* parent = m_currentParent;
    const QString projectFile = m_currentEngine->projectPath(node, *parent->archive());
    QString file = node->absolutePath();
    int type = node->fileType();
    if (!projectFile.isEmpty()) {
        openProject(parent, *parent->archive(), projectFile, interactiveFlags);
        file = projectFile;
    }
    KV::ProjectFile* served = m_currentProject && type >= 0 ? m_currentProject->file(type) : nullptr;
    if (served && served->fileName() == file && m_currentProject->fileID(served) != 0)
        type = int(qCountTrailingZeroBits(m_currentProject->fileID(served)));
    navigateTo(file, type, 0u, 0u, false);
}

void EInterface::fileChanged(const QString&)
{
    activateWindow();
    raise();
}

void EInterface::autoSaveAll()
{
    const bool async = option(QLatin1String(KVS::Names::autosaveAsync), false).toBool();
    for (KV::Project* project : qAsConst(m_projects)) {
        if (!project)
            continue;
        const auto& files = project->filesWithIDs();
        for (auto entry = files.cbegin(); entry != files.cend(); ++entry) {
            KV::ProjectFile* file = entry.key();
            if (!file->isModified() || !file->canSave())
                continue;
            KV::Archive* archive = file->archive();
            const QString name = file->fileName();
            // A file the user never saved has no place to go yet.
            if (name.isEmpty() || !archive->fileExists(name) || !archive->isWritable(name))
                continue;
            const bool background = file->capabilities() & KV::ProjectFile::AsyncSave;
            if (async && !background)
                continue;
            KV::ProgressStats* job = m_progressProvider->create(tr("Saving") + QLatin1Char(' ') + file->displayName(),
                                                                false);
            job->setMode(background ? KV::ProgressStats::Background : KV::ProgressStats::Modal);
            file->toFile(*archive, name, background ? KV::ProjectFile::AsyncFlag : 0, job);
        }
    }
}

int EInterface::projIndex(int n) const
{
    int seen = -1;
    for (int i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i) && ++seen == n)
            return i;
    }
    return -1;
}

int EInterface::tabIndex(int i) const
{
    if (i < 0 || i >= m_projects.size())
        return -1;
    int count = 0;
    for (int j = 0; j <= i; ++j)
        count += m_projects.at(j) ? 1 : 0;
    return count - 1;
}
