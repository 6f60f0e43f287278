#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"
#include "kv/image/nearestcoloursearch.h"
#include "kv/image/palettemapper.h"

#include <QImage>
#include <QVector>

#include <array>
#include <cstdint>

namespace KV {

// Maps the pictures of a sequence (a recording's captures) onto one palette in turn, giving
// what adaptImageToPalette gives for each. Consecutive pictures repeat most of each other: a
// run of pixels equal to the previous picture's takes the previous indices, other runs of one
// colour cost one look-up, and colours are remembered across pictures.
class KV_EXPORT SequenceMapper
{
public:
    // The palette's 256 colours are copied.
    explicit SequenceMapper(const RGBA* palette);
    SequenceMapper(const SequenceMapper&) = delete;
    SequenceMapper& operator=(const SequenceMapper&) = delete;

    // Whether these are the palette's colours.
    bool maps(const RGBA* palette) const;
    // The picture as an 8-bit indexed image; `previous` is the picture mapped just before, or
    // null, and `previousIndices` what this returned for it.
    QImage map(const QImage& image, const QImage* previous, const QImage& previousIndices);

private:
    using Word = std::uint32_t;

    void mapRuns(const Word* in, uchar* out, int width, Word alpha);
    void mapAgainst(const Word* in, const Word* before, const uchar* beforeIndices, uchar* out, int width, Word alpha);

    std::array<RGBA, 256> m_palette;
    PaletteMapper<NearestColourSearch> m_mapper;
    QVector<QRgb> m_opaqueTable;
    QVector<QRgb> m_clearTable;
};

} // namespace KV
