// brevion-cli devices: lists the Bluetooth radios and the devices one inquiry
// finds, with their address and paired state.
#include "BTDevice.h"
#include "BTRadio.h"
#include "CliCommand.h"
#include "CliText.h"
#include "Clock.h"
#include "DeviceSelection.h"

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr const char* kUsage = "devices [--simulate HOST:PORT[,HOST:PORT...]]";
constexpr CliCommand::Help kHelp{kUsage, "DevicesBrief", "DevicesSummary", "SimulateOption"};

int run(QStringList args)
{
    QString error;
    // `ApplySimulateOption` handles `--simulate`. After it, no other argument is allowed.
    if (!ApplySimulateOption(args, error))
        return CliCommand::usageError(CliText::core(error));
    if (!args.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("devices"),
                                T("Unexpected", args.first()) + T("UsageSuffix", kUsage));

    TBTPlatform& platform = BTPlatform();
    TBTRadioList radios(platform);
    // When there is no radio list, the platform's reason is shown if it has one. The generic "no
    // adapter" text is used only when that reason is empty.
    if (!radios.GetRadioList()) {
        // A module that cannot be loaded is not a missing adapter: say which.
        const QString reason = platform.UnavailableReason();
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("devices"),
                                reason.isEmpty() ? T("DevicesNoAdapter") : CliText::core(reason));
    }
    CliCommand::out(T("DevicesPlatform", platform.Description()));
    // Every radio is listed, and the current one is marked as active.
    for (int i = 0; i < radios.Count(); ++i)
        CliCommand::out(T("DevicesRadio", i, radios.GetRadioName(i), radios.GetRadioAddress(i), radios.GetRadioAPI(i),
                          radios.GetRadioVisible(i) ? T("Yes") : T("No"),
                          i == radios.CurrentRadio() ? T("DevicesActive") : QString()));
    // Radios can be listed and still none be active. The line is printed to stdout before failing.
    if (!radios.ActiveRadio()) {
        CliCommand::out(T("DevicesNoRadio"));
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("devices"), T("DevicesNoAdapter"));
    }

    TBTDeviceList devices(platform);
    devices.setRadio(radios.ActiveRadio());
    // The loop ends on completion, on failure or on the watchdog. Only completion sets
    // `completed`, so the last two both lead to the failure exit with their reason.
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
        failure = T("DevicesNoAnswer");
        loop.quit();
    });
    CliCommand::err(T("Prefix", "devices",
                      T("DevicesSearching", TClock::realInterval(TDeviceSelection::SearchTimeoutMs) / 1000 + 1)));
    // The watchdog is started before discovery begins and before the loop runs.
    watchdog.start(TClock::realInterval(TDeviceSelection::SearchTimeoutMs));
    devices.Discover();
    loop.exec();
    if (!completed)
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("devices"),
                                T("DevicesInquiryFailed", CliText::core(failure)));
    CliCommand::out(T("Prefix", "devices", devices.Count()));
    for (int i = 0; i < devices.Count(); ++i) {
        const QString name = devices.GetName(i);
        // An empty name is printed as "" so the name column is never blank.
        CliCommand::out(T("DevicesDevice", i, name.isEmpty() ? QStringLiteral("\"\"") : name, devices.GetAddress(i),
                          devices.IsPaired(i) ? T("Yes") : T("No")));
    }
    return 0;
}

const CliCommand::Registrar registrar("devices", kHelp, [](const QStringList& args) { return run(args); });

} // namespace
