// Decoding speed of the sprite pixel codecs on real sprites, against memcpy of the same
// decoded size.
#include "common/benchpaths.h"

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

// One compressed sprite and its decoded size. The data is what the decoder reads: the whole PCX
// file, or a version 2 block without its first 4 bytes.
struct Sprite
{
    int width;
    int height;
    QByteArray data;
};

// A fixture file's bytes with little-endian field reads (empty when it is missing).
struct FixtureBytes
{
    explicit FixtureBytes(const char* file)
    {
        QFile f(BenchPaths::contentPath(QLatin1String(file)));
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    // A read past the end gives 0, so a missing file yields a sprite count of 0 and the loops over
    // it do not run.
    quint32 u32(qint64 at) const { return at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0; }
    quint16 u16(qint64 at) const { return at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.constData() + at) : 0; }

    QByteArray bytes;
};

// The sprites of one compression code of a version 2 archive in the fixtures.
std::vector<Sprite> spritesOf(const char* file, int compression)
{
    const FixtureBytes sff(file);
    std::vector<Sprite> sprites;
    for (quint32 i = 0; i < sff.u32(40); ++i) {
        // Nodes are 28 bytes apart from the table start stored at 36, so node 3 lies 84 bytes in.
        const qint64 node = sff.u32(36) + 28 * qint64(i);
        const qint64 length = sff.u32(node + 20);
        if (quint8(sff.bytes[int(node + 14)]) != compression || length <= 4)
            continue;
        // Bit 0 of the node's flags picks the data block its offset counts from: the one at 60
        // when set, the one at 52 when clear.
        const qint64 offset = (sff.u16(node + 26) & 1 ? sff.u32(60) : sff.u32(52)) + sff.u32(node + 16);
        // The first 4 bytes of the block are not part of the compressed stream; a length of 104
        // leaves 100 bytes.
        sprites.push_back({sff.u16(node + 4), sff.u16(node + 6), sff.bytes.mid(int(offset + 4), int(length - 4))});
    }
    return sprites;
}

// The PCX sprites of a version 1 archive in the fixtures (linked ones have no data).
std::vector<Sprite> pcxSpritesOf(const char* file)
{
    const FixtureBytes sff(file);
    std::vector<Sprite> sprites;
    // The sprites form a chain: a 32-byte header holds the position of the next one, then the data
    // length. The stored count limits the walk, so a chain that loops back still ends.
    qint64 next = sff.u32(24);
    for (quint32 i = 0; i < sff.u32(20) && next + 32 <= sff.bytes.size(); ++i) {
        const qint64 length = sff.u32(next + 4);
        const qint64 data = next + 32;
        // A PCX header takes 128 bytes, so a shorter block has no picture. Its corner coordinates
        // are inclusive, hence the + 1: columns 0 to 31 make a width of 32.
        if (length > 128 && data + length <= sff.bytes.size())
            sprites.push_back({sff.u16(data + 8) - sff.u16(data + 4) + 1, sff.u16(data + 10) - sff.u16(data + 6) + 1,
                               sff.bytes.mid(int(data), int(length))});
        next = sff.u32(next);
    }
    return sprites;
}

// The first call loads the four sets and later calls reuse them, so file reading stays out of the
// timed loops. The index must be 0 to 3 and its order must match the switch in decodeOne().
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
    // A new buffer starts at position 0, so the same data can be decoded again on the next pass.
    // QBuffer wants a non-const array, which is why data is not const.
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

// Reports megapixels per second from the pixels of one pass: 2 million pixels in 4 ms read as 500.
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
    // A copy, because decodeOne() needs data it may alter and the cached sets are const.
    std::vector<Sprite> sprites = cached(which);
    if (sprites.empty()) {
        state.SkipWithError("no sprites found in the fixtures");
        return;
    }
    // The target images are allocated before timing starts, at the size and 8-bit format of the
    // sprites.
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
        // One byte per pixel, as in the decoded 8-bit images. Filling both sides here touches
        // their memory before the timed copies.
        from.emplace_back(s.width * s.height, 'x');
        to.emplace_back(s.width * s.height, 0);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); ++i) {
            std::memcpy(to[i].data(), from[i].constData(), size_t(from[i].size()));
            // Makes the copied bytes count as read, so the compiler cannot drop the copies.
            benchmark::ClobberMemory();
        }
    }
    setPixelRate(state, sprites);
}

} // namespace

// 0: RLE8 (ryuu), 1: LZ5 (ryuu), 2: PNG8 (sonic), 3: PCX (raptor, version 1)
BENCHMARK(BM_SpriteDecode)->ArgName("codec")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// The same arguments as the decoder runs, so row n here is the ceiling for codec n there.
BENCHMARK(BM_SpriteMemcpy)->ArgName("codec")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
