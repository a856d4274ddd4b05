/*
 * Wraps one pump session for the device sub-commands: it parses and checks the --device address,
 * opens the link, and builds the test engine on first request, which the session then feeds with
 * what the link receives. authoriseChange needs an open link: it finds the pump's serial from
 * monitoring frames or from the stored default device, and keeps the permitted login, which
 * logChange later names as the operator. recordAs stores four service-record fields that logChange
 * also writes out. Teardown removes the engine first and the session last.
 */
#include "DeviceSession.h"

#include "CliRecord.h"
#include "CliText.h"
#include "Clock.h"
#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "Settings.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

namespace {

// The address of a --device text or a stored default device, compared without
// its form's decorations: "tcp:127.0.0.1:5000" and "127.0.0.1:5000",
// "(00:11:22:33:44:55)" and "00:11:22:33:44:55".
QString bareAddress(QString address)
{
    address = address.trimmed().toUpper();
    for (const char* prefix : {"TCP:", "SERIAL:"})
        if (address.startsWith(QLatin1String(prefix)))
            address.remove(0, qsizetype(std::strlen(prefix)));
    // Brackets are removed anywhere in the text, and the final trim drops spaces left between a
    // removed prefix and the address.
    address.remove(u'(');
    address.remove(u')');
    return address.trimmed();
}

} // namespace

TDeviceSession::TDeviceSession() : FSession(std::make_unique<TPumpSession>())
{
    // Without reconnection a dropped link stays down, and each command decides what the drop
    // means.
    FSession->setReconnect(false);
    FSession->setReadSerialDuringOperation(true);
    FSession->UnbindDisconnect(); // the commands say themselves what a drop means
    // The mattress the pump reports, for the service record.
    QObject::connect(FSession.get(), &TPumpSession::monitorFrame, FSession.get(), [this](const TMonitorTrame& frame) {
        // Zero or negative values leave the fields as they were, so both keep the last positive
        // value and stay empty until one arrives; the session is the connection's context object,
        // so the lambda stops being called once the session is destroyed.
        if (frame.nMastressSN > 0)
            FMattressSerial = QString::number(frame.nMastressSN);
        if (frame.nMastressType > 0)
            FMattressType = QString::number(frame.nMastressType);
    });
}

TDeviceSession::~TDeviceSession()
{
    // Unhooks the engine before it is destroyed, so the session keeps no pointer to a freed
    // engine.
    FSession->setKelmorTest(nullptr);
    FEngine.reset(); // stops its workers before the link goes
    FSession.reset();
}

TPumpLink& TDeviceSession::link()
{
    return *FSession->BTClient();
}

