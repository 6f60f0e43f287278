#pragma once

#include "search/eresults.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EEngine;
class EScope;

namespace KV {
class Archive;
class Interface;
class JobStats;
class Project;
class ProjectFile;
} // namespace KV

// The advanced search and replace over many files: the open projects, the current
// project, the current file, the current project's files or a folder on disk, by text or
// by one of the current engine's own search types. Matches are kept by file in the
// results; checked matches are replaced in open files through their documents and in
// closed files by writing them back. Which files could not be written it tells through
// KV::Interface::askUser.
class SearchRun
{
public:
    // In the order of the form's scope list.
    enum Scope : int { AllProjects, CurrentProject, CurrentFile, OpenedFiles, FileSystem };

    // What one search looks for, and where.
    struct Options
    {
        Scope scope = AllProjects;
        // n > 0 is the current engine's own search type n - 1; any other searches for the text.
        int type = 0;
        QString text;
        bool caseSensitive = false;
        bool wholeWords = false;
        bool regularExpression = false;
        // The folder of a file-system search.
        QString folder;
        // Wildcards, separated by commas or white space, that the files of projects and
        // folders must match, and must not.
        QString filePattern;
        QString exclusionPattern;
    };

    // `application` gives the open projects, the current project, engine and editor.
    explicit SearchRun(const KV::Interface& application);

    // Searches anew; the results are checkable for a replacement. A replacement by an
    // engine's search type fixes the files at once: those no project holds are written
    // back. False, with the results left as they are, when there is no text to search for.
    // A folder search reports to `progress` (may be null) how many files it found while it
    // walks the folder, then which of them it searches, and stops once it is cancelled.
    bool search(const Options& options, bool replace, KV::JobStats* progress);
    // Replaces the checked matches with `with`, in which "\n" and "\t" stand for a line
    // break and a tab: an open file keeps the change unsaved in its document, any other
    // file is written back. The results keep only the files that could not be written.
    void replace(const QString& with);

    EResults& results() { return m_results; }
    // The files whose changes the last search or replacement could not write.
    const QStringList& unwritten() const { return m_unwritten; }

    // The anchored regular expression of a list of wildcards; an empty list matches
    // nothing.
    static QString filePatternToRegExp(const QString& pattern);

private:
    using Action = std::function<void(KV::ProjectFile*)>;
    // How a file that no project holds is read for an action: a text search lists what it
    // searches, an engine's search reads the whole file, its replacement also writes the
    // changed file back.
    enum class Pass { List, Read, WriteBack };

    // Null when the scope has nothing to search: no file editor for the file scopes.
    std::unique_ptr<EScope> scope(const Options& options) const;
    // What a search does to each file; empty when an engine's search type has no engine.
    Action action(const Options& options, bool replace, EEngine*& filter);
    // Reads a file that no project holds with the last engine (name order) that types its
    // suffix, applies the action and, after an engine replacement, writes it back.
    // Loads the file at `path` as a file of `type` (by its suffix when negative), applies the
    // action and releases it.
    void applyToTemporary(const QString& path, KV::Archive& archive, KV::Project* project, EEngine* engine,
                          const Action& action, Pass pass, int type = -1);
    void searchProjects(const EScope& scope, EEngine* filter, const Action& action, Pass pass);
    void searchFiles(const EScope& scope, EEngine* filter, const Action& action);
    void searchFileSystem(const EScope& scope, const Action& action, Pass pass, KV::JobStats* progress);
    void reportUnwritten() const;

    const KV::Interface& m_application;
    EResults m_results;
    QStringList m_unwritten;
};
