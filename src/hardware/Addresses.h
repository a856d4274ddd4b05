#pragma once

#include <QBluetoothAddress>
#include <QRegularExpression>
#include <QString>

// The tool's Bluetooth address text, "(" then six upper-case hexadecimal byte
// pairs separated by ":" then ")", the same form the program itself writes.
namespace Addresses {

// The address of a text in that form, brackets optional; null when it is none.
inline QBluetoothAddress Value(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\(?([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5})\\)?$"));
    const QString trimmed = text.trimmed();
    const auto match = pattern.match(trimmed);
    // Brackets come in pairs or not at all.
    if (!match.hasMatch() || trimmed.startsWith(u'(') != trimmed.endsWith(u')'))
        return QBluetoothAddress();
    return QBluetoothAddress(match.captured(1).remove(u':').toULongLong(nullptr, 16));
}

inline QString Text(const QBluetoothAddress& address)
{
    return u'(' + address.toString().toUpper() + u')';
}

} // namespace Addresses
