// The editor's reading of a stage definition (the engine's code document, parsed, modelled
// and highlighted, with the background view the program registers) when one of the file's
// own lines is copied 1,000 and 2,000 times after itself: a section header, a spriteno line
// and a controller line of pacman.def. Reading is linear when 2,000 copies cost at most twice
// the time and memory of 1,000. The anchor is the file as it stands, read the same way.
// Memory is the heap the read document holds and the peak of resident memory.
#include "common/benchpaths.h"
#include "common/residentmemory.h"

#include "background/mbackgrounds.h"
#include "document/mcodedocument.h"

#include "support/nullinterface.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// The parser finds the plug-in's descriptor below the source tree.
class SourceInterface : public KVTest::NullInterface
{
public:
    SourceInterface() : m_previous(KV::Interface::instance()) { setGlobalInterface(this); }
    ~SourceInterface() override { setGlobalInterface(m_previous); }
    QString resourcePath() const override { return BenchPaths::sourcePath(); }

private:
    KV::Interface* m_previous;
};

// The copied lines, one of each kind.
const char* const CopiedLines[] = {"[bg maze]", "spriteno = 1, 0", "type = Velset"};

QStringList pacmanLines()
{
    QFile file(BenchPaths::contentPath(QStringLiteral("stages/pacman.def")));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
}

// pacman.def with its first line reading `line` copied `copies` times after itself.
QString withCopies(const char* line, int copies)
{
    QStringList lines = pacmanLines();
    const int at = lines.indexOf(QLatin1String(line));
    if (at < 0)
        return QString();
    for (int i = 0; i < copies; ++i)
        lines.insert(at + 1, lines.at(at));
    return lines.join(QLatin1Char('\n'));
}

// The heap in use.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

// The time of each read with its release; the heap the read document holds, and the peak of
// resident memory above what was resident before the first read.
void reading(benchmark::State& state, const QString& text)
{
    if (text.isEmpty()) {
        state.SkipWithError("pacman.def cannot be read or lacks the copied line");
        return;
    }
    SourceInterface ui;
    malloc_trim(0);
    const qint64 before = statusBytes("VmRSS:");
    if (!resetResidentPeak()) {
        state.SkipWithError("the peak of resident memory cannot be reset");
        return;
    }
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 heap = heapBytes();
        auto* document = new MCodeDocument(MCodeFile::StageFile);
        document->setOption(QStringLiteral("highlightCode"), true);
        document->setOption(QStringLiteral("parseCode"), true);
        document->setOption(QStringLiteral("modelCode"), true);
        KV::ProjectFile* backgrounds = MBackgrounds::create(document);
        document->fromString(text);
        held = heapBytes() - heap;
        backgrounds->release();
        document->release();
    }
    constexpr double MiB = 1024 * 1024;
    state.counters["held_MiB"] = double(held) / MiB;
    state.counters["peak_MiB"] = double(statusBytes("VmHWM:") - before) / MiB;
    state.counters["lines"] = text.count(QLatin1Char('\n')) + 1;
}

// Arguments: the copied line's kind (0 section header, 1 spriteno, 2 controller); copies.
void BM_StageLineCopies(benchmark::State& state)
{
    reading(state, withCopies(CopiedLines[state.range(0)], int(state.range(1))));
}
BENCHMARK(BM_StageLineCopies)->ArgsProduct({{0, 1, 2}, {1000, 2000}})->Unit(benchmark::kMillisecond);

void BM_StageLineCopiesAnchor(benchmark::State& state)
{
    reading(state, pacmanLines().join(QLatin1Char('\n')));
}
BENCHMARK(BM_StageLineCopiesAnchor)->Unit(benchmark::kMillisecond);

} // namespace
