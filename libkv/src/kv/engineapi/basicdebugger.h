#pragma once

#include "kv/kvglobal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace KV {

class Variable;
class VariablesModel;

// What every debugger offers: variables, call stack, breakpoints, the current code
// position, stepping and stopping. Used on the GUI thread only; the signals are emitted
// synchronously from inside the operations.
class KV_EXPORT BasicDebugger : public QObject
{
    Q_OBJECT
public:
    // The debugger's view of a breakpoint that the caller owns. Debuggers compare
    // breakpoints by pointer only.
    class KV_EXPORT Breakpoint
    {
    public:
        enum Type { FileLine = 0, Function = 1, MemoryAccess = 2, Frame = 3 };

        virtual ~Breakpoint();
        virtual int type() const = 0;
        // Moves a file-and-line breakpoint to another line.
        virtual void moveTo(int line) = 0;
        // The debugger cannot arm the breakpoint.
        virtual void ignore() = 0;
        // Disarmed after its first stop.
        virtual bool oneShot() const = 0;
        // Qualifying hits passed over before a stop: every (ignoreCount + 1)-th stops.
        virtual unsigned ignoreCount() const = 0;
        // An expression of the debuggee's trigger language; empty means always.
        virtual QString condition() const = 0;
        virtual QString function() const = 0;
        virtual QString fileName() const = 0;
        // 1-based.
        virtual int lineNumber() const = 0;
        // The watched variables-tree item (its model index's internal id).
        virtual std::uint64_t dataAddress() const = 0;
    };

    // One call-stack frame.
    struct StackPointer
    {
        QString function;
        // Empty when the debugger has none.
        QString fileName;
        // 0 when the debugger has none.
        unsigned line = 0;
        // Owned by the debugger.
        VariablesModel* locals = nullptr;
    };

    using QObject::QObject;

    // The live variable of that name, or null.
    virtual Variable* variable(const QString& name) const = 0;
    // Owned by the debugger, valid for its lifetime.
    virtual VariablesModel* liveVariables() const = 0;
    // Level 1 first.
    virtual QList<StackPointer> dumpStack() = 0;
    // Arms the breakpoint and keeps the pointer until removeBreakpoint(); when it cannot
    // be armed, calls its ignore() and returns false.
    virtual bool addBreakpoint(Breakpoint* breakpoint) = 0;
    // Disarms and forgets it; a breakpoint never added is accepted.
    virtual bool removeBreakpoint(Breakpoint* breakpoint) = 0;
    // The file and 1-based line executing at the current stop; false when none.
    virtual bool currentCode(QString& fileName, unsigned& line) const = 0;
    virtual void stepOver() = 0;
    virtual void stepInto() = 0;
    virtual void stepOut() = 0;
    virtual void stepFrame() = 0;
    // Ends the run; its variables go away.
    virtual void stop() = 0;
    // Why a breakpoint with this condition could never stop (it does not parse, or names
    // nothing the debugger has); empty when it can. The base knows no condition language.
    virtual QString conditionProblem(const QString& condition) const;
    // The names a condition may use, in order; empty when the debugger offers none.
    virtual QStringList conditionNames() const;

    // Completed frames between two refreshes of the live variables.
    unsigned liveUpdateRate() const { return m_liveUpdateRate; }
    void setLiveUpdateRate(unsigned rate) { m_liveUpdateRate = rate; }

signals:
    // The debuggee ended by itself.
    void finished();
    // One line of the debuggee's log output.
    void outputString(const QString& text);
    // The debuggee failed with a critical error.
    void exception(const QString& message);
    // true: stopped by itself (a breakpoint was hit); false: runs again.
    void interrupted(bool pause);

private:
    std::uint32_t m_liveUpdateRate = 10;
};

} // namespace KV
