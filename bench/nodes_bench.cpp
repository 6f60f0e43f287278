// Engine nodes on a real state file: lookups by key, rewriting a value line, writing a new
// controller block into a definition (and undoing it).
#include "common/benchpaths.h"

#include "kv/code/codedocument.h"
#include "parser/mcodefile.h"
#include "nodes/mgroupdef.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"

#include "kv/script/luastate.h"
#include "kv/script/scriptclasses.h"

#include <QFile>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

// The process-wide parser, whose registry the nodes read, with the source tree's descriptor.
MCodeFile* nodeParser()
{
    MCodeFile* parser = MCodeFile::instance();
    parser->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    return parser;
}

class NodeDocument : public KV::CodeDocument
{
public:
    explicit NodeDocument(const QString& text) : KV::CodeDocument(MCodeFile::StateFile)
    {
        setOption(QStringLiteral("highlightCode"), true);
        setOption(QStringLiteral("parseCode"), true);
        setOption(QStringLiteral("modelCode"), true);
        setParser(nodeParser());
        setVersion(0x02000000);
        fromString(text);
    }
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }

    template <class T>
    T* first() const
    {
        for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
            if (auto* node = dynamic_cast<T*>(nodeInBlock(b)))
                return node;
        }
        return nullptr;
    }
};

QString commonStates()
{
    QFile file(BenchPaths::contentPath(QStringLiteral("data/common1.cns")));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

// The line in force of a key that is written first among 1000 lines of its block.
void BM_NodeLookupLastOfKey(benchmark::State& state)
{
    QString text = QStringLiteral("[Data]\npower = 3000\n");
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("life = %1\n").arg(i);
    NodeDocument doc(text);
    const MGroup* data = doc.first<MGroup>();
    const quint32 power = MValue::strToKey(QStringLiteral("power"));
    for (auto _ : state)
        benchmark::DoNotOptimize(data->valueFromKeyInt(power));
}
BENCHMARK(BM_NodeLookupLastOfKey);

void BM_NodeRewriteValue(benchmark::State& state)
{
    NodeDocument doc(commonStates());
    const MGroupDef* def = doc.first<MGroupDef>();
    const quint32 key = MValue::strToKey(QStringLiteral("value"));
    if (!def || def->subGroups().isEmpty() || !def->subGroups().first()->valueFromKeyInt(key)) {
        state.SkipWithError("the first controller has no value line");
        return;
    }
    int value = 0;
    for (auto _ : state)
        def->subGroups().first()->valueFromKeyInt(key)->setValue(++value % 100);
}
BENCHMARK(BM_NodeRewriteValue);

void BM_NodeAddControllerAndUndo(benchmark::State& state)
{
    NodeDocument doc(commonStates());
    MGroupDef* def = doc.first<MGroupDef>();
    if (!def) {
        state.SkipWithError("no definition");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(def->addGroup(QStringLiteral("bench"), QStringLiteral("ChangeState")));
        doc.undo();
    }
}
BENCHMARK(BM_NodeAddControllerAndUndo);

// 100,000 reads of a value through a guarded ValueCode handle (a class of two bases),
// against as many reads of a field of a plain Lua table: the cost of the handle's guard,
// member lookup and call thunk.
void runValueReads(benchmark::State& state, bool handle)
{
    NodeDocument doc(QStringLiteral("[Data]\nlife = 1000\n"));
    KV::ValueCode* life = doc.first<KV::ValueCode>();
    if (!life) {
        state.SkipWithError("no value line");
        return;
    }
    KV::LuaState lua;
    lua.openLibraries();
    KV::LuaTable kv = lua.globals().table("KV");
    KV::registerScriptClasses(kv);
    lua.globals().set("life", life);
    lua.run(handle ? "v = life" : "v = {value = 1000}");
    lua.run("function step() local x for i = 1, 100000 do x = v.value end return x end");
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call("step").valid);
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_LuaGuardedValueReads(benchmark::State& state)
{
    runValueReads(state, true);
}
BENCHMARK(BM_LuaGuardedValueReads)->Unit(benchmark::kMillisecond);

void BM_LuaPlainTableReads(benchmark::State& state)
{
    runValueReads(state, false);
}
BENCHMARK(BM_LuaPlainTableReads)->Unit(benchmark::kMillisecond);

} // namespace
