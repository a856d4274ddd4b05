#include "DateTimeText.h"

#include <QList>

#include <algorithm>

namespace {

struct TToken
{
    enum class Kind
    {
        Field,  // a run of one letter: "HH", "t", "AP" is two
        Quoted, // literal text between single quotes, quotes included
        Other,  // any other character, one per token
    };
    Kind kind;
    QString text;
};

QList<TToken> tokenize(const QString& format)
{
    QList<TToken> tokens;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        TToken::Kind kind = TToken::Kind::Other;
        if (c == u'\'') {
            kind = TToken::Kind::Quoted;
            // '' inside quotes is a quote; an unfinished quote runs to the end.
            while (end < format.size()) {
                if (format.at(end) == u'\'' && (end + 1 >= format.size() || format.at(end + 1) != u'\'')) {
                    ++end;
                    break;
                }
                end += format.at(end) == u'\'' ? 2 : 1;
            }
        } else if (c.isLetter() && c.unicode() < 0x80) {
            kind = TToken::Kind::Field;
            while (end < format.size() && format.at(end) == c)
                ++end;
        }
        tokens.append({kind, format.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool isZone(const TToken& token)
{
    return token.kind == TToken::Kind::Field && token.text.startsWith(u't');
}

bool isBlank(const TToken& token)
{
    return token.kind == TToken::Kind::Other && token.text.at(0).isSpace();
}

// What may stand between a time and its zone and means nothing without it.
bool isSeparator(const TToken& token)
{
    if (token.kind != TToken::Kind::Other)
        return false;
    const QChar c = token.text.at(0);
    return c.isSpace() || c == u',' || c == u'\u060C' || c == u'\u3001' || c == u'\uFF0C';
}

QChar closingOf(const TToken& token)
{
    if (token.kind != TToken::Kind::Other)
        return QChar();
    switch (token.text.at(0).unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'\uFF08':
        return u'\uFF09';
    case u'\uFF3B':
        return u'\uFF3D';
    default:
        return QChar();
    }
}

} // namespace

QString FormatWithoutZone(const QString& format)
{
    QList<TToken> tokens = tokenize(format);
    for (qsizetype zone = 0; zone < tokens.size(); ++zone) {
        if (!isZone(tokens.at(zone)))
            continue;
        qsizetype first = zone;
        qsizetype last = zone;
        // The brackets around the zone (and the blanks inside them) go with it.
        qsizetype before = first - 1;
        while (before >= 0 && isBlank(tokens.at(before)))
            --before;
        qsizetype after = last + 1;
        while (after < tokens.size() && isBlank(tokens.at(after)))
            ++after;
        if (before >= 0 && after < tokens.size() && !closingOf(tokens.at(before)).isNull() &&
            tokens.at(after).kind == TToken::Kind::Other &&
            tokens.at(after).text.at(0) == closingOf(tokens.at(before))) {
            first = before;
            last = after;
        }
        // Then what introduced it: the separators before it, or after it when it comes first.
        const bool atStart = first == 0 || std::all_of(tokens.cbegin(), tokens.cbegin() + first, isSeparator);
        if (atStart) {
            first = 0;
            while (last + 1 < tokens.size() && isSeparator(tokens.at(last + 1)))
                ++last;
        } else {
            const bool followed = last + 1 >= tokens.size() || isSeparator(tokens.at(last + 1));
            while (followed && first > 0 && isSeparator(tokens.at(first - 1)))
                --first;
        }
        tokens.remove(first, last - first + 1);
        zone = first - 1;
    }
    QString out;
    for (const TToken& token : std::as_const(tokens))
        out += token.text;
    return out.trimmed();
}

QString LongTimeFormatWithoutZone(const QLocale& locale)
{
    return FormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
}

QString ShortDateLongTime(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), LongTimeFormatWithoutZone(locale));
}
