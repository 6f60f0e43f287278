// A completion key press in a long state file: with the list of the previous key still valid
// (only the line is read, so the cost must not grow with the file) and with the list built
// again; against a plain search of the same text.
#include "common/benchpaths.h"
#include "document/mcodedocument.h"
#include "parser/mcodefile.h"

#include <QCompleter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const block = "[State 200, %1]\ntype = ChangeState\nvalue = 0\ntrigger1 = time > 1\n";

// A state definition followed by controllers, `lines` lines in all.
QString stateText(int lines)
{
    QStringList out{QStringLiteral("[Statedef 200]"), QStringLiteral("type = S"), QString(), QString()};
    for (int n = 0; out.size() < lines; ++n)
        out += QString::fromLatin1(block).arg(n).split(QLatin1Char('\n')).mid(0, 4);
    return out.mid(0, lines).join(QLatin1Char('\n'));
}

std::unique_ptr<MCodeDocument> document(int lines)
{
    MCodeFile::instance()->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    auto doc = std::make_unique<MCodeDocument>(MCodeFile::StateFile);
    doc->fromString(stateText(lines));
    return doc;
}

// The cursor after "ti" on a trigger line of the last controller.
QTextCursor triggerCursor(MCodeDocument& doc)
{
    QTextCursor cursor(doc.lastBlock());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("trigger1 = ti"));
    return cursor;
}

void keyPress(benchmark::State& state, bool rebuild)
{
    const auto doc = document(int(state.range(0)));
    QCompleter completer;
    const QTextCursor at = triggerCursor(*doc);
    QString prefix;
    QTextCursor cursor = at;
    if (!doc->autoComplete(cursor, &completer, 'i', prefix))
        state.SkipWithError("no completion");
    for (auto _ : state) {
        if (rebuild)
            doc->autoCompleteDone();
        cursor = at;
        benchmark::DoNotOptimize(doc->autoComplete(cursor, &completer, 'i', prefix));
    }
}

void BM_CompletionKeyValidCache(benchmark::State& state)
{
    keyPress(state, false);
}
BENCHMARK(BM_CompletionKeyValidCache)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_CompletionKeyRebuild(benchmark::State& state)
{
    keyPress(state, true);
}
BENCHMARK(BM_CompletionKeyRebuild)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The anchor: one search of the whole text for a word it does not hold.
void BM_CompletionAnchorTextSearch(benchmark::State& state)
{
    const QString text = stateText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.indexOf(QLatin1String("triggerx")));
}
BENCHMARK(BM_CompletionAnchorTextSearch)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
