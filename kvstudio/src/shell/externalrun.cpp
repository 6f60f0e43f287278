/*
 * Starts an engine program as a child process and follows it through the signals of QProcess until
 * its leftovers are removed. A run passes through prepare and setUpProcess, and its temporary
 * paths and parent project are stored before the process starts, because the handlers for its end
 * read them. It closes in processFinished, or in processError when the program never started, as
 * QProcess sends no finished signal then. The state of the one process object is also what refuses
 * a second run.
 */
#include "externalrun.h"

#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The window's texts, which translations know in its context.
QString text(const char* source)
{
    return QCoreApplication::translate("EInterface", source);
}

void tell(KV::Interface::Severity severity, const QString& title, const QString& message)
{
    KV::Interface::askUser(severity, title, message, KV::Interface::Ok, KV::Interface::Ok);
}

// Windows programs start through Wine.
bool isWindowsProgram(const QString& executable)
{
    return executable.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

QString wineLauncher()
{
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

// Deletes a folder with everything in it; true when it is gone (or was never there).
bool removeDir(const QString& path)
{
    QDir folder(path);
    if (!folder.exists())
        return true;
    // rmdir only takes an empty folder, so hidden and system entries must be listed too. Leaving
    // out "." and ".." keeps the recursion from climbing out of the folder.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link to a folder goes as a link, never with what it points at.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeDir(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        // The first entry that cannot be removed ends the work, and what is left stays in place.
        if (!removed)
            return false;
    }
    return folder.rmdir(folder.absolutePath());
}

} // namespace

ExternalRun::ExternalRun(KV::Interface& application, Chooser chooser, Debugging debugging, QObject* parent)
    : QObject(parent), m_application(application), m_chooser(std::move(chooser)), m_debugging(std::move(debugging))
{
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &ExternalRun::processFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &ExternalRun::processError);
}

ExternalRun::~ExternalRun()
{
    // Waiting below would emit finished and run the handlers on an object that is being destroyed,
    // so the signals are cut first. The paths are then removed here, since no handler does it any
    // more.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    cleanPaths(m_paths);
}

void ExternalRun::start(KV::ParentProject* parent)
{
    KV::ParentProject::ProcessInfo info;
    if (!parent || !prepare(*parent, info))
        return;
    // Stored before the start, as an error can be reported while the process is being started.
    m_paths = info.temporaries;
    m_parent = parent;
    setUpProcess(info.executable, info.parameters.arguments());
    m_process.start(QIODevice::ReadWrite);
}

bool ExternalRun::prepare(KV::ParentProject& parent, KV::ParentProject::ProcessInfo& info)
{
    if (m_process.state() != QProcess::NotRunning || m_debugging()) {
        tell(KV::Interface::Warning, text("Warning!"),
             text("Oops, you can run only one instance of the engine at the same time."));
        return false;
    }
    // An engine installation knows its program only once it has prepared the run.
    const bool game = parent.isGame();
    // The program is chosen and checked before anything is written, so a refusal here has nothing
    // to clean up.
    if (!game && (!chooseProgram(parent.engine(), info) || !canStart(info.executable)))
        return false;
    // Saving may fail after some files were written, so the paths gathered so far are removed in
    // this case too.
    if (!parent.saveToRun(info) || (game && !canStart(info.executable))) {
        cleanPaths(info.temporaries);
        return false;
    }
    return true;
}

bool ExternalRun::chooseProgram(KV::Engine* engine, KV::ParentProject::ProcessInfo& info)
{
    if (!engine || engine->rowCount() == 0) {
        tell(KV::Interface::Warning, text("Warning!"),
             text("Oops, you need to add an engine first. Do it in Tools / Options."));
        return false;
    }
    // With a single program, row 0 is taken without asking, and the remembered row is neither read
    // nor changed.
    int row = 0;
    if (engine->rowCount() > 1) {
        const QString lastKey = QStringLiteral("last_") + engine->queryString(KV::Engine::EngineName, 0);
        row = m_chooser(*engine, m_application.option(lastKey, 0u).toUInt());
        // A cancelled choice returns before setOption, so the row remembered earlier is kept.
        if (row < 0)
            return false;
        m_application.setOption(lastKey, unsigned(row));
    }
    const KV::EngineInstances::Info& chosen = engine->instances().at(row);
    info.executable = chosen.executable;
    info.parameters = KV::CommandLine(chosen.parameters);
    return true;
}

