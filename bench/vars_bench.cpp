// The variable-usage rebuild of a 20,000-line state file, against a plain scan of the same
// lines for "var(".
#include "common/benchpaths.h"
#include "content/statefile.h"

#include "document/mvarcodedocument.h"
#include "parser/mcodefile.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Lines = 20000;

void ensureParser()
{
    // The process-wide parser, which the documents and nodes use, with the source tree's
    // descriptor.
    MCodeFile::instance()->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
}

std::unique_ptr<MVarCodeDocument> loadedDocument()
{
    ensureParser();
    auto doc = std::make_unique<MVarCodeDocument>(MCodeFile::StateFile);
    doc->fromString(StateFile::longText(Lines));
    return doc;
}

void BM_UpdateVars20000Lines(benchmark::State& state)
{
    const auto doc = loadedDocument();
    for (auto _ : state)
        QMetaObject::invokeMethod(doc.get(), "updateVars", Qt::DirectConnection);
    state.counters["lines/s"] =
        benchmark::Counter(double(doc->blockCount()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateVars20000Lines)->Unit(benchmark::kMillisecond);

// The anchor: every line of the same document searched once for "var(".
void BM_ScanVarAnchor20000Lines(benchmark::State& state)
{
    const auto doc = loadedDocument();
    static const QRegularExpression var(QStringLiteral("var\\("), QRegularExpression::CaseInsensitiveOption);
    for (auto _ : state) {
        int found = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            found += var.match(b.text()).hasMatch() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(doc->blockCount()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanVarAnchor20000Lines)->Unit(benchmark::kMillisecond);

// Emptying the file while its rows show: every definition block takes its rows as it goes.
void clearDocument(benchmark::State& state, bool shown)
{
    const QString text = StateFile::longText(Lines);
    const auto doc = loadedDocument();
    for (auto _ : state) {
        state.PauseTiming();
        doc->fromString(text);
        if (shown)
            QMetaObject::invokeMethod(doc.get(), "updateVars", Qt::DirectConnection);
        state.ResumeTiming();
        doc->fromString(QString());
    }
}

void BM_ClearShownDocument20000Lines(benchmark::State& state)
{
    clearDocument(state, true);
}
BENCHMARK(BM_ClearShownDocument20000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClearDocumentWithoutRows20000Lines(benchmark::State& state)
{
    clearDocument(state, false);
}
BENCHMARK(BM_ClearDocumentWithoutRows20000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
