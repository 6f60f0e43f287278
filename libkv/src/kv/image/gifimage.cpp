/*
 * Converts between GIF files and lists of indexed frames, with giflib doing the container format
 * and a QDataStream carrying the bytes through two callbacks. Loading lets giflib decode the whole
 * file, then copies tables, control data and pixels out before closing it. Saving goes through the
 * Writer: begin() once, write() per frame, then finish(), which the destructor also calls. Each
 * frame's pixels are compressed apart from the writing, so the code size they start with must
 * match the colour table in force. The Writer carries two things between frames: a sticky success
 * flag and the fraction of delay not yet written.
 */
#include "gifimage.h"

#include "kv/core/bytereader.h"
#include "kv/image/lzwencoder.h"

#include <QDataStream>
#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

// giflib hands back the stream given to DGifOpen as UserData. A failed read yields -1, which
// becomes 0 so that giflib sees a short read.
int readFromStream(GifFileType* gif, GifByteType* data, int length)
{
    auto* stream = static_cast<QDataStream*>(gif->UserData);
    return std::max(0, stream->readRawData(reinterpret_cast<char*>(data), length));
}

int writeToStream(GifFileType* gif, const GifByteType* data, int length)
{
    auto* stream = static_cast<QDataStream*>(gif->UserData);
    return std::max(0, stream->writeRawData(reinterpret_cast<const char*>(data), length));
}

