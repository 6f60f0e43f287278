#pragma once

#include "kv/project/parentproject.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace KV {
class Engine;
class Interface;
} // namespace KV

// Runs a parent project in an external engine program, one run at a time: the parent
// project writes what the program needs, the program starts in its own folder (a Windows
// program through the "wine" on the PATH) and, once it ends, the parent project reads its
// output back and what the run made is removed. What it tells the user goes through
// KV::Interface::askUser.
class ExternalRun : public QObject
{
    Q_OBJECT

public:
    // Picks one of the engine's programs when it has more than one, `last` being the row
    // chosen before: the row chosen, or -1 when the user chose none.
    using Chooser = std::function<int(KV::Engine& engine, unsigned last)>;
    // Whether a debugger exists: its runs count as runs of the engine.
    using Debugging = std::function<bool()>;

    // `application` keeps the row chosen last per engine ("last_" + the engine's name).
    ExternalRun(KV::Interface& application, Chooser chooser, Debugging debugging, QObject* parent);
    // Ends a running program (asked first, then forced) and removes what its run made;
    // no `finished` follows.
    ~ExternalRun() override;

    // The process the programs run in.
    const QProcess& process() const { return m_process; }
    // Runs `parent` in one of its engine's programs; nothing starts without a parent
    // project or when the preparation refuses.
    void start(KV::ParentProject* parent);
    // Picks the engine program, has `parent` write what the run needs and checks that the
    // program can start; true when the run may start. Refused while a program or a debugger
    // runs. On false nothing the preparation made is left.
    bool prepare(KV::ParentProject& parent, KV::ParentProject::ProcessInfo& info);
    // Removes the files and folders (ending with "/") of the list, from its end, and
    // empties it.
    static void cleanPaths(QStringList& paths);

signals:
    // The program ended: its output as the parent project that started the run reads it
    // (empty when that project was closed meanwhile); when the program failed or that
    // output is empty, followed by the exit code and what the program wrote.
    void finished(const QString& output);

private:
    // The engine program a run starts: the only one, or the one the chooser picks.
    bool chooseProgram(KV::Engine* engine, KV::ParentProject::ProcessInfo& info);
    // Says why when the program cannot start: missing, or a Windows program without Wine.
    static bool canStart(const QString& executable);
    void setUpProcess(const QString& executable, const QStringList& arguments);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    // The lines that tell of a run that ended with `exitCode` or left no `output`, with
    // what the program wrote on its standard output and error; empty for a run that
    // went well.
    QString failureReport(int exitCode, QProcess::ExitStatus status, const QString& output);
    void processError(QProcess::ProcessError error);

    KV::Interface& m_application;
    Chooser m_chooser;
    Debugging m_debugging;
    QProcess m_process;
    // What the current run made, removed when it ends; and the parent project that started it.
    QStringList m_paths;
    QPointer<KV::ParentProject> m_parent;
};
