#include "BlueZDouble.h"

#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace {

// The well-known name the double owns; start() waits for it and every call addresses it.
const QString kService = QStringLiteral("org.bluez");
// Interface of the template's control methods, all called on object "/".
const QString kMock = QStringLiteral("org.bluez.Mock");

// Anyone may own and call anything on this bus: it exists for one test program.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

} // namespace

TBlueZDouble::~TBlueZDouble()
{
    // Ends both processes even when a test fails before tidying up.
    stop();
}

void TBlueZDouble::stop()
{
    // The mock is ended before the bus it is connected to.
    for (QProcess* process : {&FMock, &FBus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            // terminate() asks politely; after 3 s without an end the process is killed and given
            // another 3 s.
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    // Removes the named connection, so a later QDBusConnection(FConnectionName) is no longer
    // connected.
    if (!FConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(FConnectionName);
    // Cleared so a repeated stop() skips the disconnect.
    FConnectionName.clear();
}

bool TBlueZDouble::start(QString& error)
{
    // QTemporaryDir could not create its folder; nothing else can proceed without the
    // configuration file.
    if (!FDir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = FDir.filePath(QStringLiteral("system-bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // %1 becomes the temporary folder, so the daemon's socket lives there and vanishes with it.
    file.write(QString::fromLatin1(kBusConfig).arg(FDir.path()).toUtf8());
    file.close();

    FBus.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon a child QProcess can watch and end; --print-address=1 writes its
    // address on standard output.
    FBus.setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    FBus.start();
    if (!FBus.waitForStarted(10000)) {
        error = QStringLiteral("dbus-daemon does not start (package dbus-daemon)");
        return false;
    }
    const QDeadlineTimer busDeadline(10000);
    // Waits in 200 ms steps for a whole address line, at most 10 s, and gives up early if the
    // daemon exits.
    while (!FBus.canReadLine() && !busDeadline.hasExpired() && FBus.state() == QProcess::Running)
        FBus.waitForReadyRead(200);
    // readLine() gives nothing when no line came, which the empty check below turns into an error
    // with the daemon's standard error.
    FAddress = QString::fromUtf8(FBus.readLine()).trimmed();
    if (FAddress.isEmpty()) {
        error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(FBus.readAllStandardError());
        return false;
    }
    // From here on this process and its children know only the private bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", FAddress.toUtf8());

    // The mock gets the private address explicitly and no session bus address to fall back on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), FAddress);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    FMock.setProcessEnvironment(env);
    // The distribution's interpreter, which has dbus-python and dbusmock.
    FMock.setProgram(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                       : QStringLiteral("python3"));
    // The template comes from the source tree; -l writes the double's log into the temporary
    // folder.
    FMock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                        QStringLiteral("--template"),
                        TestSupport::sourcePath(QStringLiteral("tests/support/bluez_double.py")), QStringLiteral("-l"),
                        FDir.filePath(QStringLiteral("double.log"))});
    // The mock's standard error goes straight to the test's, so Python errors appear in the test
    // output.
    FMock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FMock.start();
    if (!FMock.waitForStarted(10000)) {
        error = QStringLiteral("python3 does not start");
        return false;
    }

    // Every later call, reset and property read opens the connection by this name.
    FConnectionName = QStringLiteral("brevion-bluez-double-control");
    QDBusConnection control = QDBusConnection::connectToBus(FAddress, FConnectionName);
    if (!control.isConnected()) {
        error = QStringLiteral("cannot reach the private bus: ") + control.lastError().message();
        return false;
    }
    // Polls for up to 20 s with the event loop turning; a failed query reads as false, so a dead
    // mock ends in the time-out.
    if (!QTest::qWaitFor([&] { return control.interface()->isServiceRegistered(kService).value(); }, 20000)) {
        error = QStringLiteral("the BlueZ double did not start (package python3-dbusmock)");
        return false;
    }
    // The process's own system bus must be this one, never the machine's.
    QDBusConnection system = QDBusConnection::systemBus();
    // The process's system bus connection is registered on the private bus only when it was opened
    // after the address was set; one opened earlier belongs to the machine's bus.
    if (!system.isConnected() || !control.interface()->isServiceRegistered(system.baseService()).value()) {
        error = QStringLiteral("the system bus of this process is not the private bus");
        return false;
    }
    return true;
}

// Blocks up to 30 s; any error or time-out logs a warning and gives an empty list, so callers'
// value(0) yields an invalid value, read as "" or an empty list.
QVariantList TBlueZDouble::call(const QString& path, const QString& interface, const QString& method,
                                const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    // BlockWithGui: the double may call back the agent of this very process.
    const QDBusMessage reply = QDBusConnection(FConnectionName).call(message, QDBus::BlockWithGui, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("BlueZ double: %s.%s failed: %s", qPrintable(interface), qPrintable(method),
                 qPrintable(reply.errorMessage()));
        return {};
    }
    return reply.arguments();
}

bool TBlueZDouble::reset()
{
    // Reset is on the generic mock interface rather than kMock; true only for a method return.
    const QDBusMessage reply =
        QDBusConnection(FConnectionName)
            .call(QDBusMessage::createMethodCall(kService, QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("Reset")),
                  QDBus::BlockWithGui, 30000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString TBlueZDouble::devicePath(const QString& hci, const QString& address)
{
    // For example "hci0" and "00:1a:7d:da:71:13" give "/org/bluez/hci0/dev_00_1A_7D_DA_71_13".
    return QStringLiteral("/org/bluez/") + hci + QStringLiteral("/dev_") + address.toUpper().replace(u':', u'_');
}

QString TBlueZDouble::addRadio(const QString& hci, const QString& address, const QString& name, bool powered)
{
    // The double's first answer as text, "" when the call failed.
    return call(QStringLiteral("/"), kMock, QStringLiteral("AddRadio"), {hci, address, name, powered})
        .value(0)
        .toString();
}

QString TBlueZDouble::addDevice(const QString& hci, const QString& address, const QString& name, uint cls, bool paired,
                                bool leOnly)
{
    return call(QStringLiteral("/"), kMock, QStringLiteral("AddPeer"), {hci, address, name, cls, paired, leOnly})
        .value(0)
        .toString();
}

void TBlueZDouble::addDeviceOnDiscovery(const QString& hci, const QString& address, const QString& name, uint cls,
                                        uint delayMs)
{
    // The delay travels as an unsigned integer; nothing comes back.
    call(QStringLiteral("/"), kMock, QStringLiteral("AddPeerOnDiscovery"), {hci, address, name, cls, delayMs});
}

void TBlueZDouble::setPin(const QString& address, const QString& pin)
{
    call(QStringLiteral("/"), kMock, QStringLiteral("SetPeerPin"), {address, pin});
}

void TBlueZDouble::setPairError(const QString& address, const QString& error)
{
    call(QStringLiteral("/"), kMock, QStringLiteral("SetPairError"), {address, error});
}

void TBlueZDouble::setDiscoveryError(const QString& hci, const QString& error)
{
    call(QStringLiteral("/"), kMock, QStringLiteral("SetDiscoveryError"), {hci, error});
}

void TBlueZDouble::setExtraAgentRequests(const QStringList& requests)
{
    // The whole list goes as one argument.
    call(QStringLiteral("/"), kMock, QStringLiteral("SetExtraAgentRequests"), {requests});
}

QString TBlueZDouble::agentCall(const QString& method, const QString& devicePath)
{
    // The path is wrapped as an object path so D-Bus sends it as one rather than as a string.
    return call(QStringLiteral("/"), kMock, QStringLiteral("AgentCall"),
                {method, QVariant::fromValue(QDBusObjectPath(devicePath))})
        .value(0)
        .toString();
}

QStringList TBlueZDouble::agentLog()
{
    // Empty when the call failed.
    return call(QStringLiteral("/"), kMock, QStringLiteral("AgentLog")).value(0).toStringList();
}

QStringList TBlueZDouble::adapterCalls(const QString& hci)
{
    return call(QStringLiteral("/"), kMock, QStringLiteral("Calls"), {hci}).value(0).toStringList();
}

bool TBlueZDouble::deviceExists(const QString& devicePath)
{
    // Any failure to read Address, including an object that no longer exists, counts as absent.
    return deviceProperty(devicePath, QStringLiteral("Address")).isValid();
}

QVariant TBlueZDouble::deviceProperty(const QString& devicePath, const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, devicePath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({QStringLiteral("org.bluez.Device1"), name});
    // Uses the same 30 s BlockWithGui wait as call().
    const QDBusMessage reply = QDBusConnection(FConnectionName).call(message, QDBus::BlockWithGui, 30000);
    // An error or an empty reply gives an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get answers a variant; its inner value is unwrapped here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}
