/*
 * Holds the tool's entry point and CliCommand's shared helpers. Commands register through
 * Registrar objects into a map ordered by name. main picks the language from --lang or the system,
 * loads the texts and catalogs, answers the global help, version and "help NAME" forms, and hands
 * the remaining arguments to the named command's handler. The same file supplies out/err, which
 * flush after each write, and TProgress, a terminal bar or throttled plain lines with a time
 * estimate. TWaitNotice polls with a timer to report a long wait.
 */
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "Secrets.h"
#include "SelfUpdate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <BrevionVersion.h>
#include <cstdio>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct Entry
{
    CliCommand::Help help;
    CliCommand::Handler handler;
};

std::map<QString, Entry>& registry()
{
    // A function-local static exists before first use, so Registrars in other files can register
    // during static initialisation.
    static std::map<QString, Entry> commands;
    return commands;
}

QString& languageSetting()
{
    // Empty until --lang sets it; language() then falls back to the system's language.
    static QString code;
    return code;
}

const QStringList& languages()
{
    static const QStringList codes{QStringLiteral("fr"), QStringLiteral("gb"), QStringLiteral("de"),
                                   QStringLiteral("es")};
    return codes;
}

// The first language of the user's message languages (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG on Unix) that the tool speaks; French otherwise.
QString systemLanguage()
{
    // The first listed UI language the tool speaks wins: ["it-IT","de-DE"] gives "de".
    for (const QString& name : QLocale::system().uiLanguages()) {
        switch (QLocale(name).language()) {
        case QLocale::English:
            return QStringLiteral("gb");
        case QLocale::German:
            return QStringLiteral("de");
        case QLocale::Spanish:
            return QStringLiteral("es");
        case QLocale::French:
            return QStringLiteral("fr");
        default:
            break;
        }
    }
    return QStringLiteral("fr");
}

void write(FILE* stream, const QString& text)
{
    // Flushing each write keeps stdout and stderr in the order they were written.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString overview()
{
    QString text = T("Overview", QLatin1String(BREVION_VERSION_STRING));
    // The map is sorted, so commands are listed alphabetically, with names left-aligned in 14
    // columns.
    for (const auto& [name, entry] : registry())
        text += QStringLiteral("  %1%2\n").arg(name, -14).arg(T(entry.help.brief));
    text += T("OverviewTail");
    return text;
}

QString commandHelp(const Entry& entry)
{
    QString text =
        T("HelpUsage", QString::fromUtf8(entry.help.usage)) + QStringLiteral("\n\n") + T(entry.help.summary) + u'\n';
    // The options section appears only when the translated options text is non-empty.
    const QString options = T(entry.help.options);
    if (!options.isEmpty())
        text += QStringLiteral("\n%1\n%2\n").arg(T("HelpOptions"), options);
    text += T("HelpTail");
    return text;
}

bool wantsHelp(const QStringList& args)
{
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

} // namespace

namespace CliCommand {

Registrar::Registrar(const char* name, Help help, Handler handler)
{
    // Registering the same name again replaces the earlier entry.
    registry()[QString::fromUtf8(name)] = Entry{help, std::move(handler)};
}

int fail(ExitCode code, const QString& command, const QString& message)
{
    // An empty message writes nothing, but the code is still returned.
    if (!message.isEmpty())
        err(command.isEmpty() ? message : T("Prefix", command, message));
    return code;
}

int usageError(const QString& message)
{
    return fail(ExitUsage, QString(), message);
}

void out(const QString& line)
{
    write(stdout, line + u'\n');
}

void err(const QString& line)
{
    write(stderr, line + u'\n');
}

QString language()
{
    return languageSetting().isEmpty() ? systemLanguage() : languageSetting();
}

namespace {
constexpr qint64 kPlainIntervalMs = 5000;
}

TProgress::TProgress(const QString& label) : FLabel(label)
{
#ifdef Q_OS_UNIX
    FTerminal = isatty(STDERR_FILENO) == 1;
#endif
    FClock.start();
}

TProgress::~TProgress()
{
    finish();
}

void TProgress::update(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == FLastPercent)
        return;
    FLastPercent = percent;
    const qint64 elapsed = FClock.elapsed();
    QString left;
    if (percent > 0 && percent < 100 && elapsed >= 1000) {
        // The remaining time is scaled from the elapsed time and rounded up to whole seconds.
        // 30000 ms at 40% gives 45 s; 30000 ms at 20% gives 120 s, shown as 2 minutes "00".
        const qint64 seconds = (elapsed * (100 - percent) / percent + 999) / 1000;
        left = seconds >= 60 ? T("ProgressMinutesLeft", seconds / 60,
                                 QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0')))
                             : T("ProgressSecondsLeft", seconds);
    }
    if (FTerminal) {
        const int width = 30;
        // A 30-character bar: 50% gives 15 '#' and 15 spaces. \r rewrites the line and \033[K
        // clears what was left of it.
        const int filled = percent * width / 100;
        write(stderr, QStringLiteral("\r%1 [%2%3] %4%%5\033[K")
                          .arg(FLabel, QString(filled, u'#'), QString(width - filled, u' '))
                          .arg(percent, 3)
                          .arg(left));
        FOpenLine = percent < 100;
        if (percent >= 100)
            write(stderr, QStringLiteral("\n"));
        return;
    }
    // Off a terminal, at most one line is written per 5 s, but 100% always prints, and so does any
    // update while FLastPlainMs is negative.
    if (percent < 100 && FLastPlainMs >= 0 && elapsed - FLastPlainMs < kPlainIntervalMs)
        return;
    FLastPlainMs = elapsed;
    err(T("Prefix", FLabel, QStringLiteral("%1%%2").arg(percent).arg(left)));
}

void TProgress::waiting(const QString& text)
{
    const qint64 elapsed = FClock.elapsed();
    if (FLastPlainMs >= 0 && elapsed - FLastPlainMs < kPlainIntervalMs)
        return;
    FLastPlainMs = elapsed;
    // Closes an open bar line so the waiting notice starts on a line of its own.
    finish();
    err(T("Prefix", FLabel, T("ProgressWaiting", text, elapsed / 1000)));
}

void TProgress::finish()
{
    if (FOpenLine)
        write(stderr, QStringLiteral("\n"));
    FOpenLine = false;
}

TWaitNotice::TWaitNotice(const QString& label, const QString& text) : FProgress(label), FText(text)
{
    FClock.start();
    // Ticks every 500 ms, stays quiet for the first 2 s, and then relies on waiting() to limit
    // itself to one line per 5 s.
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
        if (FClock.elapsed() >= 2000)
            FProgress.waiting(FText);
    });
    FTimer.start(500);
}

} // namespace CliCommand

