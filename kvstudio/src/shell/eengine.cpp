/*
 * Loads the engine libraries under the resource folder and wraps each in an EEngine that holds its
 * editors, workspaces and presets. Lookups by name, engine, project or file pattern go through one
 * list made at first use. Creating a project calls initInterface, which builds the panes for the
 * first project and only counts later ones; releaseProject gives the count back, and the last one
 * releases the panes. In between, setProject and engineChanged tell the panes which project and
 * engine are active.
 */
#include "eengine.h"

#include "managers/actionmanager.h"
#include "shell/application.h"
#include "shell/einterface.h"
#include "managers/presetmanager.h"
#include "widgets/deferredpolish.h"

#include "kv/editor/editor.h"
#include "kv/graphics/emulatoreditor.h"
#include "kv/engineapi/engine.h"
#include "kv/editor/extraeditor.h"
#include "kv/archive/archive.h"
#include "kv/editor/fileeditor.h"
#include "kv/project/project.h"
#include "kv/editor/workspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStackedLayout>

#include <algorithm>

namespace {

using CreateEngine = KV::Engine* (*)(const QString& name);

} // namespace

Engines::Engines(const QString& enginesFolder)
{
    const QStringList names =
        QDir(enginesFolder).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString library = libraryPath(enginesFolder, name);
        if (!QFileInfo::exists(library))
            continue;
        auto* wrapper = new EEngine(library);
        // A wrapper without an engine is dropped, so code that walks the list can use engine() of
        // each entry.
        if (wrapper->engine())
            insert(name, wrapper);
        else
            delete wrapper;
    }
}

Engines::~Engines()
{
    qDeleteAll(*this);
}

QString Engines::libraryPath(const QString& enginesFolder, const QString& name)
{
    // The engine "foo" in "/r/engines" is expected at "/r/engines/foo/libkv.foo.so".
    return enginesFolder + QLatin1Char('/') + name + QStringLiteral("/libkv.") + name + QStringLiteral(".so");
}

EEngine::EEngine(const QString& libraryPath)
    : m_library(libraryPath), m_presets(std::make_unique<KVS::PresetManager>())
{
    // Resolving the symbol also loads the library. If either step fails, the constructor stops
    // before an engine is made.
    const auto create = reinterpret_cast<CreateEngine>(m_library.resolve("createEngine"));
    if (!create)
        return;
    // The name is that of the folder holding the library: "/r/engines/foo/libkv.foo.so" gives
    // "foo".
    m_name = QFileInfo(QFileInfo(libraryPath).absolutePath()).fileName();
    m_engine = create(m_name);
    // An engine built for another interface version must not be called any further. Its code goes
    // away with the library, so the pointer is cleared before the unload.
    if (m_engine && m_engine->APIVersion() != apiVersion) {
        m_engine = nullptr;
        m_library.unload();
    }
}

EEngine::~EEngine() = default;

KVS::ActionManager* EEngine::actionManager() const
{
    return m_presets->actionManager();
}

Engines* EEngine::list()
{
    // The libraries are loaded at the first call, which needs the application object for the
    // resource folder.
    static Engines engines(Application::resourceFolder() + QStringLiteral("/engines"));
    return &engines;
}

EEngine* EEngine::current()
{
    const KV::Interface* application = KV::Interface::instance();
    const KV::Engine* engine = application ? application->currentEngine() : nullptr;
    return engine ? fromEngine(engine) : nullptr;
}

EEngine* EEngine::fromName(const QString& name)
{
    return list()->value(name);
}

EEngine* EEngine::fromEngine(const KV::Engine* engine)
{
    // Callers hold the public engine that projects and the interface hand out, so that is
    // compared, not the wrapper's own engine pointer.
    for (EEngine* wrapper : qAsConst(*list())) {
        if (wrapper->engine() && wrapper->engine()->publicEngine() == engine)
            return wrapper;
    }
    return nullptr;
}

EEngine* EEngine::fromProject(const KV::Project* project)
{
    const KV::ParentProject* parent = project ? project->parent() : nullptr;
    return parent ? fromEngine(parent->engine()) : nullptr;
}

