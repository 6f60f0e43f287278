/*
 * Keeps the selection as a one-byte-per-pixel mask in which 0 means unselected and anything above
 * means selected. The mask is set whole, by size, copy or rectangle, then used to replace pixels
 * in images or drawn as an overlay.
 */
#include "imageselection.h"

#include <QPainter>

#include <cstring>

namespace KV {

namespace {

const QVector<QRgb>& maskTable()
{
    // Unselected pixels are darkened by black at alpha 100 of 255; selected ones stay clear.
    static const QVector<QRgb> table{0x64000000u, 0x00FFFFFFu};
    return table;
}

} // namespace

void ImageSelection::setSize(QSize size)
{
    m_mask = QImage(size, QImage::Format_Indexed8);
    m_mask.setColorTable(maskTable());
    // A new mask selects everything.
    if (!m_mask.isNull())
        m_mask.fill(1);
}

void ImageSelection::fromMask(const QImage& mask)
{
    m_mask = mask.copy();
}

void ImageSelection::fromRect(const QRect& rect)
{
    if (m_mask.isNull())
        return;
    // The clipping keeps the writes below inside the row: columns -2 to 2 become 0 to 2. A
    // rectangle wholly outside deselects everything.
    const QRect area = rect.intersected(m_mask.rect());
    for (int y = 0; y < m_mask.height(); ++y) {
        uchar* line = m_mask.scanLine(y);
        std::memset(line, 0, size_t(m_mask.width()));
        if (y >= area.top() && y <= area.bottom() && !area.isEmpty())
            std::memset(line + area.left(), 1, size_t(area.width()));
    }
}

QImage ImageSelection::filter(const QImage& image, bool keepSelected, unsigned int value) const
{
    if (image.size() != m_mask.size() || image.isNull())
        return image;
    QImage result = image.copy();
    // The mask state whose pixels get the value: the unselected ones when the selection is kept,
    // else the selected ones.
    const uchar replaced = keepSelected ? 0 : 1;
    const bool bytes = result.format() == QImage::Format_Indexed8;
    for (int y = 0; y < result.height(); ++y) {
        const uchar* mask = m_mask.constScanLine(y);
        if (bytes) {
            uchar* line = result.scanLine(y);
            for (int x = 0; x < result.width(); ++x)
                if ((mask[x] > 0 ? 1 : 0) == replaced)
                    line[x] = uchar(value);
        } else {
            // Formats other than Indexed8 are written as 32-bit pixels, so callers must pass no
            // other depth.
            auto* line = reinterpret_cast<quint32*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x)
                if ((mask[x] > 0 ? 1 : 0) == replaced)
                    line[x] = value;
        }
    }
    return result;
}

void ImageSelection::render(QPainter* painter) const
{
    if (!m_mask.isNull())
        painter->drawImage(0, 0, m_mask);
}

} // namespace KV
