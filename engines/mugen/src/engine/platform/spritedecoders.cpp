/*
 * Turns stored sprite data and whole PCX and PNG files into tightly packed pixel buffers. The
 * memory decoders share one signature, so decompressFunction can hand them out by data kind; the
 * run and LZ ones go through decodeExactly, the PNG ones through one loadPNG. For files, loadImage
 * looks at the first bytes, steps back and passes the file to loadPCX or to the file version of
 * loadPNG. Both PNG paths size their output with pngDecodedSize and fill it with convertPNG, so
 * these two must agree on the depth of each format. The file loaders fill the MImage as their last
 * act, and its buffers then belong to the caller.
 */
#include "spritedecoders.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpalette.h"
#include "engine/support/mmemory.h"
#include "kv/image/pixelcodecs.h"
#include "kv/image/pngreader.h"
#include "kv/image/runlengthdecoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

#include <cstring>
#include <limits>

namespace Engine {

namespace {

using SpanCore = KV::SpanDecoding (*)(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t);

// Runs one of the library's span decoders and turns its report into a plain yes or no. Leftover
// input counts as failure just as a short output does, so a wrong length in the sprite's header
// shows up here.
bool decodeExactly(SpanCore core, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputLength)
{
    // A null pointer passes when its length is 0, so an empty span needs no dummy buffer.
    if ((!input && inputLength) || (!output && outputLength))
        return false;
    const KV::SpanDecoding decoded = core(static_cast<const std::uint8_t*>(input), inputLength,
                                          static_cast<std::uint8_t*>(output), outputLength);
    return decoded.intact && decoded.taken == inputLength && decoded.written == outputLength;
}

// The image in the one format of its depth: Indexed8, RGB32 or ARGB32.
QImage canonicalPNG(const QImage& image)
{
    // Mono images become one index byte a pixel here. A null image has depth 0 and yields a null
    // image, for which convertPNG writes nothing.
    switch (pngDepth(image)) {
    case 8: return image.convertToFormat(QImage::Format_Indexed8);
    case 24: return image.convertToFormat(QImage::Format_RGB32);
    case 32: return image.convertToFormat(QImage::Format_ARGB32);
    default: return QImage();
    }
}

constexpr std::size_t PCXHeaderBytes = 128;
constexpr std::uint8_t PCXPaletteMarker = 12;
constexpr std::size_t PCXPaletteBytes = 768;
// A run packet of two bytes gives at most 63 values.
constexpr std::uint64_t PCXValuesPerByte = 32;

std::uint16_t word(const std::uint8_t* p)
{
    // Low byte first: the bytes 0x3F 0x01 give 319.
    return std::uint16_t(p[0] | p[1] << 8);
}

// The bytes from the file's position to its end, in a block of MMemory; null when empty or
// not readable.
std::uint8_t* readRest(MFile* file, std::size_t& length)
{
    const qint64 rest = file->size() - file->position();
    // Cleared before the early returns, so a null result comes with length 0 and the pair still
    // describes an empty range.
    length = 0;
    if (rest <= 0 || std::uint64_t(rest) > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    auto* data = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(rest)));
    if (!data)
        return nullptr;
    // The length is what was really read, which may be less than the block's size; callers must
    // bound their access by it.
    length = file->read(data, 1, std::size_t(rest));
    return data;
}

// Fills planes line by line, row by row, from the run stream; false when the data end first.
bool decodePCXPlanes(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* pixels, std::uint32_t width,
                     std::uint32_t height, unsigned planes, std::uint32_t bytesPerLine, std::size_t& taken)
{
    // Row, plane and column move with each value and not with each packet, so a run may cross the
    // end of a line or plane. The stream holds a whole line of one plane, then the same line of
    // the next, while the output interleaves the planes: at width 4 with 3 planes, row 1, column
    // 2, plane 1 lands at (1 * 4 + 2) * 3 + 1 = 19.
    const std::uint8_t* const start = p;
    std::uint32_t row = 0;
    unsigned plane = 0;
    std::uint32_t column = 0;
    std::uint8_t value = 0;
    unsigned count = 0;
    while (row < height) {
        if (count == 0) {
            if (p == end)
                return false;
            const std::uint8_t b = *p++;
            // Both top bits set mark a run: the low six bits are its length and the next byte its
            // value, so 0xC5 0x07 gives five sevens. Literal values from 0xC0 up must therefore be
            // stored as runs of one.
            if (b >= 0xC0) {
                if (p == end)
                    return false;
                count = b & 0x3F;
                value = *p++;
                // Back to the loop's head and not on to the store, because a run of length 0 gives
                // no value: count must be tested again before it is decremented.
                continue;
            }
            value = b;
            count = 1;
        }
        --count;
        // Lines may be padded beyond the width. The padding is consumed like other values but not
        // stored, as it would spill into the next row.
        if (column < width)
            pixels[(std::size_t(row) * width + column) * planes + plane] = value;
        if (++column == bytesPerLine) {
            column = 0;
            if (++plane == planes) {
                plane = 0;
                ++row;
            }
        }
    }
    // Counts the packets read, up to the one that finished the last row; pcxPalette looks for a
    // marker at this offset.
    taken = std::size_t(p - start);
    return true;
}

MHiColor* pcxPalette(const std::uint8_t* header, const std::uint8_t* rest, std::size_t length, std::size_t taken)
{
    auto* palette = static_cast<MHiColor*>(MMemory::allocArray(256, sizeof(MHiColor)));
    if (!palette)
        return nullptr;
    // The marker stands 769 bytes before the end; pixel data that overran it still leave the
    // colours there. Otherwise it may follow the data directly.
    const std::uint8_t* colours = nullptr;
    std::size_t available = 0;
    // The length test comes first, so the index cannot wrap below 0 when fewer than 769 bytes
    // follow the header.
    if (length >= PCXPaletteBytes + 1 && rest[length - PCXPaletteBytes - 1] == PCXPaletteMarker) {
        colours = rest + length - PCXPaletteBytes;
        available = PCXPaletteBytes;
    } else if (taken < length && rest[taken] == PCXPaletteMarker) {
        colours = rest + taken + 1;
        // A palette cut off by the end of the file gives the whole triples it has: 100 bytes make
        // 33 colours.
        available = std::min(length - taken - 1, PCXPaletteBytes);
    }
    if (colours) {
        for (std::size_t i = 0; i < available / 3; ++i)
            palette[i] = MHiColor{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], 255};
        // Index 0 turns transparent for colours found behind a marker; the 16 header colours below
        // keep alpha 255 throughout.
        palette[0].a = 0;
        return palette;
    }
    // The header's colours are triples in bytes 16 to 63: colour 15 sits at 61, 62 and 63.
    for (int i = 0; i < 16; ++i)
        palette[i] = MHiColor{header[16 + 3 * i], header[17 + 3 * i], header[18 + 3 * i], 255};
    return palette;
}

} // namespace

