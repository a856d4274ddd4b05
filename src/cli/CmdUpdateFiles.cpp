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
constexpr CliCommand::Help kHelp{
    kUsage, "download the newer firmware and parameter files",
    "Logs in online, then downloads into the update folder the firmware and parameter files of the back office that "
    "are newer than those it holds; prints each file downloaded and each address skipped.",
    "  --user U          the technician's login\n"
    "  --password-stdin  read the password from the first line of standard input (else asked at the terminal)\n"
    "  --endpoint URL    the back office's address (default: the installation file's ProductionHost)"};

int updateFiles(const QStringList& args)
{
    TTechnicianArgs technician;
    if (const int rc = ReadTechnicianArgs("update-files", kUsage, args, &technician))
        return rc;
    if (const int rc = RequireBackOffice("update-files"))
        return rc;
    const QString& user = technician.user;
    const QString& password = technician.password;

    TLoginService service;
    service.OnMessage = [](TLoginService::TMessageKind, const QString&, const QString& text) {
        CliCommand::err(QStringLiteral("update-files: %1").arg(text));
    };
    qint32 id = 0;
    const int logged = service.WS_GetAllUserAvailableDevice(user, password, id);
    if (logged != 0)
        return logged == -1
                   ? CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("update-files"),
                                      QStringLiteral("login refused"))
                   : CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("update-files"),
                                      QStringLiteral("the back office cannot be reached: %1").arg(service.LastError));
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

const CliCommand::Registrar registrar("update-files", kHelp, updateFiles);

} // namespace
