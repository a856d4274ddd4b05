// brevion-cli command: sends a caller-built frame (checksum added) and waits
// for its fixed answer (checksum added).
#include "CliCommand.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "KelmorTest.h"
#include "PumpLink.h"

#include <QRegularExpression>

namespace {

constexpr const char* kUsage = "command --device ADDRESS HEX --expect HEX";
constexpr CliCommand::Help kHelp{kUsage, "CommandBrief", "CommandSummary", "CommandOptions"};

// Hexadecimal byte pairs, spaces allowed between bytes.
bool parseHex(const QString& text, QByteArray& bytes)
{
    QString digits = text;
    // White space is removed before validation, so "01 02" and "0102" give the same bytes.
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    // The pattern needs at least one complete pair, so an empty text or an odd number of digits
    // makes the function return false and leaves `bytes` untouched.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        return false;
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

int command(QStringList args)
{
    QString address, expectText;
    // Each later check runs only while `error` is still empty, so only the first problem found is
    // reported, followed by the usage line.
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() &&
        (!TDeviceSession::takeOption(args, QStringLiteral("--expect"), expectText) || expectText.isEmpty()))
        error = T("CommandExpectRequired");
    QByteArray frame, expected;
    // Exactly one argument must remain once the device and `--expect` have been handled: the frame
    // itself.
    if (error.isEmpty() && args.size() != 1)
        error = T("CommandOneFrame");
    // `args.first()` is only reached when `args` holds exactly one element, because the previous
    // check has passed.
    if (error.isEmpty() && !parseHex(args.first(), frame))
        error = T("CommandNotHexFrame", args.first());
    if (error.isEmpty() && !parseHex(expectText, expected))
        error = T("CommandNotHexAnswer", expectText);
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("command"), error + T("UsageSuffix", kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("command"), error);
    TKelmorTest& engine = session.engine();
    // The log text is built before sending so that the same description is logged whether the
    // answer arrives or not.
    const QString change =
        QStringLiteral("commande %1, réponse attendue %2")
            .arg(QString::fromLatin1(frame.toHex(' ').toUpper()), QString::fromLatin1(expected.toHex(' ').toUpper()));
    // What the pump sends meanwhile, to say what came instead of the answer awaited.
    QByteArray received;
    // The lambda writes to `received` by reference and is bound to the link, so it must not
    // outlive this function. The 65536-byte check runs before each append, so one large chunk can
    // still take the total past that size.
    QObject::connect(&session.link(), &TPumpLink::dataReceived, &session.link(), [&received](const QByteArray& bytes) {
        if (received.size() < 65536)
            received += bytes;
    });
    if (!engine.SendCommand(frame, expected)) {
        // The answer meant as this one shares its first bytes: the longest such match (three bytes at least).
        qsizetype at = -1, best = 2;
        // Each place where the first two expected bytes occur is tried. For example, with expected
        // AA BB CC DD and received 00 AA BB CC 11, the run at offset 1 matches three bytes, so
        // `at` becomes 1.
        for (qsizetype from = received.indexOf(expected.left(2)); from >= 0 && expected.size() >= 3;
             from = received.indexOf(expected.left(2), from + 1)) {
            qsizetype same = 0;
            while (same < expected.size() && from + same < received.size() && received[from + same] == expected[same])
                ++same;
            // The strict comparison keeps the earliest offset when several runs have the same
            // length.
            if (same > best) {
                best = same;
                at = from;
            }
        }
        // The matched bytes are shown with one byte more than the expected length. `mid` stops at
        // the end of `received`.
        const QString what =
            at >= 0 ? T("CommandAnsweredInstead",
                        QString::fromLatin1(received.mid(at, expected.size() + 1).toHex(' ').toUpper()),
                        QString::fromLatin1(expected.toHex(' ').toUpper()))
            : received.isEmpty()
                ? T("CommandSentNothing")
                : T("CommandSentOther", received.size(), QString::fromLatin1(expected.left(3).toHex(' ').toUpper()));
        // The failure is logged before returning, just as the success is logged below.
        session.logChange(change, QStringLiteral("ECHEC (réponse attendue non reçue)"));
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("command"), T("CommandNoAnswer", what));
    }
    session.logChange(change, QStringLiteral("OK"));
    CliCommand::out(T("Prefix", "command", T("CommandAnswered")));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("command", kHelp, command);

} // namespace
