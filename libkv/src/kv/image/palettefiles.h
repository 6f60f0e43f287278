#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

class QIODevice;

// Readers of the palette file formats. Each fills the table it is given and returns whether
// the content was one of its format; on failure the table may hold a part of the colours.
namespace KV {

// ACT: 256 red, green, blue triples; the first triple becomes entry 255.
KV_EXPORT bool loadACT(QIODevice* device, RGBA (&table)[256]);
// RIFF palette ("RIFF", size, "PAL data", entries of red, green, blue, flags), reversed as ACT.
KV_EXPORT bool loadRIFF(QIODevice* device, RGBA (&table)[256]);
// JASC-PAL text with CR LF line ends.
KV_EXPORT bool loadJasc(QIODevice* device, RGBA (&table)[256]);
// Adobe colour swatches, version 1.
KV_EXPORT bool loadACO(QIODevice* device, RGBA (&table)[256]);
// Adobe swatch exchange.
KV_EXPORT bool loadASE(QIODevice* device, RGBA (&table)[256]);
// Corel Painter swatches text; lines that are no colour are ignored, so it always succeeds.
KV_EXPORT bool loadPainter(QIODevice* device, RGBA (&table)[256]);

} // namespace KV
