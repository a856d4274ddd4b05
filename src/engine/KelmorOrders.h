#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the tool sends to the pump: order frames, parameter frames and their
// checksum. A request is 1B 40 <command> <N> <N payload bytes> <CRC-8/MAXIM>.

// The test orders. IgnoreTrame sends nothing: it only names the unsolicited
// frame 1B 40 08 01 02 the pump may put between answers.
enum class TOrder : int
{
    IsInTestMode = 0,
    SoftwareTest = 1,
    CompressorSettings = 2,
    Communication = 3,
    SupportSettings = 4,
    SupportSettingsVersion = 5,
    DistributorIndex = 6,
    DistributorOn = 7,
    DistributorOff = 8,
    Pressure = 9,
    PumpOn = 10,
    PumpOff = 11,
    Reboot = 12,
    IgnoreTrame = 13,
};

// A caller-built frame without its checksum.
using TCommand = QByteArray;

// Kind of parameter table; the last two only name the version reads.
enum eNature
{
    eSupport = 0,
    eCompresseur = 1,
    eReadParamFixComp = 2,
    eReadParamFixSupport = 3,
};

// Whether parameter frames and answers are reads or writes.
enum TParamMode
{
    eWrite = 0,
    eRead = 1,
};

// One pump parameter. `Default` is the value (read from a file, replaced by a
// value read from the pump, or a recomputed checksum).
struct TParam
{
    int Index = 0;     // 0 for file entries; the counter number for counter writes
    QString ParamName; // as written in the file, not trimmed
    int Address = 0;   // only the low byte is sent
    int Default = 0;
};

// The four user counters; the value is the compressor parameter address.
enum TUserCounter
{
    USER_1 = 103,
    USER_2 = 104,
    USER_3 = 105,
    USER_4 = 106,
};

namespace KelmorOrders {

// Command codes of the requests.
inline constexpr uint8_t StartByte = 0x1B;
inline constexpr uint8_t RequestByte = 0x40;
inline constexpr uint8_t AnswerByte = 0xC0;

// The frame of an order without its checksum; empty for IgnoreTrame and any
// value outside the enumeration.
QByteArray orderFrame(TOrder order);

// A parameter read/write frame (eSupport, eCompresseur) or a version read
// (eReadParamFixComp, eReadParamFixSupport), without its checksum.
QByteArray paramFrame(eNature family, TParamMode mode, const TParam& param);

// `frame` with its CRC-8/MAXIM appended.
QByteArray withChecksum(QByteArray frame);

} // namespace KelmorOrders

// CRC-8/MAXIM of values[0..highestIndex], 0 to 255; 0 when highestIndex < 0.
int CalculateCRC(const uint8_t* values, int highestIndex);

// The log form of bytes[0..highestIndex]: two lower-case hex digits and one
// space per byte ("1b 40 80 00 b2 "); empty for an empty run.
QString String2Hex(const uint8_t* bytes, int highestIndex);
QString String2Hex(const QByteArray& bytes);

// The log name of an order ("IsInTestMode" … "Reboot"); "Inconnu" otherwise.
QString OrderStr(TOrder order);
