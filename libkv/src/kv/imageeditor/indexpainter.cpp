#include "indexpainter.h"

void IndexPainter::setColor(unsigned char index)
{
    m_currentColor = index;
}

unsigned char IndexPainter::color(const QPoint& point) const
{
    return static_cast<unsigned char>(pixel(point.x(), point.y()));
}

bool IndexPainter::canDraw(int x, int y) const
{
    return m_remap.isEmpty() || m_remap.contains(static_cast<unsigned char>(pixel(x, y)));
}

unsigned int IndexPainter::pixel(int x, int y) const
{
    return static_cast<const QImage*>(m_image)->constScanLine(y)[x];
}

void IndexPainter::setPixel(int x, int y)
{
    uchar* line = m_image->scanLine(y);
    if (m_remap.isEmpty())
        line[x] = uchar(m_currentColor);
    else
        line[x] = m_remap.value(line[x], line[x]);
}
