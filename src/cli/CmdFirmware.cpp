// brevion-cli firmware: sends a firmware image file to the pump, frame by
// frame, with a progress bar on stderr.
#include "BoundedInput.h"
#include "CliCommand.h"
#include "DeviceSession.h"
#include "FileIo.h"
#include "Interrupt.h"
#include "KelmorTest.h"

#include <QFileInfo>

namespace {

constexpr const char* kUsage = "firmware --device ADDRESS FILE";
constexpr CliCommand::Help kHelp{
    kUsage, "send a firmware image to the pump",
    "Sends a firmware image (hexadecimal text of length-prefixed frames) to the pump, with its progress.",
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  FILE              the firmware image, checked whole before anything is sent"};

int firmware(QStringList args)
{
    QString address;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && args.size() != 1)
        error = QStringLiteral("one firmware file is required");
    if (error.isEmpty() && !QFileInfo(args.first()).isFile())
        error = QStringLiteral("cannot read %1").arg(args.first());
    // The image is read and checked whole before anything is sent, as the engine does.
    TKelmorFirmwareImage image;
    if (error.isEmpty()) {
        try {
            QString why;
            if (!image.parse(BoundedInput::ReadFile(args.first(), BoundedInput::FirmwareFileLimit), &why))
                error = QStringLiteral("%1 is not a firmware image: %2").arg(args.first(), why);
        } catch (const TFileError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("firmware: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("firmware"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(QStringLiteral("firmware"));
    engine.OnUpdateProgress = [&progress](int position, int) { progress.update(position); };
    const QString what = QStringLiteral("mise à jour du logiciel depuis %1 (%2 trames)")
                             .arg(QFileInfo(args.first()).absoluteFilePath())
                             .arg(image.frames().size());
    const bool done = engine.UpdateFile(args.first());
    if (!done)
        progress.finish();
    if (TInterruptGuard::requested()) {
        session.logChange(what, QStringLiteral("INTERROMPU (%1)").arg(engine.LastError()));
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("firmware"),
                                QStringLiteral("interrupted (%1) before the next frame: the pump holds a partial "
                                               "image; send the file again")
                                    .arg(TInterruptGuard::signalName()));
    }
    if (!done) {
        session.logChange(what, QStringLiteral("ECHEC (%1)").arg(engine.LastError()));
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("firmware"),
                                QStringLiteral("transfer failed: %1").arg(engine.LastError()));
    }
    session.logChange(what, QStringLiteral("OK"));
    CliCommand::out(QStringLiteral("firmware: %1 frames of %2 accepted").arg(image.frames().size()).arg(args.first()));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("firmware", kHelp, firmware);

} // namespace
