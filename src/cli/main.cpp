#include "CliCommand.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "SelfUpdate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <BrevionVersion.h>
#include <cstdio>
#include <map>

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
    static std::map<QString, Entry> commands;
    return commands;
}

QString& languageSetting()
{
    static QString code;
    return code;
}

const QStringList& languages()
{
    static const QStringList codes{QStringLiteral("fr"), QStringLiteral("gb"), QStringLiteral("de"),
                                   QStringLiteral("es")};
    return codes;
}

// The language of the system locale among those the tool speaks; French otherwise.
QString systemLanguage()
{
    switch (QLocale::system().language()) {
    case QLocale::English:
        return QStringLiteral("gb");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Spanish:
        return QStringLiteral("es");
    default:
        return QStringLiteral("fr");
    }
}

void write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString overview()
{
    QString text = QStringLiteral("brevion-cli %1: the headless side of Brevion Connect\n\n"
                                  "usage: brevion-cli [--lang CODE] COMMAND [OPTIONS...]\n"
                                  "       brevion-cli help COMMAND | COMMAND --help\n"
                                  "       brevion-cli --help | --version\n\ncommands:\n")
                       .arg(QLatin1String(BREVION_VERSION_STRING));
    for (const auto& [name, entry] : registry())
        text += QStringLiteral("  %1%2\n").arg(name, -14).arg(QString::fromUtf8(entry.help.brief));
    text += QStringLiteral(
        "\ndevice addresses (--device):\n"
        "  (00:11:22:33:44:55)      a paired pump over Bluetooth (bluetoothd running, an adapter present)\n"
        "  serial:/dev/rfcomm0      a serial port or an rfcomm tty (serial:COM5 on Windows); also\n"
        "                           serial:/dev/pts/N, the pseudo-terminal brevion-pump-sim --pty prints\n"
        "  tcp:127.0.0.1:5000       a virtual pump (brevion-pump-sim)\n"
        "  replay:FILE              a recorded capture, played back\n"
        "\noptions of every command:\n"
        "  --lang CODE              language of the messages and texts: fr, gb, de or es\n"
        "                           (default: the system locale's, else fr)\n"
        "  --help, -h               the command's usage and options\n"
        "\nenvironment:\n"
        "  BREVION_DATA_DIR           folder of the settings, logs and data files\n"
        "                             (default: the machine's application-data folder)\n"
        "  BREVION_INSTALLATION_FILE  the installation file (default: installation.ini beside\n"
        "                             the program, else /etc/brevion-connect/installation.ini)\n"
        "  BREVION_TIME_SCALE         speed-up of every wait and time-out (tests, demos)\n"
        "  BREVION_OFFLINE            1: behave as without a network; 0: as with one\n"
        "\nexit codes:\n"
        "  0    done\n"
        "  1    a verdict or a refusal (non-conform test, refused login, value not accepted)\n"
        "  2    bad usage or unreadable input\n"
        "  3    the pump or the back office is unreachable or not configured\n"
        "  130  interrupted (Ctrl+C, SIGTERM)\n");
    return text;
}

QString commandHelp(const QString& name, const Entry& entry)
{
    QString text = QStringLiteral("usage: brevion-cli %1\n\n%2\n")
                       .arg(QString::fromUtf8(entry.help.usage), QString::fromUtf8(entry.help.summary));
    const QString options = QString::fromUtf8(entry.help.options);
    if (!options.isEmpty())
        text += QStringLiteral("\noptions:\n%1\n").arg(options);
    text += QStringLiteral("  --lang CODE       language of the messages: fr, gb, de or es\n"
                           "\nexit codes: 0 done, 1 verdict or refusal, 2 bad usage or unreadable input,\n"
                           "3 pump or back office unreachable or not configured, 130 interrupted.\n"
                           "brevion-cli --help lists the device addresses and the environment.\n");
    Q_UNUSED(name);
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
    registry()[QString::fromUtf8(name)] = Entry{help, std::move(handler)};
}

int fail(ExitCode code, const QString& command, const QString& message)
{
    if (!message.isEmpty())
        err(command.isEmpty() ? message : QStringLiteral("%1: %2").arg(command, message));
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
        const qint64 seconds = (elapsed * (100 - percent) / percent + 999) / 1000;
        left = seconds >= 60
                   ? QStringLiteral(", %1 min %2 s left").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'))
                   : QStringLiteral(", %1 s left").arg(seconds);
    }
    if (FTerminal) {
        const int width = 30;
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
    if (percent < 100 && FLastPlainMs >= 0 && elapsed - FLastPlainMs < kPlainIntervalMs)
        return;
    FLastPlainMs = elapsed;
    err(QStringLiteral("%1: %2%%3").arg(FLabel).arg(percent).arg(left));
}

void TProgress::waiting(const QString& text)
{
    const qint64 elapsed = FClock.elapsed();
    if (FLastPlainMs >= 0 && elapsed - FLastPlainMs < kPlainIntervalMs)
        return;
    FLastPlainMs = elapsed;
    finish();
    err(QStringLiteral("%1: %2 (%3 s)").arg(FLabel, text).arg(elapsed / 1000));
}

void TProgress::finish()
{
    if (FOpenLine)
        write(stderr, QStringLiteral("\n"));
    FOpenLine = false;
}

} // namespace CliCommand

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevion-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVION_VERSION_STRING));

    QStringList args = QCoreApplication::arguments().mid(1);
    // --lang applies to every command, wherever it stands.
    for (qsizetype at = args.indexOf(QLatin1String("--lang")); at >= 0; at = args.indexOf(QLatin1String("--lang"))) {
        if (at + 1 >= args.size() || !languages().contains(args.at(at + 1)))
            return CliCommand::fail(CliCommand::ExitUsage, at > 0 ? args.first() : QString(),
                                    QStringLiteral("--lang needs one of %1").arg(languages().join(u',')));
        languageSetting() = args.at(at + 1);
        args.remove(at, 2);
    }
    // Mode, alarm and message texts of the core, in the language of this run.
    const QString misc = GetKelmorAppLangDirectory() + CliCommand::language() + QStringLiteral("/misc.ini");
    if (QFileInfo(misc).isFile())
        MiscCatalog::load(misc);

    if (args.isEmpty()) {
        write(stderr, overview());
        return CliCommand::ExitUsage;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        write(stdout, overview());
        return CliCommand::ExitDone;
    }
    if (args.first() == QLatin1String("--version")) {
        CliCommand::out(QStringLiteral("brevion-cli ") + QStringLiteral(BREVION_VERSION_STRING));
        CliCommand::out(SelfUpdateStatusText());
        return CliCommand::ExitDone;
    }
    if (args.first() == QLatin1String("help")) {
        if (args.size() == 1) {
            write(stdout, overview());
            return CliCommand::ExitDone;
        }
        const auto it = registry().find(args.at(1));
        if (it == registry().end())
            return CliCommand::usageError(
                QStringLiteral("help: unknown command \"%1\"; brevion-cli --help lists them").arg(args.at(1)));
        if (args.size() > 2)
            return CliCommand::usageError(QStringLiteral("help: one command at a time"));
        write(stdout, commandHelp(it->first, it->second));
        return CliCommand::ExitDone;
    }
    const QString name = args.takeFirst();
    const auto it = registry().find(name);
    if (it == registry().end())
        return CliCommand::usageError(
            QStringLiteral("unknown command \"%1\"; brevion-cli --help lists them").arg(name));
    if (wantsHelp(args)) {
        write(stdout, commandHelp(it->first, it->second));
        return CliCommand::ExitDone;
    }
    return it->second.handler(args);
}
