// Auto-formatting a whole 20,000-line state file, against an anchor that only simplifies
// the whitespace of the same lines.
#include "content/statefile.h"
#include "document/mcodereformatter.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const int Lines = 20000;

void reformatWhole(KV::CodeDocument& document)
{
    MCodeReformatter(document).reformat(0, uint(document.blockCount() - 1), false);
}

// Argument 0: the document is not parsed, so the re-parse of the rewritten lines is left
// out; 1: it is parsed; 2: it is already formatted, so only the passes over the text run.
void BM_ReformatStateFile(benchmark::State& state)
{
    const QString text = StateFile::longText(Lines);
    for (auto _ : state) {
        state.PauseTiming();
        auto* document = new StateFile::Document;
        if (state.range(0) == 0)
            document->setOption(QStringLiteral("parseCode"), false);
        document->fromString(text);
        if (state.range(0) == 2)
            reformatWhole(*document);
        state.ResumeTiming();
        reformatWhole(*document);
        state.PauseTiming();
        document->release();
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(double(Lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReformatStateFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SimplifyStateFileLines(benchmark::State& state)
{
    const QStringList lines = StateFile::longText(Lines).split(QLatin1Char('\n'));
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(line.simplified());
    }
    state.counters["lines/s"] = benchmark::Counter(double(Lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimplifyStateFileLines)->Unit(benchmark::kMillisecond);

} // namespace
