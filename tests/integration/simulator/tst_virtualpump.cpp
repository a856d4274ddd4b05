/*
 * Drives an in-process virtual pump with raw byte frames over a TCP socket, and once over a
 * pseudo-terminal opened as a serial port. The tests check both the streams the pump sends by
 * itself and its answers to orders. Monitoring and history streams are decoded with TKelmor, whose
 * callbacks collect the frames; order answers are compared byte for byte, each frame ending with a
 * CRC-8/MAXIM byte. Several tests call enterTestMode and then wait with streamStopped before
 * sending, so no monitoring bytes mix into the answers. The pump's counters (orderCount,
 * frameCount, parameterWrites, firmwareFrames) tell an order that was taken from a frame that was
 * received but refused.
 */
#include "Clock.h"
#include "Crc8.h"
#include "KelmorClass.h"
#include "OrderTable.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <cmath>

using TestSupport::fromHex;

namespace {

// Waits until the monitoring stream has stopped: 1.5 virtual seconds without a
// byte. A frame already on its way when the pump entered test mode may come
// late on a busy machine; a fixed wait would let it land in what follows.
bool streamStopped(QByteArray& received)
{
    // Up to 20 windows of 1.5 virtual seconds. `received` is cleared before each wait, and the
    // socket's readyRead handler fills it while qWait runs events. So it returns true at the first
    // quiet window and false if no window was quiet.
    for (int i = 0; i < 20; ++i) {
        received.clear();
        // TClock::realInterval turns the virtual span into the real wait.
        QTest::qWait(TClock::realInterval(1500));
        if (received.isEmpty())
            return true;
    }
    return false;
}

} // namespace

