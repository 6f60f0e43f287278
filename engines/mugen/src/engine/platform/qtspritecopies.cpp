/*
 * Keeps premultiplied 32-bit copies of large indexed bitmaps, so that drawing one again with the
 * same pixels and colours needs no conversion. The first lookup just records the bitmap and its
 * table; the conversion waits for a later frame in which both are unchanged, and a change drops
 * the copy and restarts the wait. m_bytes follows the size of the kept copies, so they have to be
 * released through dropCopy() or clear().
 */
#include "qtspritecopies.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// The bounding box of the pixels that are not fully transparent; empty when none is.
QRect visiblePart(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        // Besides leaving empty rows out of the box, this guards the backward search below, which
        // stops just at a visible pixel.
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// The pointer leads into m_entries, so use it before the next call that adds or removes an entry.
// The table must hold 256 colours.
const QtSpriteCopy* QtSpriteCopies::find(const QImage& bitmap, const QRgb* table)
{
    if (bitmap.format() != QImage::Format_Indexed8 || qint64(bitmap.width()) * bitmap.height() < MinPixels)
        return nullptr;
    Entry* entry = nullptr;
    for (Entry& candidate : m_entries) {
        if (candidate.bitmap == &bitmap) {
            entry = &candidate;
            break;
        }
    }
    if (!entry) {
        m_entries.push_back(Entry{&bitmap, bitmap.cacheKey(), {}, m_frame, m_frame, QtSpriteCopy()});
        entry = &m_entries.back();
        std::memcpy(entry->table, table, sizeof entry->table);
        return nullptr;
    }
    entry->lastUse = m_frame;
    // The cache key changes when the bitmap's pixels are modified, which also catches another
    // bitmap at the same address.
    if (entry->bitmapKey != bitmap.cacheKey() || std::memcmp(entry->table, table, sizeof entry->table) != 0) {
        entry->bitmapKey = bitmap.cacheKey();
        std::memcpy(entry->table, table, sizeof entry->table);
        entry->since = m_frame;
        dropCopy(*entry);
        return nullptr;
    }
    // Colours that change at each frame keep moving `since` forward and so cost no conversions.
    if (entry->copy.image.isNull() && entry->since != m_frame)
        convert(*entry);
    return entry->copy.image.isNull() ? nullptr : &entry->copy;
}

void QtSpriteCopies::convert(Entry& entry)
{
    const QImage& bitmap = *entry.bitmap;
    // A view of the pixels with the table: setting a table on a shallow copy would copy them.
    QImage view(bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine(), bitmap.format());
    view.setColorTable(QVector<QRgb>(entry.table, entry.table + 256));
    entry.copy.image = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    entry.copy.visible = visiblePart(entry.copy.image);
    m_bytes += std::size_t(entry.copy.image.sizeInBytes());
    // The copies drawn longest ago go first; the new one stays.
    while (m_bytes > ByteBudget) {
        Entry* oldest = nullptr;
        for (Entry& other : m_entries) {
            if (&other != &entry && !other.copy.image.isNull() && (!oldest || other.lastUse < oldest->lastUse))
                oldest = &other;
        }
        // A single copy larger than the budget is kept, as there is nothing else to give up.
        if (!oldest)
            break;
        dropCopy(*oldest);
    }
}

void QtSpriteCopies::dropCopy(Entry& entry)
{
    // The size has to be read before the image is cleared; an entry without a copy subtracts 0.
    m_bytes -= std::size_t(entry.copy.image.sizeInBytes());
    entry.copy = QtSpriteCopy();
}

void QtSpriteCopies::drop(std::size_t index)
{
    dropCopy(m_entries[index]);
    // The last entry fills the gap, which is fine because lookups go by address and age by
    // lastUse, not by position.
    m_entries[index] = std::move(m_entries.back());
    m_entries.pop_back();
}

void QtSpriteCopies::forget(const QImage* bitmap)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].bitmap == bitmap) {
            drop(i);
            return;
        }
    }
}

void QtSpriteCopies::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

} // namespace Engine
