// brevion-cli history-file check: loads a history file as the tool does and
// prints what it holds.
#include "CliCommand.h"
#include "FileIo.h"
#include "KelmorHistory.h"

#include <QFileInfo>

namespace {

constexpr const char* kUsage = "history-file check [--locale NAME] FILE";
constexpr CliCommand::Help kHelp{
    kUsage, "check a history file",
    "Loads a history file as the program does, prints its header values and number of events, and reports each "
    "event line that cannot be read (the header line is line 0).",
    "  check          the action (the only one)\n"
    "  --locale NAME  read numbers in the format of NAME (for example fr_FR) instead of the workstation's"};

int historyFile(const QStringList& args)
{
    QString file;
    QLocale locale = QLocale::system();
    bool checkGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!checkGiven) {
            if (arg != QLatin1String("check"))
                return CliCommand::usageError(
                    QStringLiteral("history-file: unknown action \"%1\"; usage: brevion-cli %2").arg(arg, kUsage));
            checkGiven = true;
        } else if (arg == QLatin1String("--locale")) {
            if (i + 1 >= args.size())
                return CliCommand::usageError(QStringLiteral("history-file: --locale needs a name such as fr_FR"));
            locale = QLocale(args[++i]);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return CliCommand::usageError(QStringLiteral("history-file: unknown option \"%1\"").arg(arg));
        } else if (!file.isEmpty()) {
            return CliCommand::usageError(QStringLiteral("history-file: only one file may be given"));
        } else {
            file = arg;
        }
    }
    if (!checkGiven || file.isEmpty())
        return CliCommand::usageError(QStringLiteral("history-file: usage: brevion-cli %1").arg(kUsage));
    if (QFileInfo(file).isDir())
        return CliCommand::usageError(QStringLiteral("history-file: %1 is a folder").arg(file));

    THistoryList events;
    THistoryHeader header{};
    QList<int> skipped;
    try {
        LoadHistory(
            file, events, header, [&skipped](int line) { skipped << line; }, locale);
    } catch (const TFileError& e) {
        return CliCommand::usageError(QStringLiteral("history-file: %1").arg(e.message()));
    }

    QStringList values;
    for (const long double value : header)
        values << QString::number(double(value), 'g', 17);
    CliCommand::out(QStringLiteral("file: %1").arg(file));
    CliCommand::out(QStringLiteral("header: %1").arg(values.join(u';')));
    CliCommand::out(QStringLiteral("total hours: %1").arg(values[0]));
    CliCommand::out(QStringLiteral("hours since maintenance: %1").arg(values[1]));
    CliCommand::out(QStringLiteral("hours since reset: %1").arg(values[2]));
    CliCommand::out(QStringLiteral("announced events: %1").arg(values[9]));
    CliCommand::out(QStringLiteral("events: %1").arg(events.size()));
    CliCommand::out(QStringLiteral("skipped lines: %1").arg(skipped.size()));
    for (const int line : skipped)
        CliCommand::err(QStringLiteral("history-file: line %1 skipped: not a readable event").arg(line));
    return 0;
}

const CliCommand::Registrar registrar("history-file", kHelp, historyFile);

} // namespace
