#pragma once

#include "kv/kvglobal.h"

#include <cstddef>
#include <cstdint>

class QImage;

namespace KV {

// PNG decoding through libpng itself, one decoder per call: any number of threads decode at
// once, where Qt's image readers take a process-wide lock. It covers the kinds sprites are
// stored in (non-interlaced palette images of 2, 4 or 8 bits, RGB and RGBA of 8 bits) and
// gives exactly what QImage's own PNG reader gives for them: Indexed8 with the file's colour
// table (tRNS alpha included; indices past the table read as 0), RGB32 or ARGB32.
class KV_EXPORT PNGReader
{
public:
    enum Result { Decoded, Failed, NotCovered };

    // Decodes the file in [data, data + size). An image of the decoded size and format is
    // reused. Failed leaves the image null; NotCovered leaves it untouched, for Qt's reader.
    static Result read(const std::uint8_t* data, std::size_t size, QImage& image);
};

} // namespace KV
