/*
 * Supplies what palette implementations share: the base property list and a QRgb form of colors().
 */
#include "palette.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace KV {

QStringList Palette::propertyNames() const
{
    return {QStringLiteral("Identifier")};
}

QVector<QRgb> Palette::colorTable() const
{
    RGBA table[256];
    // Refills the whole table, since a failed colors() may have written part of it.
    if (!colors(table))
        std::fill(std::begin(table), std::end(table), RGBA(0, 0, 0, 255));
    QVector<QRgb> result;
    result.reserve(256);
    for (const RGBA& entry : table)
        result.append(qRgba(entry.red, entry.green, entry.blue, entry.alpha));
    return result;
}

} // namespace KV
