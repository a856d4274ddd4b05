#include "DeviceSession.h"

#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "Settings.h"

#include <QFileInfo>

TDeviceSession::TDeviceSession() : FLink(std::make_unique<TPumpLink>()), FMonitor(std::make_unique<TKelmor>())
{
    FMonitor->OnMonitorTrameReceived = [this](const TMonitorTrame& frame) {
        if (frame.nSN > 0)
            FSerial = frame.nSN;
    };
    QObject::connect(FLink.get(), &TPumpLink::dataReceived, FLink.get(), [this](const QByteArray& bytes) {
        // Only until the serial is known: the decoder has no more to tell.
        if (FSerial == 0) {
            FMonitor->PushData(bytes);
            FMonitor->EvalTrame();
        }
    });
}

TDeviceSession::~TDeviceSession()
{
    FEngine.reset(); // stops its workers before the link goes
    FLink.reset();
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
        return QStringLiteral("--device ADDRESS is required ((XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT or "
                              "replay:FILE)");
    QString error;
    if (!validAddress(address, error))
        return error;
    // A capture that cannot be read is bad input, not an unreachable pump.
    const TLinkAddress parsed = TLinkAddress::parse(address);
    if (parsed.kind == TLinkAddress::Kind::Replay &&
        (!QFileInfo(parsed.target).isFile() || !QFileInfo(parsed.target).isReadable()))
        return QStringLiteral("cannot read the capture \"%1\"").arg(parsed.target);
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
    if (!FLink->connectTo(address) || !FLink->waitForConnected()) {
        error = QStringLiteral("cannot connect to %1: %2").arg(address, FLink->errorString());
        if (TLinkAddress::parse(address).kind == TLinkAddress::Kind::Bluetooth)
            error += QStringLiteral("; check that the pump is on and within reach, that the bluetooth service is "
                                    "running (systemctl status bluetooth) and that an adapter is present "
                                    "(bluetoothctl list)");
        return false;
    }
    return true;
}

TKelmorTest& TDeviceSession::engine()
{
    if (!FEngine) {
        FEngine = std::make_unique<TKelmorTest>();
        FEngine->setBTClient(FLink.get());
        TKelmorTest* engine = FEngine.get();
        QObject::connect(FLink.get(), &TPumpLink::dataReceived, engine->context(),
                         [engine](const QByteArray& bytes) { engine->PushData(bytes); });
    }
    return *FEngine;
}

QString TDeviceSession::pumpName() const
{
    return FSerial > 0 ? QStringLiteral("KELMOR-") + QString::number(FSerial) : FAddress;
}

void TDeviceSession::logChange(const QString& what, const QString& verdict)
{
    CreateLogs();
    if (gLog == nullptr)
        return;
    QString operatorName;
    try {
        if (KelmorSettings == nullptr)
            CreateKelmorSettings();
        if (KelmorSettings != nullptr)
            operatorName = KelmorSettings->getLastTechnician().trimmed();
    } catch (...) {
        // An unreadable settings store must not hide the change: the system user stands in.
    }
    if (operatorName.isEmpty())
        operatorName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    gLog->LogD(QStringLiteral("Ligne de commande - opérateur : %1 - pompe : %2 - %3 : %4")
                   .arg(operatorName, pumpName(), what, verdict));
}
