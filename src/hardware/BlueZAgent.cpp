/*
 * Talks to the BlueZ service on the system D-Bus to find an adapter and a device by address, read
 * their properties, pair a pump with a PIN and remove a device. Each lookup reads the whole object
 * tree with one GetManagedObjects call. findObjects then matches the adapter by address and the
 * device by both address and owning adapter. Pair exports a temporary TPinAgent, registers it with
 * BlueZ for the one Pair call and unregisters both before returning. Without Linux D-Bus support
 * every function reports failure, and Pair and Remove give a fixed error text.
 */
#include "BlueZAgent.h"

#include "Addresses.h"

#if defined(Q_OS_LINUX) && defined(BREVION_HAVE_DBUS)

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QVariantMap>

// Read by hand rather than through declared meta-types: QtBluetooth declares its
// own for the same map types, and two declarations of one type break its signals.
using TInterfaceList = QMap<QString, QVariantMap>;
using TManagedObjects = QMap<QString, TInterfaceList>;

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kAgentPath = QStringLiteral("/com/brevion/connect/pinagent");
// Sent with RegisterAgent and also returned by AgentCapability().
const QString kCapability = QStringLiteral("KeyboardOnly");

// The agent BlueZ asks for the PIN while our own Pair call runs. It gives the
// PIN only to the pump being paired and refuses every other request: a passkey
// or a confirmation belongs to a pairing the technician did not ask for here.
class TPinAgent : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Agent1")
public:
    // devicePath is the BlueZ object path of the pump being paired, matched exactly against each
    // PIN request.
    TPinAgent(const QString& devicePath, const QString& pin) : FDevicePath(devicePath), FPin(pin) {}

public slots:
    // Release, the Display calls and Cancel are accepted and ignored; they carry nothing to
    // answer.
    void Release() {}
    // Only the device being paired gets the PIN; any other path gets a Rejected error, and the
    // empty string returned then is not sent.
    QString RequestPinCode(const QDBusObjectPath& device)
    {
        if (device.path() != FDevicePath) {
            reject();
            return QString();
        }
        return FPin;
    }
    uint RequestPasskey(const QDBusObjectPath&)
    {
        reject();
        return 0;
    }
    void DisplayPinCode(const QDBusObjectPath&, const QString&) {}
    void DisplayPasskey(const QDBusObjectPath&, uint, ushort) {}
    void RequestConfirmation(const QDBusObjectPath&, uint) { reject(); }
    void RequestAuthorization(const QDBusObjectPath&) { reject(); }
    void AuthorizeService(const QDBusObjectPath&, const QString&) { reject(); }
    void Cancel() {}

private:
    // sendErrorReply comes from QDBusContext and works only inside a slot invoked over D-Bus; once
    // it is called, the slot's return value is not sent as the reply.
    void reject() { sendErrorReply(QStringLiteral("org.bluez.Error.Rejected"), QStringLiteral("Rejected")); }

    QString FDevicePath;
    QString FPin;
};

QDBusConnection bus()
{
    return QDBusConnection::systemBus();
}

// The a{oa{sa{sv}}} answer of GetManagedObjects.
TManagedObjects readManagedObjects(const QDBusArgument& argument)
{
    // Each beginMap and beginMapEntry is closed in reverse order. The outer map is keyed by object
    // path, and the inner map by interface name, each holding its property map.
    TManagedObjects objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        TInterfaceList interfaces;
        argument.beginMapEntry();
        argument >> path;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString name;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
        argument.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return objects;
}

// Every object BlueZ manages, read in one call; false when BlueZ does not answer.
bool managedObjects(TManagedObjects& objects)
{
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    // Waits at most 5000 ms; an error reply or an answer with no arguments counts as BlueZ not
    // answering.
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    objects = readManagedObjects(reply.arguments().first().value<QDBusArgument>());
    return true;
}

QString canonical(const QString& address)
{
    // Addresses::Value accepts the text with or without brackets; the result is the
    // colon-separated upper-case form, or empty when the text is no address. The Address
    // properties it is compared with are upper-cased as well.
    const QBluetoothAddress value = Addresses::Value(address);
    return value.isNull() ? QString() : value.toString().toUpper();
}

