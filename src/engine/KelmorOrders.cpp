#include "KelmorOrders.h"

#include "Crc8.h"

namespace KelmorOrders {

QByteArray orderFrame(TOrder order)
{
    auto frame = [](std::initializer_list<uint8_t> bytes) {
        QByteArray result;
        result.reserve(static_cast<qsizetype>(bytes.size()) + 1);
        for (const uint8_t byte : bytes)
            result.append(static_cast<char>(byte));
        return result;
    };
    switch (order) {
    case TOrder::IsInTestMode:
        return frame({0x1B, 0x40, 0x80, 0x00});
    case TOrder::SoftwareTest:
        return frame({0x1B, 0x40, 0x81, 0x00});
    case TOrder::CompressorSettings:
        return frame({0x1B, 0x40, 0x92, 0x01, 0x10});
    case TOrder::Communication:
        return frame({0x1B, 0x40, 0x92, 0x01, 0x06});
    case TOrder::SupportSettings:
        return frame({0x1B, 0x40, 0x93, 0x02, 0x03, 0x00});
    case TOrder::SupportSettingsVersion:
        return frame({0x1B, 0x40, 0x92, 0x01, 0x11});
    case TOrder::DistributorIndex:
        return frame({0x1B, 0x40, 0x92, 0x01, 0x0E});
    case TOrder::DistributorOn:
        return frame({0x1B, 0x40, 0x8F, 0x02, 0x02, 0x01});
    case TOrder::DistributorOff:
        return frame({0x1B, 0x40, 0x8F, 0x02, 0x02, 0x00});
    case TOrder::Pressure:
        return frame({0x1B, 0x40, 0x92, 0x01, 0x03});
    case TOrder::PumpOn:
        return frame({0x1B, 0x40, 0x8F, 0x02, 0x01, 0x01});
    case TOrder::PumpOff:
        return frame({0x1B, 0x40, 0x8F, 0x02, 0x01, 0x00});
    case TOrder::Reboot:
        return frame({0x1B, 0x40, 0x96, 0x01, 0x88});
    case TOrder::IgnoreTrame:
        break;
    }
    return {};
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
        frame.append(compressor ? '\x90' : '\x93');
        frame.append('\x02');
        frame.append(address);
        frame.append('\x00');
    } else {
        // value mod 256, then value div 256 truncated, kept to its low byte
        const int value = param.Default;
        const int high = value / 256;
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
    static const char* const names[] = {"IsInTestMode",
                                        "SoftwareTest",
                                        "CompressorSettings",
                                        "Communication",
                                        "SupportSettings",
                                        "SupportSettingsVersion",
                                        "DistributorIndex",
                                        "DistributorOn",
                                        "DistributorOff",
                                        "Pressure",
                                        "PumpOn",
                                        "PumpOff",
                                        "Reboot"};
    const int value = static_cast<int>(order);
    if (value < 0 || value > 12)
        return QStringLiteral("Inconnu");
    return QString::fromLatin1(names[value]);
}
