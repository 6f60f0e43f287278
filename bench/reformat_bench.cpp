// Auto-formatting a whole 20,000-line state file, against an anchor that only simplifies
// the whitespace of the same lines.
#include "content/statefile.h"
#include "document/mcodereformatter.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const int Lines = 20000;

// With argument 0 the document is not parsed, so only the reformatting itself is timed;
// with 1 the re-parse of the rewritten lines is included.
void BM_ReformatStateFile(benchmark::State& state)
{
    StateFile::ensureApplication();
    const QString text = StateFile::longText(Lines);
    const bool parsed = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* document = new StateFile::Document;
        if (!parsed)
            document->setOption(QStringLiteral("parseCode"), false);
        document->fromString(text);
        state.ResumeTiming();
        MCodeReformatter(*document).reformat(0, uint(document->blockCount() - 1), false);
        state.PauseTiming();
        document->release();
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(double(Lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReformatStateFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
