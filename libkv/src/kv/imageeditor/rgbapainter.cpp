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

bool RGBAPainter::canDraw(int x, int y) const
{
    return m_remap.isEmpty() || m_remap.contains(nearest(x, y));
}

unsigned int RGBAPainter::pixel(int x, int y) const
{
    return reinterpret_cast<const quint32*>(constRowBits(y))[x];
}

void RGBAPainter::setPixel(int x, int y)
{
    auto* row = reinterpret_cast<quint32*>(rowBits(y));
    if (m_remap.isEmpty()) {
        row[x] = m_currentColor;
        return;
    }
    const unsigned char source = nearest(x, y);
    row[x] = m_palette->color(m_remap.value(source, source));
}
