/*
 * Paints on 32-bit pixels while the tools speak in palette indices. Without a remap, setPixel()
 * writes the colour chosen by setColor(); with one, the pixel's nearest index selects the new
 * colour. Coordinates are not checked here, so callers must stay inside the image.
 */
#include "rgbapainter.h"

#include "kv/imageeditor/imagepalette.h"

void RGBAPainter::setColor(unsigned char index)
{
    m_currentColor = m_palette->color(index);
}

unsigned char RGBAPainter::nearest(int x, int y) const
{
    return m_palette->index(QColor::fromRgba(pixel(x, y)));
}

unsigned char RGBAPainter::color(const QPoint& point) const
{
    return nearest(point.x(), point.y());
}

// Without a remap any pixel may be painted; with one, only pixels whose nearest index is mapped.
bool RGBAPainter::canDraw(int x, int y) const
{
    return m_remap.isEmpty() || m_remap.contains(nearest(x, y));
}

unsigned int RGBAPainter::pixel(int x, int y) const
{
    return reinterpret_cast<const quint32*>(static_cast<const QImage*>(m_image)->constScanLine(y))[x];
}

void RGBAPainter::setPixel(int x, int y)
{
    auto* line = reinterpret_cast<quint32*>(m_image->scanLine(y));
    if (m_remap.isEmpty()) {
        line[x] = m_currentColor;
        return;
    }
    const unsigned char source = nearest(x, y);
    // With 10 mapped to 20, a pixel nearest to 10 gets colour 20, and m_currentColor plays no
    // part.
    line[x] = m_palette->color(m_remap.value(source, source));
}
