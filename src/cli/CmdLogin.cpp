// brevion-cli login: the technician login of the program, online against the
// back office or offline against the credentials stored at the last online login.
#include "CliCommand.h"
#include "CliText.h"
#include "FileIo.h"
#include "Login.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"

namespace {

constexpr const char* kUsage = "login --user U [--password-stdin] [--endpoint URL]";
constexpr CliCommand::Help kHelp{kUsage, "LoginBrief", "LoginSummary", "UserOptions"};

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
        // A message and its cause come as lines: one line here, each part in the run's language.
        CliCommand::err(T("Prefix", "login", CliText::coreLines(text)));
    };
    try {
        // The online login also fetches the update files: it can take a while.
        const CliCommand::TWaitNotice notice(QStringLiteral("login"), T("WaitingBackOffice"));
        if (service.Login(user, password, false) != TLoginService::TOutcome::LoggedIn) {
            // Unreachable and unknown here is not a refusal of the credentials.
            if (lastKey == QLatin1String("StrNoInternet"))
                return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("login"),
                                        T("BackOfficeUnreachable"));
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("login"), T("LoginRefused"));
        }
    } catch (const Soap::TSoapError& e) {
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("login"),
                                T("LoginUpdateFiles", CliText::core(e.message())));
    } catch (const TFileError& e) {
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("login"), CliText::core(e.message()));
    }
    if (!service.LastError.isEmpty())
        CliCommand::err(T("Prefix", "login", T("LoginBackOffice", CliText::core(service.LastError))));
    const bool online = service.LastDetail == QLatin1String("NETWORK DETECTED");
    CliCommand::out(
        T("LoginDone", user, online ? T("LoginOnline") : T("LoginOffline"), KelmorSettings->getTechnicianId(user)));
    const QString devices = KelmorSettings->getTechnicianAuthorizedDevices(user);
    CliCommand::out(T("LoginPumps", devices.isEmpty()
                                        ? T("LoginNoPumps")
                                        : devices.split(u';', Qt::SkipEmptyParts).join(QStringLiteral(", "))));
    return 0;
}

const CliCommand::Registrar registrar("login", kHelp, login);

} // namespace
