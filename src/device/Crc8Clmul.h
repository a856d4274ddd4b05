#pragma once

// CRC-8/MAXIM by carry-less multiplication. Only for the sources built with it
// enabled (Crc8Clmul.cpp, KelmorDecodeClmul.cpp), which are only ever called once
// Crc8::hasClmul() has said the processor has it.
#if defined(__x86_64__) && defined(__PCLMUL__)
#define BREVION_CRC8_CLMUL 1

#include <cstdint>
#include <wmmintrin.h>

namespace Crc8::Clmul {

// The reflected CRC keeps the first bit of a message in bit 0, as the highest power
// of x; a little-endian word of eight message bytes is then the message polynomial
// as it stands, and a carry-less product of two such words is their product with the
// powers counted from the other end.

constexpr uint64_t reverseBits(uint64_t v)
{
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        if ((v >> i) & 1)
            r |= uint64_t(1) << (63 - i);
    return r;
}

// Barrett's constant: the quotient of x^72 by P = x^8 + x^5 + x^4 + 1, without its
// x^64 term, bit-reversed to the reflected order, and doubled, which the product
// needs (the bit that leaves the word is a power the reduction drops anyway).
constexpr uint64_t barrettMu()
{
    uint32_t rem = 1u << 8; // bit 8 stands for x^(k+8) at step k
    uint64_t q = 0;
    for (int k = 64; k >= 0; --k) {
        if (rem & 0x100) {
            if (k < 64)
                q |= uint64_t(1) << k;
            rem ^= 0x131;
        }
        rem <<= 1;
    }
    return reverseBits(q) << 1;
}
inline constexpr uint64_t kMu = barrettMu();
// P without its x^8 term, reflected.
inline constexpr uint64_t kPoly = 0x8C;

// The checksum (initial value 0) of the eight message bytes in the low half of m,
// its low byte first; returned in the low byte, every other bit clear. The running
// value stays in a vector register from one word to the next.
inline __m128i reduce(__m128i m)
{
    // Quotient of m·x^8 by P: m + the high half of m·(μ - x^64). Only its lowest
    // eight powers matter, which the reflected order keeps in the top byte.
    const __m128i t = _mm_clmulepi64_si128(m, _mm_set_epi64x(0, static_cast<long long>(kMu)), 0x00);
    const __m128i q = _mm_xor_si128(m, t);
    // The remainder: the lowest eight powers of q·P, those of q·(P - x^8). Times 2,
    // they are exactly the high half of the product: the rest of q reaches no higher
    // than bit 63.
    return _mm_srli_si128(_mm_clmulepi64_si128(q, _mm_set_epi64x(0, static_cast<long long>(kPoly << 1)), 0x00), 8);
}

// Eight bytes at p, in the low half.
inline __m128i load64(const uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The checksum of the eight bytes at p from the running value crc (from reduce).
inline __m128i step(const uint8_t* p, __m128i crc)
{
    return reduce(_mm_xor_si128(load64(p), crc));
}

inline uint8_t byteOf(__m128i crc)
{
    return static_cast<uint8_t>(_mm_cvtsi128_si32(crc));
}

} // namespace Crc8::Clmul

#endif
