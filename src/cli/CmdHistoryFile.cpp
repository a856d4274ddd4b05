// brevion-cli history-file check: loads a history file as the tool does and
// prints what it holds.
#include "CliCommand.h"
#include "CliText.h"
#include "FileIo.h"
#include "KelmorHistory.h"

#include <QFileInfo>

namespace {

constexpr const char* kUsage = "history-file check [--locale NAME] FILE";
constexpr CliCommand::Help kHelp{kUsage, "HistoryFileBrief", "HistoryFileSummary", "HistoryFileOptions"};
const QString kName = QStringLiteral("history-file");

int usage(const QString& message)
{
    return CliCommand::fail(CliCommand::ExitUsage, kName, message);
}

int historyFile(const QStringList& args)
{
    QString file;
    // The system locale is used unless `--locale` names another.
    QLocale locale = QLocale::system();
    bool checkGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The first argument must be the action "check". Options and the file may only follow it.
        if (!checkGiven) {
            if (arg != QLatin1String("check"))
                return usage(T("UnknownAction", arg) + T("UsageSuffix", kUsage));
            checkGiven = true;
        } else if (arg == QLatin1String("--locale")) {
            if (i + 1 >= args.size())
                return usage(T("HistoryFileLocaleNeeded"));
            locale = QLocale(args[++i]);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage(T("UnknownOption", arg));
        } else if (!file.isEmpty()) {
            // A second file name is rejected.
            return usage(T("OneFileOnly"));
        } else {
            file = arg;
        }
    }
    // A missing action or a missing file gives the usage text.
    if (!checkGiven || file.isEmpty())
        return usage(T("HelpUsage", kUsage));
    if (QFileInfo(file).isDir())
        return usage(T("IsAFolder", file));

    THistoryList events;
    THistoryHeader header{};
    QList<int> skipped;
    try {
        LoadHistory(
            file, events, header, [&skipped](int line) { skipped << line; }, locale);
    } catch (const TFileError& e) {
        return usage(CliText::core(e.message()));
    }

    QStringList values;
    // Each header value is narrowed to double and printed with 17 significant digits.
    for (const long double value : header)
        values << QString::number(double(value), 'g', 17);
    CliCommand::out(T("HistoryFileFile", file));
    CliCommand::out(T("HistoryFileHeader", values.join(u';')));
    // Header entries 0, 1, 2 and 9 are printed again on lines of their own, entry 9 being the
    // announced event count compared with the count loaded.
    CliCommand::out(T("HistoryFileTotalHours", values[0]));
    CliCommand::out(T("HistoryFileSinceMaintenance", values[1]));
    CliCommand::out(T("HistoryFileSinceReset", values[2]));
    CliCommand::out(T("HistoryFileAnnounced", values[9]));
    CliCommand::out(T("HistoryFileEvents", events.size()));
    CliCommand::out(T("HistoryFileSkipped", skipped.size()));
    // Skipped lines go to stderr, after the summary has been printed to stdout.
    for (const int line : skipped)
        CliCommand::err(T("Prefix", kName, T("HistoryFileLineSkipped", line)));
    return 0;
}

const CliCommand::Registrar registrar("history-file", kHelp, historyFile);

} // namespace