// A missing map gives an empty palette, which the callers take as "no table here".
QVector<RGB> paletteOf(const ColorMapObject* map)
{
    QVector<RGB> palette;
    if (!map || !map->Colors)
        return palette;
    palette.reserve(map->ColorCount);
    for (int i = 0; i < map->ColorCount; ++i)
        palette.append(RGB(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return palette;
}

// A giflib colour map of the palette padded to a power of two (at most 256 entries), or null
// for an empty palette. The caller frees it.
ColorMapObject* makeColorMap(const QVector<RGB>& palette)
{
    if (palette.isEmpty())
        return nullptr;
    const int count = std::min(palette.size(), 256);
    // giflib accepts only power-of-two sizes: 5 colours give GifBitSize 3 and so 8 entries, the
    // last three staying black.
    ColorMapObject* map = GifMakeMapObject(1 << GifBitSize(count), nullptr);
    if (!map)
        return nullptr;
    for (int i = 0; i < count; ++i)
        map->Colors[i] = GifColorType{palette[i].red, palette[i].green, palette[i].blue};
    return map;
}

// The screen's colour resolution says 1 bit for 2-colour files. It is trusted only when the
// frame's colour table agrees, since some writers leave the field at 0 for larger tables.
QImage::Format frameFormat(int colorResolution, int tableSize)
{
    // A frame with no table in force has size 0 and passes the second test as well.
    return colorResolution < 2 && tableSize <= 2 ? QImage::Format_Mono : QImage::Format_Indexed8;
}

// Without pixels the result is a null image; load() still appends that frame, and writable() later
// refuses it.
QImage frameImage(const SavedImage& saved, QImage::Format format)
{
    const int width = saved.ImageDesc.Width;
    const int height = saved.ImageDesc.Height;
    if (!saved.RasterBits || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    // The 1-bit branch below only sets bits, so the rest must start at 0.
    image.fill(0);
    const GifByteType* raster = saved.RasterBits;
    // The raster holds one byte per pixel with no row padding, while QImage pads its scan lines,
    // hence the copy row by row.
    for (int y = 0; y < height; ++y, raster += width) {
        uchar* line = image.scanLine(y);
        if (format == QImage::Format_Indexed8) {
            std::memcpy(line, raster, size_t(width));
        } else {
            // Format_Mono keeps the leftmost pixel in the highest bit: x = 10 lands in byte 1 with
            // mask 0x20.
            for (int x = 0; x < width; ++x)
                if (raster[x] & 1)
                    line[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return image;
}

void readExtensions(const SavedImage& saved, GIFImage& gif, GIFImage::SubImage& frame)
{
    for (int i = 0; i < saved.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = saved.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount >= 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            // The flag belongs to the file, whichever frame carries the block; the repeat count is
            // not read.
            gif.loop = 1;
        } else if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
            GraphicsControlBlock gcb;
            // A block that giflib cannot parse leaves the frame's defaults: no transparency, delay
            // 0.
            if (DGifExtensionToGCB(size_t(block.ByteCount), block.Bytes, &gcb) == GIF_OK) {
                frame.transparent = qint16(gcb.TransparentColor);
                frame.delay = float(gcb.DelayTime);
            }
        }
    }
}

bool putLoopBlock(GifFileType* gif)
{
    // Sub-block id 1, then a 16-bit repeat count whose value 0 means without end.
    static const GifByteType loopForEver[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, loopForEver) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// GIF delays are whole hundredths, so the fraction cut off is passed to the next frame through
// `carried` and the total time does not drift. Two frames of 2.5 are written as 2 (0.5 carried)
// and then 3 (0 carried). Time cut by the 0xFFFF limit is not carried.
bool putControlBlock(GifFileType* gif, const GIFImage::SubImage& frame, float& carried)
{
    // Only indices of the colour table can be transparent.
    const bool transparent = frame.transparent >= 0 && frame.transparent <= 255;
    GraphicsControlBlock gcb;
    // A transparent frame is cleared after display, or its pixels would show through the holes of
    // the next one.
    gcb.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    const float delay = carried + frame.delay;
    gcb.DelayTime = std::max(0, std::min(0xFFFF, int(delay)));
    carried = delay - float(int(delay));
    gcb.TransparentColor = transparent ? frame.transparent : NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    EGifGCBToExtension(&gcb, bytes);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes) == GIF_OK;
}

// The LZW code size of a colour table: its index bits, at least 2, as giflib writes it.
int codeSizeOf(int tableSize)
{
    // 2 colours need 1 bit but give 2; 16 give 4, 17 give 5, and anything above 128 gives 8.
    int bits = 1;
    while (bits < 8 && (1 << bits) < tableSize)
        ++bits;
    return std::max(2, bits);
}

// The descriptor, the frame's table and its compressed pixels (code size and sub-blocks).
bool putFrame(GifFileType* gif, const GIFImage::SubImage& frame, const QByteArray& compressed)
{
    const QImage& image = frame.image;
    ColorMapObject* map = makeColorMap(frame.palette);
    const bool described = EGifPutImageDesc(gif, frame.left, frame.top, image.width(), image.height(),
                                            false, map) == GIF_OK;
    // giflib has made its own copy of the table, and a null map is accepted, so this runs whatever
    // the outcome.
    GifFreeMapObject(map);
    // The descriptor wrote the code size; the sub-blocks follow it as they are.
    if (!described)
        return false;
    const auto* blocks = reinterpret_cast<const GifByteType*>(compressed.constData());
    // Byte 0 is the code size; each sub-block is a length byte and that many data bytes. With
    // lengths 3 and 2 in 8 bytes, `at` goes 1, 5, 8. A length running past the end fails before
    // its block is written.
    for (int at = 1; at < compressed.size(); at += blocks[at] + 1)
        if (at + blocks[at] >= compressed.size() || EGifPutCodeNext(gif, blocks + at) != GIF_OK)
            return false;
    // A null block writes the zero-length terminator that ends the frame's data.
    return EGifPutCodeNext(gif, nullptr) == GIF_OK;
}

// The entries of the colour table in force for the frame: its own, else the file's.
int coloursInForce(const GIFImage::SubImage& frame, int globalColours)
{
    return frame.palette.isEmpty() ? globalColours : std::min(frame.palette.size(), 256);
}

bool writable(const GIFImage::SubImage& frame)
{
    const QImage& image = frame.image;
    const bool pixelFormat = image.format() == QImage::Format_Indexed8 ||
                             image.format() == QImage::Format_Mono;
    return pixelFormat && !image.isNull() && image.width() <= 0xFFFF && image.height() <= 0xFFFF;
}

} // namespace

bool GIFImage::load(QIODevice* device)
{
    if (!ensureReadable(device))
        return false;
    // From here a failure leaves palette and frames empty, while width and height keep their old
    // values.
    palette.clear();
    frames.clear();
    loop = 0;
    QDataStream stream(device);
    int error = 0;
    GifFileType* gif = DGifOpen(&stream, readFromStream, &error);
    if (!gif)
        return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) {
        // A lone image gives its own size instead of the screen's; its left and top are still
        // kept.
        if (gif->ImageCount == 1) {
            width = quint16(gif->SavedImages[0].ImageDesc.Width);
            height = quint16(gif->SavedImages[0].ImageDesc.Height);
        } else {
            width = quint16(gif->SWidth);
            height = quint16(gif->SHeight);
        }
        palette = paletteOf(gif->SColorMap);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            SubImage frame;
            frame.left = qint16(saved.ImageDesc.Left);
            frame.top = qint16(saved.ImageDesc.Top);
            readExtensions(saved, *this, frame);
            frame.palette = paletteOf(saved.ImageDesc.ColorMap);
            const int tableSize = frame.palette.isEmpty() ? palette.size() : frame.palette.size();
            frame.image = frameImage(saved, frameFormat(gif->SColorResolution, tableSize));
            frames.append(frame);
        }
    }
    // This frees the saved images too, so everything needed has been copied by now.
    DGifCloseFile(gif, &error);
    return ok;
}

QByteArray GIFImage::compress(const SubImage& frame, int tableSize)
{
    const int codeSize = codeSizeOf(tableSize);
    return QByteArray(1, char(codeSize)) + LZWEncoder(codeSize).encode(frame.image);
}

bool GIFImage::save(QIODevice* device) const
{
    if (frames.isEmpty() || !std::all_of(frames.begin(), frames.end(), writable))
        return false;
    Writer writer(device);
    bool ok = writer.begin(*this, frames.first(), frames.size());
    for (int i = 0; ok && i < frames.size(); ++i)
        ok = writer.write(frames[i]);
    // finish() stands first so that the file is closed even after a failed frame.
    return writer.finish() && ok;
}

GIFImage::Writer::Writer(QIODevice* device) : m_device(device)
{
}

GIFImage::Writer::~Writer()
{
    finish();
}

bool GIFImage::Writer::begin(const GIFImage& header, const SubImage& first, int frameCount)
{
    if (m_gif || !writable(first) || !ensureWritable(m_device))
        return false;
    // giflib keeps this pointer until the file is closed, so the stream is a member and not a
    // local.
    m_stream = std::make_unique<QDataStream>(m_device);
    int error = 0;
    GifFileType* gif = EGifOpen(m_stream.get(), writeToStream, &error);
    if (!gif)
        return false;
    m_gif = gif;
    // Must precede the screen descriptor, which writes the version; the extension blocks need
    // GIF89.
    EGifSetGifVersion(gif, true);
    const int tableSize = header.palette.isEmpty() ? first.palette.size() : header.palette.size();
    const int resolution = first.image.depth() == 1 ? 1 : GifBitSize(std::min(tableSize, 256));
    const bool indexTransparent = first.transparent >= 0 && first.transparent <= 255;
    // Only a single-frame file uses its transparent index as background; animations use 0.
    const int background = frameCount == 1 && indexTransparent ? first.transparent : 0;
    ColorMapObject* map = makeColorMap(header.palette);
    // The count before padding serves as well: 5 colours and the padded 8 both give code size 3.
    m_globalColours = std::min(header.palette.size(), 256);
    m_ok = EGifPutScreenDesc(gif, header.width, header.height, resolution, background, map) == GIF_OK;
    GifFreeMapObject(map);
    if (m_ok && header.loop)
        m_ok = putLoopBlock(gif);
    return m_ok;
}

bool GIFImage::Writer::write(const SubImage& frame)
{
    return write(frame, compress(frame, coloursInForce(frame, m_globalColours)));
}

bool GIFImage::Writer::write(const SubImage& frame, const QByteArray& compressed)
{
    const int colours = coloursInForce(frame, m_globalColours);
    // The order matters: all checks come before the first byte of the frame, and the control block
    // must precede the descriptor it applies to. Pixels compressed for 16 colours start with 4 and
    // are refused where a 256-entry table wants 8.
    m_ok = m_ok && m_gif && writable(frame) && colours > 0 && !compressed.isEmpty()
           && compressed.at(0) == char(codeSizeOf(colours)) && putControlBlock(m_gif, frame, m_carried)
           && putFrame(m_gif, frame, compressed);
    return m_ok;
}

bool GIFImage::Writer::finish()
{
    if (m_gif) {
        int error = 0;
        // Closing comes before the test of m_ok so that it runs after a failure too; it writes
        // through m_stream, which is therefore released afterwards. A second call finds m_gif null
        // and returns the same result.
        m_ok = EGifCloseFile(m_gif, &error) == GIF_OK && m_ok;
        m_gif = nullptr;
    }
    m_stream.reset();
    return m_ok;
}

} // namespace KV
