// brevion-cli login: the technician login of the program, online against the
// back office or offline against the credentials stored at the last online login.
#include "CliCommand.h"
#include "FileIo.h"
#include "Login.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"

namespace {

constexpr const char* kUsage = "login --user U [--password-stdin] [--endpoint URL]";

int login(const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        CliCommand::out(QStringLiteral("usage: brevion-cli %1").arg(QLatin1String(kUsage)));
        CliCommand::out(QStringLiteral(
            "Logs the technician in as the program does: online against the back office (which also returns the "
            "authorised pumps and fetches the update files), or offline against the credentials stored at the last "
            "online login. Prints the outcome and the authorised pumps. The password is read from the first line of "
            "standard input with --password-stdin, else asked at the terminal. Exit 0 logged in, 1 refused, 2 bad "
            "arguments."));
        return 0;
    }
    TTechnicianArgs technician;
    if (const int rc = ReadTechnicianArgs("login", kUsage, args, &technician))
        return rc;
    const QString& user = technician.user;
    const QString& password = technician.password;

    TLoginService service;
    service.OnMessage = [](TLoginService::TMessageKind, const QString&, const QString& text) {
        CliCommand::err(QStringLiteral("login: %1").arg(text));
    };
    try {
        if (service.Login(user, password, false) != TLoginService::TOutcome::LoggedIn) {
            CliCommand::err(QStringLiteral("login: refused"));
            return 1;
        }
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(QStringLiteral("login: update files: %1").arg(e.message()));
        return 1;
    } catch (const TFileError& e) {
        CliCommand::err(QStringLiteral("login: %1").arg(e.message()));
        return 1;
    }
    const bool online = service.LastDetail == QLatin1String("NETWORK DETECTED");
    CliCommand::out(QStringLiteral("logged in: %1 (%2, id %3)")
                        .arg(user, online ? QStringLiteral("online") : QStringLiteral("offline"))
                        .arg(KelmorSettings->getTechnicianId(user)));
    const QString devices = KelmorSettings->getTechnicianAuthorizedDevices(user);
    CliCommand::out(QStringLiteral("authorised pumps: %1")
                        .arg(devices.isEmpty() ? QStringLiteral("(none)")
                                               : devices.split(u';', Qt::SkipEmptyParts).join(QStringLiteral(", "))));
    return 0;
}

const CliCommand::Registrar registrar("login", kUsage, login);

} // namespace
