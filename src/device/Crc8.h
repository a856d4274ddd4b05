#pragma once

#include <cstddef>
#include <cstdint>

// CRC-8/MAXIM (Dallas/Maxim 1-Wire): reflected polynomial 0x8C, initial value 0,
// no final XOR; check value 0xA1 over "123456789". The one checksum of the pump
// link in both directions and of the parameter files.
namespace Crc8 {

// Table-driven form taking eight bytes a step, the one every caller uses.
uint8_t maxim(const uint8_t* data, size_t size, uint8_t crc = 0);

// One byte in the per-byte form (XOR of 0x5E, 0xBC, 0x61, 0xC2, 0x9D, 0x23, 0x46,
// 0x8C for bits 0 to 7 of crc XOR byte); the table is built from it.
uint8_t updateByte(uint8_t crc, uint8_t byte);

} // namespace Crc8
