/*
 * Searches projects, single files or a folder and replaces matches in them. A search turns its
 * options into a scope, which says where, and an action, which says what to do to each file; the
 * walk for that kind of scope then hands the fitting files to the action. Files loaded in a
 * project are handed over as they are, others are loaded by applyToTemporary just for the action.
 * A later replace works from the results that the search left in m_results. Both collect the files
 * they failed to write in m_unwritten and report them at the end.
 */
#include "searchrun.h"

#include "search/escope.h"
#include "shell/eengine.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/jobstats.h"
#include "kv/core/regexp.h"
#include "kv/editor/fileeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The search widget's texts, which translations know in its context.
QString text(const char* source)
{
    return QCoreApplication::translate("QWidget", source);
}

constexpr unsigned allMatches = 8;

// The expressions come from filePatternToRegExp and are anchored, so they are tried on the whole
// path. An empty exclusion list becomes an expression that fits only the text ":", and so excludes
// no file found on disk.
bool passes(const QString& path, const QRegularExpression& file, const QRegularExpression& exclusion)
{
    return file.match(path).hasMatch() && !exclusion.match(path).hasMatch();
}

// A file a project names is searched under its own name or, when that misses the file
// pattern, under the usual suffix of its role (the first of its type's single-file
// patterns): a command file named ".txt" is still the project's command file.
bool passesAsMember(const QString& path, const QString& typeFilters, const EProjectsScope& scope)
{
    // The exclusion sees only the real name and is tried first, so the usual suffix cannot bring
    // an excluded file back.
    if (scope.exclusionPattern.match(path).hasMatch())
        return false;
    if (scope.filePattern.match(path).hasMatch())
        return true;
    // With the filters "*.s *.asm" the usual pattern is "*.s", and "/p/code.txt" is tried as
    // "/p/code.txt.s", which a file pattern of "*.s" accepts. A first pattern of "*.*", or one
    // that does not start with "*.", gives no suffix to add.
    const QString usual = typeFilters.section(QLatin1Char(' '), 0, 0);
    return usual.startsWith(QLatin1String("*.")) && usual != QLatin1String("*.*")
           && scope.filePattern.match(path + usual.mid(1)).hasMatch();
}

QRegularExpression patternExpression(const QString& pattern)
{
    return QRegularExpression(SearchRun::filePatternToRegExp(pattern), QRegularExpression::CaseInsensitiveOption);
}

QString lowerSuffix(const QString& path)
{
    // Only the part after the last dot counts: "A.TAR.GZ" gives ".gz", and a name without a dot
    // gives just ".".
    return QLatin1Char('.') + QFileInfo(path).suffix().toLower();
}

// The last engine (name order) whose single-file filters type the suffix, and that type.
EEngine* lastEngineFor(const QString& suffix, int& type)
{
    // The loop does not stop at a hit, so a later engine overrides an earlier one. When no engine
    // knows the suffix, null is returned and the caller's type stays as it was.
    EEngine* found = nullptr;
    for (EEngine* engine : qAsConst(*EEngine::list())) {
        const int known = EEngine::findFileType(engine->engine(), suffix);
        if (known >= 0) {
            found = engine;
            type = known;
        }
    }
    return found;
}

// The expression a search by text looks for.
KV::RegExp textExpression(const SearchRun::Options& options)
{
    QString pattern = options.text;
    // Plain text is escaped so that its special characters stand for themselves: "a.b" as a whole
    // word becomes "\ba\.b\b". For a regular expression the whole-words option has no effect.
    if (!options.regularExpression) {
        pattern = QRegularExpression::escape(pattern);
        if (options.wholeWords)
            pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    }
    // Multiline lets "^" and "$" match at every line of the file, not just at its start and end.
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return KV::RegExp(pattern, flags);
}

} // namespace

SearchRun::SearchRun(const KV::Interface& application) : m_application(application) {}