// The three run and LZ decoders differ in the core they pass on; their common signature lets them
// stand in decompressFunction's table.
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
    // Qt's loadFromData takes the length as an int, so anything above INT32_MAX has to be refused
    // before the cast below.
    if (!input || inputLength > std::uint32_t(INT32_MAX))
        return false;
    // libkv's reader decodes sprite PNGs as Qt's does, without Qt's process-wide lock.
    QImage image;
    // Failed ends the attempt, while NotCovered means the reader leaves this PNG to Qt, which then
    // fills the same image.
    const KV::PNGReader::Result read =
        KV::PNGReader::read(static_cast<const std::uint8_t*>(input), inputLength, image);
    if (read == KV::PNGReader::Failed
        || (read == KV::PNGReader::NotCovered
            && !image.loadFromData(static_cast<const uchar*>(input), int(inputLength), "PNG")))
        return false;
    // A smaller picture than the sprite would leave pixels undefined: the sizes must agree.
    if (pngDepth(image) != depth || pngDecodedSize(image) != outputLength || !output)
        return false;
    // The size check above makes this write exactly outputLength bytes, which is why it must not
    // be moved or loosened.
    convertPNG(image, output);
    return true;
}

// The depth versions fix the last argument so that PNG kinds fit DecompressFunction. A PNG of
// another depth is refused, not converted.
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
    // The range is tested before the subtraction, since kinds 0 and 1 would wrap to huge unsigned
    // indices. Kind 2 takes entry 0 and kind 7 entry 5; largestDecodedSize indexes its table the
    // same way, so both must change together.
    return kind >= 2 && kind <= 7 ? table[kind - 2] : nullptr;
}

