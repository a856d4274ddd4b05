/*
 * Converts text to and from the ANSI code page of the data files, and splits or joins their lines.
 * On Windows both directions use Qt's system codec. Elsewhere bytes 0x80..0x9F go through a fixed
 * table and every other byte maps to the character of the same code. ansiLines builds the whole
 * text first and encodes it once.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

#ifndef Q_OS_WIN
// Windows-1252 bytes 0x80..0x9F. The other bytes are Latin-1. Written out here
// because a Qt built without ICU knows no Windows-1252, and the result must not
// depend on the build. Unassigned bytes keep their own code, as Windows does.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeOne(char16_t c)
{
    // Codes below 0x80 and 0xA0..0xFF map to the byte of the same value; 0x80..0x9F are found only
    // through the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}
#endif

} // namespace

namespace TextCodec {

QByteArray toAnsi(const QString& text)
{
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringEncoder::System);
    return encoder.encode(text);
#else
    QByteArray out;
    // One byte per UTF-16 unit, so each half of a surrogate pair becomes its own "?".
    out.resize(text.size());
    char* p = out.data();
    for (QChar c : text)
        *p++ = encodeOne(c.unicode());
    return out;
#endif
}

QString fromAnsi(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
#else
    // Every byte gives exactly one character, so the size is known before the loop.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *p++ = QChar(u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char16_t(u));
    }
    return out;
#endif
}

QByteArray ansiLines(const QStringList& lines)
{
    QString text;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String(CrLf);
    }
    return toAnsi(text);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // CR LF counts as one line end: "a\r\n\r\nb" gives "a", "", "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Only text after the last line end forms a final line, so "a\n" gives just "a".
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace TextCodec
