#pragma once

#include "kv/kvglobal.h"

// hqx magnification of 32-bit ARGB pixel art by 2, 3 or 4, alpha mixed like the colour.
//
// source: width * height pixel words (0xAARRGGBB), rows packed; only read.
// destination: at least N * height * pitch bytes, not overlapping the source; pitch is the
// destination line length in bytes and should be 4 * N * width for a packed result.
// Every destination word is written once; a width or height of 0 writes nothing.
KV_EXPORT void HQ2X_Filter(unsigned char* source, unsigned char* destination, unsigned int width,
                           unsigned int height, unsigned int pitch);
KV_EXPORT void HQ3X_Filter(unsigned char* source, unsigned char* destination, unsigned int width,
                           unsigned int height, unsigned int pitch);
KV_EXPORT void HQ4X_Filter(unsigned char* source, unsigned char* destination, unsigned int width,
                           unsigned int height, unsigned int pitch);