QString SearchRun::filePatternToRegExp(const QString& pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("^:$");
    // Commas and white space both separate patterns: the engine's single-file filters
    // come joined with spaces.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList parts;
    // "*.c, *.h" becomes "^(?:(?:.*\.c)|(?:.*\.h))$". Each part is escaped first, so only the star
    // is a wildcard and a "?" stands for itself. The star also runs across slashes, which lets
    // "*.c" match a full path.
    for (const QString& part : pattern.split(separators, Qt::SkipEmptyParts))
        parts << QStringLiteral("(?:") + QRegularExpression::escape(part).replace(QStringLiteral("\\*"), QStringLiteral(".*"))
                     + QLatin1Char(')');
    // A list of nothing but separators, such as ", ", gets past the first test yet leaves no
    // parts; joined, it would give an expression that matches an empty path.
    if (parts.isEmpty())
        return QStringLiteral("^:$");
    return QStringLiteral("^(?:") + parts.join(QLatin1Char('|')) + QStringLiteral(")$");
}

std::unique_ptr<EScope> SearchRun::scope(const Options& options) const
{
    switch (options.scope) {
    case AllProjects:
    case CurrentProject: {
        auto scope = std::make_unique<EProjectsScope>();
        scope->filePattern = patternExpression(options.filePattern);
        scope->exclusionPattern = patternExpression(options.exclusionPattern);
        // The current project may be null here; searchProjects skips null entries.
        if (options.scope == CurrentProject)
            scope->projects << m_application.currentProject();
        else
            for (unsigned i = 0; i < m_application.projectCount(); ++i)
                scope->projects << m_application.projectAt(i);
        return scope;
    }
    case CurrentFile:
    case OpenedFiles: {
        // Both file scopes need a file editor to be current, even the one that then takes its list
        // from the current project. Without a project that list stays empty.
        auto* editor = qobject_cast<KV::FileEditor*>(m_application.currentEditor());
        if (!editor)
            return nullptr;
        auto scope = std::make_unique<EFilesScope>();
        const KV::Project* project = m_application.currentProject();
        if (options.scope == CurrentFile)
            scope->files << editor->currentFile();
        else if (project)
            scope->files = project->files();
        return scope;
    }
    case FileSystem: {
        auto scope = std::make_unique<EFileSystemScope>();
        scope->filePattern = patternExpression(options.filePattern);
        scope->exclusionPattern = patternExpression(options.exclusionPattern);
        scope->folder = options.folder;
        return scope;
    }
    }
    return nullptr;
}

SearchRun::Action SearchRun::action(const Options& options, bool replace, EEngine*& filter)
{
    // A text search leaves the filter null, so files are searched whatever engine their project
    // belongs to. The expression is captured by value because the action outlives this call.
    if (options.type < 1) {
        const KV::RegExp expression = textExpression(options);
        return [this, expression](KV::ProjectFile* file) {
            QList<KV::ProjectFile::SearchResult> found = file->search(expression, allMatches);
            if (!found.isEmpty())
                m_results.addFile(file->fileName(), file, std::move(found));
        };
    }
    // A search type has a meaning only for the engine that defines it. The filter handed back
    // makes the walks skip projects of other engines.
    filter = EEngine::fromEngine(m_application.currentEngine());
    if (!filter)
        return Action();
    const KV::Engine* engine = filter->engine();
    // The form counts the engine's types from 1, the engine from 0: type 1 is kind 0.
    const auto kind = unsigned(options.type - 1);
    // An engine's replacement changes the file directly and adds nothing to the results.
    if (replace)
        return [engine, kind](KV::ProjectFile* file) { engine->customReplace(kind, file); };
    return [this, engine, kind](KV::ProjectFile* file) {
        QList<KV::ProjectFile::SearchResult> found;
        engine->customSearch(kind, file, found);
        if (!found.isEmpty())
            m_results.addFile(file->fileName(), file, std::move(found));
    };
}

bool SearchRun::search(const Options& options, bool replace, KV::JobStats* progress)
{
    // This comes before anything is cleared, so a refused search keeps the earlier results. An
    // engine's search type needs no text.
    if (options.type < 1 && options.text.isEmpty())
        return false;
    m_results.clear();
    m_results.setCheckable(replace);
    m_unwritten.clear();
    const std::unique_ptr<EScope> where = scope(options);
    EEngine* filter = nullptr;
    // Without a scope, or without an engine for its search type, the action is empty and the
    // search ends with cleared results but still counts as done.
    const Action act = where ? action(options, replace, filter) : Action();
    if (!act)
        return true;
    // A text replacement is only listed here, with its matches checkable, and replace() makes the
    // change later; so it reads in the List pass too. Only an engine's replacement changes files
    // during the walk and needs them written back.
    const Pass pass = options.type < 1 ? Pass::List : replace ? Pass::WriteBack : Pass::Read;
    if (where->kind == EScope::Projects)
        searchProjects(*where, filter, act, pass);
    else if (where->kind == EScope::Files)
        searchFiles(*where, filter, act);
    else
        searchFileSystem(*where, act, pass, progress);
    reportUnwritten();
    return true;
}

