/*
 * Holds the sprite behaviour that needs only image(): the base property list, a setImage() that
 * shares equal content by default, and a copy of the image aligned on a canvas.
 */
#include "sprite.h"

#include <QRect>
#include <QStringList>

#include <cstring>

namespace KV {

QStringList Sprite::propertyNames() const
{
    return {QStringLiteral("Identifier")};
}

void Sprite::setImage(const QImage& image)
{
    setImage(image, Share);
}

// Places the image so that its `axis` point lands on `origin`, on a canvas of origin + extent.
// With axis (16, 31) and origin (64, 64) the image starts at (48, 33).
QImage Sprite::aligned(QPoint axis, QPoint origin, QPoint extent) const
{
    const QImage source = image();
    if (source.isNull())
        return QImage();
    const QPoint canvasSize = origin + extent;
    QImage canvas(canvasSize.x(), canvasSize.y(), source.format());
    if (canvas.isNull())
        return QImage();
    if (source.colorCount() > 0)
        canvas.setColorTable(source.colorTable());
    // A new QImage is uninitialised; zeroing makes the uncovered area index 0 or all-zero pixels.
    std::memset(canvas.bits(), 0, size_t(canvas.sizeInBytes()));

    // Only the part of the image that falls on the canvas is copied.
    const QPoint topLeft = origin - axis;
    const QRect placed = QRect(topLeft, source.size()).intersected(canvas.rect());
    if (placed.isEmpty())
        return canvas;
    // Skips columns that fall left of the canvas: an image starting at x = -5 is read from column
    // 5.
    const int sourceX = placed.left() - topLeft.x();
    if (source.depth() % 8 == 0) {
        const int bytesPerPixel = source.depth() / 8;
        for (int y = placed.top(); y <= placed.bottom(); ++y) {
            const uchar* from = source.constScanLine(y - topLeft.y()) + sourceX * bytesPerPixel;
            std::memcpy(canvas.scanLine(y) + placed.left() * bytesPerPixel, from,
                        size_t(placed.width() * bytesPerPixel));
        }
        return canvas;
    }
    // Formats below a byte per pixel: by index.
    for (int y = placed.top(); y <= placed.bottom(); ++y)
        for (int x = placed.left(); x <= placed.right(); ++x)
            canvas.setPixel(x, y, uint(source.pixelIndex(x - topLeft.x(), y - topLeft.y())));
    return canvas;
}

} // namespace KV
