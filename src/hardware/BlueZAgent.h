#pragma once

#include <QString>

// Pairing and unpairing through BlueZ over the system D-Bus, with an agent of
// our own that answers the device's PIN request with the given PIN. Linux only
// (with QtDBus); elsewhere every call answers false. UI thread; a pairing waits
// at most `timeoutRealMs` real ms, processing events, every other call 5 s.
namespace BlueZ {

// Whether BlueZ answers on the system bus (a Bluetooth transport exists).
bool Available();
// Name and paired state of the device `address` seen by the adapter `radio`
// (address texts). False when BlueZ has no record of it.
bool DeviceInfo(const QString& radio, const QString& address, QString& name, bool& paired);
// Whether the device `address` seen by `radio` is a low-energy-only device
// (a random address, or advertising data without a class). False when BlueZ
// has no record of it.
bool LowEnergyOnly(const QString& radio, const QString& address, bool& lowEnergyOnly);
// Whether the adapter `radio` is searching the air. False when BlueZ has no
// record of it.
bool AdapterDiscovering(const QString& radio, bool& discovering);
// The capability our PIN agent registers with: one with a keyboard, so that
// BlueZ asks it for the PIN of a legacy-pairing device.
QString AgentCapability();
// Pairs the device, answering its PIN request with `pin`. Only a pump (a name
// holding "KELMOR-") is paired this way; the agent refuses every other request. True on success (also
// when it was already paired). `error` receives BlueZ's reason on failure.
bool Pair(const QString& radio, const QString& address, const QString& pin, int timeoutRealMs, QString& error);
// Removes the device's pairing (BlueZ forgets the device). True on success.
bool Remove(const QString& radio, const QString& address, QString& error);

} // namespace BlueZ
