/*
 * Reduces the convenience overloads to the one insert() that takes 256 RGBA entries, so an
 * implementation has to store only that form.
 */
#include "palettes.h"

#include <algorithm>
#include <iterator>

namespace KV {

void Palettes::setSelected(unsigned index)
{
    m_selected = index;
}

Palette* Palettes::insert(unsigned index, const QVector<QRgb>& table, const QVariant& id, ShareMode share)
{
    RGBA colors[256];
    std::fill(std::begin(colors), std::end(colors), RGBA(0, 0, 0, 255));
    // A table of 16 leaves 240 black entries; one of 300 is cut at 256.
    const int used = std::min(table.size(), 256);
    for (int i = 0; i < used; ++i)
        colors[i] = RGBA(table.at(i));
    return insert(index, colors, id, share);
}

Palette* Palettes::add(const RGBA* table, const QVariant& id, ShareMode share)
{
    return insert(count(), table, id, share);
}

Palette* Palettes::add(const QVector<QRgb>& table, const QVariant& id, ShareMode share)
{
    return insert(count(), table, id, share);
}

} // namespace KV
