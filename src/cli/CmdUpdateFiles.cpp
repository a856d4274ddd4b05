// brevion-cli update-files: logs in online and downloads the pump firmware and
// parameter files that are newer than those of the update folder.
#include "CliCommand.h"
#include "CliText.h"
#include "FileIo.h"
#include "Login.h"
#include "Paths.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"
#include "UpdateFiles.h"

namespace {

constexpr const char* kUsage = "update-files --user U [--password-stdin] [--endpoint URL]";
constexpr CliCommand::Help kHelp{kUsage, "UpdateFilesBrief", "UpdateFilesSummary", "UserOptions"};

// Reads the technician arguments, logs in to get the device list id, then runs the downloader with
// the same credentials.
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
        // A message and its cause come as lines: one line here, each part in the run's language.
        CliCommand::err(T("Prefix", "update-files", CliText::coreLines(text)));
    };
    // The login call fills `id`, which the updater then uses.
    qint32 id = 0;
    int logged = 0;
    {
        const CliCommand::TWaitNotice notice(QStringLiteral("update-files"), T("WaitingBackOffice"));
        logged = service.WS_GetAllUserAvailableDevice(user, password, id);
    }
    // A login result of -1 means refused. Any other non-zero result counts as unreachable and
    // shows LastError.
    if (logged != 0)
        return logged == -1
                   ? CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("update-files"), T("UpdateFilesRefused"))
                   : CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("update-files"),
                                      T("UpdateFilesUnreachable", CliText::core(service.LastError)));
    TUpdateFiles updater;
    updater.OnMessage = [](const QString& text) { CliCommand::err(T("Prefix", "update-files", text)); };
    bool done = false;
    // The default failure is refused. A SOAP error turns it into unreachable, while a file error
    // keeps refused.
    int failure = CliCommand::ExitRefused;
    try {
        const CliCommand::TWaitNotice notice(QStringLiteral("update-files"), T("WaitingDownloads"));
        done = updater.Run(user, password, id);
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(T("Prefix", "update-files", CliText::core(e.message())));
        failure = CliCommand::ExitUnreachable;
    } catch (const TFileError& e) {
        CliCommand::err(T("Prefix", "update-files", CliText::core(e.message())));
    }
    // Downloaded and skipped entries are listed even after a failure, showing partial progress.
    for (const QString& name : updater.Downloaded)
        CliCommand::out(T("UpdateFilesDownloaded", GetUpdateAppDataDirectory() + name));
    for (const QString& address : updater.Skipped)
        CliCommand::out(T("UpdateFilesSkipped", address));
    // "Nothing new" is printed only when the run succeeded without downloading anything.
    if (done && updater.Downloaded.isEmpty())
        CliCommand::out(T("UpdateFilesNothingNew"));
    return done ? CliCommand::ExitDone : failure;
}

const CliCommand::Registrar registrar("update-files", kHelp, updateFiles);

} // namespace
