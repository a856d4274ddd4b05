// brevion-pump-sim: the virtual pump as a program. It prints where it listens
// ("listening HOST:PORT" or "pty PATH") and then one line per event, and reads
// operator commands on standard input: test-mode, upload-history, disconnect,
// status, quit.
#include "Clock.h"
#include "VirtualPump.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <BrevionVersion.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Writes one line to standard output as UTF-8 and flushes it straight away, so a process reading
// the pipe sees each event as soon as it happens.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// Parses the options into Settings and Faults, builds the pump, and opens either a pty or a TCP
// listener. It prints where the pump can be reached and its name, then runs the event loop while a
// detached thread reads operator commands.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevion-pump-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVION_VERSION_STRING));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The virtual pump: speaks the pump protocol over TCP or a pty."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("TCP address (default 127.0.0.1:5000)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:5000"));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve a pseudo-terminal; prints its path."));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial number, digits as labelled (name KELMOR-N)."),
                                    QStringLiteral("N"), QStringLiteral("42"));
    const QCommandLineOption historyEvents(QStringLiteral("history-events"),
                                           QStringLiteral("Events in the uploaded history (default 40)."),
                                           QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption mattress(QStringLiteral("mattress"), QStringLiteral("Mattress type code."),
                                      QStringLiteral("TYPE"), QStringLiteral("2"));
    const QCommandLineOption timeScale(QStringLiteral("time-scale"),
                                       QStringLiteral("Speed-up factor (default BREVION_TIME_SCALE or 1)."),
                                       QStringLiteral("F"));
    const QCommandLineOption testMode(QStringLiteral("test-mode"), QStringLiteral("Start in test mode."));
    const QCommandLineOption noAnswer(QStringLiteral("no-answer"), QStringLiteral("Fault: answer nothing."));
    const QCommandLineOption onRetry(QStringLiteral("answer-on-retry"),
                                     QStringLiteral("Fault: ignore the first send of each request."));
    const QCommandLineOption wrongCrc(QStringLiteral("wrong-checksum"), QStringLiteral("Fault: bad answer checksums."));
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Fault: stray bytes before answers."));
    const QCommandLineOption drop(QStringLiteral("drop-frame"), QStringLiteral("Fault: never send the Nth answer."),
                                  QStringLiteral("N"));
    const QCommandLineOption slow(QStringLiteral("slow"), QStringLiteral("Fault: answer MS virtual ms late."),
                                  QStringLiteral("MS"));
    const QCommandLineOption midTransfer(QStringLiteral("disconnect-mid-transfer"),
                                         QStringLiteral("Fault: drop the link at the Nth firmware frame."),
                                         QStringLiteral("N"));
    const QCommandLineOption refuse(QStringLiteral("refuse-firmware"),
                                    QStringLiteral("Fault: answer 0x06 to firmware frames."));
    const QCommandLineOption refuseFrame(QStringLiteral("refuse-firmware-frame"),
                                         QStringLiteral("Fault: answer 0x06 to the Nth firmware frame."),
                                         QStringLiteral("N"));
    const QCommandLineOption stuckComp(QStringLiteral("stuck-compressor-param"),
                                       QStringLiteral("Fault: compressor address ADDR keeps its value when written."),
                                       QStringLiteral("ADDR"));
    const QCommandLineOption stuckMat(QStringLiteral("stuck-mattress-param"),
                                      QStringLiteral("Fault: mattress address ADDR keeps its value when written."),
                                      QStringLiteral("ADDR"));
    const QCommandLineOption midWrite(QStringLiteral("disconnect-mid-write"),
                                      QStringLiteral("Fault: drop the link at the Nth parameter write."),
                                      QStringLiteral("N"));
    const QCommandLineOption badSoftware(QStringLiteral("bad-software"),
                                         QStringLiteral("Non-conform: software version 62."));
    const QCommandLineOption badComp(QStringLiteral("bad-compressor-params"),
                                     QStringLiteral("Non-conform: compressor parameter-set version 100."));
    const QCommandLineOption comErrors(QStringLiteral("com-errors"),
                                       QStringLiteral("Mattress link error count (above 3 is non-conform)."),
                                       QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption badMat(QStringLiteral("bad-mattress-params"),
                                    QStringLiteral("Non-conform: mattress parameter-set version."));
    const QCommandLineOption badDist(QStringLiteral("bad-distributor"),
                                     QStringLiteral("Non-conform: distributor cycle of 30 s."));
    const QCommandLineOption weakPump(QStringLiteral("weak-pump"), QStringLiteral("Non-conform: pump too weak."));
    const QCommandLineOption leak(QStringLiteral("leak"), QStringLiteral("Non-conform: leaking mattress."));
    const QCommandLineOption noDeflate(QStringLiteral("no-deflate"),
                                       QStringLiteral("Non-conform: the distributor lets out no air."));
    parser.addOptions({listen,    pty,     serial,  mattress, timeScale,   testMode,  noAnswer,     onRetry,
                       wrongCrc,  garbage, drop,    slow,     midTransfer, refuse,    badSoftware,  badComp,
                       comErrors, badMat,  badDist, weakPump, leak,        noDeflate, historyEvents});
    parser.addOptions({refuseFrame, stuckComp, stuckMat, midWrite});
    // Help, version and parse errors are handled here by QCommandLineParser, which exits the
    // program; all options must be added before this call.
    parser.process(app);

    // Reads a non-negative integer option and exits with status 2 for anything else. An option
    // with a default value, such as --mattress, parses that default ("2" gives 2). An option
    // without a default, such as --drop-frame, returns the fallback when it is absent.
    auto number = [&](const QCommandLineOption& option, int fallback) {
        if (!parser.isSet(option) && parser.value(option).isEmpty())
            return fallback;
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0) {
            std::fprintf(stderr, "brevion-pump-sim: --%s needs a whole number\n", qPrintable(option.names().first()));
            std::exit(2);
        }
        return value;
    };
    // The scale is changed only when the option is given. A factor such as "2.5" is accepted; "0",
    // "-1" and "abc" end the program with status 2.
    if (parser.isSet(timeScale)) {
        bool ok = false;
        const double factor = parser.value(timeScale).toDouble(&ok);
        if (!ok || factor <= 0) {
            std::fprintf(stderr, "brevion-pump-sim: --time-scale needs a positive number\n");
            return 2;
        }
        TClock::setScale(factor);
    }

    TVirtualPump::Settings settings;
    // The serial is the pump's label: its digits name it as given ("0042" stays
    // "KELMOR-0042"), its number goes into the frames.
    const QString serialText = parser.value(serial);
    // Allows 1 to 10 ASCII digits, so the text converts to an unsigned 64-bit number without
    // overflow. For example, "0042" passes and "12a" fails.
    bool serialOk = !serialText.isEmpty() && serialText.size() <= 10;
    for (const QChar c : serialText)
        serialOk = serialOk && c >= u'0' && c <= u'9';
    const qulonglong serialNumber = serialText.toULongLong();
    // The number must fit in a signed 32-bit value: "2147483647" passes and "4294967295" is
    // rejected. Zero is accepted.
    if (!serialOk || serialNumber > 0x7FFFFFFFull) {
        std::fprintf(stderr, "brevion-pump-sim: --serial needs the pump's serial number in digits\n");
        return 2;
    }
    // The numeric value goes into the settings while the text keeps its leading zeros, so "0042"
    // is stored both as 42 and as "0042".
    settings.serial = static_cast<quint32>(serialNumber);
    settings.serialText = serialText;
    settings.historyEvents = number(historyEvents, TVirtualPump::HistoryEventCount);
    settings.mattressType = number(mattress, 2);
    TVirtualPump::Faults& f = settings.faults;
    f.noAnswer = parser.isSet(noAnswer);
    f.answerOnRetry = parser.isSet(onRetry);
    f.wrongChecksum = parser.isSet(wrongCrc);
    f.garbage = parser.isSet(garbage);
    f.dropFrame = number(drop, 0);
    f.slowMs = number(slow, 0);
    f.disconnectAfterFirmwareFrames = number(midTransfer, 0);
    f.refuseFirmware = parser.isSet(refuse);
    f.refuseFirmwareFrame = number(refuseFrame, 0);
    // -1 is used only when the option is absent, because the number helper rejects any negative
    // address given on the command line.
    f.stuckCompressorAddress = number(stuckComp, -1);
    f.stuckMattressAddress = number(stuckMat, -1);
    f.disconnectOnParameterWrite = number(midWrite, 0);
    f.badSoftware = parser.isSet(badSoftware);
    f.badCompressorParams = parser.isSet(badComp);
    f.comErrors = number(comErrors, 0);
    f.badMattressParams = parser.isSet(badMat);
    f.badDistributor = parser.isSet(badDist);
    f.weakPump = parser.isSet(weakPump);
    f.leak = parser.isSet(leak);
    f.noDeflate = parser.isSet(noDeflate);

    TVirtualPump pump(settings);
    // Because the lambda's context object is the pump, each note is printed on the pump's thread.
    QObject::connect(&pump, &TVirtualPump::note, &pump, [](const QString& line) { say(line); });
    // Test mode is entered before the pty or socket is opened.
    if (parser.isSet(testMode))
        pump.enterTestMode();
    if (parser.isSet(pty)) {
        if (!pump.openPty()) {
            std::fprintf(stderr, "brevion-pump-sim: no pseudo-terminal: %s\n", qPrintable(pump.errorString()));
            return 1;
        }
        say(QStringLiteral("pty ") + pump.slavePath());
    } else {
        const QString text = parser.value(listen);
        // Splits at the last colon, so for "::1:5000" the host is "::1" and the port is "5000". A
        // missing colon or a leading colon gives no port and is rejected.
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
        // QHostAddress accepts only a numeric address; a host name such as "localhost" gives a
        // null address and is rejected.
        const QHostAddress host(text.left(colon));
        // Port 0 passes this check; the line printed after a successful listen then shows the port
        // that was actually bound, read from serverPort.
        if (!ok || port > 65535 || host.isNull()) {
            std::fprintf(stderr, "brevion-pump-sim: --listen needs HOST:PORT, not %s\n", qPrintable(text));
            return 2;
        }
        if (!pump.listen(host, static_cast<quint16>(port))) {
            std::fprintf(stderr, "brevion-pump-sim: cannot listen on %s: %s\n", qPrintable(text),
                         qPrintable(pump.errorString()));
            return 1;
        }
        say(QStringLiteral("listening %1:%2").arg(host.toString()).arg(pump.serverPort()));
    }
    // The name line follows the transport line in both modes, so a reader can always expect two
    // lines before any events.
    say(QStringLiteral("name ") + pump.bluetoothName());

    // Operator commands: read on a thread of their own, run on the pump's thread.
    std::thread([&pump] {
        std::string line;
        // Blocks on standard input; this is why the reader runs on a separate thread rather than
        // on the event loop's thread.
        while (std::getline(std::cin, line)) {
            // The command is trimmed, so leading and trailing blanks do not cause an "unknown
            // command" reply.
            const QString command = QString::fromStdString(line).trimmed();
            // The command is captured by value and the lambda runs on the pump's thread, so pump
            // methods and say are never called from the reader thread.
            QMetaObject::invokeMethod(&pump, [&pump, command] {
                if (command == QLatin1String("test-mode"))
                    pump.enterTestMode();
                else if (command == QLatin1String("upload-history"))
                    pump.uploadHistory();
                else if (command == QLatin1String("disconnect"))
                    pump.disconnectClient();
                else if (command == QLatin1String("status"))
                    say(pump.status());
                else if (command == QLatin1String("quit"))
                    QCoreApplication::quit();
                else if (!command.isEmpty())
                    say(QStringLiteral("unknown command: ") + command +
                        QStringLiteral(" (test-mode, upload-history, disconnect, status, quit)"));
            });
            // The raw line must be exactly "quit" for the reader to stop. A padded " quit " still
            // ends the program through the queued call, but the reader keeps reading.
            if (line == "quit")
                return;
        }
        // End of input: keep serving until killed, as a background pump.
    }).detach();
    // Returns when the quit command calls QCoreApplication::quit. If standard input ends, the
    // reader stops but the loop keeps serving.
    return app.exec();
}
