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
constexpr CliCommand::Help kHelp{
    kUsage, "log the technician in, online or offline",
    "Logs the technician in as the program does: online against the back office (which also returns the authorised "
    "pumps and fetches the update files), or offline against the credentials stored at the last online login.",
    "  --user U          the technician's login\n"
    "  --password-stdin  read the password from the first line of standard input (else asked at the terminal)\n"
    "  --endpoint URL    the back office's address (default: the installation file's ProductionHost)"};

int login(const QStringList& args)
{
    TTechnicianArgs technician;
    if (const int rc = ReadTechnicianArgs("login", kUsage, args, &technician))
        return rc;
    const QString& user = technician.user;
    const QString& password = technician.password;

    TLoginService service;
    QString lastKey;
    service.OnMessage = [&lastKey](TLoginService::TMessageKind, const QString& key, const QString& text) {
        lastKey = key;
        CliCommand::err(QStringLiteral("login: %1").arg(QString(text).replace(u'\n', QLatin1String(" — "))));
    };
    try {
        if (service.Login(user, password, false) != TLoginService::TOutcome::LoggedIn) {
            // Unreachable and unknown here is not a refusal of the credentials.
            if (lastKey == QLatin1String("StrNoInternet"))
                return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("login"),
                                        QStringLiteral("the back office cannot be reached"));
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("login"), QStringLiteral("refused"));
        }
    } catch (const Soap::TSoapError& e) {
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("login"),
                                QStringLiteral("update files: %1").arg(e.message()));
    } catch (const TFileError& e) {
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("login"), e.message());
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

const CliCommand::Registrar registrar("login", kHelp, login);

} // namespace
