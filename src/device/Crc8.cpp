/*
 * Builds, at compile time, the eight slicing tables that Crc8::maxim reads, starting from the
 * bitwise reflected CRC-8 with polynomial 0x8C; also gives a per-byte form that XORs one fixed
 * value for each set bit of crc XOR byte.
 */
#include "Crc8.h"

namespace Crc8 {

uint8_t updateByte(uint8_t crc, uint8_t byte)
{
    static constexpr uint8_t bitValues[8] = {0x5E, 0xBC, 0x61, 0xC2, 0x9D, 0x23, 0x46, 0x8C};
    const uint8_t t = crc ^ byte;
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (t & (1u << bit))
            result ^= bitValues[bit];
    return result;
}

namespace {

constexpr Slices makeSlices()
{
    Slices tables{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
        tables[0][static_cast<size_t>(i)] = crc;
    }
    // tables[0][c] is the state after one zero byte starting from state c, so passing row k-1
    // through row 0 appends one more zero byte; row 7 is row 0 applied seven times.
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = tables[0][tables[k - 1][i]];
    return tables;
}

} // namespace

// Built at compile time: constant initialisation, ready before any static constructor runs.
alignas(64) const Slices kSlices = makeSlices();

} // namespace Crc8