// Paths of the adapter with address `radio` and of its device `address`.
bool findObjects(const QString& radio, const QString& address, QString& adapterPath, QString& devicePath,
                 QVariantMap* deviceProperties)
{
    TManagedObjects objects;
    if (!managedObjects(objects))
        return false;
    const QString wantedRadio = canonical(radio);
    const QString wantedDevice = canonical(address);
    adapterPath.clear();
    // No break: when several adapters carry the wanted address, the last one in map order is kept.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QVariantMap adapter = it.value().value(QStringLiteral("org.bluez.Adapter1"));
        if (!adapter.isEmpty() && adapter.value(QStringLiteral("Address")).toString().toUpper() == wantedRadio)
            adapterPath = it.key();
    }
    if (adapterPath.isEmpty())
        return false;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QVariantMap device = it.value().value(QStringLiteral("org.bluez.Device1"));
        if (device.isEmpty() || device.value(QStringLiteral("Address")).toString().toUpper() != wantedDevice)
            continue;
        // A device known to several adapters has one object under each; only the one under the
        // chosen adapter is taken.
        if (device.value(QStringLiteral("Adapter")).value<QDBusObjectPath>().path() != adapterPath)
            continue;
        devicePath = it.key();
        if (deviceProperties)
            *deviceProperties = device;
        return true;
    }
    return false;
}

QDBusMessage callBlocking(const QDBusMessage& message, int timeoutRealMs)
{
    // BlockWithGui keeps the window alive and lets the agent answer BlueZ meanwhile.
    return bus().call(message, QDBus::BlockWithGui, timeoutRealMs);
}

} // namespace

namespace BlueZ {

bool Available()
{
    QDBusConnection connection = bus();
    // An unconnected bus or missing bus interface gives false, as does a BlueZ name that is not
    // registered.
    return connection.isConnected() && connection.interface() &&
           connection.interface()->isServiceRegistered(kService).value();
}

bool DeviceInfo(const QString& radio, const QString& address, QString& name, bool& paired)
{
    QString adapterPath;
    QString devicePath;
    QVariantMap properties;
    if (!findObjects(radio, address, adapterPath, devicePath, &properties))
        return false;
    // A missing property reads as an empty name and as not paired.
    name = properties.value(QStringLiteral("Name")).toString();
    paired = properties.value(QStringLiteral("Paired")).toBool();
    return true;
}

QString AgentCapability()
{
    return kCapability;
}

bool AdapterDiscovering(const QString& radio, bool& discovering)
{
    TManagedObjects objects;
    if (!managedObjects(objects))
        return false;
    // Unlike findObjects, the first adapter with the wanted address is used.
    const QString wanted = canonical(radio);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QVariantMap adapter = it.value().value(QStringLiteral("org.bluez.Adapter1"));
        if (!adapter.isEmpty() && adapter.value(QStringLiteral("Address")).toString().toUpper() == wanted) {
            discovering = adapter.value(QStringLiteral("Discovering")).toBool();
            return true;
        }
    }
    return false;
}

bool LowEnergyOnly(const QString& radio, const QString& address, bool& lowEnergyOnly)
{
    QString adapterPath;
    QString devicePath;
    QVariantMap properties;
    if (!findObjects(radio, address, adapterPath, devicePath, &properties))
        return false;
    // BlueZ publishes a class only for BR/EDR devices, and none when it is 0;
    // a random address or advertising flags without a class mean low energy only.
    const bool random = properties.value(QStringLiteral("AddressType")).toString() == QLatin1String("random");
    const bool advertises =
        properties.contains(QStringLiteral("AdvertisingFlags")) && !properties.contains(QStringLiteral("Class"));
    // E.g. a device with AddressType "public", AdvertisingFlags and a Class gives false; the same
    // device without a Class gives true.
    lowEnergyOnly = random || advertises;
    return true;
}