void SearchRun::applyToTemporary(const QString& path, KV::Archive& archive, KV::Project* project, EEngine* engine,
                                 const Action& action, Pass pass, int type)
{
    // A known type is used with the engine given. A negative type is found from the suffix, with
    // the given engine if there is one; otherwise engine and type are both looked up together.
    if (type < 0 && engine)
        type = EEngine::findFileType(engine->engine(), lowerSuffix(path));
    else if (type < 0)
        engine = lastEngineFor(lowerSuffix(path), type);
    // A file whose suffix no engine knows is skipped without a report.
    if (!engine || type < 0)
        return;
    KV::ProjectFile* file = engine->engine()->createFile(type, project);
    if (!file)
        return;
    if (file->fromFile(archive, path, pass == Pass::List ? unsigned(KV::ProjectFile::ListFlag) : 0u, nullptr)) {
        action(file);
        // A change to a file no editor holds is lost unless it is written now.
        if (pass == Pass::WriteBack && file->isModified() && !file->toFile(archive, path, 0, nullptr))
            m_unwritten << path;
    }
    // The file was created here, so it is released here, also when loading it failed.
    file->release();
}

void SearchRun::searchProjects(const EScope& scope, EEngine* filter, const Action& action, Pass pass)
{
    const auto& projects = static_cast<const EProjectsScope&>(scope);
    for (KV::Project* project : projects.projects) {
        if (!project)
            continue;
        // A project without a known engine never equals a set filter. In a text search its loaded
        // files are still searched, but its closed files are not, since loading them takes an
        // engine.
        EEngine* engine = EEngine::fromProject(project);
        if (filter && engine != filter)
            continue;
        // The files the project names, with their types, less those an editor has loaded.
        QMap<QString, int> typeOf{{project->fileName(), 0}};
        // The candidates keep the search order while typeOf holds the types; the project file
        // itself comes first, as type 0.
        QStringList candidates{project->fileName()};
        const QString folder = project->absolutePath();
        for (const KV::Project::FileInfo& member : project->memberFiles()) {
            // Cleaning makes the path comparable with the names of loaded files: "../q/a.s" in the
            // folder "/p" becomes "/q/a.s".
            const QString path = QDir::cleanPath(folder + QLatin1Char('/') + member.name);
            // A member named twice stays one candidate, and its last named type wins.
            if (!typeOf.contains(path))
                candidates << path;
            typeOf.insert(path, member.type);
        }
        const QMap<int, QString> filters = engine ? engine->engine()->singleFileFilters() : QMap<int, QString>();
        // Views over a document (a stage's animations and backgrounds) share its text: it is
        // searched once, whatever views it has.
        QSet<KV::ProjectFile*> searched;
        for (KV::ProjectFile* file : project->files()) {
            const QString name = file->fileName();
            // A loaded file leaves the candidates even if it fails the patterns below, so its copy
            // in the archive is never searched in place of the loaded one.
            candidates.removeAll(name);
            KV::ProjectFile* holder = file->contentFile() ? file->contentFile() : file;
            // The file ID is a mask with one bit for each type, and the lowest set bit gives the
            // type: a mask of 4 gives type 2.
            const int type = int(qCountTrailingZeroBits(quint32(project->fileID(file))));
            // The name and type of the view decide, but its content file is searched. A view that
            // fails the patterns does not mark the content file, so another view of it may still
            // pass.
            if (!searched.contains(holder) && passesAsMember(name, filters.value(type), projects)) {
                searched.insert(holder);
                action(holder);
            }
        }
        for (const QString& path : qAsConst(candidates)) {
            const int type = typeOf.value(path);
            if (engine && passesAsMember(path, filters.value(type), projects))
                applyToTemporary(path, *project->archive(), project, engine, action, pass, type);
        }
    }
}

