// brevion-cli firmware: sends a firmware image file to the pump, frame by
// frame, with a progress bar on stderr.
#include "CliCommand.h"
#include "DeviceSession.h"
#include "KelmorTest.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Checks the image before anything is sent: hexadecimal pairs forming whole
// frames (two length bytes, high first, then that many data bytes).
QString checkImage(const QString& fileName, int& frames)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
    const QByteArray text = file.readAll().trimmed();
    if (text.size() % 2 != 0)
        return QStringLiteral("%1 holds an odd number of hexadecimal digits").arg(fileName);
    const QByteArray bytes = QByteArray::fromHex(text);
    if (bytes.size() * 2 != text.size() || bytes.toHex().compare(text, Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 is not a text of hexadecimal pairs").arg(fileName);
    frames = 0;
    for (qsizetype at = 0; at < bytes.size(); ++frames) {
        if (at + 2 > bytes.size())
            return QStringLiteral("%1 ends inside a frame header").arg(fileName);
        at += 2 + (uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
        if (at > bytes.size())
            return QStringLiteral("%1 ends inside frame %2").arg(fileName).arg(frames + 1);
    }
    return QString();
}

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
    int frames = 0;
    if (error.isEmpty())
        error = checkImage(args.first(), frames);
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("firmware: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("firmware"), error);
    TKelmorTest& engine = session.engine();
    CliCommand::TProgress progress(QStringLiteral("firmware"));
    engine.OnUpdateProgress = [&progress](int position, int) { progress.update(position); };
    if (!engine.UpdateFile(args.first())) {
        progress.finish();
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("firmware"),
                                QStringLiteral("transfer failed: %1").arg(engine.LastError()));
    }
    CliCommand::out(QStringLiteral("firmware: %1 frames of %2 accepted").arg(frames).arg(args.first()));
    return 0;
}

const CliCommand::Registrar registrar("firmware", kHelp, firmware);

} // namespace
