// The one main of kvbench; every <topic>_bench.cpp only registers benchmarks.
#include "kv/core/progressivedeleter.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks' application is never destroyed, so what their closed archives queued
    // would be deleted among the static destructors, after parts of Qt it needs (textures,
    // thread storage) are gone: it goes now.
    KV::ProgressiveDeleter::deleteAll();
    return 0;
}
