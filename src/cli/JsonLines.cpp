/*
 * Builds JSON lines into one std::string buffer and writes it to a FILE owned by the caller. Each
 * record method appends its fields in a fixed order and ends with endLine, which flushes after
 * every line when line-buffered, or otherwise once the buffer reaches 64 KiB. Mode and alarm texts
 * are escaped once per low byte of their code and then cached. After the first failed write, every
 * later flush discards the buffer and returns false. The destructor flushes whatever is left.
 */
#include "JsonLines.h"

#include <charconv>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The constructor reserves 4096 bytes beyond this threshold, leaving room for the line that
// crosses it before endLine flushes.
constexpr qsizetype kFlushAt = 64 * 1024;

bool isTerminal(FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

} // namespace

// Chosen once, here: line by line when asked for, or when the stream is a terminal at
// construction.
TJsonLineWriter::TJsonLineWriter(FILE* stream, Flush flush)
    : FStream(stream), FLineBuffered(flush == Flush::EveryLine || isTerminal(stream))
{
    FBuffer.reserve(size_t(kFlushAt) + 4096);
}

TJsonLineWriter::~TJsonLineWriter()
{
    flush();
}

bool TJsonLineWriter::flush()
{
    // Failure is sticky: after one short fwrite or failed fflush, later data is discarded, yet the
    // buffer is still cleared so it cannot grow.
    if (!FBuffer.empty() && !FFailed) {
        FFailed =
            std::fwrite(FBuffer.data(), 1, FBuffer.size(), FStream) != FBuffer.size() || std::fflush(FStream) != 0;
    }
    FBuffer.clear();
    return !FFailed;
}

void TJsonLineWriter::endLine()
{
    FBuffer.push_back('\n');
    // When writing to a file, lines accumulate until the buffer holds at least 65536 bytes, and
    // then go out in one write.
    if (FLineBuffered || FBuffer.size() >= size_t(kFlushAt))
        flush();
}

void TJsonLineWriter::appendInt(qint64 value)
{
    char digits[24];
    // 24 characters hold any qint64, sign included. The returned pointer marks the end of the
    // digits, which gives their length.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    FBuffer.append(digits, size_t(result.ptr - digits));
}

void TJsonLineWriter::appendPressure(double millibar)
{
    // Pressures come in tenths of a millibar: one decimal is exact.
    char digits[64];
    // Fixed notation with exactly one decimal: 12.0 gives "12.0" and 7.3 gives "7.3".
    const auto result = std::to_chars(digits, digits + sizeof digits, millibar, std::chars_format::fixed, 1);
    FBuffer.append(digits, size_t(result.ptr - digits));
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
    // Masking keeps the index within the 256 cache entries; code 261 reads entry 5.
    const auto i = size_t(code & 0xFF);
    // On first use the text is escaped into the cache and marked known; later calls return the
    // cached bytes without building a string.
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
    // Each numeric code is written both as a number and, further on, as its looked-up text.
    put("{\"kind\":\"monitor\",\"nTimer\":");
    appendInt(m.nTimer);
    put(",\"nSN\":");
    appendInt(m.nSN);
    put(",\"nMastressType\":");
    appendInt(m.nMastressType);
    put(",\"nMastressSN\":");
    appendInt(m.nMastressSN);
    put(",\"dPression\":");
    appendPressure(m.dPression);
    put(",\"dpressureSet\":");
    appendPressure(m.dpressureSet);
    put(",\"nAngle\":");
    appendInt(m.nAngle);
    put(",\"nMode\":");
    appendInt(int(m.nMode));
    put(",\"nAlarm\":");
    appendInt(int(m.nAlarm));
    put(",\"nPompe\":");
    appendInt(m.nPompe);
    put(",\"nDistributeur\":");
    appendInt(m.nDistributeur);
    put(",\"mode\":");
    put(modeText(int(m.nMode)));
    put(",\"alarm\":");
    put(alarmText(int(m.nAlarm)));
    FBuffer.push_back('}');
    endLine();
}

void TJsonLineWriter::header(const THistoryHeader& header)
{
    // Rare (one per upload): the general number form of the history file is kept.
    put("{\"kind\":\"header\",\"values\":[");
    for (size_t i = 0; i < header.size(); ++i) {
        if (i > 0)
            FBuffer.push_back(',');
        // As QString::number(value, 'g', 17) writes it.
        char digits[64];
        // Seventeen significant digits in general form are enough for the text to read back as the
        // same double.
        const auto result =
            std::to_chars(digits, digits + sizeof digits, double(header[i]), std::chars_format::general, 17);
        FBuffer.append(digits, size_t(result.ptr - digits));
    }
    put("]}");
    endLine();
}

void TJsonLineWriter::event(const THistoryTrame& h, int32_t count)
{
    put("{\"kind\":\"event\",\"EventTime\":");
    appendInt(h.EventTime);
    put(",\"EventType\":");
    appendInt(h.EventType);
    put(",\"EventValue\":");
    appendInt(h.EventValue);
    put(",\"usedTime\":");
    appendInt(h.usedTime);
    put(",\"usedTimeSinceService\":");
    appendInt(h.usedTimeSinceService);
    put(",\"logNumber\":");
    appendInt(h.logNumber);
    put(",\"eventId\":\"");
    // Eight hexadecimal digits from the decoder: nothing to escape.
    FBuffer.append(h.eventId.data());
    put("\",\"count\":");
    appendInt(count);
    FBuffer.push_back('}');
    endLine();
}

void TJsonLineWriter::summary(int32_t frames, int32_t errors, qulonglong pending)
{
    put("{\"kind\":\"summary\",\"frames\":");
    appendInt(frames);
    put(",\"errors\":");
    appendInt(errors);
    put(",\"pending\":");
    appendInt(qint64(pending));
    FBuffer.push_back('}');
    endLine();
}
