// Lookups of keys that a grouped map does not hold (every sprite, sound and state lookup of
// a missing item), from 100 to 10,000 items; the anchor scans the same keys in plain C++,
// which is what a map without its index costs.
#include "engine/support/mgroupedmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int Lookups = 64;

void BM_GroupedMapMiss(benchmark::State& state)
{
    const int count = int(state.range(0));
    Engine::MGroupedMap<int> map(unsigned(count), 0);
    for (int i = 0; i < count; ++i)
        map.add(i / 16, i % 16, i);
    int found = 0;
    for (auto _ : state) {
        for (int i = 0; i < Lookups; ++i)
            found += map.find(100000 + i, i);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Lookups);
}
BENCHMARK(BM_GroupedMapMiss)->Arg(100)->Arg(1000)->Arg(10000);

void BM_PlainScanMiss(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < count; ++i)
        keys.emplace_back(i / 16, i % 16);
    long found = 0;
    for (auto _ : state) {
        for (int i = 0; i < Lookups; ++i)
            found += std::find(keys.begin(), keys.end(), std::make_pair(100000 + i, i)) - keys.begin();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Lookups);
}
BENCHMARK(BM_PlainScanMiss)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
