// Decoding speed of the sprite pixel codecs on real sprites, against memcpy of the same
// decoded size.
#include "kv/image/pcx.h"
#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Sprite
{
    int width;
    int height;
    QByteArray data;
};

// The sprites of one compression code of a version 2 archive in the fixtures.
std::vector<Sprite> spritesOf(const char* file, int compression)
{
    QFile f(QString(KV_FIXTURES_DIR "/") + file);
    std::vector<Sprite> sprites;
    if (!f.open(QIODevice::ReadOnly))
        return sprites;
    const QByteArray sff = f.readAll();
    auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(sff.constData() + at); };
    auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(sff.constData() + at); };
    for (quint32 i = 0; i < u32(40); ++i) {
        const qint64 node = u32(36) + 28 * qint64(i);
        const qint64 length = u32(node + 20);
        if (quint8(sff[int(node + 14)]) != compression || length <= 4)
            continue;
        const qint64 offset = (u16(node + 26) & 1 ? u32(60) : u32(52)) + u32(node + 16);
        sprites.push_back({u16(node + 4), u16(node + 6), sff.mid(int(offset + 4), int(length - 4))});
    }
    return sprites;
}

// The PCX sprites of a version 1 archive in the fixtures (linked ones have no data).
std::vector<Sprite> pcxSpritesOf(const char* file)
{
    QFile f(QString(KV_FIXTURES_DIR "/") + file);
    std::vector<Sprite> sprites;
    if (!f.open(QIODevice::ReadOnly))
        return sprites;
    const QByteArray sff = f.readAll();
    auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(sff.constData() + at); };
    auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(sff.constData() + at); };
    qint64 next = u32(24);
    for (quint32 i = 0; i < u32(20) && next + 32 <= sff.size(); ++i) {
        const qint64 length = u32(next + 4);
        const qint64 data = next + 32;
        if (length > 128 && data + length <= sff.size())
            sprites.push_back({u16(data + 8) - u16(data + 4) + 1, u16(data + 10) - u16(data + 6) + 1,
                               sff.mid(int(data), int(length))});
        next = u32(next);
    }
    return sprites;
}

const std::vector<Sprite>& cached(int which)
{
    static const std::vector<Sprite> sets[] = {spritesOf("chars/ryuu/ryuu.sff", 2),
                                               spritesOf("chars/ryuu/ryuu.sff", 4),
                                               spritesOf("chars/sonic/sonic.sff", 10),
                                               pcxSpritesOf("chars/raptor/raptor.sff")};
    return sets[which];
}

bool decodeOne(int which, QImage& image, QByteArray& data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    switch (which) {
    case 0:
        return KV::loadRLE8(image, &buffer);
    case 1:
        return KV::loadLZ5(image, &buffer);
    case 2:
        return KV::loadPNG(image, &buffer);
    default:
        return KV::loadPCX(image, &buffer, nullptr);
    }
}

void setPixelRate(benchmark::State& state, const std::vector<Sprite>& sprites)
{
    double pixels = 0;
    for (const Sprite& s : sprites)
        pixels += double(s.width) * s.height;
    state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sprites"] = double(sprites.size());
}

void BM_SpriteDecode(benchmark::State& state)
{
    const int which = int(state.range(0));
    std::vector<Sprite> sprites = cached(which);
    if (sprites.empty()) {
        state.SkipWithError("no sprites found in the fixtures");
        return;
    }
    std::vector<QImage> images;
    for (const Sprite& s : sprites)
        images.emplace_back(s.width, s.height, QImage::Format_Indexed8);
    for (auto _ : state) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const bool ok = decodeOne(which, images[i], sprites[i].data);
            benchmark::DoNotOptimize(ok);
        }
    }
    setPixelRate(state, sprites);
}

// memcpy of each sprite's decoded bytes: the ceiling for any decoder.
void BM_SpriteMemcpy(benchmark::State& state)
{
    const std::vector<Sprite>& sprites = cached(int(state.range(0)));
    std::vector<QByteArray> from, to;
    for (const Sprite& s : sprites) {
        from.emplace_back(s.width * s.height, 'x');
        to.emplace_back(s.width * s.height, 0);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); ++i) {
            std::memcpy(to[i].data(), from[i].constData(), size_t(from[i].size()));
            benchmark::ClobberMemory();
        }
    }
    setPixelRate(state, sprites);
}

} // namespace

// 0: RLE8 (ryuu), 1: LZ5 (ryuu), 2: PNG8 (sonic), 3: PCX (raptor, version 1)
BENCHMARK(BM_SpriteDecode)->ArgName("codec")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteMemcpy)->ArgName("codec")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
