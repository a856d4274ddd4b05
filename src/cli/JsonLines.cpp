#include "JsonLines.h"

#include <charconv>
#include <unistd.h>

namespace {

constexpr qsizetype kFlushAt = 64 * 1024;

} // namespace

TJsonLineWriter::TJsonLineWriter(FILE* stream) : FStream(stream), FLineBuffered(::isatty(::fileno(stream)) != 0)
{
    FBuffer.reserve(kFlushAt + 4096);
}

TJsonLineWriter::~TJsonLineWriter()
{
    flush();
}

bool TJsonLineWriter::flush()
{
    if (!FBuffer.isEmpty() && !FFailed) {
        FFailed = std::fwrite(FBuffer.constData(), 1, size_t(FBuffer.size()), FStream) != size_t(FBuffer.size()) ||
                  std::fflush(FStream) != 0;
    }
    FBuffer.clear();
    return !FFailed;
}

void TJsonLineWriter::endLine()
{
    FBuffer += '\n';
    if (FLineBuffered || FBuffer.size() >= kFlushAt)
        flush();
}

void TJsonLineWriter::appendInt(qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    FBuffer.append(digits, result.ptr - digits);
}

void TJsonLineWriter::appendPressure(double millibar)
{
    // Pressures come in tenths of a millibar: one decimal is exact.
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, millibar, std::chars_format::fixed, 1);
    FBuffer.append(digits, result.ptr - digits);
}

void TJsonLineWriter::appendString(QByteArray& out, const QString& text)
{
    static const char16_t hex[] = u"0123456789abcdef";
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += QLatin1String("\\\"");
            break;
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                escaped += QLatin1String("\\u00");
                escaped += QChar(hex[c.unicode() >> 4]);
                escaped += QChar(hex[c.unicode() & 0xF]);
            } else {
                escaped += c;
            }
        }
    }
    escaped += u'"';
    out += escaped.toUtf8();
}

const QByteArray& TJsonLineWriter::modeText(int code)
{
    const auto i = size_t(code & 0xFF);
    if (!FModeKnown[i]) {
        FModes[i].clear();
        appendString(FModes[i], ModeStr(TMode(i)));
        FModeKnown[i] = true;
    }
    return FModes[i];
}

const QByteArray& TJsonLineWriter::alarmText(int code)
{
    const auto i = size_t(code & 0xFF);
    if (!FAlarmKnown[i]) {
        FAlarms[i].clear();
        appendString(FAlarms[i], AlarmStr(TAlarm(i)));
        FAlarmKnown[i] = true;
    }
    return FAlarms[i];
}

void TJsonLineWriter::monitor(const TMonitorTrame& m)
{
    FBuffer += "{\"kind\":\"monitor\",\"nTimer\":";
    appendInt(m.nTimer);
    FBuffer += ",\"nSN\":";
    appendInt(m.nSN);
    FBuffer += ",\"nMastressType\":";
    appendInt(m.nMastressType);
    FBuffer += ",\"nMastressSN\":";
    appendInt(m.nMastressSN);
    FBuffer += ",\"dPression\":";
    appendPressure(m.dPression);
    FBuffer += ",\"dpressureSet\":";
    appendPressure(m.dpressureSet);
    FBuffer += ",\"nAngle\":";
    appendInt(m.nAngle);
    FBuffer += ",\"nMode\":";
    appendInt(int(m.nMode));
    FBuffer += ",\"nAlarm\":";
    appendInt(int(m.nAlarm));
    FBuffer += ",\"nPompe\":";
    appendInt(m.nPompe);
    FBuffer += ",\"nDistributeur\":";
    appendInt(m.nDistributeur);
    FBuffer += ",\"mode\":";
    FBuffer += modeText(int(m.nMode));
    FBuffer += ",\"alarm\":";
    FBuffer += alarmText(int(m.nAlarm));
    FBuffer += '}';
    endLine();
}

void TJsonLineWriter::header(const THistoryHeader& header)
{
    // Rare (one per upload): the general number form of the history file is kept.
    FBuffer += "{\"kind\":\"header\",\"values\":[";
    for (size_t i = 0; i < header.size(); ++i) {
        if (i > 0)
            FBuffer += ',';
        FBuffer += QString::number(double(header[i]), 'g', 17).toLatin1();
    }
    FBuffer += "]}";
    endLine();
}

void TJsonLineWriter::event(const THistoryTrame& h, int32_t count)
{
    FBuffer += "{\"kind\":\"event\",\"EventTime\":";
    appendInt(h.EventTime);
    FBuffer += ",\"EventType\":";
    appendInt(h.EventType);
    FBuffer += ",\"EventValue\":";
    appendInt(h.EventValue);
    FBuffer += ",\"usedTime\":";
    appendInt(h.usedTime);
    FBuffer += ",\"usedTimeSinceService\":";
    appendInt(h.usedTimeSinceService);
    FBuffer += ",\"logNumber\":";
    appendInt(h.logNumber);
    FBuffer += ",\"eventId\":\"";
    // Eight hexadecimal digits from the decoder: nothing to escape.
    FBuffer += h.eventId.data();
    FBuffer += "\",\"count\":";
    appendInt(count);
    FBuffer += '}';
    endLine();
}

void TJsonLineWriter::summary(int32_t frames, int32_t errors, qulonglong pending)
{
    FBuffer += "{\"kind\":\"summary\",\"frames\":";
    appendInt(frames);
    FBuffer += ",\"errors\":";
    appendInt(errors);
    FBuffer += ",\"pending\":";
    appendInt(qint64(pending));
    FBuffer += '}';
    endLine();
}
