/*
 * Runs image decoders over damaged data to see that they survive it. Small adapters give the
 * sprite codecs and the file loaders one signature, taking bytes and returning success. hammer()
 * then feeds such a decoder cut, altered and random versions of a valid stream. The streams come
 * from the matching encoders, from a handmade byte sequence and from sprites in fixture files.
 * Results are mostly ignored, since damaged data may still decode; only one test requires failure.
 */
#include "image/imagetestutil.h"
#include "support/kvtest.h"
#include "image/sffsprites.h"

#include "kv/image/gifimage.h"
#include "kv/image/imagefile.h"
#include "kv/image/pcx.h"
#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace ImageTest;

// Truncated, mutated and random input for every decoder: nothing may crash or touch memory
// outside the input and the image (the tests run under AddressSanitizer).
namespace {

using Decoder = std::function<bool(QByteArray&)>;

// The caller fixes the image size beforehand, as the size is not taken from the data here. The
// bytes are passed as a non-const reference because QBuffer wants a pointer to the array.
bool sprite(bool (*decoder)(QImage&, QIODevice*), QByteArray& data, int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decoder(image, &buffer);
}

bool file(const char* format, QByteArray& data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    return KV::loadImage(&buffer, format, image);
}

QByteArray encoded(const char* format, const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    KV::saveImage(&buffer, format, image);
    return out;
}

QByteArray encodedSprite(bool (*encoder)(const QImage&, QIODevice*), const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    encoder(image, &buffer);
    return out;
}

// Binds the third argument so that the function fits the two-argument encoder type of
// encodedSprite().
bool saveLZ5(const QImage& image, QIODevice* device)
{
    return KV::saveLZ5(image, device, true);
}

// An exactly sized copy, so that a read past its end is caught.
bool feed(const Decoder& decode, const QByteArray& bytes)
{
    QByteArray copy(bytes.constData(), bytes.size());
    return decode(copy);
}

// The valid data must not be empty: the mutation loop takes a remainder by its size.
void hammer(const char* name, const Decoder& decode, const QByteArray& valid, bool truncationFails)
{
    // Long input is cut at about 150 places instead of at every byte. 1000 bytes give a step of 6
    // and 167 cuts; below 300 bytes the step is 1.
    const int step = std::max(1, valid.size() / 150);
    for (int n = 0; n < valid.size(); n += step) {
        const bool ok = feed(decode, valid.left(n));
        // The empty input at n = 0 is fed as well, but its result is not checked.
        if (truncationFails && n > 0)
            EXPECT_FALSE(ok) << name << " cut at " << n;
    }
    // A fixed seed makes a failing trial repeatable.
    std::mt19937 rng(42);
    for (int trial = 0; trial < 200; ++trial) {
        QByteArray mutated = valid;
        // Between 1 and 8 bytes are overwritten, depending on the trial; one position may be hit
        // twice.
        for (int k = 0; k < 1 + trial % 8; ++k)
            mutated[int(rng() % mutated.size())] = char(rng());
        feed(decode, mutated);
        QByteArray noise(int(rng() % 600), 0);
        for (char& c : noise)
            c = char(rng());
        feed(decode, noise);
        // The valid start lets a decoder get past its header checks, so that the noise reaches the
        // code behind them.
        feed(decode, valid.left(128) + noise);
    }
}

} // namespace

TEST(DecoderFuzz, SpriteCodecs)
{
    const QImage image = randomSprite(37, 23, 32, 11);
    const int w = image.width(), h = image.height();
    hammer("RLE8", [&](QByteArray& d) { return sprite(KV::loadRLE8, d, w, h); },
           encodedSprite(KV::saveRLE8, image), false);
    hammer("LZ5", [&](QByteArray& d) { return sprite(KV::loadLZ5, d, w, h); },
           encodedSprite(saveLZ5, image), false);
    // This stream is written by hand rather than encoded; 40 repeats of the 6 bytes make 240.
    QByteArray rle5 = bytes({3, 0x83, 7, 0x21, 0x45, 0xE2});
    rle5 = rle5.repeated(40);
    hammer("RLE5", [&](QByteArray& d) { return sprite(KV::loadRLE5, d, w, h); }, rle5, false);
}

TEST(DecoderFuzz, RealSpriteStreams)
{
    const QByteArray sff = KVTest::readFile(KVTest::fixturePath("chars/ryuu/ryuu.sff"));
    for (int compression : {2, 4}) {
        const auto sprites = v2Sprites(sff, compression);
        ASSERT_FALSE(sprites.isEmpty());
        // Takes one sprite from the middle of the list. The lambda refers to it by reference,
        // which holds because hammer() is done before the iteration ends.
        const auto& s = sprites[sprites.size() / 2];
        hammer(compression == 2 ? "real RLE8" : "real LZ5",
               [&](QByteArray& d) { return sprite(compression == 2 ? KV::loadRLE8 : KV::loadLZ5, d, s.width, s.height); },
               s.data, false);
    }
}

TEST(DecoderFuzz, PNGSprites)
{
    const QImage image = randomSprite(37, 23, 256, 12);
    // The 1 x 1 target does not match the 37 x 23 picture in the stream, so loadPNG cannot rely on
    // the size of the image it is given.
    hammer("PNG", [&](QByteArray& d) { return sprite(KV::loadPNG, d, 1, 1); },
           encodedSprite(KV::savePNG, image), false);
    const QByteArray sff = KVTest::readFile(KVTest::fixturePath("chars/sonic/sonic.sff"));
    const auto sprites = v2Sprites(sff, 10);
    ASSERT_FALSE(sprites.isEmpty());
    hammer("real PNG", [&](QByteArray& d) { return sprite(KV::loadPNG, d, 1, 1); },
           sprites[sprites.size() / 2].data, false);
}

TEST(DecoderFuzz, ImageFiles)
{
    const QImage indexed = randomSprite(29, 17, 256, 5);
    QImage argb(19, 13, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 200, 30, 128));
    for (const char* format : {"PCX", "BMP", "GIF", "PNG"})
        hammer(format, [&](QByteArray& d) { return file(format, d); }, encoded(format, indexed), false);
    hammer("PCX 32-bit", [&](QByteArray& d) { return file("PCX", d); }, encoded("PCX", argb), false);
}

TEST(DecoderFuzz, TruncatedPCXPixelsFail)
{
    const QImage image = randomSprite(29, 17, 256, 6);
    // The palette is 256 * 3 bytes plus one marker byte, 769 in all. Without it, each shorter cut
    // ends inside the header or the pixels.
    const QByteArray pcx = encoded("PCX", image);
    // Cut inside the pixel data (before the 769 palette bytes): always a failure.
    hammer("PCX pixels", [&](QByteArray& d) { return file("PCX", d); }, pcx.left(pcx.size() - 769), true);
}
