#pragma once

#include "mugenglobal.h"

#include <cstdint>

class QImage;

namespace Engine {
class MFile;
struct MHiColor;
} // namespace Engine

// The emulator's pixel decoders: stored sprite data into plain pixel buffers, rows top to
// bottom without padding. Every decoder stays inside its input and its output; on failure
// the output holds no meaning and the caller discards it.
namespace Engine {

// SFF v2 run and LZ data (indices, one byte a pixel; RLE5 and LZ5 give 0 to 31): true only
// when the input is used up and the output filled, both exactly.
bool loadRLE8(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadRLE5(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadLZ5(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);

// PNG data in memory: true when it reads as PNG, its pixel format gives `depth` bits (8
// indexed, 24 opaque true colour, 32 with alpha) and `outputLength` is its decoded size.
bool loadPNG(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength,
             unsigned depth);
bool loadPNG8(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadPNG24(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadPNG32(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);

using DecompressFunction = bool (*)(const void*, std::uint32_t, void*, std::uint32_t);

// The decoder of a compressed sprite data kind (2 RLE8 to 7 PNG32); null for other kinds.
DecompressFunction decompressFunction(unsigned kind);
// The most bytes `inputLength` bytes of such data can decode to: a larger image cannot come
// out of them, so no room is made for it.
std::uint64_t largestDecodedSize(unsigned kind, std::uint32_t inputLength);

// The bits per pixel a decoded PNG image gives: 8 indexed, 24 opaque, 32 with alpha; 0 for
// a null image.
unsigned pngDepth(const QImage& image);

// The bytes `convertPNG` writes for the image.
std::uint64_t pngDecodedSize(const QImage& image);

// Writes the image's pixels as the decoders lay them out: indices; red, green, blue; or
// red, green, blue premultiplied by alpha, then alpha. `output` holds pngDecodedSize bytes.
void convertPNG(const QImage& image, void* output);

// A decoded image file; the receiver frees pixels and palette with MMemory::free.
struct MImage
{
    // Rows top to bottom, no padding; null when only the palette was asked for.
    std::uint8_t* pixels = nullptr;
    std::uint32_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // 8 indexed, 24 or 32.
    std::uint32_t depth = 0;
    // 256 colours of an indexed image, or null.
    MHiColor* palette = nullptr;
};

// A PCX or PNG file from the file's position on; false for other content or a failure, with
// nothing left allocated. True colour comes red, green, blue (and a fourth byte).
bool loadImage(MFile* file, MImage& image, bool skipPalette, bool paletteOnly);
// A PCX image from the file's position up to its end. Sizes are checked against what the
// rest of the file can hold; an 8-bit image takes the 256 colours behind its marker byte
// (12), else the header's 16.
bool loadPCX(MFile* file, MImage& image, bool skipPalette, bool paletteOnly);
// A PNG image read through Qt from the file's position on.
bool loadPNG(MFile* file, MImage& image, bool skipPalette, bool paletteOnly);
// Writes a painter bitmap (a QImage) as PNG; false in OpenGL mode, where bitmaps are textures.
bool savePNG(MFile* file, void* bitmap);

} // namespace Engine