// Searches the listed files as they are loaded; the file and exclusion patterns play no part in
// this scope.
void SearchRun::searchFiles(const EScope& scope, EEngine* filter, const Action& action)
{
    const QList<KV::ProjectFile*>& files = static_cast<const EFilesScope&>(scope).files;
    // The list comes from one editor or one project, so the first file's engine speaks for the
    // others. An empty list gives null, and a file without a project is not held back by the
    // filter.
    const KV::ProjectFile* first = files.value(0);
    if (filter && first && first->project() && EEngine::fromProject(first->project()) != filter)
        return;
    QSet<KV::ProjectFile*> searched;
    for (KV::ProjectFile* file : files) {
        // A null entry, such as an editor without a current file, gives a null holder and is
        // passed over below.
        KV::ProjectFile* holder = file && file->contentFile() ? file->contentFile() : file;
        if (holder && !searched.contains(holder)) {
            searched.insert(holder);
            action(holder);
        }
    }
}

void SearchRun::searchFileSystem(const EScope& scope, const Action& action, Pass pass, KV::JobStats* progress)
{
    const auto& files = static_cast<const EFileSystemScope&>(scope);
    if (files.folder.isEmpty() || !QFileInfo(files.folder).isDir())
        return;
    auto cancelled = [progress] { return progress && progress->wasCancelled(); };
    // The paths are gathered before any file is searched, so that the second loop can report
    // against a known total.
    QStringList paths;
    QDirIterator walk(files.folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext() && !cancelled()) {
        paths << walk.next();
        // While the total is unknown the count itself is the progress, reported at every 64th
        // file.
        if (progress && paths.size() % 64 == 0)
            progress->setValue(unsigned(paths.size()));
    }
    if (progress)
        progress->setMaximum(unsigned(paths.size()));
    // Cancelling ends the loop between two files and keeps the matches found so far.
    for (int i = 0; i < paths.size() && !cancelled(); ++i) {
        if (progress)
            progress->setValue(unsigned(i));
        // With no project or engine given, applyToTemporary chooses both engine and type from the
        // suffix.
        if (passes(paths.at(i), files.filePattern, files.exclusionPattern))
            applyToTemporary(paths.at(i), *KV::FileSystemArchive::instance(), nullptr, nullptr, action, pass);
    }
}

void SearchRun::replace(const QString& with)
{
    QString replacement = with;
    replacement.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    m_unwritten.clear();
    // Indexes into the copied entries below, handed to the results once the loop is over. Entries
    // without checked matches are not added, so they leave the list as well.
    QList<int> kept;
    const QList<EFileResults> entries = m_results.entries();
    for (int i = 0; i < entries.size(); ++i) {
        const EFileResults& entry = entries.at(i);
        const QList<KV::ProjectFile::SearchResult> chosen = entry.checkedResults();
        if (chosen.isEmpty())
            continue;
        // The file is looked up by name among the projects open now, which may not be those open
        // during the search. A view leads to its content file, which holds the text.
        KV::ProjectFile* open = nullptr;
        for (unsigned p = 0; p < m_application.projectCount(); ++p) {
            KV::Project* project = m_application.projectAt(p);
            for (KV::ProjectFile* file : project ? project->files() : QList<KV::ProjectFile*>()) {
                if (file->fileName() == entry.name)
                    open = file->contentFile() ? file->contentFile() : file;
            }
        }
        if (open) {
            // Left changed and unsaved in its editor.
            open->replace(chosen, replacement);
            continue;
        }
        // The action records a failed write in m_unwritten, so growth of that list marks this
        // entry as one to keep.
        const int before = m_unwritten.size();
        // The Read pass loads the file without ListFlag and leaves the writing to the action, so
        // applyToTemporary does not write it a second time.
        applyToTemporary(entry.name, *entry.archive, nullptr, nullptr, [&](KV::ProjectFile* file) {
            file->replace(chosen, replacement);
            // A file deleted since the search is reported as unwritten instead of being created
            // again.
            if (!entry.archive->fileExists(entry.name) || !file->toFile(*entry.archive, entry.name, 0, nullptr))
                m_unwritten << entry.name;
        }, Pass::Read);
        if (m_unwritten.size() > before)
            kept << i;
    }
    // What could not be written stays listed.
    m_results.keep(kept);
    reportUnwritten();
}

void SearchRun::reportUnwritten() const
{
    if (m_unwritten.isEmpty())
        return;
    KV::Interface::askUser(KV::Interface::Warning, text("Replace"),
                           text("These files could not be written:\n%1").arg(m_unwritten.join(QLatin1Char('\n'))),
                           KV::Interface::Ok, KV::Interface::Ok);
}
