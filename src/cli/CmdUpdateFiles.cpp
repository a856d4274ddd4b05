// brevion-cli update-files: logs in online and downloads the pump firmware and
// parameter files that are newer than those of the update folder.
#include "CliCommand.h"
#include "FileIo.h"
#include "Login.h"
#include "Paths.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"
#include "UpdateFiles.h"

namespace {

constexpr const char* kUsage = "update-files --user U [--password-stdin] [--endpoint URL]";

int updateFiles(const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        CliCommand::out(QStringLiteral("usage: brevion-cli %1").arg(QLatin1String(kUsage)));
        CliCommand::out(QStringLiteral(
            "Logs in online, then asks the back office for the current firmware and parameter files and downloads "
            "into the update folder those newer than what it holds. Prints each file downloaded and each address "
            "skipped; a failure with its cause in one line. Exit 0 done, 1 refused, 2 bad arguments, 3 the back office "
            "unreachable or not configured."));
        return 0;
    }
    TTechnicianArgs technician;
    if (const int rc = ReadTechnicianArgs("update-files", kUsage, args, &technician))
        return rc;
    const QString& user = technician.user;
    const QString& password = technician.password;

    TLoginService service;
    service.OnMessage = [](TLoginService::TMessageKind, const QString&, const QString& text) {
        CliCommand::err(QStringLiteral("update-files: %1").arg(text));
    };
    qint32 id = 0;
    const int logged = service.WS_GetAllUserAvailableDevice(user, password, id);
    if (logged != 0) {
        if (logged == -1) {
            CliCommand::err(QStringLiteral("update-files: login refused"));
            return CliCommand::ExitRefused;
        }
        CliCommand::err(QStringLiteral("update-files: the back office cannot be reached: %1").arg(service.LastError));
        return CliCommand::ExitUnreachable;
    }
    TUpdateFiles updater;
    updater.OnMessage = [](const QString& text) { CliCommand::err(QStringLiteral("update-files: %1").arg(text)); };
    bool done = false;
    int failure = CliCommand::ExitRefused;
    try {
        done = updater.Run(user, password, id);
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(QStringLiteral("update-files: %1").arg(e.message()));
        failure = CliCommand::ExitUnreachable;
    } catch (const TFileError& e) {
        CliCommand::err(QStringLiteral("update-files: %1").arg(e.message()));
    }
    for (const QString& name : updater.Downloaded)
        CliCommand::out(QStringLiteral("downloaded: %1%2").arg(GetUpdateAppDataDirectory(), name));
    for (const QString& address : updater.Skipped)
        CliCommand::out(QStringLiteral("skipped: %1").arg(address));
    if (done && updater.Downloaded.isEmpty())
        CliCommand::out(QStringLiteral("nothing new"));
    return done ? CliCommand::ExitDone : failure;
}

const CliCommand::Registrar registrar("update-files", kUsage, updateFiles);

} // namespace
