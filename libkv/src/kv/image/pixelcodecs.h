#pragma once

#include "kv/kvglobal.h"

#include <cstddef>
#include <cstdint>

class QIODevice;
class QImage;

// Pixel codecs of version 2 sprite archives. Decoders fill an 8-bit indexed image that the
// caller has already sized (PNG excepted, which takes the file's own size and format);
// encoders write the encoded bytes to the device. A device that is not open in the needed
// mode is opened; it is never closed here. Every decoder stays inside its input and its image
// and returns false when the data ends inside a packet or is malformed; the pixels decoded up
// to that point stay.
namespace KV {

// What the run decoders do with the bytes of the image that the data do not reach (the rest
// of short data, the scan-line padding, the bytes of a 32-bit pixel beyond its index byte):
// leave them as the caller had them, or zero them.
enum class Undecoded {
    Keep,
    Zero,
};

// One planned LZ5 packet.
struct QPack
{
    std::uint8_t isLZ = 0;    // 1: LZ copy, 0: RLE run
    std::uint8_t isShort = 0; // 1: written in the short form
    std::uint16_t value = 0;  // copy distance (LZ) or colour byte (RLE)
    std::uint16_t length = 0; // copy or run length
};

// The decoding cores of the run and LZ formats over one contiguous span of input and of
// output, shared with the emulator's decoders; each caller applies its own success rule.
// Nothing is read or written outside the two spans: a run or copy is cut at the output's end,
// and decoding stops when the output is full or the input is used up.
struct SpanDecoding
{
    std::size_t taken = 0;   // input bytes consumed
    std::size_t written = 0; // output bytes filled
    bool intact = true;      // no packet lacked its bytes and no copy began before the output
};

KV_EXPORT SpanDecoding decodeRLE8Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                                      std::size_t outputLength);
KV_EXPORT SpanDecoding decodeRLE5Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                                      std::size_t outputLength);
KV_EXPORT SpanDecoding decodeLZ5Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                                     std::size_t outputLength);

KV_EXPORT bool loadRLE8(QImage& image, QIODevice* device); // Undecoded::Keep
KV_EXPORT bool decodeRLE8(QImage& image, QIODevice* device, Undecoded undecoded);
// False for an image that is not indexed.
KV_EXPORT bool saveRLE8(const QImage& image, QIODevice* device);

KV_EXPORT bool loadRLE5(QImage& image, QIODevice* device); // Undecoded::Keep
KV_EXPORT bool decodeRLE5(QImage& image, QIODevice* device, Undecoded undecoded);
// RLE5 encoding is not offered: always false, the device is untouched.
KV_EXPORT bool saveRLE5(const QImage& image, QIODevice* device);

KV_EXPORT bool loadLZ5(QImage& image, QIODevice* device); // Undecoded::Keep
KV_EXPORT bool decodeLZ5(QImage& image, QIODevice* device, Undecoded undecoded);
// With lzMatching false only RLE packets are written. False, with nothing written, for an
// image that is not indexed or holds an index of 32 or more: its packets hold five bits.
KV_EXPORT bool saveLZ5(const QImage& image, QIODevice* device, bool lzMatching);

// The best LZ5 match for the bytes at data, which has pos bytes before it out of total bytes
// in all; isLZ 0 with length 1 when there is none worth a packet.
KV_EXPORT QPack lzFind(const unsigned char* data, int pos, unsigned int total);

KV_EXPORT bool loadPNG(QImage& image, QIODevice* device);
KV_EXPORT bool savePNG(const QImage& image, QIODevice* device);

} // namespace KV
