/*
 * Exercises TPumpLink and the address parsing behind it: text forms for Bluetooth, serial, TCP and
 * replay links, and the errors for each kind of bad address. connectTo returns false only when the
 * text does not parse, and then sets errorString; a parsed address returns true, and whether the
 * link comes up shows later through waitForConnected, the connected and errorOccurred signals and
 * errorString. Once a link is down, write returns WriteNotConnected. Replay links play a text
 * capture as data blocks and then disconnect, which the last tests check along with capture
 * syntax.
 */
#include "PumpLink.h"
#include "TestSupport.h"
#include "Transports.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using TestSupport::fromHex;

// Lets the enum be used as a data column type in addresses_data.
Q_DECLARE_METATYPE(TLinkAddress::Kind)

class TstPumpLink : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TLinkAddress::Kind>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("port");
        using K = TLinkAddress::Kind;
        // Bluetooth addresses may come with or without parentheses, and the target is upper-cased.
        QTest::newRow("bluetooth text") << "(00:11:22:AA:BB:CC)" << K::Bluetooth << "00:11:22:AA:BB:CC" << 0;
        QTest::newRow("bluetooth bare lower") << "00:11:22:aa:bb:cc" << K::Bluetooth << "00:11:22:AA:BB:CC" << 0;
        QTest::newRow("serial com") << "serial:COM5" << K::Serial << "COM5" << 0;
        // The baud rate after @ is not part of the serial target.
        QTest::newRow("serial tty baud") << "serial:/dev/rfcomm0@115200" << K::Serial << "/dev/rfcomm0" << 0;
        QTest::newRow("tcp") << "tcp:127.0.0.1:5000" << K::Tcp << "127.0.0.1" << 5000;
        // Brackets around an IPv6 host are removed from the target.
        QTest::newRow("tcp ipv6") << "tcp:[::1]:5000" << K::Tcp << "::1" << 5000;
        // Everything after "replay:" is the path, spaces included.
        QTest::newRow("replay") << "replay:/tmp/a capture.txt" << K::Replay << "/tmp/a capture.txt" << 0;
        // A TCP address needs an explicit non-zero port, and a Bluetooth one six octets.
        QTest::newRow("tcp without port") << "tcp:localhost" << K::Invalid << "" << 0;
        QTest::newRow("tcp port 0") << "tcp:localhost:0" << K::Invalid << "" << 0;
        QTest::newRow("short bluetooth") << "(00:11:22:33:44)" << K::Invalid << "" << 0;
        QTest::newRow("empty") << "" << K::Invalid << "" << 0;
        QTest::newRow("serial without port") << "serial:" << K::Invalid << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(TLinkAddress::Kind, kind);
        QFETCH(QString, target);
        QFETCH(int, port);
        const TLinkAddress address = TLinkAddress::parse(text);
        QCOMPARE(address.kind, kind);
        if (kind == TLinkAddress::Kind::Invalid) {
            QVERIFY(!address.error.isEmpty());
            TPumpLink link;
            // An address that does not parse is refused at once, inside connectTo, with error
            // text.
            QVERIFY(!link.connectTo(text));
            QVERIFY(!link.errorString().isEmpty());
            return;
        }
        QCOMPARE(address.target, target);
        // Kinds other than TCP carry port 0.
        QCOMPARE(int(address.port), port);
    }

    // No Bluetooth stack here: the attempt ends with an error, at once, after connectTo returned.
    void bluetoothFailsCleanly()
    {
        TPumpLink link;
        QSignalSpy errors(&link, &TPumpLink::errorOccurred);
        QSignalSpy connected(&link, &TPumpLink::connected);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(link.connectTo(QStringLiteral("(00:11:22:33:44:55)")));
        QCOMPARE(errors.size(), 0); // never from inside connectTo
        // The error is awaited for up to 30 seconds, while the first check, made right after
        // connectTo, demands none yet.
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
        QCOMPARE(connected.size(), 0);
        QCOMPARE(link.state(), TPumpLink::State::Disconnected);
        // After the failure the link refuses writes, as a closed link does.
        QCOMPARE(link.write(fromHex("1B 40 80 00 B2")), int(TPumpLink::WriteNotConnected));
    }

    void tcpRoundTripAndDisconnect()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, read back with serverPort.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TPumpLink link;
        QSignalSpy data(&link, &TPumpLink::dataReceived);
        QSignalSpy gone(&link, &TPumpLink::disconnected);
        QVERIFY(link.connectTo(QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort())));
        QVERIFY(link.waitForConnected());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QByteArray atPeer;
        connect(peer, &QTcpSocket::readyRead, this, [&] { atPeer += peer->readAll(); });

        // Writes from other threads are queued whole, in call order.
        QThread* writer = QThread::create([&link] {
            for (int i = 0; i < 50; ++i)
                link.write(fromHex("1B 40 80 00 B2"));
        });
        writer->start();
        // The main thread's own write, made while the writer thread runs, returns 0.
        QCOMPARE(link.write(fromHex("AA")), 0);
        QTRY_VERIFY(writer->isFinished());
        delete writer;
        // 50 frames of 5 bytes plus the single AA byte make 251 bytes, and finding the frame 50
        // times shows no frame was split by the other thread's byte.
        QTRY_COMPARE(atPeer.size(), 50 * 5 + 1);
        QCOMPARE(atPeer.count(fromHex("1B 40 80 00 B2")), 50);

        peer->write(fromHex("1B C0 12"));
        peer->flush();
        // Bytes from the peer must come out through dataReceived.
        QTRY_VERIFY(!data.isEmpty());
        peer->close();
        // Closing the peer must emit disconnected exactly once.
        QTRY_COMPARE(gone.size(), 1);
        QCOMPARE(link.write(fromHex("00")), int(TPumpLink::WriteNotConnected));
    }

    void tcpRefused()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        // Closing the server frees the port, so the connection is refused, yet connectTo still
        // returns true because the address parses.
        server.close();
        TPumpLink link;
        QVERIFY(link.connectTo(QStringLiteral("tcp:127.0.0.1:%1").arg(port)));
        QVERIFY(!link.waitForConnected());
        QVERIFY(!link.errorString().isEmpty());
    }

    void replayPlaysBlocksThenCloses()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("capture.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The capture holds a comment line, a block, a blank line and a block with a +200 ms delay
        // before it.
        file.write("# two blocks\n1b c0 70\n\n+200 14 40 1e\n");
        file.close();
        TPumpLink link;
        QList<QByteArray> blocks;
        connect(&link, &TPumpLink::dataReceived, this, [&](const QByteArray& b) { blocks.append(b); });
        QSignalSpy gone(&link, &TPumpLink::disconnected);
        QVERIFY(link.connectTo(QStringLiteral("replay:") + file.fileName()));
        QVERIFY(link.waitForConnected());
        // Writes to a replay link return 0.
        QCOMPARE(link.write(fromHex("1B 40 80 00 B2")), 0);
        QTRY_COMPARE(gone.size(), 1);
        // Only the two hex lines become blocks; the comment and blank lines give none, and the
        // delay prefix is not data.
        QCOMPARE(blocks, (QList<QByteArray>{fromHex("1B C0 70"), fromHex("14 40 1E")}));
    }

    void replayRejectsMalformedCapture()
    {
        QList<TReplayLink::Block> blocks;
        QString error;
        QVERIFY(!TReplayLink::parseCapture("1b c0 7\n", blocks, error));
        QVERIFY(error.contains(QStringLiteral("line 1")));
        QVERIFY(!TReplayLink::parseCapture("ok\n", blocks, error));
        // CRLF line ends are accepted, and the +5 prefix becomes the block's delay in
        // milliseconds.
        QVERIFY(TReplayLink::parseCapture("+5 00 ff\r\n", blocks, error));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().delayMs, 5);

        TPumpLink link;
        QVERIFY(link.connectTo(QStringLiteral("replay:/nonexistent/capture.txt")));
        // A missing capture file shows up only when waiting for the connection, not in connectTo.
        QVERIFY(!link.waitForConnected());
    }

    void serialMissingPortFails()
    {
        TPumpLink link;
        QVERIFY(link.connectTo(QStringLiteral("serial:/nonexistent/tty")));
        QVERIFY(!link.waitForConnected());
        // The error text names the port that could not be opened.
        QVERIFY(link.errorString().contains(QStringLiteral("/nonexistent/tty")));
    }
};

QTEST_GUILESS_MAIN(TstPumpLink)
#include "tst_pumplink.moc"