// Tries blank-separated wildcards on the file name alone, without its folder. Each has to fit the
// whole name, in either case of letters.
bool EEngine::matchesPatterns(const QString& patterns, const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const QStringList wildcards = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& wildcard : wildcards) {
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                            QRegularExpression::CaseInsensitiveOption);
        if (expression.match(fileName).hasMatch())
            return true;
    }
    return false;
}

int EEngine::findFileType(const KV::Engine* engine, const QString& suffix)
{
    // The map is walked by ascending type, so the lowest type wins when several share a suffix.
    // The suffix is expected with its dot: "*.def" is compared as ".def". A pattern without a star
    // is compared as a whole.
    const QMap<int, QString> filters = engine->singleFileFilters();
    for (auto filter = filters.cbegin(); filter != filters.cend(); ++filter) {
        for (const QString& pattern : filter.value().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A pattern's own suffix: ".de" is not the suffix of "*.def", and "*.*" types nothing.
            const QString own = pattern.mid(pattern.lastIndexOf(QLatin1Char('*')) + 1);
            if (!own.isEmpty() && own.compare(suffix, Qt::CaseInsensitive) == 0)
                return filter.key();
        }
    }
    return -1;
}

KV::Project* EEngine::projectFromFile(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                      KV::JobStats* job, unsigned flags)
{
    for (EEngine* wrapper : qAsConst(*list())) {
        // The first engine whose project filter fits decides; if it fails to load the project, no
        // other engine is tried.
        if (matchesPatterns(wrapper->engine()->queryString(KV::Engine::ProjectFilter, 0), path))
            return wrapper->createProjectFromFile(parent, archive, path, job, flags);
    }
    return nullptr;
}

KV::Project* EEngine::createProject(KV::ParentProject* parent, int type, unsigned flags)
{
    KV::Project* project = m_engine->createProject(parent, type, flags);
    // Only a project that was really made counts as a use, so that each later releaseProject gives
    // back exactly one.
    if (project)
        initInterface();
    return project;
}

KV::Project* EEngine::createProjectFromFile(KV::ParentProject* parent, KV::Archive& archive,
                                            const QString& path, KV::JobStats* job, unsigned flags)
{
    KV::Project* project = m_engine->createProjectFromFile(parent, archive, path, job, flags);
    if (project)
        initInterface();
    return project;
}

KV::Editor* EEngine::editor(int fileType) const
{
    for (KV::Editor* editor : m_editors) {
        auto* fileEditor = qobject_cast<KV::FileEditor*>(editor);
        if (fileEditor && fileEditor->canEditFileType() == fileType)
            return editor;
    }
    return nullptr;
}

bool EEngine::canDiscardChanges(KV::Project* project) const
{
    bool agreed = true;
    for (KV::Editor* editor : m_editors) {
        // canDiscard stands before the "and", so every file editor is asked even after one has
        // refused.
        if (auto* fileEditor = qobject_cast<KV::FileEditor*>(editor))
            agreed = fileEditor->canDiscard(project) && agreed;
    }
    return agreed;
}

void EEngine::initInterface()
{
    // The count is raised for each project, but only the first one, which finds it at 0, builds
    // the panes.
    if (m_useCount++ > 0)
        return;
    // A release during the closing of the window leaves the presets as they were; they are reset
    // here before new panels are added.
    releasePreset();
    const DeferredPolish hiddenPolished;
    m_editors.clear();
    m_extraEditors.clear();
    m_workspaces.clear();
    QVector<KV::Editor*> editors;
    QVector<KV::ExtraEditor*> extraEditors;
    EInterface* window = EInterface::instance();
    {
        // The engine's editors register their actions and controls with this engine, their
        // switch actions among them.
        EInterface::CurrentEngineScope scope(window, this);
        m_engine->initializeInterface(editors, extraEditors, m_workspaces);
        for (KV::Editor* editor : qAsConst(editors))
            addEditor(editor);
    }
    QStackedLayout* extraPanels = window ? window->extraPanelStack() : nullptr;
    for (KV::ExtraEditor* extraEditor : qAsConst(extraEditors)) {
        const QString name = QString::fromLatin1(extraEditor->name());
        m_extraEditors.insert(name, extraEditor);
        KVS::Panel* panel = m_presets->addExtraPanel(name, extraPanels);
        if (panel && !extraEditor->hasControls())
            m_presets->hold(panel);
    }
    for (KV::Workspace* workspace : qAsConst(m_workspaces)) {
        if (window)
            window->addWorkspaceWidget(workspace->widget());
        m_presets->addToolBar(QString::fromLatin1(workspace->name()));
    }
    // The emulator page gets the engine's emulator here, and releaseProject takes it away again
    // before the project goes.
    if (auto* page = qobject_cast<KV::EmulatorEditor*>(m_editors.value(QStringLiteral("emulator"))))
        page->setEmulator(m_engine->emulator());
    // The panels of the main window's own side editors.
    for (const char* name : {"thumbnails", "organizer", "debug"})
        m_presets->addExtraPanel(QString::fromLatin1(name), extraPanels);
    // Both calls reach the panes through the three containers, so they come after these are
    // filled.
    retranslate();
    reconfig();
}

