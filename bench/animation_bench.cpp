// AIR and stage background nodes: building them for the largest fixture AIR file and the
// largest fixture stage, optimising a generated file of 2,000 animations, and seeking a
// stage's background to tick 36,000. Anchors: the same texts in a plain QTextDocument,
// which builds no nodes; the optimisation's edits made there; the seek's bare motion
// arithmetic.
#include "common/benchpaths.h"

#include "animation/manimations.h"
#include "background/mbackground.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

MCodeFile* airParser()
{
    MCodeFile* parser = MCodeFile::instance();
    parser->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    return parser;
}

class AirDocument : public KV::CodeDocument
{
public:
    explicit AirDocument(int kind) : KV::CodeDocument(short(kind))
    {
        setOption(QStringLiteral("parseCode"), true);
        setParser(airParser());
        setVersion(0x02000000);
    }
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }
};

QString fixture(const char* path)
{
    QFile file(BenchPaths::contentPath(QLatin1String(path)));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

const char* const LargestAir = "chars/raptor/raptor.air";
const char* const LargestStage = "stages/mrhodesert.def";

// Reads the text with the node view the program registers: the animation list of an AIR
// file, the background definitions of a stage.
void readWithNodes(benchmark::State& state, int kind, const char* path)
{
    const QString text = fixture(path);
    for (auto _ : state) {
        auto* doc = new AirDocument(kind);
        KV::ProjectFile* view = nullptr;
        if (kind == MCodeFile::AnimationFile) {
            view = new MAnimations(doc);
            doc->registerNodeFile(static_cast<MAnimations*>(view), KV::CodeNode::Animation, 0);
        } else {
            view = MBackgrounds::create(doc);
        }
        doc->fromString(text);
        benchmark::DoNotOptimize(doc->root().next());
        view->release();
        doc->release();
    }
}

void readPlainText(benchmark::State& state, const char* path)
{
    const QString text = fixture(path);
    for (auto _ : state) {
        QTextDocument doc;
        doc.setPlainText(text);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

void BM_AirNodes(benchmark::State& state)
{
    readWithNodes(state, MCodeFile::AnimationFile, LargestAir);
}
BENCHMARK(BM_AirNodes)->Unit(benchmark::kMillisecond);

void BM_AirPlainTextAnchor(benchmark::State& state)
{
    readPlainText(state, LargestAir);
}
BENCHMARK(BM_AirPlainTextAnchor)->Unit(benchmark::kMillisecond);

void BM_StageNodes(benchmark::State& state)
{
    readWithNodes(state, MCodeFile::StageFile, LargestStage);
}
BENCHMARK(BM_StageNodes)->Unit(benchmark::kMillisecond);

void BM_StagePlainTextAnchor(benchmark::State& state)
{
    readPlainText(state, LargestStage);
}
BENCHMARK(BM_StagePlainTextAnchor)->Unit(benchmark::kMillisecond);

// 2,000 animations of three frames that repeat one collision box.
QString repeatedBoxes()
{
    QString text;
    for (int a = 0; a < 2000; ++a) {
        text += QStringLiteral("[Begin Action %1]\n").arg(a);
        for (int f = 0; f < 3; ++f)
            text += QStringLiteral("Clsn2: 1\n  Clsn2[0] = -10, -20, 10, 0\n%1,%2, 0,0, 5\n").arg(a).arg(f);
    }
    return text;
}

void BM_AirOptimize2000(benchmark::State& state)
{
    const QString text = repeatedBoxes();
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new AirDocument(MCodeFile::AnimationFile);
        auto* animations = new MAnimations(doc);
        doc->registerNodeFile(animations, KV::CodeNode::Animation, 0);
        doc->fromString(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(animations->optimize());
        state.PauseTiming();
        animations->release();
        doc->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AirOptimize2000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The edits the optimisation makes, in a plain QTextDocument as one edit block: each
// action's first list becomes its default list and the two lists after it go.
void BM_AirOptimizeEditsAnchor(benchmark::State& state)
{
    const QString text = repeatedBoxes();
    const int linesPerAction = 10;
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument doc;
        doc.setPlainText(text);
        state.ResumeTiming();
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        // From the last action, so that the lines above keep their numbers.
        for (int first = 1999 * linesPerAction; first >= 0; first -= linesPerAction) {
            for (int list : {7, 4}) {
                cursor.setPosition(doc.findBlockByNumber(first + list).position());
                cursor.setPosition(doc.findBlockByNumber(first + list + 2).position(), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            const QTextBlock header = doc.findBlockByNumber(first + 1);
            cursor.setPosition(header.position());
            cursor.setPosition(header.position() + header.length() - 1, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("Clsn2Default: 1"));
        }
        cursor.endEditBlock();
        benchmark::DoNotOptimize(doc.blockCount());
    }
}
BENCHMARK(BM_AirOptimizeEditsAnchor)->Unit(benchmark::kMillisecond)->Iterations(2);

// A seek as the preview makes it: a reset, then every tick with the controllers' time and
// only the last with its draw records.
void BM_PacmanSeek36000(benchmark::State& state)
{
    auto* doc = new AirDocument(MCodeFile::StageFile);
    doc->fromString(fixture("stages/pacman.def"));
    MBackgroundDef* definition = nullptr;
    QList<MBackgroundControllerDef*> controllers;
    for (KV::CodeNode* n = doc->root().next(); n; n = n->next()) {
        if (n->type() != KV::CodeNode::Group)
            continue;
        if (auto* d = dynamic_cast<MBackgroundDef*>(n))
            definition = definition ? definition : d;
        else if (auto* c = dynamic_cast<MBackgroundControllerDef*>(n))
            controllers << c;
    }
    const unsigned seek = 36000;
    for (auto _ : state) {
        definition->resetPlayback();
        for (unsigned t = 0; t < seek; ++t) {
            const unsigned flags = MBackgroundDef::AdvanceControllers | (t + 1 == seek ? unsigned(MBackgroundDef::FillRecords) : 0u);
            definition->playOneTick(QPointF(1, 1), QPointF(), QPointF(), 1, 320, flags, controllers);
        }
        benchmark::DoNotOptimize(definition->elements().first()->playback.record.position);
    }
    doc->release();
}
BENCHMARK(BM_PacmanSeek36000)->Unit(benchmark::kMillisecond);

// What the seek cannot do without: one offset step per element and tick.
void BM_SeekArithmeticAnchor(benchmark::State& state)
{
    QVector<QPointF> offsets(21);
    const QPointF velocity(-1.2, 0.6);
    for (auto _ : state) {
        for (unsigned t = 0; t < 36000; ++t) {
            for (QPointF& offset : offsets)
                offset += velocity;
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(offsets.data());
    }
}
BENCHMARK(BM_SeekArithmeticAnchor)->Unit(benchmark::kMillisecond);

} // namespace
