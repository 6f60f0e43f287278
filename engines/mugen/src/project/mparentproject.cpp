/*
 * Prepares runs of open projects in the external engine and reads the log back afterwards.
 * saveToRun() takes the placeholders of the parameters in order, finds the project for each and
 * hands it to saveProjectToRun(), which stores a copy under a temporary name and puts that name in
 * the parameter. ProcessInfo carries the state between them: the parameters are filled in step by
 * step, and the list of temporaries grows with what has to go after the run.
 */
#include "mparentproject.h"

#include "plugin/mengine.h"
#include "project/mproject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

QString trParent(const char* text)
{
    return QCoreApplication::translate("MParentProject", text);
}

void warn(const QString& title, const QString& text)
{
    KV::Interface::askUser(KV::Interface::Warning, title, text, KV::Interface::Ok, KV::Interface::Ok);
}

// Where a run's copy of one project type goes below the engine's folder.
struct RunPlace
{
    // The engine's folder that holds the copies ("chars/").
    QString folder;
    // The copy's own folder in it, or none: its files then lie in `folder` itself.
    bool ownFolder;
    // The main file's name; empty: the temporary name and ".def".
    QString mainFile;
};

// False means the type cannot be run, and place is then left as it was.
bool runPlace(int type, RunPlace& place)
{
    switch (type) {
    case MProject::Character:
        place = {QStringLiteral("chars/"), true, QString()};
        return true;
    case MProject::Stage:
        place = {QStringLiteral("stages/"), false, QString()};
        return true;
    case MProject::Motif:
        place = {QStringLiteral("data/"), true, QStringLiteral("system.def")};
        return true;
    default:
        return false;
    }
}

QString temporaryName(int number)
{
    return QStringLiteral("kvs_%1").arg(number);
}

// The file or folder the temporary name `number` makes in `folder`.
QString temporaryPath(const QString& folder, const RunPlace& place, int number)
{
    return folder + place.folder + temporaryName(number) + (place.ownFolder ? QString() : QStringLiteral(".def"));
}

// An engine folder the run makes is removed after it too (before the copies it holds are,
// since the list is emptied from its end).
void reserveFolder(const QString& folder, QStringList& temporaries)
{
    if (!QFileInfo::exists(folder) && !temporaries.contains(folder))
        temporaries.append(folder);
}

} // namespace

MParentProject::MParentProject(const QString& path, KV::Archive& archive) : KV::ParentProject(path, archive)
{
    if (!isGame())
        return;
    const QStringList definitions{QStringLiteral(".def")};
    addPath(QStringLiteral("data"), ListFolders);
    addPath(QStringLiteral("chars"), ListFolders);
    addPath(QStringLiteral("stages"), ListFiles, definitions);
    addPath(QStringLiteral("fonts"), ListFiles, definitions);
}

KV::Engine* MParentProject::engine() const
{
    return MEngine::instance();
}

bool MParentProject::saveToRun(ProcessInfo& info)
{
    KV::Interface* ui = KV::Interface::instance();
    // Outside an installation the program the caller put into info is kept, and its folder
    // receives the copies.
    if (isGame())
        info.executable = basePath() + ui->currentEngine()->queryString(KV::Engine::ExecutableName, 0);
    const QList<int> numbers = info.parameters.placeholders();
    if (numbers.isEmpty()) {
        warn(trParent("Warning!"),
             trParent("Oops, wrong parameters on the engine configuration. Check it in Tools / Options."));
        return false;
    }
    const QString engineFolder = QFileInfo(info.executable).absolutePath() + QLatin1Char('/');
    // With kvs_0 taken on disk, the first of two projects becomes kvs_1 and leaves 2 here, so the
    // second starts at kvs_2; without that clash the two are kvs_0 and kvs_1.
    int nextName = 0;
    for (int position = 0; position < numbers.size(); ++position) {
        const int number = numbers.at(position);
        // Placeholder 0 is the current project and n is projectAt(n - 1). The cast turns a
        // negative number into a huge one, so it is skipped like one past the count, and its
        // placeholder stays in the parameters.
        if (unsigned(number) > ui->projectCount())
            continue;
        KV::Project* project = number == 0 ? ui->currentProject() : ui->projectAt(unsigned(number - 1));
        auto* own = qobject_cast<MProject*>(project);
        if (!own)
            continue;
        // Temporary names follow the placeholders' order, each past the ones taken.
        nextName = std::max(nextName, position);
        if (!saveProjectToRun(own, number, engineFolder, nextName, info))
            return false;
    }
    return true;
}

