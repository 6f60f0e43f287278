#pragma once

#include "kv/engineapi/emulator.h"

namespace KVTest {

// A debugger that answers everything with nothing: no variables, stack, breakpoints or
// code position, and steps that do nothing. Test debuggers override what they look at.
class NullDebugger : public KV::BasicDebugger
{
public:
    using KV::BasicDebugger::BasicDebugger;

    KV::Variable* variable(const QString&) const override { return nullptr; }
    KV::VariablesModel* liveVariables() const override { return nullptr; }
    QList<StackPointer> dumpStack() override { return {}; }
    bool addBreakpoint(Breakpoint*) override { return false; }
    bool removeBreakpoint(Breakpoint*) override { return false; }
    bool currentCode(QString&, unsigned&) const override { return false; }
    void stepOver() override {}
    void stepInto() override {}
    void stepOut() override {}
    void stepFrame() override {}
    void stop() override {}
};

// The same for an emulator: 60 frames per second, no project runs, nothing drawn.
class NullEmulator : public KV::Emulator
{
public:
    using KV::Emulator::Emulator;

    KV::Variable* variable(const QString&) const override { return nullptr; }
    KV::VariablesModel* liveVariables() const override { return nullptr; }
    QList<StackPointer> dumpStack() override { return {}; }
    bool addBreakpoint(Breakpoint*) override { return false; }
    bool removeBreakpoint(Breakpoint*) override { return false; }
    bool currentCode(QString&, unsigned&) const override { return false; }
    void stepOver() override {}
    void stepInto() override {}
    void stepOut() override {}
    void stepFrame() override {}
    void stop() override {}
    unsigned frameRate() const override { return 60; }
    bool canRun(int) override { return false; }
    bool start(const KV::Project*) override { return false; }
    bool frameEnded() const override { return false; }
    KV::GraphicsRendererBase* renderer() const override { return nullptr; }
};

} // namespace KVTest
