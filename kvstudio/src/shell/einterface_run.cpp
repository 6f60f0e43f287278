// Runs of the current project in an external engine program.
#include "einterface.h"

#include "dialogs/rundlg.h"
#include "shell/names.h"

#include "kv/engineapi/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRect>
#include <QStandardPaths>
#include <QTextEdit>

namespace {

// Windows programs start through Wine.
bool isWindowsProgram(const QString& executable)
{
    return executable.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

QString wineLauncher()
{
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

} // namespace

// Deletes the contents depth first, as rmdir takes only an empty folder. A missing folder counts
// as success; the first entry that cannot be removed ends the work and leaves the rest in place.
bool removeDir(const QString& path)
{
    QDir folder(path);
    if (!folder.exists())
        return true;
    // Hidden and system entries are listed too, since a single one left behind would make rmdir
    // fail. Leaving out "." and ".." keeps the recursion inside the folder.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link to a folder goes as a link, never with what it points at.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeDir(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return folder.rmdir(folder.absolutePath());
}

void EInterface::initRun()
{
    m_engineProcess = std::make_unique<QProcess>();
    // A program that fails to start emits errorOccurred but no finished signal, so both
    // connections are needed for every run to be cleaned up.
    connect(m_engineProcess.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode) { processFinished(exitCode); });
    connect(m_engineProcess.get(), &QProcess::errorOccurred, this, &EInterface::processError);
}

void EInterface::stopRun()
{
    // A window that was never started has no process.
    if (!m_engineProcess)
        return;
    // Disconnected first, so that the end of the process during the waits below does not reach
    // processFinished. The temporaries are therefore removed here, once the waiting is over.
    disconnect(m_engineProcess.get(), nullptr, this, nullptr);
    if (m_engineProcess->state() != QProcess::NotRunning) {
        m_engineProcess->terminate();
        // The program gets 10000 ms, ten seconds, to end by itself before it is killed.
        if (!m_engineProcess->waitForFinished(10000)) {
            m_engineProcess->kill();
            m_engineProcess->waitForFinished();
        }
    }
    cleanPaths(m_runPaths);
}

void EInterface::fileRun()
{
    KV::ParentProject::ProcessInfo info;
    if (!prepareRun(info))
        return;
    // Stored before the start, because info is local and the handlers for the end or failure of
    // the process work on these members. The run also remembers its own parent, as the user may
    // switch tabs meanwhile.
    m_runPaths = info.temporaries;
    m_runParent = m_currentParent;
    prepareProcess(info.executable, info.parameters.arguments());
    m_engineProcess->start(QIODevice::ReadWrite);
}

// Fills info with the program, its arguments and the temporary paths. On failure those paths are
// already cleaned; on success the caller takes them over.
bool EInterface::prepareRun(KV::ParentProject::ProcessInfo& info)
{
    if (!m_currentParent)
        return false;
    if (m_engineProcess->state() != QProcess::NotRunning) {
        QMessageBox::warning(this, tr("Warning!"),
                             tr("Oops, you can run only one instance of the engine at the same time."));
        return false;
    }
    // An engine installation knows its program only once it has prepared the run.
    const bool game = m_currentParent->isGame();
    // The program is chosen and checked before saving, so a cancelled dialog writes nothing. For a
    // game the check has to wait until saveToRun has filled in the executable.
    if (!game && (!chooseEngineProgram(info) || !canStart(info.executable)))
        return false;
    if (!m_currentParent->saveToRun(info) || (game && !canStart(info.executable))) {
        cleanPaths(info.temporaries);
        return false;
    }
    return true;
}

bool EInterface::chooseEngineProgram(KV::ParentProject::ProcessInfo& info)
{
    KV::Engine* engine = currentEngine();
    if (!engine || engine->rowCount() == 0) {
        QMessageBox::warning(this, tr("Warning!"), tr("Oops, you need to add an engine first. Do it in Tools / Options."));
        return false;
    }
    static const QString geometryKey = QStringLiteral("project_run_geometry");
    // Read from the options only on the first call; later calls use the value kept from the last
    // accepted dialog.
    static QRect geometry = option(geometryKey, QRect()).toRect();
    // The key contains the engine's name, so each engine remembers its own last row.
    const QString lastKey = QStringLiteral("last_") + engine->queryString(KV::Engine::EngineName, 0);
    int row = 0;
    // With a single installation there is nothing to choose, and row 0 is used without a dialog.
    if (engine->rowCount() > 1) {
        RunDlg dialog(this, engine, option(lastKey, 0u).toUInt());
        if (!geometry.isNull())
            dialog.setGeometry(geometry);
        // Cancelling returns before the geometry and the row are stored, so the earlier choice
        // stays.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedIndex() < 0)
            return false;
        row = dialog.selectedIndex();
        geometry = dialog.geometry();
        setOption(geometryKey, geometry);
        setOption(lastKey, unsigned(row));
    }
    const KV::EngineInstances::Info& chosen = engine->instances().at(row);
    info.executable = chosen.executable;
    info.parameters = KV::CommandLine(chosen.parameters);
    return true;
}

bool EInterface::canStart(const QString& executable)
{
    if (!QFileInfo(executable).isFile()) {
        QMessageBox::critical(this, tr("Error!"), tr("Executable not found!"));
        return false;
    }
    // Tested here because prepareProcess would otherwise set an empty program name: wineLauncher
    // returns an empty string when it finds nothing.
    if (isWindowsProgram(executable) && wineLauncher().isEmpty()) {
        QMessageBox::critical(this, tr("Error!"),
                              tr("'%1' is a Windows program, and Wine is needed to start it: no \"wine\" "
                                 "was found on the PATH.")
                                  .arg(executable));
        return false;
    }
    return true;
}

void EInterface::prepareProcess(const QString& executable, const QStringList& arguments)
{
    // The program runs in its own folder, under Wine as well.
    m_engineProcess->setWorkingDirectory(QFileInfo(executable).absolutePath());
    if (isWindowsProgram(executable)) {
        m_engineProcess->setProgram(wineLauncher());
        // Wine takes the program as its first argument: game.exe with -x becomes wine game.exe -x.
        m_engineProcess->setArguments(QStringList(executable) + arguments);
    } else {
        m_engineProcess->setProgram(executable);
        m_engineProcess->setArguments(arguments);
    }
}

void EInterface::processFinished(int)
{
    // The project that started the run reads its output, if it is still open.
    m_engineOutput->setPlainText(m_runParent ? m_runParent->outputString(m_engineProcess.get()) : QString());
    // Cleared only after the output has been read, and the run's files are deleted last.
    m_runParent = nullptr;
    cleanPaths(m_runPaths);
}

void EInterface::processError(QProcess::ProcessError error)
{
    // A program that never started leaves nothing behind; any other end is its finish's.
    if (error == QProcess::FailedToStart) {
        m_runParent = nullptr;
        cleanPaths(m_runPaths);
    }
    QMessageBox::critical(this, tr("Error %1!").arg(int(error)),
                          tr("Can't start the process '%1'!").arg(m_engineProcess->program()));
}

// Empties the caller's list, so a second call does nothing. A trailing slash marks a folder.
// Working from the end removes later entries first: a file listed after its folder goes before it.
// Results are not checked, and a path that could not be removed is not tried again.
void EInterface::cleanPaths(QStringList& paths)
{
    while (!paths.isEmpty()) {
        const QString path = paths.takeLast();
        if (path.endsWith(QLatin1Char('/')))
            removeDir(path);
        else
            QFile::remove(path);
    }
}
