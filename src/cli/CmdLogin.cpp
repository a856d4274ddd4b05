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
            "online login. Prints the outcome and the authorised pumps; when the back office could not be reached, "
            "the cause in one line. The password is read from the first line of standard input with "
            "--password-stdin, else asked at the terminal. Exit 0 logged in, 1 refused, 2 bad arguments, 3 the back "
            "office unreachable or not configured and the login unknown here."));
        return 0;
    }
    TTechnicianArgs technician;
    if (const int rc = ReadTechnicianArgs("login", kUsage, args, &technician))
        return rc;
    const QString& user = technician.user;
    const QString& password = technician.password;

    TLoginService service;
    service.OnMessage = [](TLoginService::TMessageKind, const QString&, const QString& text) {
        CliCommand::err(QStringLiteral("login: %1").arg(QString(text).replace(u'\n', QLatin1String(" — "))));
    };
    try {
        if (service.Login(user, password, false) != TLoginService::TOutcome::LoggedIn) {
            // Refused by the back office or by the offline check; or nobody could
            // check: the back office unreachable or not configured (its cause is
            // in the message above).
            const bool unchecked =
                service.LastDetail == QLatin1String("NO NETWORK") && !TLoginService::isKnowUser(user);
            CliCommand::err(unchecked ? QStringLiteral("login: not checked: the back office cannot be reached")
                                      : QStringLiteral("login: refused"));
            return unchecked ? CliCommand::ExitUnreachable : CliCommand::ExitRefused;
        }
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(QStringLiteral("login: update files: %1").arg(e.message()));
        return CliCommand::ExitUnreachable;
    } catch (const TFileError& e) {
        CliCommand::err(QStringLiteral("login: %1").arg(e.message()));
        return CliCommand::ExitUsage;
    }
    if (!service.LastError.isEmpty())
        CliCommand::err(QStringLiteral("login: back office: %1").arg(service.LastError));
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
