#include "qtspritecopies.h"

#include <cstring>

namespace Engine {

const QImage* QtSpriteCopies::find(const QImage& bitmap, const QRgb* table)
{
    if (bitmap.format() != QImage::Format_Indexed8 || qint64(bitmap.width()) * bitmap.height() < MinPixels)
        return nullptr;
    Copy* copy = nullptr;
    for (Copy& candidate : m_copies) {
        if (candidate.bitmap == &bitmap) {
            copy = &candidate;
            break;
        }
    }
    if (!copy) {
        m_copies.push_back(Copy{&bitmap, bitmap.cacheKey(), {}, m_frame, m_frame, QImage()});
        copy = &m_copies.back();
        std::memcpy(copy->table, table, sizeof copy->table);
        return nullptr;
    }
    copy->lastUse = m_frame;
    if (copy->bitmapKey != bitmap.cacheKey() || std::memcmp(copy->table, table, sizeof copy->table) != 0) {
        copy->bitmapKey = bitmap.cacheKey();
        std::memcpy(copy->table, table, sizeof copy->table);
        copy->since = m_frame;
        dropImage(*copy);
        return nullptr;
    }
    if (copy->image.isNull() && copy->since != m_frame)
        convert(*copy);
    return copy->image.isNull() ? nullptr : &copy->image;
}

void QtSpriteCopies::convert(Copy& copy)
{
    const QImage& bitmap = *copy.bitmap;
    // A view of the pixels with the table: setting a table on a shallow copy would copy them.
    QImage view(bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine(), bitmap.format());
    view.setColorTable(QVector<QRgb>(copy.table, copy.table + 256));
    copy.image = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_bytes += std::size_t(copy.image.sizeInBytes());
    // The copies drawn longest ago go first; the new one stays.
    while (m_bytes > ByteBudget) {
        std::size_t oldest = m_copies.size();
        for (std::size_t i = 0; i < m_copies.size(); ++i) {
            const Copy& other = m_copies[i];
            if (&other != &copy && !other.image.isNull()
                && (oldest == m_copies.size() || other.lastUse < m_copies[oldest].lastUse))
                oldest = i;
        }
        if (oldest == m_copies.size())
            break;
        dropImage(m_copies[oldest]);
    }
}

void QtSpriteCopies::dropImage(Copy& copy)
{
    m_bytes -= std::size_t(copy.image.sizeInBytes());
    copy.image = QImage();
}

void QtSpriteCopies::drop(std::size_t index)
{
    dropImage(m_copies[index]);
    m_copies[index] = std::move(m_copies.back());
    m_copies.pop_back();
}

void QtSpriteCopies::forget(const QImage* bitmap)
{
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        if (m_copies[i].bitmap == bitmap) {
            drop(i);
            return;
        }
    }
}

void QtSpriteCopies::clear()
{
    m_copies.clear();
    m_bytes = 0;
}

} // namespace Engine
