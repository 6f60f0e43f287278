/*
 * Fills the table through the virtual color(), so subclasses decide the entries.
 */
#include "imagepalette.h"

namespace KV {

QVector<QRgb> ImagePalette::toRgbPal() const
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = color(static_cast<unsigned char>(i));
    return table;
}

} // namespace KV
