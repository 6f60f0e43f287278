// Compiling a character's state files into postfix programs, against the definition-file
// parser's full parse of the same texts.
#include "common/benchpaths.h"
#include "content/statefile.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mstatedef.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The loader's order: st, st1, st2, the command file, stcommon.
const char* const RaohStateFiles[] = {"AI/SeikimatuHasya.cns", "AI/hokuto.cns", "arcana.cns", "AI/raoh.cmd",
                                      "Scommon.cns"};

// Numbers a command by its position in the list. With duplicate names the first match wins, yet
// the later one still takes a place: in a, b, a, c the label a gives 0 and c gives 3. The
// comparison is case-sensitive, and an unknown label gives -1.
class CommandContext : public Engine::MExecContextInfo
{
public:
    int commandNumber(const char* label) const override
    {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i] == label)
                return int(i);
        }
        return -1;
    }
    std::vector<std::string> commands;
};

QByteArray readFixture(const char* name)
{
    QFile file(BenchPaths::corpusPath(QStringLiteral("chars/RAOH/") + QString::fromLatin1(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Keeps the file's bytes beside the text read from them. Moving this into the vector moves the
// array's handle, not its heap block, so the address passed to MFile::open stays valid; the byte
// sizes also feed the throughput.
struct LoadedText
{
    QByteArray bytes;
    std::unique_ptr<Engine::MTextFile> text;
};

std::vector<LoadedText> loadRaoh()
{
    std::vector<LoadedText> texts;
    for (const char* name : RaohStateFiles) {
        LoadedText loaded{readFixture(name), std::make_unique<Engine::MTextFile>()};
        Engine::MFile file;
        file.open(loaded.bytes.data(), std::size_t(loaded.bytes.size()), false);
        loaded.text->load(file, Engine::MTextFile::KeepRawLines);
        texts.push_back(std::move(loaded));
    }
    return texts;
}

void ignoreErrors(const char*) {}

void BM_CompileRaohStates(benchmark::State& state)
{
    std::vector<LoadedText> texts = loadRaoh();
    CommandContext context;
    context.version = 0x00041420u;
    // Index 3 is the command file's place in RaohStateFiles, so reordering that array means
    // changing this too. The names must be collected before the first compile, because
    // commandNumber() answers from them.
    Engine::MTextFile& cmd = *texts[3].text;
    cmd.setCurrentSection(-1);
    while (cmd.nextSection("command")) {
        char name[256];
        // A section without a quoted name adds nothing and so takes no number.
        if (cmd.parameterValueAsQuotedString("name", name, sizeof name, false))
            context.commands.emplace_back(name);
    }
    // Discards the compiler's error reports while the loop runs; the pointer is cleared again
    // afterwards.
    Engine::g_stateBindings.error = ignoreErrors;
    std::int64_t bytes = 0;
    for (const LoadedText& text : texts)
        bytes += text.bytes.size();
    for (auto _ : state) {
        // A fresh map in each iteration, so that no compile meets definitions left by the one
        // before. The files of one iteration share it.
        Engine::MStateDefMap map(512, 0);
        for (std::size_t i = 0; i < texts.size(); ++i)
            Engine::parseStateDefs(&context, &map, texts[i].text.get(), RaohStateFiles[i]);
        benchmark::DoNotOptimize(map.count());
        // Destroying the definitions is kept out of the time. The walk goes over capacity, not
        // count, and skips unused slots. The map's own destructor runs after timing resumes and is
        // counted.
        state.PauseTiming();
        for (unsigned i = 0; i < map.capacity(); ++i) {
            if (map.slotAt(int(i))->used)
                map.itemAt(int(i))->destroy();
        }
        state.ResumeTiming();
    }
    Engine::g_stateBindings.error = nullptr;
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_CompileRaohStates)->Unit(benchmark::kMillisecond);

// The anchor: the definition-file parser's full parse of the same files as code documents.
void BM_ParseRaohStatesDocuments(benchmark::State& state)
{
    std::vector<QString> texts;
    std::int64_t bytes = 0;
    for (const char* name : RaohStateFiles) {
        const QByteArray data = readFixture(name);
        // Counted in file bytes before the conversion to UTF-16, so this rate compares directly
        // with that of BM_CompileRaohStates.
        bytes += data.size();
        texts.push_back(QString::fromLatin1(data));
    }
    for (auto _ : state) {
        for (const QString& text : texts) {
            auto* document = new StateFile::Document;
            document->fromString(text);
            benchmark::DoNotOptimize(document->root().childCount());
            // Only the release is untimed; constructing the document is part of the measured
            // parse.
            state.PauseTiming();
            document->release();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_ParseRaohStatesDocuments)->Unit(benchmark::kMillisecond);

} // namespace
