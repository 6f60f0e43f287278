// CRC-32 identity throughput against zlib's crc32 over the same buffer.
#include "kv/cache/crc.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

// The generator is seeded with 42 on every call, so a given size gives the same bytes to each
// benchmark and in each run, which keeps the CRC timings comparable.
QByteArray randomBytes(int size)
{
    // The buffer starts uninitialized because the loop below writes every byte before anything
    // reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

void BM_CRC32(benchmark::State& state)
{
    // The buffer is filled before the loop, so generating random bytes stays out of the timing.
    const QByteArray bytes = randomBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32(bytes.constData(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// zlib inverts at the end; the inversion is one instruction and does not count.
void BM_ZlibCrc32(benchmark::State& state)
{
    const QByteArray bytes = randomBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ~crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_CRC64(benchmark::State& state)
{
    const QByteArray bytes = randomBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC64(bytes.constData(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// The sizes are 1 KiB and 1 MiB (1 << 20 = 1048576).
BENCHMARK(BM_CRC32)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_CRC64)->Arg(1 << 20);
