#include "Crc8.h"

#include <array>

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
constexpr std::array<uint8_t, 256> makeTable()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
        table[static_cast<size_t>(i)] = crc;
    }
    return table;
}
constexpr std::array<uint8_t, 256> kTable = makeTable();
} // namespace

uint8_t maxim(const uint8_t* data, size_t size, uint8_t crc)
{
    for (size_t i = 0; i < size; ++i)
        crc = kTable[crc ^ data[i]];
    return crc;
}

} // namespace Crc8
