/*
 * Lets a debug session run without a real window, engine or passing time. The session reaches the
 * engine and project through the interface, the emulator or external debugger through the engine,
 * and the run to start through the window. Tests link these objects by plain pointers, which the
 * objects don't own, so the targets must outlive their use. Public fields serve both ways: some
 * choose an answer, such as whether a start succeeds, and others record the calls for the test to
 * compare.
 */
#pragma once

// Stand-ins around the debug run: the application interface, the window, an engine with a
// test emulator and a test external debugger, a parent project with one project of a chosen
// type, and a frame clock the test sets.
#include "debugger/debugwindow.h"
#include "debugger/framepacer.h"

#include "support/nullemulator.h"
#include "support/nullengine.h"
#include "support/nullinterface.h"

#include "kv/engineapi/debugger.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QStringList>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <vector>

namespace DebugTest {

// Time stands still until a test sets it. A wait jumps straight to the due time and never moves
// backwards: with now at 20 ms and a due time of 16 ms it stays at 20.
class Clock : public KVS::FrameClock
{
public:
    std::int64_t elapsed() const override { return now; }
    void restart() override { now = 0; }
    // The wait ends at the due time when the event came early.
    void waitUntil(std::int64_t due) override { now = qMax(now, due); }

    std::int64_t now = 0;
};

// Records the breakpoints it is given and the steps; stepping can hit a breakpoint.
class Emulator : public KVTest::NullEmulator
{
public:
    bool addBreakpoint(Breakpoint* breakpoint) override;
    bool removeBreakpoint(Breakpoint* breakpoint) override;
    // One made-up frame, so the stack is never empty.
    QList<StackPointer> dumpStack() override { return {{QStringLiteral("main"), QString(), 0, nullptr}}; }
    unsigned frameRate() const override { return rate; }
    bool canRun(int type) override { return type != fontType; }
    bool start(const KV::Project*) override { return starts; }
    void stepFrame() override;
    void stop() override { ++stops; }

    // The one project type canRun() refuses; any other number passes as runnable.
    static constexpr int fontType = 5;
    unsigned rate = 60;
    // Returned by start(); false stands for an emulator that fails to start.
    bool starts = true;
    bool accepts = true;
    int steps = 0;
    int stops = 0;
    // The step that stops at a breakpoint (0: none).
    int breakAt = 0;
    // Breakpoints held now: added when accepted, erased when disarmed. The list below only grows,
    // so it keeps the order of all disarmings. Neither owns its breakpoints.
    std::vector<Breakpoint*> armed;
    std::vector<Breakpoint*> disarmed;
    // Called with each breakpoint as it is disarmed.
    std::function<void(Breakpoint*)> onDisarm;
};

// Accepts each breakpoint and start but does nothing; it just keeps the program and arguments it
// was started with.
class Debugger : public KV::Debugger
{
public:
    KV::Variable* variable(const QString&) const override { return nullptr; }
    KV::VariablesModel* liveVariables() const override { return nullptr; }
    QList<StackPointer> dumpStack() override { return {}; }
    bool addBreakpoint(Breakpoint*) override { return true; }
    bool removeBreakpoint(Breakpoint*) override { return true; }
    bool currentCode(QString&, unsigned&) const override { return false; }
    void stepOver() override {}
    void stepInto() override {}
    void stepOut() override {}
    void stepFrame() override {}
    void stop() override {}
    bool start(const QString& program, const QStringList& arguments) override
    {
        started = program;
        // The parameter hides the field of the same name, so this-> is needed.
        this->arguments = arguments;
        return true;
    }
    void interrupt() override {}
    void resume() override {}

    QString started;
    QStringList arguments;
};

class Engine : public KVTest::NullEngine
{
public:
    // The base class pointer is returned, while the field has the more derived type.
    KV::BasicDebugger* debugger() const override { return external; }
    KV::Emulator* emulator() const override { return emulated; }
    KV::Debugger* external = nullptr;
    KV::Emulator* emulated = nullptr;
};

class ParentProject : public KV::ParentProject
{
public:
    ParentProject();
    KV::Engine* engine() const override { return nullptr; }
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    // Deletes the object itself, so it must be created with new and not touched afterwards.
    void deleteThis() override { delete this; }
};

class Project : public KV::Project
{
public:
    // The type is free to choose, which lets a test build a project the emulator refuses.
    Project(KV::ParentProject* parent, int type, KV::ProjectFile* main)
        : KV::Project(parent, type, main, true)
    {
    }
    QString name() const override { return QStringLiteral("test"); }
    QString versionString() const override { return QString(); }
    QPair<qint32, qint32> localCoord() const override { return {320, 240}; }
    QPair<qreal, qreal> scale() const override { return {1, 1}; }
    void fileList(QList<FileInfo>&) const override {}
};

class Interface : public KVTest::NullInterface
{
public:
    KV::Engine* currentEngine() const override { return engine; }
    KV::Project* currentProject() const override { return project; }
    // Answers Ok at once, so no test waits for a user, and keeps title and text as one
    // "title|text" string.
    Button ask(Severity, const QString& title, const QString& text, unsigned, Button) override
    {
        questions << title + QLatin1Char('|') + text;
        return Ok;
    }
    void setStatusText(unsigned field, const QString& text) override
    {
        // Only field 1 is kept; text for other fields is dropped, so it can't overwrite the state
        // or frame rate a test reads.
        if (field == 1)
            status = text;
    }
    QWidget* control(const QString& name, const KV::Control& declaration) override;

    KV::Engine* engine = nullptr;
    KV::Project* project = nullptr;
    QStringList questions;
    QString status;
    std::vector<std::unique_ptr<QWidget>> controls;
};

class Window : public KVS::DebugWindow
{
public:
    KV::ParentProject* currentParentProject() const override { return parent; }
    // Keeps every tab asked for in order; the tests look at the last one.
    void showBottomTab(int index) override { tabs.push_back(index); }
    QPlainTextEdit* engineOutput() override { return &output; }
    bool navigateTo(const QString& path, unsigned line, unsigned, bool markLine) override
    {
        // Recorded as "path:line:mark", with the mark as 1 or 0.
        navigations << QStringLiteral("%1:%2:%3").arg(path).arg(line).arg(markLine);
        return true;
    }
    bool prepareRun(KV::ParentProject::ProcessInfo& info) override
    {
        // The prepared run is copied out even when the answer is false.
        info = run;
        return prepares;
    }
    bool engineRunning() const override { return false; }
    void cleanPaths(QStringList& paths) override
    {
        cleaned += paths;
        // The caller's list is emptied, as the paths count as cleaned; no file is deleted here.
        paths.clear();
    }
    const KV::Translator* texts() const override { return nullptr; }

    KV::ParentProject* parent = nullptr;
    std::vector<int> tabs;
    QPlainTextEdit output;
    QStringList navigations;
    // Filled by a test before the start; prepareRun() hands it to the session.
    KV::ParentProject::ProcessInfo run;
    bool prepares = true;
    QStringList cleaned;
};

} // namespace DebugTest
