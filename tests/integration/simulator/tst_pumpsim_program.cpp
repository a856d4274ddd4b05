#include "Crc8.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using TestSupport::fromHex;

// brevion-pump-sim as an operator runs it: flags, the printed address, and
// the commands read on standard input.
class TstPumpSimProgram : public QObject
{
    Q_OBJECT
private:
    // Polls standard output up to 200 times, waiting up to 100 ms for data each time, which is
    // roughly 20 s at most. Everything read is appended to `output` and never trimmed. A line
    // split across reads still matches, and a later call can also match text read by an earlier
    // one. `captured` receives group 1. Returns false on time-out.
    static bool waitForLine(QProcess& process, QString& output, const QString& pattern, QString* captured = nullptr)
    {
        const QRegularExpression expression(pattern);
        for (int i = 0; i < 200; ++i) {
            output += QString::fromUtf8(process.readAllStandardOutput());
            const auto match = expression.match(output);
            if (match.hasMatch()) {
                if (captured)
                    *captured = match.captured(1);
                return true;
            }
            process.waitForReadyRead(100);
        }
        return false;
    }

private slots:
    void commandsAndFlags()
    {
        QProcess process;
        // Port 0 lets the system pick a free port; the program prints the one it got.
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--serial"),
                       QStringLiteral("77"), QStringLiteral("--mattress"), QStringLiteral("3")});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QString output;
        QString port;
        QVERIFY2(waitForLine(process, output, QStringLiteral("listening 127\\.0\\.0\\.1:(\\d+)"), &port),
                 qPrintable(output));
        // The name line produced from --serial 77.
        QVERIFY(waitForLine(process, output, QStringLiteral("name KELMOR-77")));

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port.toUShort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        // Collects every byte the simulator sends on the link.
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        // Orders are answered only in test mode, so the command goes in before the first order.
        process.write("test-mode\n");
        QVERIFY(waitForLine(process, output, QStringLiteral("test mode")));
        // Drops the bytes that arrived before test mode.
        received.clear();
        socket.write(fromHex("1B 40 93 02 03 00 39")); // the mattress type
        // `contains`, so bytes before or after the answer do not fail the check.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(fromHex("1B C0 13 04 03 00 03 00")), 10000);
        process.write("status\n");
        // The status line must report test mode and list order 93, which was sent above.
        QVERIFY2(waitForLine(process, output, QStringLiteral("testmode=yes .*orders=93:1")), qPrintable(output));
        process.write("disconnect\n");
        // The disconnect command closes the link from the simulator's side.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        process.write("quit\n");
        QVERIFY(process.waitForFinished(10000));
        // A quit command ends the program with exit code 0.
        QCOMPARE(process.exitCode(), 0);
    }

    // The maintenance knobs from the command line: a faulty mattress cell keeps its
    // value though the write is acknowledged, and the second write drops the link.
    void writeFaultFlags()
    {
        QProcess process;
        // --test-mode answers orders without the stdin command. The two knobs make cell 10 stuck
        // and turn the second parameter write into a dropped link.
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--test-mode"),
                       QStringLiteral("--stuck-mattress-param"), QStringLiteral("10"),
                       QStringLiteral("--disconnect-mid-write"), QStringLiteral("2")});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QString output;
        QString port;
        QVERIFY2(waitForLine(process, output, QStringLiteral("listening 127\\.0\\.0\\.1:(\\d+)"), &port),
                 qPrintable(output));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port.toUShort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        // Appends a CRC-8/MAXIM of all the frame's bytes as its last byte.
        auto withCrc = [](QByteArray f) {
            f.append(char(Crc8::maxim(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size()))));
            return f;
        };
        socket.write(withCrc(fromHex("1B 40 94 04 0A 00 34 12"))); // address 10 := 0x1234
        // The write is acknowledged even though cell 10 keeps its old value.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(withCrc(fromHex("1B C0 14 02 0A 00"))), 10000);
        socket.write(withCrc(fromHex("1B 40 93 02 0A 00")));
        // (10 * 29 + 5) % 400 = 295: the value it had before the write.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(withCrc(fromHex("1B C0 13 04 0A 00 27 01"))), 10000);
        // The second parameter write, which --disconnect-mid-write 2 answers by dropping the link.
        socket.write(withCrc(fromHex("1B 40 94 04 0B 00 01 00")));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        process.write("quit\n");
        QVERIFY(process.waitForFinished(10000));
    }

    // The name is the label as given, leading zeros and all; the frames carry the number.
    void serialNameKeepsItsDigits()
    {
        QProcess process;
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--serial"),
                       QStringLiteral("0042")});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QString output;
        QString port;
        QVERIFY2(waitForLine(process, output, QStringLiteral("listening 127\\.0\\.0\\.1:(\\d+)"), &port),
                 qPrintable(output));
        // `port` is reused to hold the captured name. \S+ takes the whole label, so a name printed
        // as "KELMOR-42" would not compare equal.
        QVERIFY2(waitForLine(process, output, QStringLiteral("name (KELMOR-\\S+)"), &port), qPrintable(output));
        QCOMPARE(port, QStringLiteral("KELMOR-0042"));
        process.write("quit\n");
        QVERIFY(process.waitForFinished(10000));
    }

    // Each row breaks the serial in one way: a letter, a sign, a leading space, or 11 digits.
    void badSerialsRefused_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("letters") << "42A";
        QTest::newRow("sign") << "-42";
        QTest::newRow("space") << " 42";
        QTest::newRow("too long") << "12345678901";
    }
    void badSerialsRefused()
    {
        QFETCH(QString, serial);
        QProcess process;
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--serial"), serial});
        // The program exits by itself when it refuses its arguments, so no connection is needed.
        QVERIFY(process.waitForFinished(10000));
        // Exit code 2 is what the program gives for refused arguments.
        QCOMPARE(process.exitCode(), 2);
    }

    void badArguments()
    {
        QProcess process;
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("nowhere")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        // The same QProcess is started again after the first run has finished.
        process.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--stuck-compressor-param"), QStringLiteral("x")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TstPumpSimProgram)
#include "tst_pumpsim_program.moc"
