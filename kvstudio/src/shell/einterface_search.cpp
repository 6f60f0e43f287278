// Find and replace in the current editor, and navigation to any file and line.
#include "einterface.h"

#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/eengine.h"
#include "shell/projectlifecycle.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/core/regexp.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/editor/fileeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTabBar>

namespace {

// Each flag is a bit of its own, so one unsigned can carry several at once: silentFlag keeps
// finishSearch from reporting an empty result, allFlag makes runReplace work on the whole result
// list, and startFlag goes with the searches of the other tabs' files.
constexpr unsigned silentFlag = 0x40000000;
constexpr unsigned allFlag = 8;
constexpr unsigned startFlag = 4;
// A stray file's project: highlight, code model, empty and without a registered main file.
constexpr unsigned strayFileFlags = 30;

// Types are a bit set in which bit n stands for type n, so 12 (bits 2 and 3) gives 2. The empty
// set is caught first, because counting the trailing zeros of 0 gives the width of the integer and
// not a type.
int lowestType(KV::Project::FileTypes types)
{
    return types ? int(qCountTrailingZeroBits(types)) : -1;
}

} // namespace

void EInterface::editFind()
{
    if (!m_currentWorkspace)
        return;
    m_quickFind->show();
    // Only the code workspace has a text selection to offer as the pattern; elsewhere the panel is
    // activated with an empty string.
    const bool code = m_codeWorkspace && m_currentWorkspace == m_codeWorkspace;
    m_quickFind->activate(code ? m_codeWorkspace->editor()->textCursor().selectedText() : QString());
}

// The quick panel and the find dialog each keep their own list, so a search in one leaves the
// other's pending replacements alone. It returns a reference because runSearch stores into the
// list and runReplace reads it later.
QList<KV::ProjectFile::SearchResult>& EInterface::searchResults(bool quick)
{
    return quick ? m_quickResults : m_findResults;
}

void EInterface::quickFind(const QString& pattern, bool caseSensitive, unsigned flags)
{
    runSearch(true, pattern, caseSensitive, flags);
}

void EInterface::find(const QString& pattern, bool caseSensitive, unsigned flags)
{
    runSearch(false, pattern, caseSensitive, flags);
}

