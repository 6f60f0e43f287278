/*
 * Draws on a target image through the virtual pixel(), setPixel() and canDraw(), so subclasses
 * decide how a pixel is read and written. Lines are made of point() stamps, and stamps test each
 * pixel with writable() and canDraw(). The flood fill bypasses the stamps and tests the selection
 * itself. The target must be set before stamping, as writable() reads its size unchecked.
 */
#include "imagepainter.h"

#include "kv/imageeditor/imageselection.h"

#include <QVector>

#include <cstdlib>

namespace KV {

ImagePainter::ImagePainter(ImagePalette* palette, ImageSelection* selection)
    : m_palette(palette), m_selection(selection)
{
}

ImagePainter::~ImagePainter() = default;

bool ImagePainter::writable(int x, int y) const
{
    // The mask may have another size than the target: both must allow the pixel.
    return x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height() && m_selection->clipQuery(x, y);
}

void ImagePainter::point(const QPoint& point)
{
    // The point is the corner, not the centre: width 3 at (5, 5) covers 5 to 7 on both axes. A
    // width below 1 draws nothing.
    for (int y = point.y(); y < point.y() + m_width; ++y)
        for (int x = point.x(); x < point.x() + m_width; ++x)
            if (writable(x, y) && canDraw(x, y))
                setPixel(x, y);
}

void ImagePainter::line(const QPoint& a, const QPoint& b)
{
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    int x = a.x();
    int y = a.y();
    point(a);
    if (ax < ay) {
        // The longer axis advances on each pass, and e, started at half its length, tells when the
        // shorter one follows. From (0, 0) to (4, 2), e starts at 2 and the stamps after the first
        // are (1, 1), (2, 1), (3, 2) and (4, 2).
        int e = ay >> 1;
        for (int i = 0; i < ay; ++i) {
            y += sy;
            e += ax;
            if (e >= ay) {
                x += sx;
                e -= ay;
            }
            point(QPoint(x, y));
        }
    } else {
        int e = ax >> 1;
        for (int i = 0; i < ax; ++i) {
            x += sx;
            e += ay;
            if (e >= ax) {
                y += sy;
                e -= ax;
            }
            point(QPoint(x, y));
        }
    }
}

void ImagePainter::floodFill(const QPoint& seed, bool contiguous)
{
    if (!m_image || !m_image->rect().contains(seed))
        return;
    const unsigned int target = pixel(seed.x(), seed.y());
    // Filled pixels would still match the target, and the contiguous fill would keep queueing them
    // without end.
    if (target == m_currentColor)
        return;
    const int w = m_image->width();
    const int h = m_image->height();
    auto matches = [&](int x, int y) { return pixel(x, y) == target && m_selection->clipQuery(x, y); };
    if (!contiguous) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (matches(x, y))
                    setPixel(x, y);
        return;
    }
    QVector<QPoint> stack;
    stack.reserve(1024);
    stack.append(seed);
    while (!stack.isEmpty()) {
        const QPoint p = stack.takeLast();
        const int x = p.x();
        int y = p.y();
        // Climb to the top of the vertical run first, so that the loop below can fill it in one
        // downward pass.
        while (y > 0 && matches(x, y - 1))
            --y;
        // These remember whether the neighbouring column was open one row higher, so each open
        // stretch beside the run queues a single seed, not one per pixel.
        bool left = false;
        bool right = false;
        while (y < h && matches(x, y)) {
            setPixel(x, y);
            if (x > 0) {
                const bool open = matches(x - 1, y);
                if (!left && open)
                    stack.append(QPoint(x - 1, y));
                left = open;
            }
            if (x < w - 1) {
                const bool open = matches(x + 1, y);
                if (!right && open)
                    stack.append(QPoint(x + 1, y));
                right = open;
            }
            ++y;
        }
    }
}

} // namespace KV
