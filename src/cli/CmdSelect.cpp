// brevion-cli select: the automatic choice of the pump without a window. It
// searches, keeps the pumps the last technician may service, pairs the one
// found and stores it as the default device, with the same log lines and
// statistics as the device selection dialog.
#include "CliCommand.h"
#include "DeviceSelection.h"
#include "IniDocument.h"
#include "Log.h"
#include "Paths.h"
#include "Settings.h"

#include <QEventLoop>

#include <exception>
#include <optional>

namespace {

constexpr const char* kUsage = "select [--simulate HOST:PORT[,HOST:PORT...]] [--choose NAME]";
constexpr CliCommand::Help kHelp{
    kUsage, "search, pair and store the pump of the last technician",
    "Searches the pumps the last technician may service, pairs the one found and stores it as the default pump, as "
    "the device dialog's automatic mode does; needs a login first.",
    "  --simulate LIST  search the virtual pumps listening at HOST:PORT (comma-separated) instead of the radio\n"
    "  --choose NAME    the pump to take when several are found (as the first run printed them)"};

// The text of a message key of the dialog's language file, or the key.
QString messageText(const QString& key)
{
    TIniDocument ini;
    if (ini.load(GetKelmorAppLangDirectory() + CliCommand::language() + QStringLiteral("/Configuration.ini"))) {
        const QString text = ini.value(QStringLiteral("MESSAGE"), key);
        if (!text.isEmpty())
            return text;
    }
    return key;
}

int run(QStringList args)
{
    QString error;
    if (!ApplySimulateOption(args, error))
        return CliCommand::usageError(error);
    QString choose;
    bool chooseGiven = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--choose") && !args.isEmpty()) {
            choose = args.takeFirst();
            chooseGiven = true;
        } else {
            return CliCommand::usageError(
                QStringLiteral("select: unexpected argument \"%1\"; usage: %2").arg(arg, QString::fromLatin1(kUsage)));
        }
    }

    try {
        CreateKelmorSettings();
        CreateLogs();
    } catch (const std::exception& e) {
        CliCommand::err(QStringLiteral("settings: %1").arg(QString::fromLocal8Bit(e.what())));
        return CliCommand::ExitUsage;
    }

    // The pumps a technician may service come with the login: without one, nothing can be chosen.
    if (KelmorSettings->getLastTechnician().trimmed().isEmpty())
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("select"),
                                QStringLiteral("no technician has logged in on this workstation: run brevion-cli "
                                               "login --user U first"));

    TDeviceSelection selection;
    selection.setAutomaticMode(true);
    if (selection.Create() != 0) {
        if (gLog)
            gLog->LogD(QStringLiteral("Pas de périphérique bluetooth"));
        CliCommand::err(QStringLiteral("select: ") + messageText(QStringLiteral("StrNoBT")));
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("select"),
                                QStringLiteral("check that an adapter is present and switched on (bluetoothctl list, "
                                               "rfkill list) and that the bluetooth service is running "
                                               "(systemctl status bluetooth)"));
    }

    QEventLoop loop;
    std::optional<TDeviceSelection::TResult> result;
    bool several = false;
    selection.OnMessage = [](TDeviceSelection::TMessageKind, const QString& key) { CliCommand::err(messageText(key)); };
    selection.OnChoose = [&] {
        several = true;
        loop.quit();
    };
    selection.OnFinished = [&](TDeviceSelection::TResult r) {
        result = r;
        loop.quit();
    };
    if (gLog)
        gLog->LogD(QStringLiteral("Mode automatique"));
    CliCommand::err(QStringLiteral("select: searching..."));
    selection.Discover();
    loop.exec();

    if (several) {
        if (!chooseGiven) {
            CliCommand::out(QStringLiteral("several: %1").arg(selection.Choices().join(QStringLiteral(", "))));
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("select"),
                                    QStringLiteral("several pumps found: run again with --choose NAME"));
        }
        QString entry;
        for (const QString& name : selection.Choices())
            if (name.compare(choose, Qt::CaseInsensitive) == 0)
                entry = name;
        if (entry.isEmpty())
            return CliCommand::usageError(QStringLiteral("select: \"%1\" is not among the pumps found").arg(choose));
        selection.Choose(entry);
        // The choice stands only when it was paired and stored.
        TBTDeviceList* devices = selection.DeviceList();
        if (KelmorSettings->getDefaultName() != entry || !devices->IsPaired(devices->GetDeviceIndex(entry))) {
            CliCommand::out(QStringLiteral("not paired: %1").arg(entry));
            return CliCommand::ExitRefused;
        }
        result = TDeviceSelection::TResult::Ok;
    }
    if (result == TDeviceSelection::TResult::Ok) {
        CliCommand::out(QStringLiteral("selected: %1 %2 radio=%3")
                            .arg(KelmorSettings->getDefaultName(), KelmorSettings->getDefaultAddress(),
                                 selection.Radio() ? selection.Radio()->name : QString()));
        return CliCommand::ExitDone;
    }
    // A search that did not happen says nothing of the pumps around.
    if (result == TDeviceSelection::TResult::Failed) {
        CliCommand::out(QStringLiteral("search failed: no verdict on the pumps around"));
        return CliCommand::ExitUnreachable;
    }
    CliCommand::out(selection.Choices().isEmpty()
                        ? QStringLiteral("none: no authorised pump found")
                        : QStringLiteral("cancelled: %1").arg(selection.Choices().join(QStringLiteral(", "))));
    return CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("select", kHelp, [](const QStringList& args) { return run(args); });

} // namespace
