#pragma once

#include "KelmorClass.h"

#include <QByteArray>

#include <cstdint>

// Builds the frames the pump streams in normal mode, checksum included: the
// counterpart of TKelmor for the virtual pump, sample captures and tests.
namespace KelmorFrames {

// A frame with header 1B C0 <headerByte2> <length>, the type byte, the payload
// (length - 1 bytes expected; shorter is zero-padded, longer is cut) and the
// CRC-8/MAXIM checksum. The result is length + 5 bytes long.
QByteArray frame(uint8_t headerByte2, uint8_t length, uint8_t type, const QByteArray& payload);

// A 25-byte monitoring frame (type 0x40, or 0x41 when firstTrame). nTimer is sent
// in tens of seconds, pressures in tenths of a millibar (rounded), mode and alarm
// as their codes.
QByteArray monitor(const TMonitorTrame& trame, bool firstTrame = false);

// An 11-byte history counter frame (type 0x20).
QByteArray historyCounter(uint8_t index, uint16_t value);

// A 12-byte history event frame (type 0x22). `id` is the 32-bit little-endian
// number at offset 5 (sub-kind, value, event time share it; see eventId).
QByteArray historyEvent(uint32_t id, uint8_t eventType, uint8_t eventValue);

// The `id` of an event whose sub-kind (0 usedTime, 1 usedTimeSinceService,
// 9 logNumber) carries `value` and whose byte 8 is the high byte of EventTime
// (the low byte of EventTime is the high byte of `value`).
constexpr uint32_t eventId(uint8_t subKind, uint16_t value, uint8_t eventTimeHigh)
{
    return uint32_t(subKind) | (uint32_t(value) << 8) | (uint32_t(eventTimeHigh) << 24);
}

} // namespace KelmorFrames
