#include "crc.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KV_CRC_CLMUL 1
#endif

#include <array>

namespace {

struct Crc64Table {
    std::array<quint64, 256> t;

    Crc64Table()
    {
        for (quint64 i = 0; i < 256; ++i) {
            quint64 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ ((c & 1) ? 0x95AC9329AC4BC9B5ull : 0ull);
            t[i] = c;
        }
    }
};

// The CRC register (no inversions) over bytes, starting from crc, as zlib computes it.
quint32 registerCrc(quint32 crc, const uchar* bytes, qint32 length)
{
    return ~quint32(crc32_z(~crc, bytes, z_size_t(length)));
}

#ifdef KV_CRC_CLMUL
// Carry-less folding: a 128-bit remainder R is replaced by R * x^n mod P, the product of
// each of its halves with x^(n+63) and x^(n-1) mod P (bit-reflected, one degree lower for
// the reflected product's shift), so that the message stays congruent while it shrinks.
// Four remainders 64 bytes apart keep the multiplier busy; the last 16 bytes and the tail
// go through zlib's tables.
__attribute__((target("pclmul"))) inline __m128i fold(__m128i r, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(r, k, 0x00), _mm_clmulepi64_si128(r, k, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i load(const uchar* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// length >= 64; the register starts at 0xFFFFFFFF.
__attribute__((target("pclmul"))) quint32 foldedCrc(const uchar* p, qint32 length)
{
    const __m128i k128 = _mm_set_epi64x(0x9ba54c6f00000000, 0x65673b4600000000);
    const __m128i k256 = _mm_set_epi64x(0x01b5fd1d00000000, 0x9570d49500000000);
    const __m128i k384 = _mm_set_epi64x(0x2a28386200000000, 0x69ccfc0d00000000);
    const __m128i k512 = _mm_set_epi64x(0xcad38e8f00000000, 0x653d982200000000);
    // The start value is the message's first 32 bits inverted.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(-1));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    for (p += 64, length -= 64; length >= 64; p += 64, length -= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(p));
        x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
    }
    __m128i x = _mm_xor_si128(_mm_xor_si128(fold(x0, k384), fold(x1, k256)),
                              _mm_xor_si128(fold(x2, k128), x3));
    for (; length >= 16; p += 16, length -= 16)
        x = _mm_xor_si128(fold(x, k128), load(p));
    alignas(16) uchar rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
    return registerCrc(registerCrc(0, rest, 16), p, length);
}

bool canFold()
{
    static const bool supported = __builtin_cpu_supports("pclmul");
    return supported;
}
#endif

} // namespace

quint32 CRC32(const void* data, qint32 length)
{
    // zlib's CRC-32 is the same polynomial with a final inversion, which ours leaves out.
    if (length <= 0)
        return 0xFFFFFFFFu;
    const auto* bytes = static_cast<const uchar*>(data);
#ifdef KV_CRC_CLMUL
    if (length >= 64 && canFold())
        return foldedCrc(bytes, length);
#endif
    return registerCrc(0xFFFFFFFFu, bytes, length);
}

quint64 CRC64(const void* data, qint32 length)
{
    static const Crc64Table table;
    const auto* p = static_cast<const uchar*>(data);
    quint64 crc = ~0ull;
    for (qint32 i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table.t[(crc ^ p[i]) & 0xFF];
    return crc;
}
