/*
 * Builds request frames: order frames come from the order table, parameter frames are built byte
 * by byte here, and withChecksum appends a CRC over all the bytes built so far.
 */
#include "KelmorOrders.h"

#include "Crc8.h"
#include "OrderTable.h"

namespace KelmorOrders {

QByteArray orderFrame(TOrder order)
{
    const TOrderSpec* row = OrderTable::find(order);
    return row ? row->frameBytes() : QByteArray();
}

QByteArray paramFrame(eNature family, TParamMode mode, const TParam& param)
{
    QByteArray frame;
    frame.append(static_cast<char>(StartByte));
    frame.append(static_cast<char>(RequestByte));
    const char address = static_cast<char>(param.Address & 0xFF);
    switch (family) {
    case eReadParamFixComp:
    case eReadParamFixSupport:
        // Version reads ignore `mode` and `param`: 1B 40 92 01 and then 10 for the compressor or
        // 11 for the support.
        frame.append('\x92');
        frame.append('\x01');
        frame.append(family == eReadParamFixComp ? '\x10' : '\x11');
        return frame;
    case eCompresseur:
    case eSupport:
        break;
    }
    const bool compressor = family == eCompresseur;
    if (mode == eRead) {
        // A read is 90 (compressor) or 93 (support), length 02, the address byte and 00.
        frame.append(compressor ? '\x90' : '\x93');
        frame.append('\x02');
        frame.append(address);
        frame.append('\x00');
    } else {
        // value mod 256, then value div 256 truncated, kept to its low byte
        const int value = param.Default;
        const int high = value / 256;
        // For example, value 300 gives high 1 and low 44, sent as 2C 01; value -1 gives high 0 by
        // truncation and low -1, sent as FF 00.
        const int low = value - 256 * high;
        frame.append(compressor ? '\x91' : '\x94');
        frame.append('\x04');
        frame.append(address);
        frame.append('\x00');
        frame.append(static_cast<char>(low & 0xFF));
        frame.append(static_cast<char>(high & 0xFF));
    }
    return frame;
}

QByteArray withChecksum(QByteArray frame)
{
    // highestIndex is size-1, so the CRC covers the whole frame before the append; an empty frame
    // gets CRC 0.
    frame.append(static_cast<char>(
        CalculateCRC(reinterpret_cast<const uint8_t*>(frame.constData()), static_cast<int>(frame.size()) - 1)));
    return frame;
}

} // namespace KelmorOrders

int CalculateCRC(const uint8_t* values, int highestIndex)
{
    if (highestIndex < 0 || values == nullptr)
        return 0;
    return Crc8::maxim(values, static_cast<size_t>(highestIndex) + 1);
}

QString String2Hex(const uint8_t* bytes, int highestIndex)
{
    static const char digits[] = "0123456789abcdef";
    if (highestIndex < 0 || bytes == nullptr)
        return {};
    QString text;
    // Three characters per byte: two hex digits and a space.
    text.reserve((highestIndex + 1) * 3);
    for (int i = 0; i <= highestIndex; ++i) {
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString String2Hex(const QByteArray& bytes)
{
    return String2Hex(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()) - 1);
}

QString OrderStr(TOrder order)
{
    // The unsolicited frame has no log name of its own.
    const TOrderSpec* row = OrderTable::find(order);
    // "Inconnu" when the table has no row for the order or the row has no name.
    return row && row->name ? QString::fromLatin1(row->name) : QStringLiteral("Inconnu");
}
