#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CRC-8/MAXIM (Dallas/Maxim 1-Wire): reflected polynomial 0x8C, initial value 0,
// no final XOR; check value 0xA1 over "123456789". The one checksum of the pump
// link in both directions and of the parameter files.
namespace Crc8 {

// Slicing tables: kSlices[0] is the one-byte table; kSlices[k][x] is the checksum
// of the byte x followed by k zero bytes. The CRC is linear, so eight bytes fold
// into eight independent look-ups instead of a chain of eight.
using Slices = std::array<std::array<uint8_t, 256>, 8>;
extern const Slices kSlices;

// Table-driven form taking eight bytes a step, the one every caller uses. Inline:
// the frames it checks are a few dozen bytes, where a call costs as much as a step.
inline uint8_t maxim(const uint8_t* data, size_t size, uint8_t crc = 0)
{
    while (size >= 8) {
        crc = static_cast<uint8_t>(kSlices[7][crc ^ data[0]] ^ kSlices[6][data[1]] ^ kSlices[5][data[2]] ^
                                   kSlices[4][data[3]] ^ kSlices[3][data[4]] ^ kSlices[2][data[5]] ^
                                   kSlices[1][data[6]] ^ kSlices[0][data[7]]);
        data += 8;
        size -= 8;
    }
    if (size >= 4) {
        crc = static_cast<uint8_t>(kSlices[3][crc ^ data[0]] ^ kSlices[2][data[1]] ^ kSlices[1][data[2]] ^
                                   kSlices[0][data[3]]);
        data += 4;
        size -= 4;
    }
    while (size-- > 0)
        crc = kSlices[0][crc ^ *data++];
    return crc;
}

// Whether this build and processor can take the carry-less multiplication form
// below (x86-64 processors from about 2010 on); the table form serves elsewhere.
bool hasClmul();
// Lets tests and benchmarks run the table form on a processor that has the other
// (allowed by default).
void allowClmul(bool allowed);

// The same checksum by carry-less multiplication, eight bytes a multiply-and-reduce
// step instead of eight look-ups. Only where hasClmul() says so.
uint8_t maximClmul(const uint8_t* data, size_t size, uint8_t crc = 0);

// One byte in the per-byte form (XOR of 0x5E, 0xBC, 0x61, 0xC2, 0x9D, 0x23, 0x46,
// 0x8C for bits 0 to 7 of crc XOR byte); the table is built from it.
uint8_t updateByte(uint8_t crc, uint8_t byte);

} // namespace Crc8