std::uint64_t largestDecodedSize(unsigned kind, std::uint32_t inputLength)
{
    // Per input byte: an RLE8 run of two bytes gives 63 pixels, an RLE5 run 256, an LZ5 run
    // 263, and deflate at most 1032 bytes, a PNG row's filter byte aside.
    static const std::uint64_t perByte[6] = {32, 128, 132, 1033, 1033, 1033};
    // The factors are rounded up: 63 pixels from 2 bytes become 32 a byte, 263 become 132. So 100
    // bytes of kind 2 allow at most 3200 pixels. The product is taken in 64 bits, where no 32-bit
    // length can overflow it.
    return kind >= 2 && kind <= 7 ? std::uint64_t(inputLength) * perByte[kind - 2] : 0;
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
    // This asks about the format, not the pixels: a PNG with an alpha channel counts as 32 bits
    // even if every pixel is opaque.
    default: return image.hasAlphaChannel() ? 32 : 24;
    }
}

std::uint64_t pngDecodedSize(const QImage& image)
{
    // A 10 by 4 image at 24 bits gives 120 bytes. The width is multiplied in 64 bits, and a null
    // image gives 0.
    return std::uint64_t(image.width()) * std::uint64_t(image.height()) * pngDepth(image) / 8;
}

void convertPNG(const QImage& source, void* output)
{
    const QImage image = canonicalPNG(source);
    auto* out = static_cast<std::uint8_t*>(output);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        if (image.format() == QImage::Format_Indexed8) {
            // Qt pads each scan line to a multiple of four bytes, so the rows are copied one at a
            // time to leave the padding out.
            std::memcpy(out, image.constScanLine(y), std::size_t(w));
            out += w;
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool alpha = image.format() == QImage::Format_ARGB32;
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            // Opaque pixels use 255, which leaves the channels unchanged by the division below.
            // With alpha 128 a red of 200 becomes 200 * 128 / 255 = 100.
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

namespace Engine {

bool loadImage(MFile* file, MImage& image, bool skipPalette, bool paletteOnly)
{
    if (!file)
        return false;
    const qint64 at = file->position();
    std::uint8_t start[8] = {};
    const std::size_t n = file->read(start, 1, sizeof start);
    // The loaders read from the file's current position, so the bytes used for recognition must be
    // given back first.
    file->seek(at, MFile::SeekStart);
    static const std::uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (n == sizeof start && std::memcmp(start, signature, sizeof start) == 0)
        return loadPNG(file, image, skipPalette, paletteOnly);
    // PCX has no long signature: the maker byte 10 and the run encoding flag 1 are tested here,
    // and loadPCX checks the remaining header fields itself.
    if (n >= 3 && start[0] == 10 && start[2] == 1)
        return loadPCX(file, image, skipPalette, paletteOnly);
    return false;
}

bool loadPCX(MFile* file, MImage& image, bool skipPalette, bool paletteOnly)
{
    std::uint8_t header[PCXHeaderBytes];
    if (!file || file->read(header, 1, sizeof header) != sizeof header)
        return false;
    const unsigned bits = header[3];
    const unsigned planes = header[65];
    // With 8 bits a plane, 1, 3 or 4 planes give depth 8, 24 or 32.
    const unsigned depth = bits * planes;
    // Each plane gives one byte of a pixel: planes of fewer bits would fill bytes the pixel
    // does not have.
    if (header[0] != 10 || header[2] != 1 || bits != 8 || (depth != 8 && depth != 24 && depth != 32))
        return false;
    const std::uint16_t xmin = word(header + 4);
    const std::uint16_t ymin = word(header + 6);
    const std::uint16_t xmax = word(header + 8);
    const std::uint16_t ymax = word(header + 10);
    const std::uint32_t bytesPerLine = word(header + 66);
    if (xmax < xmin || ymax < ymin || bytesPerLine == 0)
        return false;
    // The header's corners are inclusive: xmin 0 and xmax 319 make a width of 320. The test above
    // keeps the difference from going negative.
    const std::uint32_t width = std::uint32_t(xmax - xmin) + 1;
    const std::uint32_t height = std::uint32_t(ymax - ymin) + 1;
    const unsigned bytes = depth / 8;

    std::size_t length = 0;
    std::uint8_t* rest = readRest(file, length);
    // The stream must be able to hold every line value the header promises, and the image
    // can hold no more pixels than the stream gives.
    const std::uint64_t values = std::uint64_t(bytesPerLine) * planes * height;
    // Computed in 64 bits, as the largest header sizes give 65536 * 65536 * 4 bytes, far beyond
    // the 32-bit length in MImage.
    const std::uint64_t pixelBytes = std::uint64_t(width) * height * bytes;
    const std::uint64_t given = std::uint64_t(length) * PCXValuesPerByte;
    // Rejects impossible sizes before any pixel memory is taken. A 320 by 200 image of one plane
    // needs 64000 values, so fewer than 2000 bytes of data cannot hold it.
    if (!paletteOnly && (values > given || pixelBytes > given || pixelBytes > 0xFFFFFFFFu)) {
        MMemory::free(rest);
        return false;
    }
    std::uint8_t* pixels = nullptr;
    std::size_t taken = 0;
    if (!paletteOnly) {
        pixels = static_cast<std::uint8_t*>(MMemory::allocArray(std::size_t(pixelBytes), 1));
        bool decoded = false;
        // With one plane and no padding the stream's values are the pixels in order, so the
        // library's run decoder can write straight into the buffer. Other layouts need
        // decodePCXPlanes to sort and skip values.
        if (pixels && planes == 1 && bytesPerLine == width) {
            const KV::RunDecoding d =
                KV::decodeRuns<KV::RunMark::BothTopBits>(rest, rest + length, pixels, std::size_t(pixelBytes));
            decoded = !d.pastEnd && d.written == pixelBytes;
            taken = std::size_t(d.next - rest);
        } else if (pixels) {
            decoded = decodePCXPlanes(rest, rest + length, pixels, width, height, planes, bytesPerLine, taken);
        }
        if (!decoded) {
            MMemory::free(pixels);
            MMemory::free(rest);
            return false;
        }
    }
    MHiColor* palette = nullptr;
    if (depth == 8 && !skipPalette) {
        // Must run while rest is still allocated: the colours are copied out of it.
        palette = pcxPalette(header, rest, length, taken);
        if (!palette) {
            MMemory::free(pixels);
            MMemory::free(rest);
            return false;
        }
    }
    MMemory::free(rest);
    // From here on nothing fails. Before this point image is untouched, so a caller never receives
    // pointers that were freed on an error path.
    image.pixels = pixels;
    image.length = paletteOnly ? 0 : std::uint32_t(pixelBytes);
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.palette = palette;
    return true;
}

bool loadPNG(MFile* file, MImage& image, bool skipPalette, bool paletteOnly)
{
    QIODevice* device = file ? file->file() : nullptr;
    if (!device)
        return false;
    // The device may stand ahead of the file (its read cache) or at the start (a memory copy).
    device->seek(file->position());
    QImage decoded;
    if (!decoded.load(device, "PNG"))
        return false;
    const unsigned depth = pngDepth(decoded);
    const std::uint64_t length = pngDecodedSize(decoded);
    // MImage keeps the length in 32 bits; a larger value would be cut short by the cast below.
    if (length > 0xFFFFFFFFu)
        return false;
    MHiColor* palette = nullptr;
    if (depth <= 8 && !skipPalette) {
        palette = static_cast<MHiColor*>(MMemory::allocArray(256, sizeof(MHiColor)));
        if (!palette)
            return false;
        const QVector<QRgb> table = decoded.colorTable();
        // The table holds as many colours as the PNG defines, hence the bound. Unlike the PCX
        // palette, each entry keeps the alpha the PNG gave it.
        for (int i = 0; i < std::min(256, table.size()); ++i)
            palette[i] = MHiColor{std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])),
                                  std::uint8_t(qBlue(table[i])), std::uint8_t(qAlpha(table[i]))};
    }
    std::uint8_t* pixels = nullptr;
    if (!paletteOnly) {
        // Asks for at least one byte, so that a null result can be read as a failed allocation.
        pixels = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(std::max<std::uint64_t>(length, 1))));
        if (!pixels) {
            MMemory::free(palette);
            return false;
        }
        convertPNG(decoded, pixels);
    }
    image.pixels = pixels;
    image.length = std::uint32_t(length);
    image.width = std::uint32_t(decoded.width());
    image.height = std::uint32_t(decoded.height());
    image.depth = depth;
    image.palette = palette;
    return true;
}

bool savePNG(MFile* file, void* bitmap)
{
    // The bitmap arrives untyped, so the mode must be tested before the cast to QImage below.
    if (MGraphicsSystem::m_renderMode == MGraphicsSystem::OpenGLMode || !bitmap || !file)
        return false;
    QIODevice* device = file->file();
    return device && static_cast<const QImage*>(bitmap)->save(device, "PNG");
}

} // namespace Engine
