// brevion-cli command: sends a caller-built frame (checksum added) and waits
// for its fixed answer (checksum added).
#include "CliCommand.h"
#include "DeviceSession.h"
#include "KelmorTest.h"

#include <QRegularExpression>

namespace {

constexpr const char* kUsage = "command --device ADDRESS HEX --expect HEX";

// Hexadecimal byte pairs, spaces allowed between bytes.
bool parseHex(const QString& text, QByteArray& bytes)
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        return false;
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

int command(QStringList args)
{
    QString address, expectText;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() &&
        (!TDeviceSession::takeOption(args, QStringLiteral("--expect"), expectText) || expectText.isEmpty()))
        error = QStringLiteral("--expect HEX is required");
    QByteArray frame, expected;
    if (error.isEmpty() && args.size() != 1)
        error = QStringLiteral("one command frame is required");
    if (error.isEmpty() && !parseHex(args.first(), frame))
        error = QStringLiteral("\"%1\" is not a hexadecimal frame").arg(args.first());
    if (error.isEmpty() && !parseHex(expectText, expected))
        error = QStringLiteral("\"%1\" is not a hexadecimal answer").arg(expectText);
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("command: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error)) {
        CliCommand::err(QStringLiteral("command: ") + error);
        return CliCommand::ExitUnreachable;
    }
    const QString what =
        QStringLiteral("commande %1, réponse attendue %2")
            .arg(QString::fromLatin1(frame.toHex(' ').toUpper()), QString::fromLatin1(expected.toHex(' ').toUpper()));
    if (!session.engine().SendCommand(frame, expected)) {
        session.logChange(what, QStringLiteral("ECHEC (réponse attendue non reçue)"));
        CliCommand::err(QStringLiteral("command: the expected answer did not come"));
        return CliCommand::ExitRefused;
    }
    session.logChange(what, QStringLiteral("OK"));
    CliCommand::out(QStringLiteral("command: answered as expected"));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("command", kUsage, command);

} // namespace
