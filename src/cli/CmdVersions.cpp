// brevion-cli versions: the pump's software and parameter-set versions beside
// the newest files of the update folder.
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "Maintenance.h"
#include "Paths.h"

#include <QDir>

namespace {

constexpr const char* kUsage = "versions --device ADDRESS [--folder DIR] [--mattress-kind PREFIX]";
constexpr CliCommand::Help kHelp{kUsage, "VersionsBrief", "VersionsSummary", "VersionsOptions"};

// Validates the options and opens the pump. It then reads the versions, records them and prints
// one row per kind against the chosen folder.
int versions(QStringList args)
{
    QString address, folder, kind;
    // The argument checks are chained, so only the first error is reported.
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--folder"), folder))
        error = T("VersionsFolderNeeded");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--mattress-kind"), kind))
        error = T("VersionsKindNeeded");
    // The kind is upper-cased before the check, so "abc" matches a prefix "ABC".
    kind = kind.toUpper();
    if (error.isEmpty() && !kind.isEmpty() && !Maintenance::mattressPrefixes().contains(kind))
        error = T("VersionsKindOneOf", Maintenance::mattressPrefixes().join(", "));
    if (error.isEmpty() && !args.isEmpty())
        error = T("Unexpected", args.first());
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("versions"), error + T("UsageSuffix", kUsage));
    // Without --folder, the update folder is used.
    if (folder.isEmpty())
        folder = GetUpdateAppDataDirectory();

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("versions"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt;
    CliCommand::TProgress progress(QStringLiteral("versions"));
    Maintenance::TPumpVersions pump;
    // The callback shows the wait rounded up to seconds (1001 ms gives 2). It returns false to
    // stop the read once an interrupt is requested.
    const bool read = Maintenance::readVersions(engine, pump, error, [&progress](qint64 leftMs) {
        progress.waiting(T("VersionsWaiting", (leftMs + 999) / 1000));
        return !TInterruptGuard::requested();
    });
    // The interrupt is checked before the read result, so an interrupted read exits as
    // interrupted, not unreachable.
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("versions"),
                                T("Interrupted", TInterruptGuard::signalName()));
    if (!read)
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("versions"), CliText::core(error));
    CliRecord::versions(QStringLiteral("versions"), CliRecord::pump(session, address),
                        {0, {}, pump.Software, pump.Compressor, pump.MattressType, pump.Mattress});
    // An empty kind passes an empty list rather than a list holding one empty string.
    const auto rows = Maintenance::compareVersions(pump, folder, kind.isEmpty() ? QStringList() : QStringList{kind});
    CliCommand::out(T("VersionsMattressType", pump.MattressType));
    for (const auto& row : rows)
        CliCommand::out(
            T("VersionsRow", CliText::core(row.Kind), row.PumpVersion,
              row.File.isEmpty() ? QStringLiteral("-") : row.File + QStringLiteral(" (") + row.FileVersion + u')',
              CliText::core(Maintenance::stateText(row.State))));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("versions", kHelp, versions);

} // namespace