void EEngine::addEditor(KV::Editor* editor)
{
    EInterface* window = EInterface::instance();
    const QString name = QString::fromLatin1(editor->name());
    m_editors.insert(name, editor);
    KVS::Panel* panel = m_presets->addEditorPanel(name, window ? window->editorPanelStack() : nullptr);
    if (panel && !editor->hasControls())
        m_presets->hold(panel);
    m_presets->addToolBar(name);
    QAction* action = editor->action();
    if (!action)
        return;
    action->setObjectName(name);
    // Editors start hidden, and setProject later shows those the project needs. An action that is
    // already hidden sends no signals.
    if (action->isVisible()) {
        action->setVisible(false);
        emit editor->visible(false);
        emit editor->writable(false);
    }
}

void EEngine::releaseInterface(bool windowCloses)
{
    // Other projects of this engine still use the panes.
    if (--m_useCount > 0)
        return;
    // A release without a matching use would leave the count below zero and upset the next
    // initInterface.
    m_useCount = 0;
    for (KV::Editor* editor : qAsConst(m_editors))
        editor->release();
    m_editors.clear();
    for (KV::ExtraEditor* extraEditor : qAsConst(m_extraEditors))
        extraEditor->release();
    m_extraEditors.clear();
    // Workspaces go after the editors and extra editors, in the reverse of the order in which the
    // engine listed them.
    for (auto it = m_workspaces.rbegin(); it != m_workspaces.rend(); ++it)
        (*it)->release();
    m_workspaces.clear();
    // Marks the presets as due for a reset, which happens now or, when the window is closing, only
    // at the next initInterface.
    m_presetLeft = true;
    if (!windowCloses)
        releasePreset();
}

void EEngine::releasePreset()
{
    // The flag limits the reset to once for each release of the panes, so calling this twice does
    // no harm.
    if (!m_presetLeft)
        return;
    m_presetLeft = false;
    m_presets->reset();
}

QString EEngine::projectPath(const KV::ParentProject::Path* node, const KV::Archive& archive) const
{
    if (!node->isProject())
        return QString();
    const QString path = node->absolutePath();
    // The path as it stands comes first; the project filters are tried as endings only when no
    // such file exists.
    if (archive.fileExists(path))
        return path;
    const QStringList patterns = m_engine->queryString(KV::Engine::ProjectFilter, 0).split(QLatin1Char(' '));
    for (const QString& pattern : patterns) {
        if (archive.fileExists(path + pattern))
            return path + pattern;
    }
    // Nothing was found, so the plain path is returned; a result that is not empty does not prove
    // that the file exists.
    return path;
}

bool EEngine::opensAsProject(const KV::ParentProject::Path* node) const
{
    // The node must be a file that is not marked as a project and has no editor for its type, and
    // its name must fit the engine's project filter.
    return node->isFile() && !node->isProject() && !editor(node->fileType())
           && matchesPatterns(m_engine->queryString(KV::Engine::ProjectFilter, 0), node->absolutePath());
}

