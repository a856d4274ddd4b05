#include "CliCommand.h"
#include "SelfUpdate.h"

#include <QCoreApplication>

#include <BrevionVersion.h>
#include <cstdio>
#include <map>

namespace {

struct Entry
{
    QString usage;
    CliCommand::Handler handler;
};

std::map<QString, Entry>& registry()
{
    static std::map<QString, Entry> commands;
    return commands;
}

void printUsage(FILE* stream)
{
    std::fprintf(stream, "brevion-cli %s: the headless side of Brevion Connect\n\nusage:\n", BREVION_VERSION_STRING);
    for (const auto& [name, entry] : registry())
        std::fprintf(stream, "  brevion-cli %s\n", qPrintable(entry.usage));
}

} // namespace

namespace CliCommand {

Registrar::Registrar(const char* name, const char* usage, Handler handler)
{
    registry()[QString::fromUtf8(name)] = Entry{QString::fromUtf8(usage), std::move(handler)};
}

int usageError(const QString& message)
{
    err(message);
    return 2;
}

void out(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace CliCommand

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevion-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVION_VERSION_STRING));

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        CliCommand::out(QStringLiteral(BREVION_VERSION_STRING));
        CliCommand::out(SelfUpdateStatusText());
        return 0;
    }
    const QString name = args.takeFirst();
    const auto it = registry().find(name);
    if (it == registry().end()) {
        CliCommand::err(QStringLiteral("unknown command \"%1\"; brevion-cli --help lists them").arg(name));
        return 2;
    }
    return it->second.handler(args);
}
