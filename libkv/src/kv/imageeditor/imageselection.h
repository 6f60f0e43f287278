#pragma once

#include "kv/kvglobal.h"

#include <QImage>

class QPainter;

namespace KV {

// The selection mask of an image canvas: one byte per pixel, 1 selected and 0 not. While
// queries are enabled the painters write selected pixels only.
class KV_EXPORT ImageSelection
{
public:
    // Everything selected.
    void setSize(QSize size);
    // Trusts the mask to come from this selection's own (same size, format and table).
    void fromMask(const QImage& mask);
    void fromRect(const QRect& rect);
    void enableQueries(bool enabled) { m_queriesEnabled = enabled; }
    bool queriesEnabled() const { return m_queriesEnabled; }

    // False outside the mask; else true while queries are off, or for a selected pixel.
    bool clipQuery(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_mask.width() || y >= m_mask.height())
            return false;
        return !m_queriesEnabled || m_mask.constScanLine(y)[x] > 0;
    }

    // A copy of the image whose unselected (keepSelected) or selected pixels are `value`;
    // an image of another size comes back unchanged.
    QImage filter(const QImage& image, bool keepSelected, unsigned int value) const;
    // Darkens the unselected pixels.
    void render(QPainter* painter) const;

    const QImage& mask() const { return m_mask; }

private:
    bool m_queriesEnabled = true;
    QImage m_mask;
};

} // namespace KV