// Only the first occurrence is taken. For example, ["--device","x","info"] gives value "x" and
// leaves ["info"]. An absent option is success and leaves `value` untouched.
bool TDeviceSession::takeOption(QStringList& args, const QString& name, QString& value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    // NAME as the last argument has no value: false, and args is left unchanged.
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

QString TDeviceSession::takeDevice(QStringList& args, QString& address)
{
    // An absent --device leaves `address` as passed in, so an empty incoming value reports the
    // option as required; "--device ''" is refused the same way.
    if (!takeOption(args, QStringLiteral("--device"), address) || address.isEmpty())
        return T("DeviceRequired");
    QString error;
    if (!validAddress(address, error))
        return CliText::core(error);
    // A capture that cannot be read is bad input, not an unreachable pump.
    const TLinkAddress parsed = TLinkAddress::parse(address);
    // A replay address names a capture file, which is checked here so a missing or unreadable file
    // is reported before any open is tried.
    if (parsed.kind == TLinkAddress::Kind::Replay &&
        (!QFileInfo(parsed.target).isFile() || !QFileInfo(parsed.target).isReadable()))
        return T("DeviceCannotReadCapture", parsed.target);
    return QString();
}

bool TDeviceSession::validAddress(const QString& address, QString& error)
{
    const TLinkAddress parsed = TLinkAddress::parse(address);
    error = parsed.error;
    return parsed.kind != TLinkAddress::Kind::Invalid;
}

bool TDeviceSession::open(const QString& address, QString& error)
{
    FAddress = address;
    // waitForConnected runs only if ConnectToLink accepted the address; the error text comes from
    // the link in both cases.
    if (!FSession->ConnectToLink(address) || !link().waitForConnected()) {
        error = T("DeviceCannotConnect", address, CliText::core(link().errorString()));
        // Only Bluetooth addresses get the extra hint appended.
        if (TLinkAddress::parse(address).kind == TLinkAddress::Kind::Bluetooth)
            error += T("DeviceBluetoothHint");
        return false;
    }
    return true;
}

CliCommand::ExitCode TDeviceSession::openFailure() const
{
    // Reads the FAddress saved by open, so it is only meaningful after open has been called.
    return TLinkAddress::parse(FAddress).kind == TLinkAddress::Kind::Replay ? CliCommand::ExitUsage
                                                                            : CliCommand::ExitUnreachable;
}

TKelmorTest& TDeviceSession::engine()
{
    // Built on the first call only, and later calls return the same engine. Test mode on the
    // session routes the link's traffic to it.
    if (!FEngine) {
        FEngine = std::make_unique<TKelmorTest>();
        FEngine->setBTClient(&link());
        FSession->setKelmorTest(FEngine.get());
        FSession->setModeTest(true);
    }
    return *FEngine;
}

int TDeviceSession::authoriseChange(const QString& command)
{
    try {
        // A settings store that throws refuses the change, with the exception's text added to the
        // message.
        CreateKelmorSettings();
    } catch (const std::exception& error) {
        return CliCommand::fail(CliCommand::ExitRefused, command,
                                T("ChangeNoLogin") + u' ' + CliText::core(QString::fromLocal8Bit(error.what())));
    }
    const QString login = KelmorSettings->getAccountLogin();
    if (login.isEmpty())
        return CliCommand::fail(CliCommand::ExitRefused, command, T("ChangeNoLogin"));

    // A pump that monitors says its serial within a second or two; the engine
    // takes the link first, as for the change itself, and the serial is read along.
    engine();
    // Waits only when no serial is known yet and the link is up. The loop ends at the first of
    // three events: the serial arrives, the link drops, or the SerialWaitMs virtual period passes,
    // converted to a real interval by TClock::realInterval.
    if (FSession->Serial() <= 0 && link().isConnected()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(FSession.get(), &TPumpSession::serialKnown, &loop, &QEventLoop::quit);
        QObject::connect(&link(), &TPumpLink::disconnected, &loop, &QEventLoop::quit);
        limit.start(TClock::realInterval(SerialWaitMs));
        loop.exec();
    }
    QString serial = FSession->Serial() > 0 ? QString::number(FSession->Serial()) : QString();
    if (serial.isEmpty()) {
        // A pump in test mode sends no frame: the device the technician chose names it.
        const QString name = KelmorSettings->getDefaultName().trimmed().toUpper();
        // The fallback needs the default name to carry the prefix and the default address to equal
        // --device once decorations are dropped. For example, name "kelmor-1234", default
        // "(00:11:22:33:44:55)" and --device "00:11:22:33:44:55" give serial "1234". An empty bare
        // address never matches.
        if (name.startsWith(QLatin1String("KELMOR-")) && !bareAddress(FAddress).isEmpty() &&
            bareAddress(KelmorSettings->getDefaultAddress()) == bareAddress(FAddress))
            serial = name.mid(7);
    }
    // With no serial, a login that may not change a pump of unknown serial ends as unreachable
    // rather than refused.
    if (serial.isEmpty() && !KelmorSettings->mayChangePump(login, QString()))
        return CliCommand::fail(CliCommand::ExitUnreachable, command, T("ChangeNoSerial", login));
    // A denial is written to the general log before the refusal is returned; the serial may be
    // empty here.
    if (!KelmorSettings->mayChangePump(login, serial)) {
        CreateLogs();
        if (gLog != nullptr)
            gLog->LogD(QStringLiteral("Ligne de commande - opérateur : %1 - pompe : KELMOR-%2 - modification refusée : "
                                      "pompe non autorisée")
                           .arg(login, serial));
        return CliCommand::fail(CliCommand::ExitRefused, command, T("ChangeNotAuthorised", login, serial));
    }
    // Set only on success, and logChange then names this login.
    FOperator = login;
    return CliCommand::ExitDone;
}

QString TDeviceSession::pumpName() const
{
    const int serial = FSession->Serial();
    // Until a frame has brought a serial, the address stands in. For example, serial 1234 gives
    // "KELMOR-1234".
    return serial > 0 ? QStringLiteral("KELMOR-") + QString::number(serial) : FAddress;
}

void TDeviceSession::recordAs(const QString& command, const QString& operation, const QString& fileName,
                              const QString& version)
{
    // Replaces any earlier record; logChange reads the four fields by position.
    FRecordAs = {command, operation, fileName, version};
}

void TDeviceSession::logChange(const QString& what, const QString& verdict)
{
    // Only after recordAs are there four entries. A verdict starting with "OK" is recorded as done
    // with no reason; any other verdict is recorded as a failure, with the verdict as its reason.
    if (FRecordAs.size() == 4) {
        const bool done = verdict.startsWith(QLatin1String("OK"));
        CliRecord::maintenance(FRecordAs[0], CliRecord::pump(*this, FAddress), FRecordAs[1], FRecordAs[2], FRecordAs[3],
                               done, done ? QString() : verdict);
    }
    CreateLogs();
    if (gLog == nullptr)
        return;
    // The technician the change was authorised for; other commands name the last one.
    QString operatorName = FOperator;
    // The settings store is opened only when no authorised operator is known. If it throws, the
    // error is logged and the fallback continues.
    try {
        if (operatorName.isEmpty() && KelmorSettings == nullptr)
            CreateKelmorSettings();
        if (operatorName.isEmpty() && KelmorSettings != nullptr)
            operatorName = KelmorSettings->getLastTechnician().trimmed();
    } catch (const std::exception& error) {
        // An unreadable settings store must not hide the change: the system user stands in.
        gLog->LogD(QStringLiteral("Réglages illisibles : ") + QString::fromLocal8Bit(error.what()));
    }
    if (operatorName.isEmpty())
        operatorName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    gLog->LogD(QStringLiteral("Ligne de commande - opérateur : %1 - pompe : %2 - %3 : %4")
                   .arg(operatorName, pumpName(), what, verdict));
}
