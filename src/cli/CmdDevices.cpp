// brevion-cli devices: lists the Bluetooth radios and the devices one inquiry
// finds, with their address and paired state.
#include "BTDevice.h"
#include "BTRadio.h"
#include "CliCommand.h"
#include "Clock.h"
#include "DeviceSelection.h"

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr const char* kUsage = "devices [--simulate HOST:PORT[,HOST:PORT...]]";
constexpr CliCommand::Help kHelp{
    kUsage, "list the Bluetooth radios and the devices an inquiry finds",
    "Lists the Bluetooth radios and the devices one inquiry finds, with their address and paired state.",
    "  --simulate LIST  search the virtual pumps listening at HOST:PORT (comma-separated) instead of the radio"};

int run(QStringList args)
{
    QString error;
    if (!ApplySimulateOption(args, error))
        return CliCommand::usageError(error);
    if (!args.isEmpty())
        return CliCommand::usageError(QStringLiteral("devices: unexpected argument \"%1\"; usage: %2")
                                          .arg(args.first(), QString::fromLatin1(kUsage)));

    TBTPlatform& platform = BTPlatform();
    TBTRadioList radios(platform);
    if (!radios.GetRadioList())
        return CliCommand::fail(
            CliCommand::ExitUnreachable, QStringLiteral("devices"),
            QStringLiteral("no Bluetooth adapter: check that an adapter is present and switched on (bluetoothctl list, "
                           "rfkill list) and that the bluetooth service is running (systemctl status bluetooth)"));
    CliCommand::out(QStringLiteral("platform: %1").arg(platform.Description()));
    for (int i = 0; i < radios.Count(); ++i)
        CliCommand::out(QStringLiteral("radio %1: %2 %3 stack=%4 visible=%5%6")
                            .arg(i)
                            .arg(radios.GetRadioName(i), radios.GetRadioAddress(i), radios.GetRadioAPI(i),
                                 radios.GetRadioVisible(i) ? QStringLiteral("yes") : QStringLiteral("no"),
                                 i == radios.CurrentRadio() ? QStringLiteral(" (active)") : QString()));
    if (!radios.ActiveRadio()) {
        CliCommand::out(QStringLiteral("no radio: no inquiry"));
        return CliCommand::fail(
            CliCommand::ExitUnreachable, QStringLiteral("devices"),
            QStringLiteral("no Bluetooth adapter: check that an adapter is present and switched on (bluetoothctl list, "
                           "rfkill list) and that the bluetooth service is running (systemctl status bluetooth)"));
    }

    TBTDeviceList devices(platform);
    devices.setRadio(radios.ActiveRadio());
    QEventLoop loop;
    bool completed = false;
    QString failure;
    devices.OnDiscoveryCompleted = [&] {
        completed = true;
        loop.quit();
    };
    devices.OnDiscoveryFailed = [&](const QString& reason) {
        failure = reason;
        loop.quit();
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        failure = QStringLiteral("no answer from the inquiry");
        loop.quit();
    });
    CliCommand::err(QStringLiteral("devices: searching (at most %1 s)...")
                        .arg(TClock::realInterval(TDeviceSelection::SearchTimeoutMs) / 1000 + 1));
    watchdog.start(TClock::realInterval(TDeviceSelection::SearchTimeoutMs));
    devices.Discover();
    loop.exec();
    if (!completed)
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("devices"),
                                QStringLiteral("inquiry failed: %1; check that the bluetooth service is running "
                                               "(systemctl status bluetooth) and the adapter is powered "
                                               "(bluetoothctl show)")
                                    .arg(failure));
    CliCommand::out(QStringLiteral("devices: %1").arg(devices.Count()));
    for (int i = 0; i < devices.Count(); ++i) {
        const QString name = devices.GetName(i);
        CliCommand::out(QStringLiteral("device %1: %2 %3 paired=%4")
                            .arg(i)
                            .arg(name.isEmpty() ? QStringLiteral("\"\"") : name, devices.GetAddress(i),
                                 devices.IsPaired(i) ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    return 0;
}

const CliCommand::Registrar registrar("devices", kHelp, [](const QStringList& args) { return run(args); });

} // namespace
