#pragma once

#include <QRegularExpression>
#include <QString>

// A Bluetooth address as the tool shows and stores it: "(" then six upper-case
// hexadecimal byte pairs, most significant first, separated by ":", then ")".
// Inline: the hardware module, which links none of the program's libraries,
// reads and writes the same form.
inline QString BTAddressText(quint64 address)
{
    QString text = QStringLiteral("(");
    for (int shift = 40; shift >= 0; shift -= 8) {
        text += QStringLiteral("%1").arg((address >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        if (shift > 0)
            text += u':';
    }
    return text + u')';
}

// The 48-bit address of a text in that form, with or without the brackets;
// false when the text is not an address.
inline bool BTAddressValue(const QString& text, quint64& address)
{
    static const QRegularExpression pattern(QStringLiteral("^\\(?([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5})\\)?$"));
    const QString trimmed = text.trimmed();
    const auto match = pattern.match(trimmed);
    // Brackets come in pairs or not at all.
    if (!match.hasMatch() || trimmed.startsWith(u'(') != trimmed.endsWith(u')'))
        return false;
    address = match.captured(1).remove(u':').toULongLong(nullptr, 16);
    return true;
}
