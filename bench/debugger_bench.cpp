// The debugger's costs on the emulator's hot paths: a watched write without records against a
// plain store, and a breakpoint condition test against the same arithmetic written in C++.
#include "debugdata/mdebugdatavalue.h"
#include "debugger/mdebugbreakpoint.h"

#include "kv/engineapi/basicdebugger.h"
#include "kv/engineapi/variable.h"
#include "support/nullemulator.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A multiple of the 16 fields, so each field takes 1024 / 16 = 64 writes per iteration.
constexpr int Writes = 1024;

void BM_WatchedAssign(benchmark::State& state)
{
    MWatched<std::int32_t> fields[16];
    for (auto _ : state) {
        for (int i = 0; i < Writes; ++i) {
            fields[i & 15] = i;
            // The compiler must assume the whole array is read here. Without this after each
            // store, the 64 writes to a field could shrink to the last one.
            benchmark::DoNotOptimize(fields);
        }
    }
    state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_WatchedAssign);

void BM_PlainStore(benchmark::State& state)
{
    std::int32_t fields[16] = {};
    for (auto _ : state) {
        for (int i = 0; i < Writes; ++i) {
            fields[i & 15] = i;
            benchmark::DoNotOptimize(fields);
        }
    }
    state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_PlainStore);

class Constant : public KV::Variable
{
public:
    QString name() const override { return QString(); }
    // With x = 6 the condition is true: (6 & ~1) * 3 + 2 = 20 > 10 and 6 % 4 == 2. The left side
    // holds, so && goes on to its right side too.
    QVariant value() const override { return 6; }
    bool setValue(const QVariant&) override { return false; }
};

// Every name is one constant variable.
class OneVariable : public KVTest::NullDebugger
{
public:
    // The cast is needed because this const method has to return a mutable pointer. The constant
    // belongs to the debugger, and its setValue() refuses every write.
    KV::Variable* variable(const QString&) const override { return const_cast<Constant*>(&m_value); }

private:
    Constant m_value;
};

class Condition : public KV::BasicDebugger::Breakpoint
{
public:
    int type() const override { return Frame; }
    void moveTo(int) override {}
    void ignore() override {}
    bool oneShot() const override { return false; }
    unsigned ignoreCount() const override { return 1000000000u; }
    // BM_ConditionInCpp repeats this expression by hand, so a change here has to be made there as
    // well.
    QString condition() const override { return QStringLiteral("(x & ~1) * 3 + 2 > 10 && x % 4 == 2"); }
    QString function() const override { return QString(); }
    QString fileName() const override { return QString(); }
    int lineNumber() const override { return 0; }
    std::uint64_t dataAddress() const override { return 0; }
};

void BM_ConditionTest(benchmark::State& state)
{
    OneVariable debugger;
    Condition condition;
    MDebugBreakpoint record;
    // The record is given pointers to two locals declared before it. Destruction runs in reverse,
    // so both outlive the record.
    record.setBreakpoint(&condition, &debugger);
    for (auto _ : state)
        benchmark::DoNotOptimize(record.conditionHolds());
}
BENCHMARK(BM_ConditionTest);

void BM_ConditionInCpp(benchmark::State& state)
{
    OneVariable debugger;
    for (auto _ : state) {
        // x is read inside the loop so that the variable lookup and the QVariant conversion count
        // towards the C++ side too.
        const int x = debugger.variable(QString())->value().toInt();
        benchmark::DoNotOptimize((x & ~1) * 3 + 2 > 10 && x % 4 == 2);
    }
}
BENCHMARK(BM_ConditionInCpp);

} // namespace