bool Pair(const QString& radio, const QString& address, const QString& pin, int timeoutRealMs, QString& error)
{
    QString adapterPath;
    QString devicePath;
    QVariantMap properties;
    if (!findObjects(radio, address, adapterPath, devicePath, &properties)) {
        error = QStringLiteral("périphérique inconnu de BlueZ");
        return false;
    }
    // The installation's PIN goes to a pump only.
    if (!properties.value(QStringLiteral("Name")).toString().contains(QLatin1String("KELMOR-"), Qt::CaseInsensitive)) {
        error = QStringLiteral("ce périphérique n'est pas un compresseur");
        return false;
    }
    QDBusConnection connection = bus();
    // The agent lives on the stack, so once exported it must leave the bus on every path, which
    // the unregisterObject at the end ensures.
    TPinAgent agent(devicePath, pin);
    if (!connection.registerObject(kAgentPath, &agent, QDBusConnection::ExportAllSlots)) {
        error = QStringLiteral("agent d'appairage non enregistré");
        return false;
    }
    const QString manager = QStringLiteral("org.bluez.AgentManager1");
    QDBusMessage registerAgent = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/bluez"), manager,
                                                                QStringLiteral("RegisterAgent"));
    // From here BlueZ asks the object at kAgentPath for PIN codes.
    registerAgent << QVariant::fromValue(QDBusObjectPath(kAgentPath)) << kCapability;
    const QDBusMessage registered = connection.call(registerAgent, QDBus::Block, 5000);
    bool ok = false;
    if (registered.type() == QDBusMessage::ErrorMessage) {
        error = registered.errorMessage();
    } else {
        const QDBusMessage pair = QDBusMessage::createMethodCall(
            kService, devicePath, QStringLiteral("org.bluez.Device1"), QStringLiteral("Pair"));
        const QDBusMessage reply = callBlocking(pair, timeoutRealMs);
        // A device that is already paired answers AlreadyExists, which counts as success.
        ok = reply.type() == QDBusMessage::ReplyMessage ||
             reply.errorName() == QLatin1String("org.bluez.Error.AlreadyExists");
        if (!ok) {
            // The error holds the D-Bus error name followed by its message, e.g.
            // "org.bluez.Error.AuthenticationFailed" and its text.
            error = reply.errorName() + QStringLiteral(" ") + reply.errorMessage();
            // No answer in time: BlueZ must not go on pairing behind our back.
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
                const QDBusMessage cancel = QDBusMessage::createMethodCall(
                    kService, devicePath, QStringLiteral("org.bluez.Device1"), QStringLiteral("CancelPairing"));
                // The answer is ignored; the pairing is already reported as failed.
                connection.call(cancel, QDBus::Block, 5000);
            }
        }
        // The agent is unregistered from BlueZ before its object leaves the bus, so BlueZ stops
        // addressing it first.
        QDBusMessage unregisterAgent = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/bluez"), manager,
                                                                      QStringLiteral("UnregisterAgent"));
        unregisterAgent << QVariant::fromValue(QDBusObjectPath(kAgentPath));
        connection.call(unregisterAgent, QDBus::Block, 5000);
    }
    // Runs whether or not RegisterAgent succeeded, since the object was exported either way.
    connection.unregisterObject(kAgentPath);
    return ok;
}

bool Remove(const QString& radio, const QString& address, QString& error)
{
    QString adapterPath;
    QString devicePath;
    if (!findObjects(radio, address, adapterPath, devicePath, nullptr)) {
        error = QStringLiteral("périphérique inconnu de BlueZ");
        return false;
    }
    // RemoveDevice goes to the adapter and names the device by its object path; no device
    // properties are needed.
    QDBusMessage remove = QDBusMessage::createMethodCall(kService, adapterPath, QStringLiteral("org.bluez.Adapter1"),
                                                         QStringLiteral("RemoveDevice"));
    remove << QVariant::fromValue(QDBusObjectPath(devicePath));
    const QDBusMessage reply = bus().call(remove, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace BlueZ

#include "BlueZAgent.moc"

#else

namespace BlueZ {

// Used without Linux D-Bus support: every query returns false and leaves its output arguments
// untouched.
bool Available()
{
    return false;
}
bool DeviceInfo(const QString&, const QString&, QString&, bool&)
{
    return false;
}
bool LowEnergyOnly(const QString&, const QString&, bool&)
{
    return false;
}
bool AdapterDiscovering(const QString&, bool&)
{
    return false;
}
QString AgentCapability()
{
    return QString();
}
bool Pair(const QString&, const QString&, const QString&, int, QString& error)
{
    error = QStringLiteral("BlueZ indisponible");
    return false;
}
bool Remove(const QString&, const QString&, QString& error)
{
    error = QStringLiteral("BlueZ indisponible");
    return false;
}

} // namespace BlueZ

#endif
