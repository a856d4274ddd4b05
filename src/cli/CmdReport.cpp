// brevion-cli report: asks the back office for an intervention report, as the
// report page of the program does; what cannot be produced now is queued for the
// next sending pass.
#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "FileIo.h"
#include "KelmorReport.h"
#include "Paths.h"
#include "Settings.h"
#include "UsageStats.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

namespace {

constexpr const char* kUsage =
    "report --history F --test F --name N --address A [--cp C] [--city V] --phone P --mail M "
    "[--pump-ref R --pump-sn S --mattress-ref R --mattress-sn S] [--endpoint URL]";
constexpr CliCommand::Help kHelp{kUsage, "ReportBrief", "ReportSummary", "ReportOptions"};

// The report attaches files of the data folder: a file given elsewhere is copied
// there under its own name. Answers the bare name, or empty with `error` set.
QString intoDataFolder(const QString& path, QString* error)
{
    // Only a readable regular file is accepted, so a folder or a missing path fails before
    // anything is written to the data folder.
    const QFileInfo given(path);
    if (!given.isFile() || !given.isReadable()) {
        *error = T("CannotRead", path);
        return QString();
    }
    // The target is the data-folder path followed directly by the bare file name; no separator is
    // added here.
    const QString target = GetDataAppDataDirectory() + given.fileName();
    const QFileInfo there(target);
    // Comparing canonical paths also catches a given path that is a link or a relative path to the
    // file already in the data folder; nothing is then copied.
    if (there.exists() && there.canonicalFilePath() == given.canonicalFilePath())
        return given.fileName();
    try {
        const QByteArray content = ReadWholeFile(path);
        // A different file with the same name in the data folder is never overwritten. Identical
        // content is simply written again, while different content fails with ReportAnother.
        if (there.exists() && ReadWholeFile(target) != content) {
            *error = T("ReportAnother", given.fileName());
            return QString();
        }
        WriteWholeFile(target, content);
        // The upload dates the file by its modification time: keep the original one.
        QFile copy(target);
        // If the copy cannot be reopened it stays in place, carrying the time of the copy rather
        // than the original time.
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(given.lastModified(), QFileDevice::FileModificationTime);
    } catch (const TFileError& e) {
        *error = CliText::core(e.message());
        return QString();
    }
    return given.fileName();
}

// Parses the option pairs, opens the back-office session and checks both data files, then copies
// them into the data folder and fills the global report. A produced report prints its download URL
// and ends with 0. Otherwise the report is saved for the sending pass and the command ends with
// ExitRefused.
int report(const QStringList& args)
{
    static const QStringList known = {"--history",      "--test",        "--name",    "--address",  "--cp",
                                      "--city",         "--phone",       "--mail",    "--pump-ref", "--pump-sn",
                                      "--mattress-ref", "--mattress-sn", "--endpoint"};
    QMap<QString, QString> v;
    // Each known option takes the next argument as its value. An unknown option, or one with
    // nothing after it, is a usage error. A repeated option keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!known.contains(args[i]) || i + 1 >= args.size())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"),
                                    T("Unexpected", args[i]) + T("UsageSuffix", kUsage));
        v[args[i]] = args[i + 1];
        ++i;
    }
    // Only presence is checked: an explicitly empty value such as --name "" passes.
    for (const char* required : {"--history", "--test", "--name", "--address", "--phone", "--mail"})
        if (!v.contains(QLatin1String(required)))
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"),
                                    T("Required", required) + T("UsageSuffix", kUsage));
    QString error;
    if (!OpenBackOfficeSession(v.value(QStringLiteral("--endpoint")), &error))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"), CliText::core(error));
    // Nothing is queued nor sent before both files load as what they claim to be.
    if (!CheckHistoryFile(v.value(QStringLiteral("--history")), &error) ||
        !CheckTestFile(v.value(QStringLiteral("--test")), &error))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"), CliText::core(error));
    // The test file is copied only after the history file succeeded, so `error` holds the first
    // failure. A failed history copy leaves `test` empty too, and the check below reports the
    // history message.
    const QString history = intoDataFolder(v.value(QStringLiteral("--history")), &error);
    const QString test = history.isEmpty() ? QString() : intoDataFolder(v.value(QStringLiteral("--test")), &error);
    if (history.isEmpty() || test.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"), error);

    // The report is the global igKelmorReport, prepared here. Any field not assigned below keeps
    // what initialization gave it.
    KelmorReportInitialization();
    TKelmorReport& r = *igKelmorReport;
    // The technician is the last one stored in the settings; its numeric id is stored as text in
    // UserId.
    const QString last = KelmorSettings->getLastTechnician();
    r.UserId = QString::number(KelmorSettings->getTechnicianId(last));
    r.UserName = last;
    r.InfosClient.Name = v.value(QStringLiteral("--name"));
    r.InfosClient.Address2 = v.value(QStringLiteral("--address"));
    r.InfosClient.CP = v.value(QStringLiteral("--cp"));
    r.InfosClient.City = v.value(QStringLiteral("--city"));
    r.InfosClient.Phone = v.value(QStringLiteral("--phone"));
    r.InfosClient.Mail = v.value(QStringLiteral("--mail"));
    r.KelmorRef = v.value(QStringLiteral("--pump-ref"));
    r.KelmorSN = v.value(QStringLiteral("--pump-sn"));
    r.MastressRef = v.value(QStringLiteral("--mattress-ref"));
    r.MastressSN = v.value(QStringLiteral("--mattress-sn"));
    r.SetHistoricFilename(history);
    r.SetTestFilename(test);
    // Both identifiers start at -1. Whatever GenerateReport leaves in them is recorded, whether
    // the report was produced or queued.
    r.HistoricId = -1;
    r.TestId = -1;
    try {
        bool produced = false;
        {
            // The wait notice lives only for the generation block, so it ends before anything is
            // printed.
            const CliCommand::TWaitNotice notice(QStringLiteral("report"), T("WaitingReport"));
            produced = r.GenerateReport();
        }
        KelmorSettings->UpdateFile(); // the customer becomes the last one, as in the program
        // Without a pump serial on the command line, the serial is taken from the copied history
        // file through serialOfDataFile.
        const QString serial = r.KelmorSN.trimmed().isEmpty() ? TServiceRecord::serialOfDataFile(history) : r.KelmorSN;
        const TRecordPump pump{serial, r.KelmorRef, r.MastressSN, r.MastressRef};
        // A produced report has no queued file to key on, so it is recorded under a fresh random
        // key, "produced:" followed by a UUID.
        if (produced)
            CliRecord::report(QStringLiteral("report"), pump,
                              {0,
                               {},
                               QStringLiteral("produced:") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                               TReportState::Produced,
                               r.HistoricId,
                               r.TestId,
                               r.ReportDownloadUrl});
        if (produced) {
            AddStat(KelmorSettings->getTechnicianId(last), QStringLiteral("REPORT GENERATION"), QString());
            CliCommand::out(r.ReportDownloadUrl);
            return 0;
        }
        CliCommand::err(T("Prefix", "report", CliText::core(r.ErrorMessage())));
        // The queued file's name gives the record key through reportKeyOfQueuedFile. send-pass
        // derives the same key when it later updates this record's state.
        const QString queued = r.SaveDataReport();
        CliRecord::report(
            QStringLiteral("report"), pump,
            {0, {}, TServiceRecord::reportKeyOfQueuedFile(queued), TReportState::Queued, r.HistoricId, r.TestId, {}});
        CliCommand::out(T("ReportQueued", queued));
        // ExitRefused means the report was not produced now, although it is queued.
        return CliCommand::ExitRefused;
    } catch (const TFileError& e) {
        // A file error from generation, the settings update, recording or queuing ends as a usage
        // failure.
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("report"), CliText::core(e.message()));
    }
}

const CliCommand::Registrar registrar("report", kHelp, report);

} // namespace