// The virtual pump spoken to with raw bytes, and decoded with the tool's own
// frame decoder. Runs at BREVION_TIME_SCALE 20.
class TstVirtualPump : public QObject
{
    Q_OBJECT
private slots:
    // Default pump settings: the first frame must show a timer of 300, serial 42 and mattress type
    // 2.
    void monitoringStream()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        TKelmor decoder;
        QList<TMonitorTrame> frames;
        // Callbacks fire from EvalTrame, which runs after each PushData. A frame split across
        // reads waits in the decoder until it is complete.
        decoder.OnMonitorTrameReceived = [&](const TMonitorTrame& t) { frames.append(t); };
        connect(&socket, &QTcpSocket::readyRead, this, [&] {
            decoder.PushData(socket.readAll());
            decoder.EvalTrame();
        });
        // Three frames, so the countdown can be seen between the first and the third.
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 3, 20000);
        QCOMPARE(frames.at(0).nTimer, 300); // first frame type 0x41
        QCOMPARE(frames.at(0).nSN, 42);
        QCOMPARE(frames.at(0).nMastressType, 2);
        QVERIFY(frames.at(2).nTimer < 300); // the countdown runs
        // No frame failed to decode.
        QCOMPARE(decoder.NbErrTrame(), 0);
    }

    void historyUpload()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        TKelmor decoder;
        THistoryHeader header{};
        QList<THistoryTrame> events;
        decoder.OnHistoryHeaderReceived = [&](const THistoryHeader& h) { header = h; };
        decoder.OnHistoryTrameReceived = [&](const THistoryTrame& e) { events.append(e); };
        connect(&socket, &QTcpSocket::readyRead, this, [&] {
            decoder.PushData(socket.readAll());
            decoder.EvalTrame();
        });
        // The upload starts only once the pump has a client, so it does not begin before the
        // socket is accepted.
        QTRY_VERIFY(pump.hasClient());
        pump.uploadHistory();
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), TVirtualPump::HistoryEventCount, 20000);
        // Header field 9 must equal the number of events sent.
        QCOMPARE(int(header[9]), TVirtualPump::HistoryEventCount);
        QSet<int> types;
        for (const THistoryTrame& event : events) {
            types.insert(event.EventType);
            QVERIFY(event.EventTime <= int(header[0])); // inside the operating hours
        }
        // The default history uses nine distinct event types.
        QCOMPARE(types.size(), 9);
        // Oldest first, every event after the last reset (operating hours minus hours
        // since reset), so the history tree lists them all rather than one row.
        const int reset = int(header[0]) - int(header[2]);
        for (int i = 0; i < events.size(); ++i) {
            QVERIFY2(events[i].EventTime > reset, qPrintable(QString::number(i)));
            if (i > 0)
                QVERIFY(events[i].EventTime >= events[i - 1].EventTime);
        }
        // Spread over weeks of use.
        QVERIFY(events.last().EventTime - events.first().EventTime >= 24 * 14);
    }

    void historyEventCountIsAKnob()
    {
        TVirtualPump::Settings settings;
        // A count other than the default, to show the knob sets both the event count and header
        // field 9.
        settings.historyEvents = 300;
        TVirtualPump pump(settings);
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        TKelmor decoder;
        int count = 0;
        THistoryHeader header{};
        decoder.OnHistoryHeaderReceived = [&](const THistoryHeader& h) { header = h; };
        decoder.OnHistoryTrameReceived = [&](const THistoryTrame&) { ++count; };
        connect(&socket, &QTcpSocket::readyRead, this, [&] {
            decoder.PushData(socket.readAll());
            decoder.EvalTrame();
        });
        QTRY_VERIFY(pump.hasClient());
        pump.uploadHistory();
        // A longer time-out for the larger history.
        QTRY_COMPARE_WITH_TIMEOUT(count, 300, 60000);
        QCOMPARE(int(header[9]), 300);
    }

    void ordersAnsweredOnlyInTestMode()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        // First waits for the monitoring stream, so test mode is entered while the pump is
        // streaming.
        QTRY_VERIFY(!received.isEmpty()); // the monitoring stream
        pump.enterTestMode();
        QVERIFY(streamStopped(received));
        // A request whose last byte is its checksum.
        const QByteArray query = fromHex("1B 40 80 00 B2");
        socket.write(query);
        // The order is counted once.
        QTRY_COMPARE(pump.orderCount(0x80), 1);
        // Exact equality holds because streamStopped left `received` empty, so only the answer is
        // in it.
        QTRY_COMPARE(received, fromHex("1B C0 00 08 4D 44 30 39 5F 30 30 30 13"));
        // The frame's bytes were seen once.
        QCOMPARE(pump.frameCount(query), 1);
        // A request with a bad checksum is not an order.
        socket.write(fromHex("1B 40 81 00 00"));
        // The same bytes with a different final byte. Order 0x81 must reach a count of one.
        socket.write(fromHex("1B 40 81 00 76"));
        QTRY_COMPARE(pump.orderCount(0x81), 1);
    }

    // A scripted reading is the pump's pressure of its time: a query repeated while
    // the air keeps still (in flight, or re-sent after the tool's time-out) gets the
    // same reading; a switch of the compressor or the distributor, a long wait, or
    // the pause between reads while the air moves brings the next one.
    void repeatedQueryGetsTheReadingOfItsTime_data()
    {
        QTest::addColumn<QList<TOrder>>("before"); // answered before the first query
        QTest::addColumn<int>("slowMs");
        QTest::addColumn<bool>("answered");         // the first answer is in before the second query
        QTest::addColumn<int>("pauseMs");           // virtual ms from then to the second query
        QTest::addColumn<QList<TOrder>>("between"); // answered before the second query
        QTest::addColumn<double>("second");
        using L = QList<TOrder>;
        // The hold of a reading while the air keeps still. Waiting 500 ms beyond it brings the
        // next scripted value.
        const int still = int(TVirtualPump::StillReadingMs);
        // With a 400 ms delay and no wait for the answer, the second query is sent while the first
        // is still in flight. Both answers must read 20.0.
        QTest::newRow("still, in flight") << L{} << 400 << false << 100 << L{} << 20.0;
        QTest::newRow("still, re-sent after a time-out") << L{} << 0 << true << 1000 << L{} << 20.0;
        QTest::newRow("still, re-sent late") << L{} << 0 << true << 3000 << L{} << 20.0;
        // Turning off what is already off leaves the reading unchanged.
        QTest::newRow("still, a switch that changes nothing")
            << L{} << 0 << true << 0 << L{TOrder::PumpOff, TOrder::DistributorOff} << 20.0;
        QTest::newRow("still, past its hold") << L{} << 0 << true << still + 500 << L{} << 22.0;
        // A real switch between the two queries brings the next scripted value, 22.0.
        QTest::newRow("compressor started") << L{} << 0 << true << 0 << L{TOrder::PumpOn} << 22.0;
        QTest::newRow("compressor stopped") << L{TOrder::PumpOn} << 0 << true << 0 << L{TOrder::PumpOff} << 22.0;
        QTest::newRow("distributor stopped")
            << L{TOrder::DistributorOn} << 0 << true << 0 << L{TOrder::DistributorOff} << 22.0;
        // With air moving, a 200 ms pause between reads is enough to bring the next value.
        QTest::newRow("compressor running, after the tool's pause")
            << L{TOrder::PumpOn} << 0 << true << 200 << L{} << 22.0;
        QTest::newRow("distributor turning, after the tool's pause")
            << L{TOrder::DistributorOn} << 0 << true << 200 << L{} << 22.0;
    }
    void repeatedQueryGetsTheReadingOfItsTime()
    {
        QFETCH(QList<TOrder>, before);
        QFETCH(int, slowMs);
        QFETCH(bool, answered);
        QFETCH(int, pauseMs);
        QFETCH(QList<TOrder>, between);
        QFETCH(double, second);
        TVirtualPumpSettings settings;
        // Scripted readings in order. The second query gets either 20.0 again or the next value,
        // 22.0.
        settings.faults.pressureReads = {20.0, 22.0, 30.0};
        TVirtualPump pump(settings);
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        pump.enterTestMode();
        QVERIFY(streamStopped(received));
        // Builds the order's frame from the order table and appends its checksum.
        const auto request = [](TOrder order) {
            QByteArray frame = OrderTable::find(order)->frameBytes();
            return frame + char(Crc8::maxim(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size())));
        };
        // Each order is answered (7 bytes) before the next goes out, as the tool does.
        const auto send = [&](const QList<TOrder>& orders) {
            for (const TOrder order : orders) {
                received.clear();
                socket.write(request(order));
                // The 7-byte answer arrives before the next order goes out, so answers never run
                // together.
                QTRY_COMPARE_WITH_TIMEOUT(received.size(), 7, 20000);
            }
        };
        // The expected answer to a pressure query, with tenths stored low byte first. For example
        // 22.0 gives 220, sent as 0xDC 0x00, then the checksum.
        const auto answer = [](double value) {
            const int tenths = int(std::lround(value * 10));
            QByteArray frame = fromHex("1B C0 12 03 03") + char(tenths & 0xFF) + char(tenths >> 8);
            frame += char(Crc8::maxim(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size())));
            return frame;
        };
        const QByteArray query = request(TOrder::Pressure);
        send(before);
        // Set after the `before` orders, so only the two queries are slowed.
        pump.faults().slowMs = slowMs;
        received.clear();
        socket.write(query);
        // Pushes the first query out before the pause, which matters in the in-flight row.
        socket.flush();
        if (answered) {
            QTRY_COMPARE_WITH_TIMEOUT(received, answer(20.0), 20000);
            send(between);
            received.clear();
        }
        QTest::qWait(TClock::realInterval(pauseMs));
        socket.write(query);
        // When the first answer was not waited for, it is still in `received`, so both answers are
        // expected back to back.
        const QByteArray expected = answered ? answer(second) : answer(20.0) + answer(second);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), expected.size(), 20000);
        QCOMPARE(received, expected);
        // Both queries count as the same frame.
        QCOMPARE(pump.frameCount(query), 2);
    }

    // The tables live in memory: a read answers the last write, except at a faulty
    // cell; a drop mid-write closes the link instead of answering.
    void parameterWrites_data()
    {
        QTest::addColumn<bool>("compressor");
        QTest::addColumn<int>("stuck");
        QTest::addColumn<int>("dropAt");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("sticks");
        QTest::addColumn<bool>("dropped");
        // A plain write to each table must stick.
        QTest::newRow("compressor kept") << true << -1 << 0 << 104 << true << false;
        QTest::newRow("mattress kept") << false << -1 << 0 << 10 << true << false;
        QTest::newRow("compressor faulty cell") << true << 104 << 0 << 104 << false << false;
        QTest::newRow("mattress faulty cell") << false << 10 << 0 << 10 << false << false;
        // The stuck cell is 12, while the write goes to 104, which must still change.
        QTest::newRow("other cell unaffected") << true << 12 << 0 << 104 << true << false;
        // dropAt 1 turns the very first parameter write into a dropped link.
        QTest::newRow("drop on first write") << true << -1 << 1 << 104 << false << true;
    }
    void parameterWrites()
    {
        QFETCH(bool, compressor);
        QFETCH(int, stuck);
        QFETCH(int, dropAt);
        QFETCH(int, address);
        QFETCH(bool, sticks);
        QFETCH(bool, dropped);
        TVirtualPump::Settings settings;
        // The stuck address is set on one table only; -1 marks no stuck cell.
        settings.faults.stuckCompressorAddress = compressor ? stuck : -1;
        settings.faults.stuckMattressAddress = compressor ? -1 : stuck;
        settings.faults.disconnectOnParameterWrite = dropAt;
        TVirtualPump pump(settings);
        QVERIFY(pump.listen());
        // Entered before connecting, so there is no stream to wait out.
        pump.enterTestMode();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        const int before = compressor ? pump.compressorParameter(address) : pump.mattressParameter(address);
        // The written value always differs from the current one, so a stuck cell shows as an
        // unchanged value.
        const int value = before == 0x1234 ? 0x1235 : 0x1234;
        auto withCrc = [](QByteArray f) {
            f.append(char(Crc8::maxim(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size()))));
            return f;
        };
        // The read answer's code is the order code minus 0x80; for example 0x90 becomes 0x10.
        const char write = compressor ? '\x91' : '\x94';
        const char read = compressor ? '\x90' : '\x93';
        QSignalSpy gone(&pump, &TVirtualPump::clientDisconnected);
        // Header, write code, length 4, the address as one byte then 0, and the value low byte
        // first. Addresses here fit in one byte.
        socket.write(withCrc(QByteArray("\x1B\x40", 2) + write + '\x04' + char(address) + '\x00' + char(value & 0xFF) +
                             char(value >> 8)));
        // The write is counted whether it sticks, hits a stuck cell, or drops the link.
        QTRY_COMPARE(pump.parameterWrites(), 1);
        const int now = compressor ? pump.compressorParameter(address) : pump.mattressParameter(address);
        // The stored value is the new value only when the cell is not stuck.
        QCOMPARE(now, sticks ? value : before);
        if (dropped) {
            // When the write drops the link, the pump reports one client disconnection and no read
            // follows.
            QTRY_COMPARE(gone.count(), 1);
            return;
        }
        // The write is acknowledged either way; the read answers what the cell holds.
        received.clear();
        socket.write(withCrc(QByteArray("\x1B\x40", 2) + read + '\x02' + char(address) + '\x00'));
        const QByteArray expected = withCrc(QByteArray("\x1B\xC0", 2) + char(read - 0x80) + '\x04' + char(address) +
                                            '\x00' + char(now & 0xFF) + char(now >> 8));
        // `endsWith`, because the write's acknowledgment may still be at the front of `received`.
        QTRY_VERIFY(received.endsWith(expected));
    }

    // Only the Nth firmware frame is refused; the frames around it are taken.
    void refusedFirmwareFrame()
    {
        TVirtualPump::Settings settings;
        // The second firmware frame is the one refused.
        settings.faults.refuseFirmwareFrame = 2;
        TVirtualPump pump(settings);
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        for (int i = 1; i <= 3; ++i) {
            received.clear();
            // Each frame is 00 02 followed by two bytes that differ per frame.
            socket.write(QByteArray("\x00\x02", 2) + char(0xA0 + i) + char(0xB0 + i));
            // Frame 2 must get 0x06; the others must get 0x11.
            QTRY_VERIFY(received.endsWith(i == 2 ? '\x06' : '\x11'));
        }
        QCOMPARE(pump.firmwareFrames(), 3);
        // The image holds only frames 1 and 3, joined in order.
        QCOMPARE(pump.firmwareImage(), QByteArray("\xA1\xB1\xA3\xB3"));
    }

    void pseudoTerminal()
    {
        TVirtualPump pump;
        // The pump opens a pseudo-terminal; the test opens its other end below as a serial port.
        QVERIFY2(pump.openPty(), qPrintable(pump.errorString()));
        pump.enterTestMode();
        QSerialPort port;
        port.setPortName(pump.slavePath());
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QByteArray received;
        connect(&port, &QSerialPort::readyRead, this, [&] { received += port.readAll(); });
        port.write(fromHex("1B 40 92 01 11 8C"));
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(fromHex("1B C0 12 03 11 E2 00")), 10000);
        // The order arriving over the pseudo-terminal is counted like one arriving over TCP.
        QCOMPARE(pump.orderCount(0x92), 1);
    }
};

// Tests run without a GUI application object.
QTEST_GUILESS_MAIN(TstVirtualPump)
#include "tst_virtualpump.moc"
