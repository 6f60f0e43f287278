/*
 * Reads and writes pictures by the name of their format. loadImage and saveImage check the device
 * and the name first and then branch: PNG and BMP go to Qt, GIF and PCX to the library's own
 * codecs, and other names to the extension lists. The helpers keep no state between calls; what
 * they share is the device and its position, which a decoder takes over where the caller left it.
 */
#include "imagefile.h"

#include "kv/extension/extensionmanager.h"
#include "kv/image/gifimage.h"
#include "kv/image/imageinfo.h"
#include "kv/extension/imagereaderextension.h"
#include "kv/extension/imagewriterextension.h"
#include "kv/image/pcx.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>

#include <cstring>

namespace KV {

namespace {

// The comparison is exact, so a lower-case name such as "png" matches no built-in format and ends
// up with the extensions.
bool is(const char* format, const char* name)
{
    return std::strcmp(format, name) == 0;
}

// Refuses BMP files whose header claims more pixels than any image reader accepts.
bool bmpSizeAcceptable(QIODevice* device)
{
    // Peeking leaves the device position alone, so the decoder still starts at the file header.
    // The 54 bytes cover the 14-byte file header and the 40-byte information header.
    QByteArray head = device->peek(14 + 40);
    QDataStream s(head);
    s.setByteOrder(QDataStream::LittleEndian);
    s.skipRawData(14);
    BITMAPINFOHEADER h;
    s >> h;
    if (s.status() != QDataStream::Ok)
        return true; // the decoder reports the short file itself
    // A negative height marks rows stored from the top down, hence the absolute value; widening
    // first keeps -2147483648 from overflowing in qAbs.
    const quint64 pixels = quint64(qAbs(qint64(h.biWidth))) * quint64(qAbs(qint64(h.biHeight)));
    return pixels * 4 <= MaxDecodedImageBytes;
}

// Scan lines are rounded up to whole 32-bit words: an 8-bit image 5 pixels wide has 8 bytes a
// line, of which the last 3 are set to 0.
void clearScanLinePadding(QImage& image)
{
    const int used = image.width() * image.depth() / 8;
    const int padding = image.bytesPerLine() - used;
    if (padding <= 0)
        return;
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y) + used, 0, size_t(padding));
}

bool loadFirstGIFFrame(QIODevice* device, QImage& image)
{
    GIFImage gif;
    if (!gif.load(device) || gif.frames.isEmpty())
        return false;
    const GIFImage::SubImage& frame = gif.frames.first();
    image = frame.image;
    QVector<QRgb> table;
    RGBVectorToRgbVector(gif.palette.isEmpty() ? frame.palette : gif.palette, table);
    // An index outside the table means that nothing is transparent. The mask clears the alpha and
    // keeps the colour, so 0xFF102030 becomes 0x00102030.
    if (frame.transparent >= 0 && frame.transparent <= 255 && frame.transparent < table.size())
        table[frame.transparent] &= 0x00FFFFFF;
    image.setColorTable(table);
    return true;
}

bool saveOneFrameGIF(QIODevice* device, const QImage& source)
{
    // GIF pixels are palette indices: true-colour images get an indexed copy (exact for
    // images of at most 256 colours).
    const QImage image = source.depth() == 1 || source.format() == QImage::Format_Indexed8
                             ? source
                             : source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    GIFImage gif;
    gif.width = quint16(image.width());
    gif.height = quint16(image.height());
    GIFImage::SubImage frame;
    frame.image = image;
    const QVector<QRgb> table = image.colorTable();
    for (int i = 0; i < table.size(); ++i) {
        gif.palette.append(RGB(quint8(qRed(table[i])), quint8(qGreen(table[i])), quint8(qBlue(table[i]))));
        // A GIF palette has no alpha, so one index stands for transparency: the first entry with
        // alpha 0 is taken and later ones do not replace it.
        if (frame.transparent < 0 && qAlpha(table[i]) == 0)
            frame.transparent = qint16(i);
    }
    gif.frames.append(frame);
    return gif.save(device);
}

// The first image reader extension of the format that succeeds.
bool readWithExtension(QIODevice* device, const char* format, QImage& image)
{
    for (Extension* extension : ExtensionManager::list(Extension::TypeImageReader)) {
        auto* reader = dynamic_cast<ImageReaderExtension*>(extension);
        if (reader && std::strcmp(reader->extension(), format) == 0 && reader->read(device, image))
            return true;
    }
    return false;
}

bool writeWithExtension(QIODevice* device, const char* format, const QImage& image)
{
    for (Extension* extension : ExtensionManager::list(Extension::TypeImageWriter)) {
        auto* writer = dynamic_cast<ImageWriterExtension*>(extension);
        if (writer && std::strcmp(writer->extension(), format) == 0 && writer->write(image, device))
            return true;
    }
    return false;
}

} // namespace

bool loadImage(QIODevice* device, const char* format, QImage& image)
{
    if (!device || !device->isReadable() || !format)
        return false;
    if (is(format, "PNG") || is(format, "BMP")) {
        // The size check has to come before the decoder, which would otherwise start on the pixels
        // of an oversized picture.
        if (is(format, "BMP") && !bmpSizeAcceptable(device))
            return false;
        if (image.load(device, format))
            clearScanLinePadding(image);
    } else if (is(format, "GIF")) {
        loadFirstGIFFrame(device, image);
    } else if (is(format, "PCX")) {
        loadPCX(image, device, nullptr);
    } else {
        readWithExtension(device, format, image);
    }
    return !image.isNull();
}

bool saveImage(QIODevice* device, const char* format, const QImage& image)
{
    if (image.isNull() || !device || !device->isWritable() || !format)
        return false;
    if (is(format, "PNG") || is(format, "BMP"))
        return image.save(device, format, -1);
    if (is(format, "GIF"))
        return saveOneFrameGIF(device, image);
    if (is(format, "PCX"))
        return savePCX(image, device);
    return writeWithExtension(device, format, image);
}

const char* imageFileExtension(ImageExtensionType type)
{
    // The order must follow ImageExtensionType, whose value is the index. Entries 0 and 3 start at
    // the bracket and end with ;; so that a label fits in front and another list behind.
    static const char* const filters[] = {
        " (*.pcx *.png *.gif *.bmp);;",
        "Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Graphics Interchange "
        "Format (*.gif);;Bitmap (*.bmp)",
        "Portable Network Graphic (*.png);;Graphics Interchange Format (*.gif);;Personal Computer "
        "eXchange (*.pcx);;Bitmap (*.bmp)",
        " (*.act *.pcx *.png *.gif *.bmp *.pal *.aco *.ase *.txt);;",
        "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network Graphic "
        "(*.png);;Graphics Interchange Format (*.gif);;Bitmap (*.bmp);;RIFF / Jasc Palette "
        "(*.pal);;Adobe Color Swatch (*.aco);;Adobe Swatch Exchange (*.ase);;Corel Painter Swatches "
        "(*.txt)",
        "Adobe Color Table (*.act)",
    };
    // A negative value turns into a very large unsigned one, so the single comparison below
    // refuses both ends.
    const unsigned index = unsigned(type);
    return index < sizeof filters / sizeof *filters ? filters[index] : nullptr;
}

void RGBVectorToRgbVector(const QVector<RGB>& from, QVector<unsigned int>& to)
{
    to.resize(from.size());
    for (int i = 0; i < from.size(); ++i)
        to[i] = qRgb(from[i].red, from[i].green, from[i].blue);
}

} // namespace KV
