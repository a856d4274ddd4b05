// brevion-cli versions: the pump's software and parameter-set versions beside
// the newest files of the update folder.
#include "CliCommand.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "Maintenance.h"
#include "Paths.h"

#include <QDir>

namespace {

constexpr const char* kUsage = "versions --device ADDRESS [--folder DIR] [--mattress-kind PREFIX]";
constexpr CliCommand::Help kHelp{
    kUsage, "the pump's versions beside the update folder's newest files",
    "Waits for test mode (put the pump in test mode when asked), reads the pump's software, compressor and mattress "
    "parameter-set versions as the conformity test does, and prints each beside the newest matching file of the "
    "update folder, marked \"up to date\" or \"newer available\" (versions compare as dotted numbers: 1.10 is newer "
    "than 1.9). Exit 0 whatever the verdict; 3 when the pump is unreachable or never enters test mode.",
    "  --device ADDRESS        the pump (brevion-cli --help lists the address forms)\n"
    "  --folder DIR            the update folder (default: the one the login downloads into)\n"
    "  --mattress-kind PREFIX  the mattress file kind of the connected mattress (VKLM6_MA_AUTO_V,\n"
    "                          VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V or VKLM6_CO_AUTO_V);\n"
    "                          without it every kind the folder holds is listed"};

int versions(QStringList args)
{
    QString address, folder, kind;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--folder"), folder))
        error = QStringLiteral("--folder needs a folder");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--mattress-kind"), kind))
        error = QStringLiteral("--mattress-kind needs a prefix");
    kind = kind.toUpper();
    if (error.isEmpty() && !kind.isEmpty() && !Maintenance::mattressPrefixes().contains(kind))
        error = QStringLiteral("--mattress-kind is one of %1").arg(Maintenance::mattressPrefixes().join(", "));
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected \"%1\"").arg(args.first());
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("versions: %1; usage: brevion-cli %2").arg(error, kUsage));
    if (folder.isEmpty())
        folder = GetUpdateAppDataDirectory();

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("versions"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt;
    CliCommand::TProgress progress(QStringLiteral("versions"));
    Maintenance::TPumpVersions pump;
    const bool read = Maintenance::readVersions(engine, pump, error, [&progress](qint64 leftMs) {
        progress.waiting(QStringLiteral("waiting for test mode: put the pump in test mode now (%1 s left)")
                             .arg((leftMs + 999) / 1000));
        return !TInterruptGuard::requested();
    });
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("versions"),
                                QStringLiteral("interrupted (%1)").arg(TInterruptGuard::signalName()));
    if (!read)
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("versions"), error);
    const auto rows = Maintenance::compareVersions(pump, folder, kind.isEmpty() ? QStringList() : QStringList{kind});
    CliCommand::out(QStringLiteral("mattress type\t%1").arg(pump.MattressType));
    for (const auto& row : rows)
        CliCommand::out(QStringLiteral("%1\tpump %2\t%3\t%4")
                            .arg(row.Kind, row.PumpVersion,
                                 row.File.isEmpty() ? QStringLiteral("-")
                                                    : row.File + QStringLiteral(" (") + row.FileVersion + u')',
                                 Maintenance::stateText(row.State)));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("versions", kHelp, versions);

} // namespace
