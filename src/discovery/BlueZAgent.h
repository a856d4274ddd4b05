#pragma once

#include <QString>

// Pairing and unpairing through BlueZ over the system D-Bus, with an agent of
// our own that answers the device's PIN request with the given PIN. Linux only
// (with QtDBus); elsewhere every call answers false. UI thread; each call waits
// at most `timeoutMs` virtual ms, processing events.
namespace BlueZ {

// Whether BlueZ answers on the system bus (a Bluetooth transport exists).
bool Available();
// Name and paired state of the device `address` seen by the adapter `radio`
// (address texts). False when BlueZ has no record of it.
bool DeviceInfo(const QString& radio, const QString& address, QString& name, bool& paired);
// Pairs the device, answering its PIN request with `pin`. True on success (also
// when it was already paired). `error` receives BlueZ's reason on failure.
bool Pair(const QString& radio, const QString& address, const QString& pin, int64_t timeoutMs, QString& error);
// Removes the device's pairing (BlueZ forgets the device). True on success.
bool Remove(const QString& radio, const QString& address, QString& error);

} // namespace BlueZ
