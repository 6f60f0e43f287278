#include "spritedecoders.h"

#include "kv/image/pixelcodecs.h"

#include <QByteArray>
#include <QImage>

#include <cstring>

namespace Engine {

namespace {

using SpanCore = KV::SpanDecoding (*)(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t);

bool decodeExactly(SpanCore core, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputLength)
{
    if ((!input && inputLength) || (!output && outputLength))
        return false;
    const KV::SpanDecoding decoded = core(static_cast<const std::uint8_t*>(input), inputLength,
                                          static_cast<std::uint8_t*>(output), outputLength);
    return decoded.intact && decoded.taken == inputLength && decoded.written == outputLength;
}

// The image in the one format of its depth: Indexed8, RGB32 or ARGB32.
QImage canonicalPNG(const QImage& image)
{
    switch (pngDepth(image)) {
    case 8: return image.convertToFormat(QImage::Format_Indexed8);
    case 24: return image.convertToFormat(QImage::Format_RGB32);
    case 32: return image.convertToFormat(QImage::Format_ARGB32);
    default: return QImage();
    }
}

} // namespace

bool loadRLE8(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return decodeExactly(KV::decodeRLE8Span, input, inputLength, output, outputLength);
}

bool loadRLE5(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return decodeExactly(KV::decodeRLE5Span, input, inputLength, output, outputLength);
}

bool loadLZ5(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return decodeExactly(KV::decodeLZ5Span, input, inputLength, output, outputLength);
}

bool loadPNG(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength,
             unsigned depth)
{
    if (!input || inputLength > std::uint32_t(INT32_MAX))
        return false;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(input), int(inputLength), "PNG"))
        return false;
    if (pngDepth(image) != depth || pngDecodedSize(image) > outputLength || !output)
        return false;
    convertPNG(image, output);
    return true;
}

bool loadPNG8(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return loadPNG(input, inputLength, output, outputLength, 8);
}

bool loadPNG24(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return loadPNG(input, inputLength, output, outputLength, 24);
}

bool loadPNG32(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength)
{
    return loadPNG(input, inputLength, output, outputLength, 32);
}

DecompressFunction decompressFunction(unsigned kind)
{
    static const DecompressFunction table[6] = {loadRLE8, loadRLE5, loadLZ5, loadPNG8, loadPNG24, loadPNG32};
    return kind >= 2 && kind <= 7 ? table[kind - 2] : nullptr;
}

unsigned pngDepth(const QImage& image)
{
    if (image.isNull())
        return 0;
    // Qt gives palette PNGs of 1 bit as Mono and opaque ones at depth 32: the format tells.
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 8;
    default: return image.hasAlphaChannel() ? 32 : 24;
    }
}

std::uint64_t pngDecodedSize(const QImage& image)
{
    return std::uint64_t(image.width()) * std::uint64_t(image.height()) * pngDepth(image) / 8;
}

void convertPNG(const QImage& source, void* output)
{
    const QImage image = canonicalPNG(source);
    auto* out = static_cast<std::uint8_t*>(output);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        if (image.format() == QImage::Format_Indexed8) {
            std::memcpy(out, image.constScanLine(y), std::size_t(w));
            out += w;
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool alpha = image.format() == QImage::Format_ARGB32;
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const unsigned a = alpha ? unsigned(qAlpha(c)) : 255u;
            *out++ = std::uint8_t(unsigned(qRed(c)) * a / 255);
            *out++ = std::uint8_t(unsigned(qGreen(c)) * a / 255);
            *out++ = std::uint8_t(unsigned(qBlue(c)) * a / 255);
            if (alpha)
                *out++ = std::uint8_t(a);
        }
    }
}

} // namespace Engine
