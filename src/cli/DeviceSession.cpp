#include "DeviceSession.h"

#include "CliRecord.h"
#include "CliText.h"
#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "Settings.h"

#include <QFileInfo>

TDeviceSession::TDeviceSession() : FSession(std::make_unique<TPumpSession>())
{
    FSession->setReconnect(false);
    FSession->setReadSerialDuringOperation(true);
    FSession->UnbindDisconnect(); // the commands say themselves what a drop means
    // The mattress the pump reports, for the service record.
    QObject::connect(FSession.get(), &TPumpSession::monitorFrame, FSession.get(), [this](const TMonitorTrame& frame) {
        if (frame.nMastressSN > 0)
            FMattressSerial = QString::number(frame.nMastressSN);
        if (frame.nMastressType > 0)
            FMattressType = QString::number(frame.nMastressType);
    });
}

TDeviceSession::~TDeviceSession()
{
    FSession->setKelmorTest(nullptr);
    FEngine.reset(); // stops its workers before the link goes
    FSession.reset();
}

TPumpLink& TDeviceSession::link()
{
    return *FSession->BTClient();
}

bool TDeviceSession::takeOption(QStringList& args, const QString& name, QString& value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

QString TDeviceSession::takeDevice(QStringList& args, QString& address)
{
    if (!takeOption(args, QStringLiteral("--device"), address) || address.isEmpty())
        return T("DeviceRequired");
    QString error;
    if (!validAddress(address, error))
        return CliText::core(error);
    // A capture that cannot be read is bad input, not an unreachable pump.
    const TLinkAddress parsed = TLinkAddress::parse(address);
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
    if (!FSession->ConnectToLink(address) || !link().waitForConnected()) {
        error = T("DeviceCannotConnect", address, CliText::core(link().errorString()));
        if (TLinkAddress::parse(address).kind == TLinkAddress::Kind::Bluetooth)
            error += T("DeviceBluetoothHint");
        return false;
    }
    return true;
}

CliCommand::ExitCode TDeviceSession::openFailure() const
{
    return TLinkAddress::parse(FAddress).kind == TLinkAddress::Kind::Replay ? CliCommand::ExitUsage
                                                                            : CliCommand::ExitUnreachable;
}

TKelmorTest& TDeviceSession::engine()
{
    if (!FEngine) {
        FEngine = std::make_unique<TKelmorTest>();
        FEngine->setBTClient(&link());
        FSession->setKelmorTest(FEngine.get());
        FSession->setModeTest(true);
    }
    return *FEngine;
}

QString TDeviceSession::pumpName() const
{
    const int serial = FSession->Serial();
    return serial > 0 ? QStringLiteral("KELMOR-") + QString::number(serial) : FAddress;
}

void TDeviceSession::recordAs(const QString& command, const QString& operation, const QString& fileName,
                              const QString& version)
{
    FRecordAs = {command, operation, fileName, version};
}

void TDeviceSession::logChange(const QString& what, const QString& verdict)
{
    if (FRecordAs.size() == 4) {
        const bool done = verdict.startsWith(QLatin1String("OK"));
        CliRecord::maintenance(FRecordAs[0], CliRecord::pump(*this, FAddress), FRecordAs[1], FRecordAs[2], FRecordAs[3],
                               done, done ? QString() : verdict);
    }
    CreateLogs();
    if (gLog == nullptr)
        return;
    QString operatorName;
    try {
        if (KelmorSettings == nullptr)
            CreateKelmorSettings();
        if (KelmorSettings != nullptr)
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
