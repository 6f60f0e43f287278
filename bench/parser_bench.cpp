#include "application/guiapplication.h"

#include "kv/code/codedocument.h"
#include "parser/mcodefile.h"
#include "kv/code/rootcode.h"
#include "kv/code/textcodecs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

// The largest state file among the fixtures.
QString stateText()
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/chars/ryuu/ryuu.cns"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

// The state file repeated up to `lines` lines.
QString longStateText(int lines)
{
    const QStringList source = stateText().split(QLatin1Char('\n'));
    QStringList out;
    while (out.size() < lines)
        out += source.mid(0, lines - out.size());
    return out.join(QLatin1Char('\n'));
}

MCodeFile& engineParser()
{
    // The descriptor of the source tree beside this folder.
    static MCodeFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                          + QStringLiteral("/../engines/mugen/syntax.xml"));
    return file;
}

class StateDocument : public KV::CodeDocument
{
public:
    StateDocument() : KV::CodeDocument(MCodeFile::StateFile)
    {
        setOption(QStringLiteral("highlightCode"), true);
        setOption(QStringLiteral("parseCode"), true);
        setOption(QStringLiteral("modelCode"), true);
        setParser(&engineParser());
        setVersion(0x02000000);
    }
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }
};

void ensureApplication()
{
    ensureGuiApplication();
    KV::TextCodecs::initialize();
}

// Loading and parsing a whole state file with highlighting and messages.
void parseDocument(benchmark::State& state, const QString& text)
{
    ensureApplication();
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
    parseDocument(state, stateText());
}
BENCHMARK(BM_ParseLargestStateFile)->Unit(benchmark::kMillisecond);

void BM_ParseTenThousandLineStateFile(benchmark::State& state)
{
    parseDocument(state, longStateText(10000));
}
BENCHMARK(BM_ParseTenThousandLineStateFile)->Unit(benchmark::kMillisecond);

// One character typed at the end of a parameter line in the middle of the state file and
// deleted again: two re-parses of that line.
void BM_ReparseMiddleLine(benchmark::State& state)
{
    ensureApplication();
    auto* document = new StateDocument;
    document->fromString(stateText());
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
