/*
 * Builds frames in a QByteArray. Each typed builder lays out its payload little-endian, in the
 * byte order the decoder reads it, and passes it to frame(), which adds the 1B C0 header, the type
 * byte, zero padding and the CRC-8/MAXIM checksum.
 */
#include "KelmorFrames.h"

#include "Crc8.h"

#include <cmath>

namespace KelmorFrames {

namespace {

void putLe16(QByteArray& out, uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void putLe32(QByteArray& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// Rounds to the nearest tenth and clamps to 0..65535 so the cast cannot wrap: 1013.25 mbar gives
// lround(10132.5) = 10133, and a negative pressure gives 0.
uint16_t tenths(double millibar)
{
    const double scaled = std::lround(millibar * 10.0);
    return scaled < 0 ? 0 : scaled > 0xFFFF ? 0xFFFF : uint16_t(scaled);
}

} // namespace

QByteArray frame(uint8_t headerByte2, uint8_t length, uint8_t type, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(int(length) + 5);
    out.append(char(0x1B));
    out.append(char(0xC0));
    out.append(char(headerByte2));
    out.append(char(length));
    out.append(char(type));
    // The type byte counts in the length, so the payload gets length - 1 bytes. For 0x06 that is
    // five: historyCounter fills three and the next line zero-fills two.
    QByteArray body = payload.left(length > 0 ? int(length) - 1 : 0);
    body.append(QByteArray((length > 0 ? int(length) - 1 : 0) - body.size(), '\0'));
    out.append(body);
    // The checksum covers the header too, from offset 0 up to here. The decoder compares that
    // checksum with the byte at 4 + length.
    out.append(char(Crc8::maxim(reinterpret_cast<const uint8_t*>(out.constData()), size_t(out.size()))));
    return out;
}

QByteArray monitor(const TMonitorTrame& trame, bool firstTrame)
{
    QByteArray payload;
    // Integer division, so an nTimer of 305 goes out as 30. For a first frame the decoder reads
    // 300 whatever this byte holds.
    payload.append(char(uint8_t(trame.nTimer / 10)));
    putLe32(payload, uint32_t(trame.nSN));
    payload.append(char(uint8_t(trame.nMastressType)));
    putLe32(payload, uint32_t(trame.nMastressSN));
    putLe16(payload, tenths(trame.dPression));
    putLe16(payload, tenths(trame.dpressureSet));
    payload.append(char(uint8_t(trame.nAngle)));
    payload.append(char(uint8_t(trame.nMode)));
    payload.append(char(uint8_t(trame.nAlarm)));
    payload.append(char(uint8_t(trame.nPompe)));
    payload.append(char(uint8_t(trame.nDistributeur)));
    return frame(0x70, 0x14, firstTrame ? TKelmor::TypeFirstMonitor : TKelmor::TypeMonitor, payload);
}

QByteArray historyCounter(uint8_t index, uint16_t value)
{
    QByteArray payload;
    payload.append(char(index));
    putLe16(payload, value);
    return frame(0x70, 0x06, TKelmor::TypeHistoryCounter, payload);
}

QByteArray historyEvent(uint32_t id, uint8_t eventType, uint8_t eventValue)
{
    QByteArray payload;
    putLe32(payload, id);
    payload.append(char(eventType));
    payload.append(char(eventValue));
    return frame(0x70, 0x07, TKelmor::TypeHistoryEvent, payload);
}

} // namespace KelmorFrames