bool ExternalRun::canStart(const QString& executable)
{
    if (!QFileInfo(executable).isFile()) {
        tell(KV::Interface::Critical, text("Error!"), text("Executable not found!"));
        return false;
    }
    if (isWindowsProgram(executable) && wineLauncher().isEmpty()) {
        tell(KV::Interface::Critical, text("Error!"),
             text("'%1' is a Windows program, and Wine is needed to start it: no \"wine\" was found on the PATH.")
                 .arg(executable));
        return false;
    }
    return true;
}

void ExternalRun::setUpProcess(const QString& executable, const QStringList& arguments)
{
    m_process.setWorkingDirectory(QFileInfo(executable).absolutePath());
    // For "/games/run.exe" with the argument "-x", the process becomes wine with the arguments
    // "/games/run.exe" and "-x", while the working folder stays "/games".
    if (isWindowsProgram(executable)) {
        m_process.setProgram(wineLauncher());
        m_process.setArguments(QStringList(executable) + arguments);
    } else {
        m_process.setProgram(executable);
        m_process.setArguments(arguments);
    }
}

void ExternalRun::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // The project that started the run reads its output, if it is still open.
    QString output;
    // The pointer turns null when the project is closed during the run; the output then stays
    // empty and no report is added.
    if (m_parent) {
        // The output is read before cleanPaths, because it may come from files that are about to
        // be removed.
        output = m_parent->outputString(&m_process);
        const QString report = failureReport(exitCode, status, output);
        if (!report.isEmpty())
            output += (output.isEmpty() || output.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + report;
    }
    // The state of the run is cleared before the signal goes out, so a receiver can start the next
    // run without its paths being removed here.
    m_parent = nullptr;
    cleanPaths(m_paths);
    emit finished(output);
}

// Exit code 3 with an empty log gives both lines, while exit code 0 with a log gives an empty
// string. The program's standard streams are read only when there is something to report.
QString ExternalRun::failureReport(int exitCode, QProcess::ExitStatus status, const QString& output)
{
    QStringList lines;
    // A crash is told by processError.
    if (status == QProcess::NormalExit && exitCode != 0)
        lines << text("The engine program ended with exit code %1.").arg(exitCode);
    if (output.isEmpty())
        lines << text("The engine program wrote no log.");
    if (lines.isEmpty())
        return QString();
    const QString written =
        QString::fromLocal8Bit(m_process.readAllStandardOutput() + m_process.readAllStandardError());
    if (!written.isEmpty())
        lines << text("It wrote:") << written;
    return lines.join(QLatin1Char('\n'));
}

void ExternalRun::processError(QProcess::ProcessError error)
{
    // A program that never started leaves nothing behind; any other end is its finish's.
    if (error == QProcess::FailedToStart) {
        m_parent = nullptr;
        cleanPaths(m_paths);
    }
    tell(KV::Interface::Critical, text("Error %1!").arg(int(error)),
         text("Can't start the process '%1'!").arg(m_process.program()));
}

void ExternalRun::cleanPaths(QStringList& paths)
{
    while (!paths.isEmpty()) {
        // Going from the end lets a file listed after its folder go first. A removal that fails is
        // passed over, and as the list always ends empty, a second call on it does nothing.
        const QString path = paths.takeLast();
        if (path.endsWith(QLatin1Char('/')))
            removeDir(path);
        else
            QFile::remove(path);
    }
}
