/*
 * Holds a layer's pixels in one of two layouts: Indexed8, one palette index per byte, or ARGB32,
 * four bytes per pixel. The constructors leave an indexed image without a colour table, because
 * its colours belong to the canvas palette, which the operations consult when they need colours.
 * Edits that replace the image call canvas->changing() first, while the old pixels are still in
 * place, then build the result aside and hand it to setImage().
 */
#include "rasterlayer.h"

#include "kv/image/paletteobject.h"
#include "kv/imageeditor/imagepalette.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

QImage layerImage(const QImage& source)
{
    // Two layouts are enough for the rest of the class: resize() counts one or four bytes per
    // pixel, and reformat() reads lines as QRgb.
    QImage image = source.format() == QImage::Format_Indexed8 ? source : source.convertToFormat(QImage::Format_ARGB32);
    // Clearing the table detaches this copy, so the caller's image keeps its own. A null image has
    // no table to clear.
    if (!image.isNull())
        image.setColorCount(0);
    return image;
}

QImage::Format imageFormat(KV::ImageCanvas::Format format)
{
    return format == KV::ImageCanvas::RGBA ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
}

void paletteTable(KV::ImagePalette* palette, KV::RGBA (&table)[256])
{
    // Any entry that toRGBPal() does not write stays opaque black instead of undefined.
    std::fill(std::begin(table), std::end(table), KV::RGBA(0, 0, 0, 255));
    palette->toRGBPal(table);
}

} // namespace

RasterLayer::RasterLayer(KV::ImageCanvas* canvas, const QImage& source) : KV::ImageLayer(canvas)
{
    image = layerImage(source);
}

RasterLayer::RasterLayer(KV::ImageCanvas* canvas, QSize size, KV::ImageCanvas::Format format) : KV::ImageLayer(canvas)
{
    image = QImage(size, imageFormat(format));
    image.fill(0);
}

KV::ImageLayer* RasterLayer::duplicate() const
{
    // image.copy() gives the duplicate its own pixel buffer. The attributes are copied by hand, so
    // a new one in ImageLayer needs a line here to survive duplication.
    auto* copy = new RasterLayer(canvas, image.copy());
    copy->name = name;
    copy->blendMode = blendMode;
    copy->opacity = opacity;
    copy->visible = visible;
    return copy;
}

void RasterLayer::render(QPainter& painter)
{
    KV::ImageLayer::render(painter);
    painter.drawImage(0, 0, image);
}

// Keeps the colours of an indexed layer close when the palette is swapped. Each old index is
// translated once, through its old colour, to an index of the new palette, and the pixels then
// only go through that map: if old colour 5 is found at 9, every 5 becomes 9. ARGB32 layers hold
// colours, not indices, and are left alone.
void RasterLayer::changePalette(KV::RGBA (&oldPalette)[256], KV::RGBA (&newPalette)[256])
{
    if (canvas->format() != KV::ImageCanvas::Indexed || image.format() != QImage::Format_Indexed8)
        return;
    KV::PaletteObject target(newPalette);
    uchar map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = target.index(oldPalette[i]);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = map[line[x]];
    }
}

void RasterLayer::flip(bool horizontal, bool vertical)
{
    canvas->changing(this);
    setImage(image.mirrored(horizontal, vertical));
}

void RasterLayer::rotate(float angle, unsigned int fill, KV::ImageResizeFilter filter)
{
    canvas->changing(this);
    KV::RGBA table[256];
    std::fill(std::begin(table), std::end(table), KV::RGBA(0, 0, 0, 255));
    if (filter != KV::ResizeNearest)
        canvas->palette()->toRGBPal(table);
    QImage source = image;
    // Filters other than nearest rotate at double size, so the turn works on finer steps, and the
    // result is halved afterwards. A rotated width of 91 becomes qRound(45.5) = 46.
    if (filter != KV::ResizeNearest)
        source = KV::resizeImage(source, QSize(source.width() * 2, source.height() * 2), table, filter);
    QImage rotated = KV::rotateImage(source, angle, fill);
    if (filter != KV::ResizeNearest)
        rotated = KV::resizeImage(rotated, QSize(qRound(rotated.width() / 2.0), qRound(rotated.height() / 2.0)), table,
                                  KV::ResizeNearest);
    setImage(rotated);
}

void RasterLayer::resize(const QSize& size, QPoint offset, unsigned int fill)
{
    if (image.size() == size)
        return;
    canvas->changing(this);
    QImage placed(size, image.format());
    const bool bytes = image.format() == QImage::Format_Indexed8;
    if (bytes)
        placed.fill(fill & 0xFFu);
    else
        placed.fill(fill);
    // An x offset of -65536 or less asks for centring: 32 pixels in a width of 64 start at 16, and
    // a layer wider than the new size gets a negative offset that trims both sides.
    if (offset.x() <= -65536)
        offset = QPoint((size.width() - image.width()) >> 1, (size.height() - image.height()) >> 1);
    // Only the overlap of old image and new area is copied. With offset -4 the overlap starts at
    // 0, so reading starts at source column 4, which is byte 16 in ARGB32.
    const QRect area = QRect(offset, image.size()).intersected(placed.rect());
    const int depth = bytes ? 1 : 4;
    for (int y = area.top(); y <= area.bottom() && !area.isEmpty(); ++y)
        std::memcpy(placed.scanLine(y) + area.left() * depth,
                    image.constScanLine(y - offset.y()) + (area.left() - offset.x()) * depth,
                    size_t(area.width() * depth));
    setImage(placed);
}

void RasterLayer::resize(const QSize& size, KV::ImageResizeFilter filter)
{
    if (image.size() == size)
        return;
    canvas->changing(this);
    KV::RGBA table[256];
    paletteTable(canvas->palette(), table);
    setImage(KV::resizeImage(image, size, table, filter));
}

void RasterLayer::reformat(KV::ImageCanvas::Format format, KV::ImagePalette* palette)
{
    const QImage::Format target = imageFormat(format);
    // Past this check the image is in the other layout, which is what lets each branch below read
    // its lines as bytes or as QRgb.
    if (image.format() == target)
        return;
    canvas->changing(this);
    QImage converted(image.size(), target);
    if (target == QImage::Format_ARGB32) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar* in = image.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(converted.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out[x] = palette->color(in[x]);
        }
    } else {
        // Sprite images repeat few colours: each is matched against the palette once.
        QHash<QRgb, uchar> nearest;
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* out = converted.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // fromRgba() keeps the alpha of the pixel for the palette search; the plain QColor
                // constructor would make it opaque.
                auto found = nearest.constFind(in[x]);
                if (found == nearest.constEnd())
                    found = nearest.insert(in[x], palette->index(QColor::fromRgba(in[x])));
                out[x] = found.value();
            }
        }
    }
    setImage(converted);
}

QRect RasterLayer::cropRect()
{
    if (image.isNull())
        return QRect(0, 0, 0, 0);
    // The crop works on colours, so the palette is attached for the call and removed again,
    // returning the image to its usual state without a table.
    if (image.format() == QImage::Format_Indexed8)
        image.setColorTable(canvas->palette()->toRgbPal());
    const QRect rect = KV::cropImageRect(image, 0);
    image.setColorCount(0);
    return rect;
}
