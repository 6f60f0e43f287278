#include "pngreader.h"

#include "kv/image/pcx.h"

#include <QImage>
#include <QVector>

#include <png.h>

#include <cstring>

namespace KV {

namespace {

struct Source
{
    const png_byte* pos;
    const png_byte* end;
};

void readSource(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (std::size_t(source->end - source->pos) < count)
        png_error(png, "Read Error");
    std::memcpy(out, source->pos, count);
    source->pos += count;
}

// Qt's reader prints libpng's warnings; decoding goes on alike.
void ignoreWarning(png_structp, png_const_charp)
{
}

// libpng's structures for one file, released on every path.
struct Decoder
{
    Decoder()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
        if (png) {
            info = png_create_info_struct(png);
            endInfo = png_create_info_struct(png);
        }
    }
    ~Decoder() { png_destroy_read_struct(&png, &info, &endInfo); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
};

// libpng leaves the next two functions by longjmp on an error: they hold only trivially
// destructible locals.
bool readHeader(Decoder& d, Source& source)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &source, readSource);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt's reader: files with a too small inflate window claimed still decode.
    png_set_option(d.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_read_info(d.png, d.info);
    return true;
}

bool readRows(Decoder& d, std::uint8_t* bits, std::size_t stride, png_uint_32 height)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_update_info(d.png, d.info);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(d.png, bits + stride * y, nullptr);
    png_read_end(d.png, d.endInfo);
    return true;
}

// The image format of a covered file, with libpng's transformations to it set up;
// Format_Invalid for a file left to Qt's reader.
QImage::Format setUpLayout(Decoder& d)
{
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
        return QImage::Format_Invalid;
    if (type == PNG_COLOR_TYPE_PALETTE && (depth == 2 || depth == 4 || depth == 8)
        && png_get_valid(d.png, d.info, PNG_INFO_PLTE)) {
        if (depth != 8)
            png_set_packing(d.png);
        return QImage::Format_Indexed8;
    }
    if (depth != 8)
        return QImage::Format_Invalid;
    // QImage's 32-bit pixels are B, G, R, A in memory on little-endian machines.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        return QImage::Format_Invalid;
    if (type == PNG_COLOR_TYPE_RGB && !png_get_valid(d.png, d.info, PNG_INFO_tRNS)) {
        png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(d.png);
        return QImage::Format_RGB32;
    }
    if (type == PNG_COLOR_TYPE_RGB_ALPHA) {
        png_set_bgr(d.png);
        return QImage::Format_ARGB32;
    }
    return QImage::Format_Invalid;
}

// The palette with the tRNS alphas; pixels that index past it become 0, as Qt makes them.
void applyPalette(Decoder& d, QImage& image)
{
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(d.png, d.info, &palette, &colours);
    png_bytep alphas = nullptr;
    int transparent = 0;
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_get_tRNS(d.png, d.info, &alphas, &transparent, nullptr);
    QVector<QRgb> table(colours);
    for (int i = 0; i < colours; ++i)
        table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, i < transparent ? alphas[i] : 0xFF);
    image.setColorTable(table);
    if (colours >= 256)
        return;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            p[x] = p[x] < colours ? p[x] : 0;
    }
}

} // namespace

PNGReader::Result PNGReader::read(const std::uint8_t* data, std::size_t size, QImage& image)
{
    Decoder d;
    if (!d.png || !d.info || !d.endInfo)
        return NotCovered;
    Source source{data, data + size};
    if (!readHeader(d, source)) {
        image = QImage();
        return Failed;
    }
    const QImage::Format format = setUpLayout(d);
    if (format == QImage::Format_Invalid)
        return NotCovered;
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    const quint64 bytes = quint64(width) * height * (format == QImage::Format_Indexed8 ? 1 : 4);
    // Qt's reader decides on extents the other image readers refuse.
    if (bytes > MaxDecodedImageBytes)
        return NotCovered;
    // Rows (each with its filter byte) more than the file could hold are a damaged header:
    // no image of its size is made for them.
    const quint64 rows = quint64(height) * (png_get_rowbytes(d.png, d.info) + 1);
    if (rows > MaxInflateRatio * size) {
        image = QImage();
        return Failed;
    }
    if (image.width() != int(width) || image.height() != int(height) || image.format() != format)
        image = QImage(int(width), int(height), format);
    if (image.isNull() || !readRows(d, image.bits(), std::size_t(image.bytesPerLine()), height)) {
        image = QImage();
        return Failed;
    }
    if (format == QImage::Format_Indexed8)
        applyPalette(d, image);
    return Decoded;
}

} // namespace KV
