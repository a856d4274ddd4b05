// brevion-cli select: the automatic choice of the pump without a window. It
// searches, keeps the pumps the last technician may service, pairs the one
// found and stores it as the default device, with the same log lines and
// statistics as the device selection dialog.
#include "CliCommand.h"
#include "CliText.h"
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
constexpr CliCommand::Help kHelp{kUsage, "SelectBrief", "SelectSummary", "SelectOptions"};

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
        return CliCommand::usageError(CliText::core(error));
    QString choose;
    bool chooseGiven = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--choose") && !args.isEmpty()) {
            choose = args.takeFirst();
            chooseGiven = true;
        } else {
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("select"),
                                    T("Unexpected", arg) + T("UsageSuffix", kUsage));
        }
    }

    try {
        CreateKelmorSettings();
        CreateLogs();
        KelmorSettings->useLastTechnician();
    } catch (const std::exception& e) {
        CliCommand::err(T("Prefix", "select", CliText::core(QString::fromLocal8Bit(e.what()))));
        return CliCommand::ExitUsage;
    }

    // The pumps a technician may service come with the login: without one, nothing can be chosen.
    if (KelmorSettings->getLastTechnician().trimmed().isEmpty())
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("select"), T("SelectNoLogin"));

    TDeviceSelection selection;
    selection.setAutomaticMode(true);
    if (selection.Create() != 0) {
        if (gLog)
            gLog->LogD(QStringLiteral("Pas de périphérique bluetooth"));
        CliCommand::err(T("Prefix", "select", messageText(QStringLiteral("StrNoBT"))));
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("select"), T("BluetoothHint"));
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
    CliCommand::err(T("Prefix", "select", T("SelectSearching")));
    selection.Discover();
    loop.exec();

    if (several) {
        if (!chooseGiven) {
            CliCommand::out(T("SelectSeveral", selection.Choices().join(QStringLiteral(", "))));
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("select"), T("SelectChoose"));
        }
        QString entry;
        for (const QString& name : selection.Choices())
            if (name.compare(choose, Qt::CaseInsensitive) == 0)
                entry = name;
        if (entry.isEmpty())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("select"), T("SelectNotFound", choose));
        selection.Choose(entry);
        // The choice stands only when it was paired and stored.
        TBTDeviceList* devices = selection.DeviceList();
        if (KelmorSettings->getDefaultName() != entry || !devices->IsPaired(devices->GetDeviceIndex(entry))) {
            CliCommand::out(T("SelectNotPaired", entry));
            return CliCommand::ExitRefused;
        }
        result = TDeviceSelection::TResult::Ok;
    }
    if (result == TDeviceSelection::TResult::Ok) {
        CliCommand::out(T("SelectSelected", KelmorSettings->getDefaultName(), KelmorSettings->getDefaultAddress(),
                          selection.Radio() ? selection.Radio()->name : QString()));
        return CliCommand::ExitDone;
    }
    // A search that did not happen says nothing of the pumps around.
    if (result == TDeviceSelection::TResult::Failed) {
        CliCommand::out(T("SelectSearchFailed"));
        return CliCommand::ExitUnreachable;
    }
    CliCommand::out(selection.Choices().isEmpty()
                        ? T("SelectNone")
                        : T("SelectCancelled", selection.Choices().join(QStringLiteral(", "))));
    return CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("select", kHelp, [](const QStringList& args) { return run(args); });

} // namespace
