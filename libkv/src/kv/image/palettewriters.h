#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

class QIODevice;

// Writers of the palette file formats that the readers of palettefiles.h take back. Each
// writes all 256 entries and returns whether every byte reached the device; alpha is
// dropped, as the readers make every colour opaque.
namespace KV {

// ACT: red, green, blue triples, entry 255 first.
KV_EXPORT bool saveACT(QIODevice* device, const RGBA* table);
// RIFF palette with 256 entries, entry 255 first (the order loadRIFF reverses).
KV_EXPORT bool saveRIFF(QIODevice* device, const RGBA* table);
// Adobe colour swatches, version 1, RGB records.
KV_EXPORT bool saveACO(QIODevice* device, const RGBA* table);
// Adobe swatch exchange, one unnamed RGB colour block per entry.
KV_EXPORT bool saveASE(QIODevice* device, const RGBA* table);
// Corel Painter swatches text in rows of 16.
KV_EXPORT bool savePainter(QIODevice* device, const RGBA* table);

} // namespace KV
