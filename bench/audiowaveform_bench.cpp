// Recomputing the waveform's columns as the view scrolls, for sounds of two lengths at three
// zoom levels: the cost follows the view width, not the sound's length. Taking a new sample
// (its summary is made once, over every frame) is measured apart. The anchor copies the
// 60-second sound's bytes once, the least any pass over every frame costs.
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"

#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr unsigned Rate = 44100;
constexpr unsigned Width = 1000;

KV::SoundSample stereo(unsigned seconds)
{
    KV::SoundSample s;
    s.info = {2, 16, Rate, seconds * Rate};
    s.data.resize(int(s.info.numSamples * 4));
    for (unsigned i = 0; i < s.info.numSamples * 2; ++i)
        qToLittleEndian<qint16>(qint16(16000 * std::sin(i * 0.0137) + (i * 7919 % 4001) - 2000),
                                s.data.data() + 2 * i);
    return s;
}

// Zoom 0 fits the whole sound to the width; 1 and 2 show 20 and 1 frames a pixel.
double zoom(int level, unsigned frames)
{
    const double zooms[] = {double(Width) / frames, 0.05, 1.0};
    return zooms[level];
}

void BM_WaveformScroll(benchmark::State& state)
{
    const unsigned seconds = unsigned(state.range(0));
    KV::AudioData data;
    data.setSample(stereo(seconds));
    KV::AudioWaveform waveform(data);
    waveform.setScreenWidth(Width);
    waveform.setPixelsPerSample(zoom(int(state.range(1)), data.frameCount()));
    unsigned offset = 0;
    for (auto _ : state) {
        offset = offset ? 0 : 1;
        waveform.setOffset(offset);
        benchmark::DoNotOptimize(waveform.columnCount());
    }
    state.counters["columns"] = waveform.columnCount();
    state.counters["frames/column"] = waveform.samplesPerPixel();
}
BENCHMARK(BM_WaveformScroll)
    ->ArgNames({"seconds", "zoom"})
    ->ArgsProduct({{6, 60}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

void BM_WaveformAnchorCopy(benchmark::State& state)
{
    const KV::SoundSample sample = stereo(60);
    QByteArray copy(sample.data.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), sample.data.constData(), size_t(sample.data.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sample.data.size());
}
BENCHMARK(BM_WaveformAnchorCopy)->Unit(benchmark::kMicrosecond);

void BM_WaveformNewSample(benchmark::State& state)
{
    KV::AudioData data;
    const KV::SoundSample sample = stereo(unsigned(state.range(0)));
    KV::AudioWaveform waveform(data);
    waveform.setScreenWidth(Width);
    waveform.setPixelsPerSample(double(Width) / sample.info.numSamples);
    for (auto _ : state) {
        data.setSample(sample);
        benchmark::DoNotOptimize(waveform.columnCount());
    }
    state.SetBytesProcessed(state.iterations() * sample.data.size());
}
BENCHMARK(BM_WaveformNewSample)->ArgName("seconds")->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
