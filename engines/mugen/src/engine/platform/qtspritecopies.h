#pragma once

#include "mugenglobal.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace Engine {

// A premultiplied copy of an indexed bitmap and the part of it that is not transparent.
struct QtSpriteCopy
{
    QImage image;
    QRect visible;
};

// The painter's premultiplied copies of large indexed bitmaps under the colour table they are
// drawn with: Qt draws an indexed image by looking up every pixel's colour, several times
// slower than a premultiplied one. A copy is made once a table has lasted from one frame to
// the next, so a palette that changes every frame (a fade) costs no conversion; it goes when
// the table changes, when its bitmap is destroyed, or when the copies outgrow their budget.
class QtSpriteCopies
{
public:
    // Indexed bitmaps below this many pixels are drawn as they are.
    static constexpr int MinPixels = 256 * 256;
    static constexpr std::size_t ByteBudget = 64u << 20;

    void beginFrame() { ++m_frame; }
    // The copy of the indexed bitmap under the table (256 colours), or null when there is
    // none yet or the bitmap is small.
    const QtSpriteCopy* find(const QImage& bitmap, const QRgb* table);
    void forget(const QImage* bitmap);
    void clear();
    // The memory the copies take.
    std::size_t bytes() const { return m_bytes; }

private:
    struct Entry
    {
        const QImage* bitmap;
        qint64 bitmapKey;
        QRgb table[256];
        // The frame in which the table was first drawn, and the last one.
        std::uint64_t since;
        std::uint64_t lastUse;
        QtSpriteCopy copy;
    };

    void convert(Entry& entry);
    void drop(std::size_t index);
    void dropCopy(Entry& entry);

    std::vector<Entry> m_entries;
    std::size_t m_bytes = 0;
    std::uint64_t m_frame = 0;
};

} // namespace Engine