void EInterface::runSearch(bool quick, const QString& pattern, bool caseSensitive, unsigned flags)
{
    if (pattern.isEmpty() || !m_currentEditor)
        return;
    auto* fileEditor = qobject_cast<KV::FileEditor*>(m_currentEditor);
    const KV::ProjectFile* file = fileEditor ? fileEditor->currentFile() : nullptr;
    // The shared code workspace shows text, whichever editor put the document there.
    const bool codeShown = m_codeWorkspace && m_currentWorkspace == m_codeWorkspace
                           && qobject_cast<KV::CodeDocument*>(m_codeWorkspace->editor()->document());
    // A file without text is searched by name: "door" becomes "^door$", which no longer matches
    // "door2".
    const bool textual = codeShown || (file && (file->capabilities() & KV::ProjectFile::TextDocument));
    // Item lists match whole names (a sprite's or sound's identifier).
    const QString wanted = textual ? pattern : QStringLiteral("^%1$").arg(pattern);
    const KV::RegExp expression(wanted, caseSensitive ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
    // The results are stored before finishSearch runs, as a later replace takes its targets from
    // this list.
    searchResults(quick) = m_currentEditor->find(expression, flags);
    finishSearch(searchResults(quick), expression, flags);
}

// Reports an empty result unless told to be silent, then marks the tabs of the other files of the
// same type that hold a match. Tab n is taken to show files[n], so the tab bar and the project's
// list must keep the same order.
void EInterface::finishSearch(const QList<KV::ProjectFile::SearchResult>& results, const KV::RegExp& pattern,
                              unsigned flags)
{
    if (!(flags & silentFlag) && results.isEmpty())
        QMessageBox::information(this, trText(8), tr("Nothing found!"));
    auto* fileEditor = qobject_cast<KV::FileEditor*>(m_currentEditor);
    if (!fileEditor || !m_currentProject)
        return;
    const QList<KV::ProjectFile*> files = m_currentProject->filesByType(fileEditor->canEditFileType());
    const QIcon warning = icon(QStringLiteral("warning"));
    // Both lengths bound the loop: with five files and four tabs, only the first four files are
    // searched.
    for (int tab = 0; tab < files.size() && tab < m_fileTabs->count(); ++tab) {
        // The current tab gets no mark, since its matches are already shown in the editor. Setting
        // an empty icon on the unmarked tabs also clears what an earlier search left there.
        const bool marked = !pattern.pattern().isEmpty() && tab != m_fileTabs->currentIndex()
                            && !files.at(tab)->search(pattern, startFlag).isEmpty();
        m_fileTabs->setTabIcon(tab, marked ? warning : QIcon());
    }
}

void EInterface::quickReplace(const QString& text, unsigned flags)
{
    runReplace(true, text, flags);
}

void EInterface::replace(const QString& text, unsigned flags)
{
    runReplace(false, text, flags);
}

// Replaces from the stored results of the quick panel or the dialog. Without allFlag and with
// nothing stored, the first call only searches and a later one replaces; with allFlag the search
// is repeated first, so that the list covers the document as it is now.
void EInterface::runReplace(bool quick, const QString& text, unsigned flags)
{
    auto search = [this, quick](unsigned options) {
        if (quick)
            m_quickFind->doSearch(options);
        else
            findMulti().find(options);
    };
    if (flags & allFlag)
        search(allFlag);
    QList<KV::ProjectFile::SearchResult>& results = searchResults(quick);
    // After a search for all matches, an empty list here means there was none, and the plain
    // search that follows carries no silentFlag.
    if (results.isEmpty()) {
        search(0);
        return;
    }
    // Results can outlive the editor they came from, so a filled list does not prove that there is
    // an editor.
    if (!m_currentEditor)
        return;
    if (flags & allFlag) {
        m_currentEditor->replace(results, text);
        return;
    }
    // Just the first stored match is replaced, then the search moves on to the next. It is silent
    // so that replacing the last match does not end in a message that nothing was found.
    m_currentEditor->replace({results.first()}, text);
    search(silentFlag);
}

void EInterface::quickFindClosed()
{
    find(QString(), true, silentFlag);
}

// Shows a file that an open project already lists. The pointer is only looked up until a project
// is found, so a file that belongs to none ends the call without being used.
void EInterface::navigateTo(KV::ProjectFile* file, unsigned line, unsigned column)
{
    KV::Project* project = nullptr;
    for (KV::Project* entry : qAsConst(m_projects)) {
        if (entry && entry->filesWithIDs().contains(file)) {
            project = entry;
            break;
        }
    }
    if (!project)
        return;
    // A file can be listed under several types; the lowest one decides which editor opens it.
    const int type = lowestType(project->fileID(file));
    if (type < 0)
        return;
    // The selection is stored in the project before the project tab and the editor change, so that
    // both find the wanted file already selected.
    const int position = project->filesByType(type).indexOf(file);
    if (position >= 0)
        project->setSelectedFile(type, unsigned(position));
    // Project tabs follow the order of m_projects, so an index in the list is also the tab's
    // index.
    if (project != m_currentProject)
        m_projectTabs->setCurrentIndex(m_projects.indexOf(project));
    EEngine* engine = EEngine::fromProject(project);
    auto* editor = qobject_cast<KV::FileEditor*>(engine ? engine->editor(type) : nullptr);
    if (!editor)
        return;
    // Compared only after the project tab was set, since that change can bring another current
    // editor. An editor that is already current is restarted in place instead of going through
    // switchEditor.
    if (editor == m_currentEditor) {
        editor->deactivate();
        editor->activate();
        editor->setCurrentFile(project->file(type));
    } else {
        switchEditor(editor);
    }
    editor->navigateTo(line, column);
}

// Finds or opens a project for the path and leaves the rest to the overload with a file type,
// which works on the current project. An open parent project that knows the path comes first, then
// an engine whose project filter matches it, and last a new project for a single file.
bool EInterface::navigateTo(const QString& path, unsigned line, unsigned column, bool markLine)
{
    QList<KV::ParentProject*> parents;
    // Several open projects can share one parent, which is listed once.
    for (KV::Project* entry : qAsConst(m_projects)) {
        if (entry && !parents.contains(entry->parent()))
            parents << entry->parent();
    }
    auto holder = [&parents](const QString& wanted) -> KV::ParentProject* {
        for (KV::ParentProject* parent : qAsConst(parents)) {
            if (parent->filePath(wanted))
                return parent;
        }
        return nullptr;
    };
    KV::ParentProject* parent = holder(path);
    QString mainFile;
    if (parent) {
        const KV::ParentProject::Path* node = parent->filePath(path);
        const EEngine* engine = EEngine::fromEngine(parent->engine());
        // A node that is a project, or that its engine opens as one, is its own main file; any
        // other node leads to the project around it. If there is none, mainFile stays empty and
        // the path is treated as a single file below.
        const bool ownProject = node->isProject() || (engine && engine->opensAsProject(node));
        const KV::ParentProject::Path* project = ownProject ? node : parent->projectForFile(node);
        mainFile = ownProject ? path : (project ? project->absolutePath() : QString());
    } else {
        // The first engine whose filter matches decides, so the order of the engine list matters.
        for (EEngine* engine : qAsConst(*EEngine::list())) {
            if (EEngine::matchesPatterns(engine->engine()->queryString(KV::Engine::ProjectFilter, 0), path)) {
                mainFile = path;
                break;
            }
        }
    }
    // "Level.TXT" gives ".txt", and "a.tar.gz" gives ".gz", as only the last part counts.
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    int fileType = 0;
    if (!mainFile.isEmpty()) {
        m_lifecycle->openProject(parent, parent ? *parent->archive() : *KV::FileSystemArchive::instance(), mainFile,
                                 ProjectLifecycle::interactiveFlags);
        // Opening the project may have added a parent, so the list is built again before the path
        // is looked up a second time.
        if (!parent) {
            parents.clear();
            for (KV::Project* entry : qAsConst(m_projects)) {
                if (entry)
                    parents << entry->parent();
            }
            parent = holder(path);
        }
        if (!parent)
            return false;
        fileType = EEngine::findFileType(parent->engine(), suffix);
    } else if (QFileInfo(path).isFile()) {
        // The first engine that knows the suffix makes the project, and fileType keeps the type
        // that engine gave.
        EEngine* maker = nullptr;
        for (EEngine* engine : qAsConst(*EEngine::list())) {
            fileType = EEngine::findFileType(engine->engine(), suffix);
            if (fileType >= 0) {
                maker = engine;
                break;
            }
        }
        if (!maker || !m_lifecycle->newProject(maker, 0, strayFileFlags))
            return false;
    }
    return navigateTo(path, fileType, line, column, markLine);
}

// Called after a file was added, so that an editor which was already in use is let go and entered
// again with the changed file list.
void EInterface::handEditorOver(KV::Editor* editor)
{
    if (editor == m_currentEditor)
        disconnectEditor();
    else
        editor->deactivate();
    if (!editor->isActive())
        switchEditor(editor);
}

// Shows the path in the current project under fileType, or under the file's own lowest type when
// fileType is negative. For a file listed only under type 2 and wanted as type 0, the first pass
// adds it under type 0 and the second finds bit 0 set and shows it.
bool EInterface::navigateTo(const QString& path, int fileType, unsigned line, unsigned column, bool markLine)
{
    // Each pass adds the file under the wanted type at most once; the next one shows it.
    for (int pass = 0; pass < 3 && m_currentProject; ++pass) {
        EEngine* engine = EEngine::fromProject(m_currentProject);
        KV::ProjectFile* found = nullptr;
        KV::Project::FileTypes types = 0;
        const auto& files = m_currentProject->filesWithIDs();
        // Several files can read one path (a document and the views over it): the one
        // listed under the wanted type is the one to show.
        for (auto entry = files.cbegin(); entry != files.cend(); ++entry) {
            if (entry.key()->fileName() != path)
                continue;
            const bool wanted = fileType >= 0 && (entry.value() & (1u << fileType));
            // The first file with this path is kept as a fallback, and one listed under the wanted
            // type takes its place: type 3 tests bit 8.
            if (!found || wanted) {
                found = entry.key();
                types = entry.value();
            }
            if (wanted || fileType < 0)
                break;
        }
        // The type found here is kept for the passes that follow.
        if (found && fileType < 0)
            fileType = lowestType(types);
        auto* editor = qobject_cast<KV::FileEditor*>(engine && fileType >= 0 ? engine->editor(fileType) : nullptr);
        if (!editor)
            return false;
        if (found && (types & (1u << fileType))) {
            const int index = m_currentProject->filesByType(editor->canEditFileType()).indexOf(found);
            if (!editor->isActive())
                switchEditor(editor);
            if (index >= 0 && unsigned(index) != m_currentProject->selectedFile(fileType))
                m_fileTabs->setCurrentIndex(index);
            editor->navigateTo(line, column);
            if (auto* code = qobject_cast<KV::CodeWorkspace*>(m_currentWorkspace))
                code->editor()->markCurrentLine(markLine);
            return true;
        }
        // The main file is compared separately because the list above may not hold it; its types
        // stay 0, so it is added below like any file under a new type.
        KV::ProjectFile* main = m_currentProject->mainFile();
        if (!found && main && main->fileName() == path)
            found = main;
        if (found) {
            // The project keeps a reference of its own under the new type.
            found->addRef();
            // A refused add gives back the reference just taken; the loop still goes on and ends
            // after three passes.
            if (!m_currentProject->addFile(found, fileType))
                found->release();
            handEditorOver(editor);
            continue;
        }
        KV::ProjectFile* created = engine->engine()->createFile(fileType, m_currentProject);
        if (!created)
            return false;
        // Until addFile succeeds the new file is released here; afterwards the project owns it, so
        // a failed load is undone with removeFile alone.
        if (!m_currentProject->addFile(created, fileType)) {
            created->release();
            return false;
        }
        if (!created->fromFile(*m_currentProject->archive(), path, 0, nullptr)) {
            m_currentProject->removeFile(created);
            return false;
        }
        // The next pass recognises the new file by its fileName(), which has to equal the path.
        handEditorOver(editor);
    }
    return false;
}

void EInterface::navigateTo(const QString& path, int fileType, unsigned line, unsigned column)
{
    navigateTo(path, fileType, line, column, false);
}