bool MParentProject::saveProjectToRun(MProject* project, int number, const QString& engineFolder, int& nextName,
                                      ProcessInfo& info)
{
    RunPlace place;
    if (!runPlace(project->type(), place)) {
        warn(trParent("Warning!"), trParent("Oops, you can't run Storyboard, Font or Fight FX."));
        // Not a reason to stop: the run goes on with this placeholder unreplaced.
        return true;
    }
    KV::FileSystemArchive& files = *KV::FileSystemArchive::instance();
    const QString mainName = QFileInfo(project->fileName()).fileName();
    // Only a stage can lie where its copy would go: a copy's own folder is always new.
    const bool inPlace =
        !place.ownFolder && QDir::cleanPath(project->absolutePath()) == QDir::cleanPath(engineFolder + place.folder);
    QString replacement;
    if (inPlace) {
        // The question comes only when there are unsaved changes, and No is the default. An
        // unmodified project goes straight to saveAll(), which writes it where it already lies.
        if (project->isModified()
            && KV::Interface::askUser(
                   KV::Interface::Warning, trParent("Project overwrite!"),
                   trParent("The target (temporary) project is in the same folder as source.\n"
                            "Procceding will cause files being overwriten even they're not currently saved.\n"
                            "Do you want to run anyway?"),
                   KV::Interface::Yes | KV::Interface::No, KV::Interface::No)
                   != KV::Interface::Yes)
            return false;
        if (!project->saveAll(files, project->parent()->basePath(), true, nullptr))
            return false;
        // The stage runs under its own name: "my.stage.def" gives "my.stage".
        replacement = QFileInfo(mainName).completeBaseName();
    } else {
        while (QFileInfo::exists(temporaryPath(engineFolder, place, nextName)))
            ++nextName;
        replacement = temporaryName(nextName++);
        // Listed ahead of the copy's entries: a list emptied from its end reaches the folder only
        // after what was put in it.
        reserveFolder(engineFolder + place.folder, info.temporaries);
        QString target = engineFolder + place.folder;
        QStringList created;
        if (place.ownFolder) {
            target += replacement + QLatin1Char('/');
            // Noted before anything is written, so a copy that fails halfway is still listed for
            // removal. Stages share their folder with others, so for them each created file is
            // noted instead, also before the result is looked at.
            info.temporaries.append(target);
        }
        const QString copyName = place.mainFile.isEmpty() ? replacement + QStringLiteral(".def") : place.mainFile;
        const bool saved = project->saveRunCopy(files, target, copyName, created);
        // A copy's own folder goes as a whole.
        if (!place.ownFolder)
            info.temporaries.append(created);
        if (!saved) {
            KV::Interface::askUser(KV::Interface::Critical, trParent("Error!"),
                                   trParent("Oops, the project could not be copied to '%1'. Nothing was run.").arg(target),
                                   KV::Interface::Ok, KV::Interface::Ok);
            return false;
        }
    }
    // Reached only after a finished copy or an in-place save, so the parameter is not given a name
    // whose files failed to be written.
    info.parameters.replace(number, replacement);
    return true;
}

QString MParentProject::outputString(QProcess* process) const
{
    QFile log(process->workingDirectory() + QStringLiteral("/mugen.log"));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray text = log.readAll();
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromLatin1(text);
}

void MParentProject::fileListWithDependencies(const QString&, QStringList&) const {}

// The object frees itself, so it has to come from new, as in MEngine::createProject(), and must
// not be used after the call.
void MParentProject::deleteThis()
{
    delete this;
}
