// The emulator's AIR reader on the largest AIR of the fixture sets (2002_rugal.air), against
// loading the same bytes as definition text, which every parse needs first. Then the
// animation share of a frame: 64 states ticked and their boxes tested pair by pair, against
// the 16.7 ms frame budget.
#include "common/benchpaths.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Reads one AIR file into memory and times successive uses of its bytes: loading them as text,
// parsing that text into animations, and playing 64 states of the parsed set. Reading the file
// stays outside the timed loops, and a failed load or parse is reported as a skipped benchmark.
// The parse benchmark loads the text afresh in each iteration, so the parser's own share is its
// time less that of the text load.
QByteArray largestAir()
{
    QFile file(BenchPaths::corpusPath(QStringLiteral("chars/2002_rugal/2002_rugal.air")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The load is not tried when the open fails, and either failure gives false.
bool loadText(QByteArray& bytes, Engine::MTextFile& text)
{
    Engine::MFile file;
    return file.open(bytes.data(), std::size_t(bytes.size()), false) && text.load(file, Engine::MTextFile::KeepNothing);
}

void BM_AirTextLoad(benchmark::State& state)
{
    QByteArray bytes = largestAir();
    for (auto _ : state) {
        Engine::MTextFile text;
        if (bytes.isEmpty() || !loadText(bytes, text))
            state.SkipWithError("no AIR");
        benchmark::DoNotOptimize(text.lineCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_AirTextLoad)->Unit(benchmark::kMicrosecond);

void BM_AirParse(benchmark::State& state)
{
    QByteArray bytes = largestAir();
    for (auto _ : state) {
        Engine::MTextFile text;
        if (!loadText(bytes, text) || !Engine::MAnimations::parse(&text, false, nullptr))
            state.SkipWithError("no AIR");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_AirParse)->Unit(benchmark::kMicrosecond);

void BM_AnimationFrame(benchmark::State& state)
{
    QByteArray bytes = largestAir();
    Engine::MTextFile text;
    std::unique_ptr<Engine::MAnimations> set;
    if (loadText(bytes, text))
        set = Engine::MAnimations::parse(&text, false, nullptr);
    // The code below dereferences the set, and a benchmark may return before its loop has run only
    // if it has reported an error.
    if (!set) {
        state.SkipWithError("no AIR");
        return;
    }
    // 64 players on the first actions of the set.
    std::vector<Engine::MAnimationState> players(64, Engine::MAnimationState(set.get(), nullptr, nullptr));
    // Slots wrap round when the set has fewer than 64 actions: with 50, player 53 starts on slot
    // 3.
    for (int i = 0; i < 64; ++i)
        players[i].change(set->slotAt(int(unsigned(i) % set->count()))->number, false);
    int hits = 0;
    for (auto _ : state) {
        for (Engine::MAnimationState& p : players)
            p.tick();
        // Visits each pair once, 64 * 63 / 2 = 2,016 a frame, testing the earlier player's clsn1
        // against the later one's clsn2 and not the reverse.
        for (std::size_t a = 0; a < players.size(); ++a) {
            for (std::size_t b = a + 1; b < players.size(); ++b) {
                const Engine::MAnimElement* ea = players[a].element;
                const Engine::MAnimElement* eb = players[b].element;
                if (ea && eb)
                    hits += Engine::MCLSNs::isColliding(false, ea->clsn1, true, eb->clsn2, {40, 0, 0});
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

} // namespace
