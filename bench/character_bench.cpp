// Loading a character into the emulator (DEF, commands, constants, states, sprites,
// animations, palettes; sound off) against its anchor, reading the same files' bytes.
#include "common/benchgame.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both benchmarks index this table, so a load and its anchor always work on the same character.
struct BenchCharacter
{
    // The text "corpus" selects the corpus folder in benchSetPath, and any other text selects the
    // content folder.
    const char* set;
    // Relative to the set's folder. It ends in a slash and is passed to loadCharacter in that
    // form.
    const char* folder;
    const char* def;
};

// The benchmark argument is the index here, so the DenseRange(0, 2) registrations must change
// together with the number of entries.
const BenchCharacter s_characters[3] = {
    {"content", "chars/raptor/", "raptor.def"},
    {"content", "chars/ryuu/", "ryuu.def"},
    {"corpus", "chars/2002_rugal/", "2002_rugal.def"},
};

void BM_CharacterLoad(benchmark::State& state)
{
    const BenchCharacter& c = s_characters[state.range(0)];
    // Built before the loop, so linking the game folder and starting the game system are not
    // timed.
    BenchGame game(c.set);
    if (!game.started()) {
        state.SkipWithError("game system did not start");
        return;
    }
    for (auto _ : state) {
        Engine::MCharacterData* data = Engine::g_system->loadCharacter(c.folder, c.def);
        if (!data) {
            state.SkipWithError("character did not load");
            return;
        }
        // The release sits inside the timed loop, so its cost is part of the reported load time.
        data->release();
    }
    state.SetLabel(c.def);
}

// The anchor: every byte of the character's folder read into memory.
void BM_CharacterReadBytes(benchmark::State& state)
{
    const BenchCharacter& c = s_characters[state.range(0)];
    const QString folder = benchSetPath(c.set) + "/" + c.folder;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Restarted on each pass, so that after the loop it holds the size of one pass, which is
        // then multiplied by the iterations: 3 passes over 2 MB report 6 MB.
        bytes = 0;
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened adds nothing to the sum and does not stop the run.
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
    state.SetLabel(c.def);
}

} // namespace

BENCHMARK(BM_CharacterLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterReadBytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