void EEngine::editorVisibility(KV::Editor* editor, bool visible)
{
    QAction* action = editor->action();
    // Acts only on a change, so listeners get no repeated signals. Hiding an editor also tells
    // them it is no longer writable, while showing it says nothing about writing.
    if (!action || action->isVisible() == visible)
        return;
    action->setVisible(visible);
    emit editor->visible(visible);
    if (!visible)
        emit editor->writable(false);
}

void EEngine::setProject(KV::Project* project)
{
    const QMap<KV::ProjectFile*, KV::Project::FileTypes> files =
        project ? project->filesWithIDs() : QMap<KV::ProjectFile*, KV::Project::FileTypes>();
    EInterface* window = EInterface::instance();
    // Every editor hears of the new project, but the visibility of the switch actions is touched
    // only while this engine is the current one.
    const bool current = window && window->currentEEngine() == this;
    for (KV::Editor* editor : qAsConst(m_editors)) {
        editor->projectSwitched(project);
        if (!current)
            continue;
        auto* fileEditor = qobject_cast<KV::FileEditor*>(editor);
        if (!fileEditor) {
            editorVisibility(editor, true);
            continue;
        }
        const int type = fileEditor->canEditFileType();
        // Each file carries a mask of its types, so type 3 is looked up as bit 8. The range check
        // keeps the shift valid for a 32-bit mask, and an editor with a type outside it is hidden.
        const bool needed = type >= 0 && type < 32
                            && std::any_of(files.cbegin(), files.cend(),
                                           [type](KV::Project::FileTypes mask) { return mask & (1u << type); });
        editorVisibility(editor, needed);
    }
    for (KV::ExtraEditor* extraEditor : qAsConst(m_extraEditors))
        extraEditor->projectSwitched(project);
}

void EEngine::engineChanged(bool active)
{
    EInterface* window = EInterface::instance();
    if (window) {
        // The window's shared workspaces hear of the switch first, then the engine's own, then its
        // extra editors and editors; the action manager comes last.
        for (auto which : {KV::Interface::WorkspaceCode, KV::Interface::WorkspaceGraphics,
                           KV::Interface::WorkspaceSound}) {
            if (KV::Workspace* shared = window->defaultWorkspace(which))
                shared->engineSwitched(active);
        }
    }
    for (KV::Workspace* workspace : qAsConst(m_workspaces))
        workspace->engineSwitched(active);
    // Serves both kinds of editors, hence the generic pane. The Latin-1 name is kept in a variable
    // so that its data stays valid for both calls that take it.
    auto switched = [this, window, active](const QString& name, auto* pane) {
        const QByteArray latin = name.toLatin1();
        m_presets->actionManager()->setVisibility(latin.constData(), active);
        if (window)
            window->menuVisibility(latin.constData(), active);
        pane->engineSwitched(active);
    };
    for (auto it = m_extraEditors.cbegin(); it != m_extraEditors.cend(); ++it)
        switched(it.key(), it.value());
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        switched(it.key(), it.value());
    m_presets->actionManager()->engineChanged(active);
}

void EEngine::releaseProject(KV::Project* project, bool windowCloses)
{
    if (auto* page = qobject_cast<KV::EmulatorEditor*>(m_editors.value(QStringLiteral("emulator"))))
        page->setEmulator(nullptr);
    // A count of 1 means that this is the last project. The panes are told to let go of it while
    // it and they still exist, since both are released right after.
    if (m_useCount == 1)
        setProject(nullptr);
    project->release();
    releaseInterface(windowCloses);
}

// The visitor is called with three pointer types, so it has to be a generic lambda or something
// equally flexible.
template <typename Visit>
void EEngine::forEachPane(Visit visit) const
{
    for (KV::Workspace* workspace : m_workspaces)
        visit(workspace);
    for (KV::ExtraEditor* extraEditor : m_extraEditors)
        visit(extraEditor);
    for (KV::Editor* editor : m_editors)
        visit(editor);
}

void EEngine::retranslate()
{
    m_presets->retranslate();
    forEachPane([](auto* pane) { pane->retranslate(); });
}

void EEngine::reconfig()
{
    forEachPane([](auto* pane) { pane->reconfig(); });
}
