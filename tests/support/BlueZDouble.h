#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A BlueZ double on a private system bus, for tests of the real Bluetooth
// platform: its own dbus-daemon (a configuration of its own in a temporary
// folder) and python-dbusmock's BlueZ template extended by
// tests/support/bluez_double.py. start() points DBUS_SYSTEM_BUS_ADDRESS at the
// private bus: call it before anything in the process opens the system bus.
// Programs started afterwards inherit the address. Nothing reaches the
// machine's own system bus. UI thread.
class TBlueZDouble
{
public:
    TBlueZDouble() = default;
    ~TBlueZDouble();
    TBlueZDouble(const TBlueZDouble&) = delete;
    TBlueZDouble& operator=(const TBlueZDouble&) = delete;

    // Starts the bus and the double; false with `error` set on failure, also
    // when the process's system bus connection is not the private one.
    bool start(QString& error);
    // The double as just started: no adapter, no device, no agent.
    bool reset();
    QString busAddress() const { return FAddress; }

    // An adapter "hciN" with its address ("00:1A:7D:DA:71:13") and name.
    QString addRadio(const QString& hci, const QString& address, const QString& name, bool powered = true);
    // A device known to the adapter. `cls` 0 publishes no class, as BlueZ does;
    // `leOnly` makes it a low-energy-only device (random address, advertising).
    QString addDevice(const QString& hci, const QString& address, const QString& name, uint cls = 0x1F00,
                      bool paired = false, bool leOnly = false);
    // A device that appears `delayMs` after the next search starts.
    void addDeviceOnDiscovery(const QString& hci, const QString& address, const QString& name, uint cls, uint delayMs);
    // The PIN the device expects; another answer fails the pairing.
    void setPin(const QString& address, const QString& pin);
    // Pair fails with this D-Bus error ("" clears).
    void setPairError(const QString& address, const QString& error);
    // StartDiscovery fails with this D-Bus error ("" clears).
    void setDiscoveryError(const QString& hci, const QString& error);
    // Requests ("Method /device/path") put to the agent before the paired device's PIN request.
    void setExtraAgentRequests(const QStringList& requests);
    // Calls the agent the program registered, as BlueZ would: "ok:VALUE" or "error:NAME".
    QString agentCall(const QString& method, const QString& devicePath);
    // Registrations of agents and what they were asked and answered.
    QStringList agentLog();
    // Method calls the adapter received, by name, in order.
    QStringList adapterCalls(const QString& hci);
    // A Device1 property, or an invalid value when the device is gone.
    QVariant deviceProperty(const QString& devicePath, const QString& name);
    bool deviceExists(const QString& devicePath);

    static QString devicePath(const QString& hci, const QString& address);

private:
    QVariantList call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {});
    void stop();

    QTemporaryDir FDir;
    QProcess FBus;
    QProcess FMock;
    QString FAddress;
    QString FConnectionName;
};
