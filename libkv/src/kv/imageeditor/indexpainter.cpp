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
    return constRowBits(y)[x];
}

void IndexPainter::setPixel(int x, int y)
{
    uchar* row = rowBits(y);
    if (m_remap.isEmpty())
        row[x] = uchar(m_currentColor);
    else
        row[x] = m_remap.value(row[x], row[x]);
}
