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

// kTables[0] is the classic one-byte table. kTables[k][x] is the checksum of the
// byte x followed by k zero bytes: the CRC is linear, so eight bytes fold into
// eight independent look-ups instead of a chain of eight, each waiting on the last.
using Table = std::array<uint8_t, 256>;
constexpr std::array<Table, 8> makeTables()
{
    std::array<Table, 8> tables{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
        tables[0][static_cast<size_t>(i)] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = tables[0][tables[k - 1][i]];
    return tables;
}
constexpr std::array<Table, 8> kTables = makeTables();

} // namespace

uint8_t maxim(const uint8_t* data, size_t size, uint8_t crc)
{
    const Table& t0 = kTables[0];
    while (size >= 8) {
        crc = static_cast<uint8_t>(kTables[7][crc ^ data[0]] ^ kTables[6][data[1]] ^ kTables[5][data[2]] ^
                                   kTables[4][data[3]] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^
                                   kTables[1][data[6]] ^ t0[data[7]]);
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = t0[crc ^ *data++];
    return crc;
}

} // namespace Crc8
