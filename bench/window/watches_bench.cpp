// The debugger's watch refresh: a hundred watched values all changed in the frames since the
// last refresh, then the list's refresh by name. Its anchor is the refresh period, 100 ms.
#include "debugger/varwatchmanager.h"

#include "kv/engineapi/variable.h"
#include "kv/engineapi/variablesmodel.h"
#include "support/nullemulator.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sizes both the model and the watch list, so row Watches - 1 is the last one in either.
constexpr int Watches = 100;

// A watched variable that holds a plain int and announces each write, even one that leaves the
// value as it was.
class Value : public KV::Variable
{
public:
    explicit Value(int row)
        : m_name(QStringLiteral("players[0].var[%1]").arg(row))
    {
    }
    QString name() const override { return m_name; }
    QVariant value() const override { return m_value; }
    bool setValue(const QVariant& value) override
    {
        m_value = value.toInt();
        emit valueChanged();
        return true;
    }

private:
    QString m_name;
    int m_value = 0;
};

// The values as one flat list of rows.
class Values : public KV::VariablesModel
{
public:
    Values()
    {
        for (int row = 0; row < Watches; ++row)
            values.push_back(std::make_unique<Value>(row));
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // A valid parent has no rows, so hasIndex turns down anything below the top level.
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Watches; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only column 1 shows the value. An invalid index has column -1, so this test also keeps
        // row -1 away from the vector.
        return role == Qt::DisplayRole && index.column() == 1 ? values[size_t(index.row())]->value() : QVariant();
    }
    KV::Variable* variable(const QModelIndex& index) const override { return values[size_t(index.row())].get(); }

    // Owns the variables; the watch list is handed raw pointers to them.
    std::vector<std::unique_ptr<Value>> values;
};

// Finds nothing by name through variable(), so the values can be reached only through
// liveVariables().
class Debugger : public KVTest::NullDebugger
{
public:
    KV::Variable* variable(const QString&) const override { return nullptr; }
    KV::VariablesModel* liveVariables() const override { return const_cast<Values*>(&model); }

    Values model;
};

void BM_WatchRefreshOfAHundred(benchmark::State& state)
{
    // Declared before the watch list and so destroyed after it, which keeps the variables alive
    // for as long as the list may point at them.
    Debugger debugger;
    KVS::VarWatchManager watches;
    for (int row = 0; row < Watches; ++row)
        watches.add(debugger.model.values[size_t(row)].get(), debugger.model.index(row, 1, QModelIndex()),
                    QStringLiteral("Integer"));
    // Grows by one each pass, so each write differs from the value before: the first writes 1 over
    // the initial 0.
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        // The hundred writes and their signals are inside the timed part, together with the
        // refresh.
        for (const std::unique_ptr<Value>& value : debugger.model.values)
            value->setValue(tick);
        watches.regenerate(&debugger);
        benchmark::DoNotOptimize(watches.data(watches.index(Watches - 1, 1)));
    }
}
BENCHMARK(BM_WatchRefreshOfAHundred)->Unit(benchmark::kMicrosecond);

// The anchor: the refresh period itself.
void BM_WatchRefreshPeriod(benchmark::State& state)
{
    // Nothing is waited for: 0.1 s is only reported as the time of the pass, and shows as 100,000
    // microseconds.
    for (auto _ : state)
        state.SetIterationTime(0.1);
}
BENCHMARK(BM_WatchRefreshPeriod)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