int main(int argc, char** argv)
{
    // Before a password can be in memory: no core file carries one away.
    ProtectSecretsFromDumps();
    // The visit sheet lays out text and fonts: that command alone needs Qt's GUI
    // side, drawn offscreen so no display is ever needed.
    const bool gui = CliRecord::needsGui(argc, argv);
    // A QT_QPA_PLATFORM set by the user is kept.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv)
                                                    : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("brevion-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVION_VERSION_STRING));

    QStringList args = QCoreApplication::arguments().mid(1);
    // --lang applies to every command, wherever it stands.
    for (qsizetype at = args.indexOf(QLatin1String("--lang")); at >= 0; at = args.indexOf(QLatin1String("--lang"))) {
        if (at + 1 >= args.size() || !languages().contains(args.at(at + 1))) {
            CliText::load(GetKelmorAppLangDirectory(), CliCommand::language());
            return CliCommand::fail(CliCommand::ExitUsage, at > 0 ? args.first() : QString(),
                                    T("LangNeeded", languages().join(u',')));
        }
        languageSetting() = args.at(at + 1);
        args.remove(at, 2);
    }
    // The tool's own texts, and the core's as it shows them, in the language of this run.
    CliText::load(GetKelmorAppLangDirectory(), CliCommand::language());
    // Mode, alarm and message texts of the core, in the language of this run; the
    // built-in ones in the language of the tool's own built-in texts.
    MiscCatalog::setBuiltIn(QStringLiteral(":/builtin-lang/%1/misc.ini").arg(CliText::builtInLanguage()));
    // The on-disk catalog is loaded over the built-in one only if the file exists.
    const QString misc = GetKelmorAppLangDirectory() + CliCommand::language() + QStringLiteral("/misc.ini");
    if (QFileInfo(misc).isFile())
        MiscCatalog::load(misc);

    // Without arguments, the overview goes to stderr and the run ends as a usage error.
    if (args.isEmpty()) {
        write(stderr, overview());
        return CliCommand::ExitUsage;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        write(stdout, overview());
        return CliCommand::ExitDone;
    }
    if (args.first() == QLatin1String("--version")) {
        // One write: a reader that stops at the first line (grep -q) gets it whole.
        CliCommand::out(QStringLiteral("brevion-cli %1\n%2")
                            .arg(QLatin1String(BREVION_VERSION_STRING), CliText::core(SelfUpdateStatusText())));
        return CliCommand::ExitDone;
    }
    if (args.first() == QLatin1String("help")) {
        if (args.size() == 1) {
            write(stdout, overview());
            return CliCommand::ExitDone;
        }
        // "help NAME" takes exactly one known command; anything else is a usage error.
        const auto it = registry().find(args.at(1));
        if (it == registry().end())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("help"), T("UnknownCommand", args.at(1)));
        if (args.size() > 2)
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("help"), T("HelpOneCommand"));
        write(stdout, commandHelp(it->second));
        return CliCommand::ExitDone;
    }
    const QString name = args.takeFirst();
    const auto it = registry().find(name);
    if (it == registry().end())
        return CliCommand::usageError(T("UnknownCommand", name));
    // --help or -h anywhere after the command name shows that command's help instead of running
    // it.
    if (wantsHelp(args)) {
        write(stdout, commandHelp(it->second));
        return CliCommand::ExitDone;
    }
    return it->second.handler(args);
}
