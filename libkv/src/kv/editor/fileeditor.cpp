/*
 * Carries out the file commands of an editor that handles one type of project file. New and Open
 * both go through addNewFile(), where the engine creates the file and the project takes it in, and
 * then bring the editor to the front and announce the change. Save writes the current file to its
 * own archive and falls back to the Save As dialog when that fails. Save, Save As, undo and redo
 * work on m_currentFile and test it first, because it may be null.
 */
#include "fileeditor.h"

#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/widgets/filedialogs.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/project/project.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace KV {

namespace {

QString lastFolderKey(const FileEditor& editor)
{
    return QString::fromLatin1(editor.name()) + QStringLiteral("_path");
}

QString lastFolder(const FileEditor& editor, const Project* project, const Interface* interface)
{
    // With a project only the project's options are read; the interface's options are asked only
    // when there is no project. The fallback to the project path uses the same source.
    const auto option = [&](const QString& key) {
        if (project)
            return project->option(key).toString();
        return interface ? interface->option(key, QVariant()).toString() : QString();
    };
    const QString folder = option(lastFolderKey(editor));
    return folder.isEmpty() ? option(QLatin1String(KV::Names::projectPath)) : folder;
}

void rememberFolder(const FileEditor& editor, Project* project, const QString& path)
{
    // Only the folder part is kept, so "/a/b/x.txt" is stored as "/a/b". Without a project nothing
    // is remembered.
    if (project)
        project->setOption(lastFolderKey(editor), QFileInfo(path).absolutePath(), true);
}

QString filePattern(const Interface* interface, int fileType)
{
    const Engine* engine = interface ? interface->currentEngine() : nullptr;
    // QMap::value() gives an empty pattern for a type that the engine has no entry for.
    return engine ? engine->singleFileFilters().value(fileType) : QString();
}

QString actionText(const Editor& editor)
{
    const QAction* action = editor.action();
    return action ? action->text() : QString();
}

// Whether `path` lies in the project's folder (a plain, case-sensitive prefix test).
bool isInside(const Project* project, const QString& path)
{
    return project && path.startsWith(project->absolutePath());
}

bool askCopy(QWidget* parent, const QString& text)
{
    return QMessageBox::warning(parent, FileEditor::tr("External file!"), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

FileEditor::FileEditor() = default;

bool FileEditor::isModified() const
{
    return m_currentFile && m_currentFile->isModified();
}

bool FileEditor::canSwitchOut() const
{
    return true;
}

bool FileEditor::canDiscard(const ProjectFile* file) const
{
    // A save still running may leave nothing to lose: finish it before asking.
    if (file)
        const_cast<ProjectFile*>(file)->waitForSave();
    if (!file || (file->capabilities() & ProjectFile::SharedContent) || !file->isModified())
        return true;
    QWidget* parent = m_interface ? m_interface->mainWindow() : nullptr;
    return QMessageBox::question(parent, tr("Discard changes?"),
                                 tr("Do you want to discard the changes made in %1?").arg(QString::fromLatin1(name())),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool FileEditor::canClose(const ProjectFile*) const
{
    return true;
}

void FileEditor::navigateTo(unsigned, unsigned) {}

void FileEditor::setCurrentFile(ProjectFile* file)
{
    m_currentFile = file;
}

bool FileEditor::canDiscard(const Project* project) const
{
    if (!project && m_interface)
        project = m_interface->currentProject();
    if (!project)
        return true;
    bool all = true;
    // The call stands to the left of && so that it still runs after an earlier refusal; with the
    // operands swapped, the first No would end the questions.
    for (ProjectFile* file : const_cast<Project*>(project)->filesByType(canEditFileType()))
        all = canDiscard(static_cast<const ProjectFile*>(file)) && all;
    return all;
}

void FileEditor::makeCurrent()
{
    if (!m_active && m_interface)
        m_interface->switchEditor(this);
}

ProjectFile* FileEditor::addNewFile()
{
    Engine* engine = m_interface ? m_interface->currentEngine() : nullptr;
    Project* project = m_interface ? m_interface->currentProject() : nullptr;
    if (!engine || !project)
        return nullptr;
    const int type = canEditFileType();
    ProjectFile* file = engine->createFile(type, project);
    if (!file)
        return nullptr;
    // createFile() hands over a counted reference. The project takes the file when addFile()
    // succeeds; otherwise the reference must be released here or the file would leak.
    if (!project->addFile(file, type)) {
        file->release();
        return nullptr;
    }
    return file;
}

void FileEditor::create()
{
    if (!addNewFile())
        return;
    makeCurrent();
    contentsChanged();
}

void FileEditor::open()
{
    if (!m_interface)
        return;
    Project* project = m_interface->currentProject();
    const QString filter =
        QStringLiteral("%1 (%2)").arg(actionText(*this), filePattern(m_interface, canEditFileType()));
    const QString caption = tr("Open %1...").arg(QString::fromLatin1(name()));
    const QString path = getOpenFileName(m_interface->mainWindow(), caption,
                                         lastFolder(*this, project, m_interface), filter);
    // A cancelled dialog gives an empty path. Leaving before addNewFile() means there is no file
    // to take out of the project again.
    if (path.isEmpty())
        return;
    const bool inside = isInside(project, path);
    ProjectFile* file = addNewFile();
    // addNewFile() also returns null when there is no current project, which ends the command
    // before the project is used below.
    if (!file)
        return;
    // Only a path outside the project raises the question. Answering No does not cancel the
    // command: the file is then loaded with mode 0 instead of the copy mode 1.
    const bool copy = !inside
        && askCopy(m_interface->mainWindow(),
                   tr("This file isn't a child of the project directory, so will be ignored on 'Run in engine', "
                      "'Backup' and 'Save as' functions. Do you want to load it as copy?\nNote: As copy, if you "
                      "save it the previous file will be overwritten!"));
    // The file already belongs to the project while it is read, so a failed read has to remove it
    // again.
    if (!file->fromFile(*FileSystemArchive::instance(), path, copy ? 1 : 0, nullptr)) {
        project->removeFile(file);
        return;
    }
    rememberFolder(*this, project, path);
    makeCurrent();
    contentsChanged();
}

void FileEditor::save()
{
    makeCurrent();
    ProjectFile* file = m_currentFile;
    if (!file || !file->isModified() || !file->canSave() || !m_interface)
        return;
    ProgressProvider* provider = m_interface->progressProvider();
    ProgressStats* job =
        provider ? provider->create(tr("Saving") + QLatin1Char(' ') + file->displayName(), false) : nullptr;
    // A file with the AsyncSave capability is written with mode 2 and a background job, any other
    // with mode 0 and a modal job. The job stays null without a progress provider.
    const bool background = file->capabilities() & ProjectFile::AsyncSave;
    if (job)
        job->setMode(background ? ProgressStats::Background : ProgressStats::Modal);
    Archive* archive = file->archive();
    // A file without an archive counts as a failed save, so it too ends in the Save As dialog,
    // where the user can choose a path.
    const bool ok = archive && file->toFile(*archive, file->fileName(), background ? 2 : 0, job);
    if (ok)
        contentsChanged();
    else
        saveAs();
}

void FileEditor::saveAs()
{
    makeCurrent();
    if (m_currentFile)
        saveFileAs(m_currentFile, this, m_interface);
}

void FileEditor::saveFileAs(ProjectFile* file, FileEditor* editor, Interface* interface)
{
    if (!file || !editor || !interface)
        return;
    const QString pattern = filePattern(interface, editor->canEditFileType());
    // With the action text "Code" and the pattern "*.bas" the dialog offers "Code (*.bas);;All
    // files (*.*)".
    const QString filter =
        QStringLiteral("%1 (%2);;%3 (*.*)").arg(actionText(*editor), pattern, tr("All files"));
    if (!file->canSave())
        return;
    Project* project = file->project();
    const QString caption = tr("Save %1 as...").arg(QString::fromLatin1(editor->name()));
    QString path = getSaveFileName(interface->mainWindow(), caption, lastFolder(*editor, project, interface), filter);
    if (path.isEmpty())
        return;

    // A pattern made of one run of "*.ext" globs gives the default extension: its last one.
    static const QRegularExpression extensionPattern(QStringLiteral("^(?:\\*(\\.[a-zA-Z]+))*$"));
    // "*.bas" gives ".bas" and "*.bas*.bi" gives ".bi". "*.bas *.bi" contains a space, so it does
    // not match and the name stays as typed. An empty pattern matches but captures nothing, which
    // also leaves the name alone.
    const QRegularExpressionMatch match = extensionPattern.match(pattern);
    const QString extension = match.hasMatch() ? match.captured(1) : QString();
    // With the extension ".bas", "main" becomes "main.bas" and "main.bas" is left as it is. This
    // has to come before the folder test and the write, which both use the final path.
    if (!extension.isEmpty() && !path.endsWith(extension))
        path += extension;

    const bool copy = !isInside(project, path)
        && askCopy(interface->mainWindow(),
                   tr("This file isn't a child of the project directory, so will be ignored on 'Run in engine', "
                      "'Backup' and 'Save as' functions. Do you want to save it as copy?\nNote: As copy, we keep "
                      "the reference to the previous file!"));
    if (!file->toFile(*FileSystemArchive::instance(), path, copy ? 1 : 0, nullptr))
        QMessageBox::critical(interface->mainWindow(), tr("Save file error!"),
                              tr("An error has occurred while trying to save the file!"), QMessageBox::Ok);
    rememberFolder(*editor, project, path);
    // A static method has no object of its own, so the signal is emitted on the editor passed in.
    emit editor->modified();
}

void FileEditor::undo()
{
    if (m_currentFile)
        m_currentFile->undo();
}

void FileEditor::redo()
{
    if (m_currentFile)
        m_currentFile->redo();
}

void FileEditor::contentsChanged()
{
    emit modified();
}

} // namespace KV
