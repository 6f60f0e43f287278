#pragma once

#include "mugenglobal.h"

#include "debugger/conditionnode.h"

#include "kv/engineapi/basicdebugger.h"

#include <QString>

#include <memory>

// The emulator's side of one host breakpoint: its compiled condition and its hit counting.
// Line and frame breakpoints are records of the emulator; every value of the debug tree is
// one as well.
class MDebugBreakpoint
{
public:
    static constexpr unsigned MaxTokens = 256;
    static constexpr int MaxStack = 128;

    MDebugBreakpoint() = default;
    virtual ~MDebugBreakpoint();
    MDebugBreakpoint(const MDebugBreakpoint&) = delete;
    MDebugBreakpoint& operator=(const MDebugBreakpoint&) = delete;

    // Binds the record to breakpoint (null unbinds) and compiles its condition. A condition
    // that does not compile is refused: the breakpoint is told to ignore it, the debugger
    // reports it as an output line, the record stays unbound and the answer is false.
    virtual bool setBreakpoint(KV::BasicDebugger::Breakpoint* breakpoint, KV::BasicDebugger* debugger);

    // Counts one hit when the condition holds; true (after interrupted(true)) when the hit
    // count is reached.
    bool testAndTrigger();

    // Whether the condition holds now; false when it cannot be evaluated.
    bool conditionHolds() const;

    KV::BasicDebugger::Breakpoint* breakpoint() const { return m_breakpoint; }
    KV::BasicDebugger* debugger() const { return m_debugger; }
    unsigned conditionCount() const { return m_count; }
    const ConditionNode* conditions() const { return m_conditions.get(); }
    bool isArmed() const { return m_breakpoint && m_target != 0; }

private:
    void freeConditions();

    int m_target = 0;
    int m_hits = 0;
    unsigned m_count = 0;
    std::unique_ptr<ConditionNode[]> m_conditions;
    // The names of the name tokens, made once for the lookups of every test.
    std::unique_ptr<QString[]> m_names;
    KV::BasicDebugger::Breakpoint* m_breakpoint = nullptr;
    KV::BasicDebugger* m_debugger = nullptr;
};
