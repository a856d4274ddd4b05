#pragma once

#include "BTAddress.h"

#include <QBluetoothAddress>
#include <QString>

// The tool's Bluetooth address text, "(" then six upper-case hexadecimal byte
// pairs separated by ":" then ")", the same form the program itself writes.
namespace Addresses {

// The address of a text in that form, brackets optional; null when it is none.
inline QBluetoothAddress Value(const QString& text)
{
    quint64 value = 0;
    return BTAddressValue(text, value) ? QBluetoothAddress(value) : QBluetoothAddress();
}

inline QString Text(const QBluetoothAddress& address)
{
    return BTAddressText(address.toUInt64());
}

} // namespace Addresses
