// brevion-cli firmware: sends a firmware image file to the pump, frame by
// frame, with a progress bar on stderr; or only checks an image (--check).
#include "BoundedInput.h"
#include "CliCommand.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "FileIo.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "Maintenance.h"
#include "UpdateFiles.h"

#include <QFileInfo>

namespace {

constexpr const char* kUsage = "firmware --device ADDRESS FILE | firmware --check FILE";
constexpr CliCommand::Help kHelp{kUsage, "FirmwareBrief", "FirmwareSummary", "FirmwareOptions"};

// Reads and checks the image whole; an error text when it is not a firmware image.
QString checkImage(const QString& fileName, TKelmorFirmwareImage& image)
{
    // Anything that is not a regular file is rejected before reading.
    if (!QFileInfo(fileName).isFile())
        return T("CannotRead", fileName);
    try {
        QString why;
        // The read is limited by `FirmwareFileLimit`. A parse failure gives its reason in `why`,
        // and a read error thrown as `TFileError` becomes the returned message.
        if (!image.parse(BoundedInput::ReadFile(fileName, BoundedInput::FirmwareFileLimit), &why))
            return T("FirmwareNotImage", fileName, CliText::core(why));
    } catch (const TFileError& e) {
        return CliText::core(e.message());
    }
    return QString();
}

int firmware(QStringList args)
{
    // The check-only form is exactly `--check FILE`. `--check` anywhere else is rejected just
    // below.
    if (args.size() == 2 && args.first() == QLatin1String("--check")) {
        TKelmorFirmwareImage image;
        const QString error = checkImage(args.at(1), image);
        if (!error.isEmpty())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("firmware"), error);
        CliCommand::out(
            T("Prefix", "firmware", T("FirmwareWhole", args.at(1), image.frames().size(), image.bytes().size())));
        return CliCommand::ExitDone;
    }
    if (args.contains(QStringLiteral("--check")))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("firmware"),
                                T("FirmwareCheckAlone") + T("UsageSuffix", kUsage));
    QString address;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && args.size() != 1)
        error = T("FirmwareOneFile");
    // The image is read and checked whole before anything is sent, as the engine does.
    TKelmorFirmwareImage image;
    // The image is parsed before the device is opened. Its frame count is used in the messages
    // below.
    if (error.isEmpty())
        error = checkImage(args.first(), image);
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("firmware"), error + T("UsageSuffix", kUsage));
    // From the update folder, only what this account downloaded, unchanged since.
    QString unrecorded;
    // A file the maintenance check refuses stops the command before any connection is made.
    if (!Maintenance::usableFile(args.first(), unrecorded))
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("firmware"),
                                T("UnrecordedUpdateFile", QFileInfo(args.first()).fileName()));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("firmware"), error);
    if (const int refused = session.authoriseChange(QStringLiteral("firmware")))
        return refused;
    TKelmorTest& engine = session.engine();
    // On an interrupt signal, the guard asks the engine to stop the transfer. The guard stays in
    // force until the function returns.
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(QStringLiteral("firmware"));
    engine.OnUpdateProgress = [&progress](int position, int) { progress.update(position); };
    int frame = 0;
    // `frame` holds the number of the last frame reported, which the failure log and message give.
    engine.OnFirmwareFrame = [&frame](int number, int) { frame = number; };
    const QString what = QStringLiteral("mise à jour du logiciel depuis %1 (%2 trames)")
                             .arg(QFileInfo(args.first()).absoluteFilePath())
                             .arg(image.frames().size());
    // The update is recorded before it is sent, so a failed attempt is recorded too.
    session.recordAs(QStringLiteral("firmware"), QStringLiteral("firmware"), args.first(),
                     getUpdateFileVersion(args.first()));
    const bool done = engine.UpdateFile(args.first());
    // The progress bar is closed here only when the transfer failed.
    if (!done)
        progress.finish();
    // An interruption is checked before the plain failure, so a transfer stopped by a signal is
    // reported as interrupted, not as refused.
    if (TInterruptGuard::requested()) {
        session.logChange(what, QStringLiteral("INTERROMPU (%1)").arg(engine.LastError()));
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("firmware"),
                                T("FirmwareInterrupted", TInterruptGuard::signalName()));
    }
    if (!done) {
        session.logChange(what, QStringLiteral("ECHEC à la trame %1 (%2)").arg(frame).arg(engine.LastError()));
        // A refused frame is the pump's verdict; no answer at all is a lost link.
        const bool lost = engine.LastFirmwareOutcome() == TKelmorTest::TFirmwareOutcome::NoAnswer;
        return CliCommand::fail(lost ? CliCommand::ExitUnreachable : CliCommand::ExitRefused,
                                QStringLiteral("firmware"),
                                T("FirmwareFailed", frame, image.frames().size(), CliText::core(engine.LastError()),
                                  lost ? T("FirmwareReconnect") : T("FirmwareCheckFile")));
    }
    session.logChange(what, QStringLiteral("OK"));
    CliCommand::out(T("Prefix", "firmware", T("FirmwareAccepted", image.frames().size(), args.first())));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("firmware", kHelp, firmware);

} // namespace
