#pragma once

#include "mugenglobal.h"

#include <cstdint>

class QImage;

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
// indexed, 24 opaque true colour, 32 with alpha) and `outputLength` holds the decoded size.
bool loadPNG(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength,
             unsigned depth);
bool loadPNG8(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadPNG24(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);
bool loadPNG32(const void* input, std::uint32_t inputLength, void* output, std::uint32_t outputLength);

using DecompressFunction = bool (*)(const void*, std::uint32_t, void*, std::uint32_t);

// The decoder of a compressed sprite data kind (2 RLE8 to 7 PNG32); null for other kinds.
DecompressFunction decompressFunction(unsigned kind);

// The bits per pixel a decoded PNG image gives: 8 indexed, 24 opaque, 32 with alpha; 0 for
// a null image.
unsigned pngDepth(const QImage& image);

// The bytes `convertPNG` writes for the image.
std::uint64_t pngDecodedSize(const QImage& image);

// Writes the image's pixels as the decoders lay them out: indices; red, green, blue; or
// red, green, blue premultiplied by alpha, then alpha. `output` holds pngDecodedSize bytes.
void convertPNG(const QImage& image, void* output);

} // namespace Engine
