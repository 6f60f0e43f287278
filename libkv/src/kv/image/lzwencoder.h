#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>

#include <vector>

class QImage;

namespace KV {

// The LZW compression of GIF image data: codes from codeSize + 1 up to 12 bits wide, packed
// from the low bit, a clear code first and again whenever the code table is full, an end code
// last; the bytes are cut into sub-blocks of at most 255 bytes, each after its length. The
// codes are those giflib writes for the same pixels, so a frame compressed on any thread is
// the frame the library would have written.
class KV_EXPORT LZWEncoder
{
public:
    // `codeSize` from 2 to 8: every pixel lies below 1 << codeSize.
    explicit LZWEncoder(int codeSize);

    // The sub-blocks of an 8-bit indexed or 1-bit image's pixels, row after row, without the
    // empty block that ends them.
    QByteArray encode(const QImage& image);

private:
    void reset();
    void output(int code);
    void flush();
    void putByte(quint8 byte);
    // The code bytes cut into sub-blocks.
    QByteArray subBlocks() const;

    int m_codeSize;
    int m_clear;
    int m_end;
    int m_nextCode = 0;
    int m_width = 0;
    int m_widthLimit = 0; // the first code that needs a wider code
    quint64 m_bits = 0;
    int m_bitCount = 0;
    std::vector<quint8> m_codes; // the code bytes, before they are cut into sub-blocks
    std::vector<quint32> m_table; // string key << 12 | code, open addressing
    // Per code: the code of its string with its own last pixel once more, 0 for none yet, so
    // that a run of one pixel needs no look-up; and that last pixel.
    std::vector<quint16> m_repeat;
    std::vector<quint8> m_last;
};

} // namespace KV
