// brevion-cli firmware: sends a firmware image file to the pump, frame by
// frame, with a progress bar on stderr; or only checks an image (--check).
#include "BoundedInput.h"
#include "CliCommand.h"
#include "DeviceSession.h"
#include "FileIo.h"
#include "Interrupt.h"
#include "KelmorTest.h"

#include <QFileInfo>

namespace {

constexpr const char* kUsage = "firmware --device ADDRESS FILE | firmware --check FILE";
constexpr CliCommand::Help kHelp{
    kUsage, "send a firmware image to the pump, or check one",
    "Sends a firmware image (hexadecimal text of length-prefixed frames) to the pump, with its progress. A frame "
    "the pump refuses or a lost link ends the transfer with the frame number (exit 1 or 3).",
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --check FILE      only check the image, without a pump: exit 0 when it is whole, 2 with the offset\n"
    "                    and the reason when not\n"
    "  FILE              the firmware image, checked whole before anything is sent"};

// Reads and checks the image whole; an error text when it is not a firmware image.
QString checkImage(const QString& fileName, TKelmorFirmwareImage& image)
{
    if (!QFileInfo(fileName).isFile())
        return QStringLiteral("cannot read %1").arg(fileName);
    try {
        QString why;
        if (!image.parse(BoundedInput::ReadFile(fileName, BoundedInput::FirmwareFileLimit), &why))
            return QStringLiteral("%1 is not a firmware image: %2").arg(fileName, why);
    } catch (const TFileError& e) {
        return e.message();
    }
    return QString();
}

int firmware(QStringList args)
{
    if (args.size() == 2 && args.first() == QLatin1String("--check")) {
        TKelmorFirmwareImage image;
        const QString error = checkImage(args.at(1), image);
        if (!error.isEmpty())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("firmware"), error);
        CliCommand::out(QStringLiteral("firmware: %1: a whole image, %2 frames, %3 bytes")
                            .arg(args.at(1))
                            .arg(image.frames().size())
                            .arg(image.bytes().size()));
        return CliCommand::ExitDone;
    }
    if (args.contains(QStringLiteral("--check")))
        return CliCommand::usageError(
            QStringLiteral("firmware: --check takes one file and no pump; usage: brevion-cli %1").arg(kUsage));
    QString address;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && args.size() != 1)
        error = QStringLiteral("one firmware file is required");
    // The image is read and checked whole before anything is sent, as the engine does.
    TKelmorFirmwareImage image;
    if (error.isEmpty())
        error = checkImage(args.first(), image);
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("firmware: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("firmware"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(QStringLiteral("firmware"));
    engine.OnUpdateProgress = [&progress](int position, int) { progress.update(position); };
    int frame = 0;
    engine.OnFirmwareFrame = [&frame](int number, int) { frame = number; };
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
        session.logChange(what, QStringLiteral("ECHEC à la trame %1 (%2)").arg(frame).arg(engine.LastError()));
        // A refused frame is the pump's verdict; no answer at all is a lost link.
        const bool lost = engine.LastError() == QLatin1String("Pas de réponse de la pompe");
        return CliCommand::fail(
            lost ? CliCommand::ExitUnreachable : CliCommand::ExitRefused, QStringLiteral("firmware"),
            QStringLiteral("transfer failed at frame %1 of %2: %3; the pump holds a partial image: %4")
                .arg(frame)
                .arg(image.frames().size())
                .arg(engine.LastError(),
                     lost ? QStringLiteral("reconnect the pump and send the file again")
                          : QStringLiteral("check the file is meant for this pump, then send it again")));
    }
    session.logChange(what, QStringLiteral("OK"));
    CliCommand::out(QStringLiteral("firmware: %1 frames of %2 accepted").arg(image.frames().size()).arg(args.first()));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("firmware", kHelp, firmware);

} // namespace
