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
    // The pixels from `x` on that repeat the current run's pixel, taken as far as the table
    // knows the run and coded beyond it; `x` moves past them.
    void extendRun(const uchar* line, int width, int& x);
    void addCode(int prefix, quint32 pixel);
    // A clear code, and the table emptied when it is full.
    bool clearWhenFull();
    void reset();
    void output(int code);
    void flush();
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
    int m_current = 0;
    // The current string is m_runPixel that many times over; 0 when it is not one pixel's run.
    int m_run = 0;
    quint32 m_runPixel = 0;
    std::vector<quint8> m_codes; // the code bytes, before they are cut into sub-blocks
    std::vector<quint32> m_table; // string key << 12 | code, open addressing
    // Per pixel: the codes of its runs, of 1, 2, 3, … pixels, as far as the table holds them.
    std::vector<std::vector<quint16>> m_runs;
};

} // namespace KV
