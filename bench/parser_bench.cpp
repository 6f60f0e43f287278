#include "content/statefile.h"

#include "kv/code/rootcode.h"

#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

using StateDocument = StateFile::Document;

// Loading and parsing a whole state file with highlighting and messages.
void parseDocument(benchmark::State& state, const QString& text)
{
    const int lines = text.count(QLatin1Char('\n')) + 1;
    for (auto _ : state) {
        auto* document = new StateDocument;
        document->fromString(text);
        benchmark::DoNotOptimize(document->root().childCount());
        state.PauseTiming();
        document->release();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(lines) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ParseLargestStateFile(benchmark::State& state)
{
    parseDocument(state, StateFile::text());
}
BENCHMARK(BM_ParseLargestStateFile)->Unit(benchmark::kMillisecond);

void BM_ParseTenThousandLineStateFile(benchmark::State& state)
{
    parseDocument(state, StateFile::longText(10000));
}
BENCHMARK(BM_ParseTenThousandLineStateFile)->Unit(benchmark::kMillisecond);

// One character typed at the end of a parameter line in the middle of the state file and
// deleted again: two re-parses of that line.
void BM_ReparseMiddleLine(benchmark::State& state)
{
    auto* document = new StateDocument;
    document->fromString(StateFile::text());
    document->setUndoRedoEnabled(false);
    QTextBlock line = document->findBlockByNumber(document->blockCount() / 2);
    while (line.isValid() && !line.text().contains(QLatin1Char('=')))
        line = line.next();
    for (auto _ : state) {
        QTextCursor cursor(line);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("1"));
        cursor.deletePreviousChar();
    }
    state.counters["lines/s"] =
        benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    document->release();
}
BENCHMARK(BM_ReparseMiddleLine);

} // namespace
