// Stream-cache insert and identity look-up; look-up cost should not grow with the number
// of items in the cache.
#include "kv/cache/crc.h"
#include "kv/cache/streamcache.h"

#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using KV::StreamCache;

// A palette-sized blob that differs from every other index.
QByteArray blob(int index)
{
    QByteArray bytes(1024, char(index * 31));
    std::memcpy(bytes.data(), &index, sizeof index);
    return bytes;
}

struct FilledCache {
    StreamCache* cache;
    std::vector<StreamCache::Item*> items;

    FilledCache(StreamCache::Type type, int count)
        : cache(StreamCache::instance(nullptr, type))
    {
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            StreamCache::Item* item = cache->addItem(QVariant());
            item->setData(blob(i), 0, nullptr, 0);
            items.push_back(item);
        }
    }
    ~FilledCache()
    {
        cache->clear();
        cache->release();
    }
};

void BM_StreamCacheInsert(benchmark::State& state)
{
    const auto type = StreamCache::Type(state.range(0));
    const int count = 10000;
    for (auto _ : state) {
        FilledCache filled(type, count);
        benchmark::DoNotOptimize(filled.items.back());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Finding an existing blob and missing a new one, in a cache of range(1) items.
void BM_StreamCacheFind(benchmark::State& state)
{
    const auto type = StreamCache::Type(state.range(0));
    const int count = int(state.range(1));
    FilledCache filled(type, count);
    const QByteArray present = blob(count / 2);
    const QByteArray absent = blob(count + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.cache->find(present, nullptr));
        benchmark::DoNotOptimize(filled.cache->find(absent, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

BENCHMARK(BM_StreamCacheInsert)->Arg(StreamCache::Memory)->Arg(StreamCache::Disk)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCacheFind)
    ->ArgsProduct({{StreamCache::Memory, StreamCache::Disk}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);
