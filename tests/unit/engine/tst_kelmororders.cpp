/*
 * Checks the frames and log lines TKelmorTest produces for orders and parameter reads and writes,
 * plus the checksum, hex and order-name helpers. Frames go through a real TPumpLink to a TFakeLink
 * that records every write. init installs an EngineLog tap that stores each line prefixed T| for
 * the Trame channel and G| otherwise, so tests compare exact log output. init clears the stored
 * lines and cleanup removes the tap, so each test sees only its own lines.
 */
#include "EngineLog.h"
#include "FakeLink.h"
#include "KelmorOrders.h"
#include "KelmorTest.h"
#include "PumpLink.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::fromHex;

class TstKelmorOrders : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        lines.clear();
        EngineLog::setTap([this](EngineLog::Channel channel, const QString& line) {
            lines.append((channel == EngineLog::Channel::Trame ? QStringLiteral("T|") : QStringLiteral("G|")) + line);
        });
    }
    void cleanup() { EngineLog::setTap({}); }

    void orderFrames_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("IsInTestMode") << 0 << fromHex("1B 40 80 00 B2");
        QTest::newRow("SoftwareTest") << 1 << fromHex("1B 40 81 00 76");
        QTest::newRow("CompressorSettings") << 2 << fromHex("1B 40 92 01 10 D2");
        QTest::newRow("Communication") << 3 << fromHex("1B 40 92 01 06 92");
        QTest::newRow("SupportSettings") << 4 << fromHex("1B 40 93 02 03 00 39");
        QTest::newRow("SupportSettingsVersion") << 5 << fromHex("1B 40 92 01 11 8C");
        QTest::newRow("DistributorIndex") << 6 << fromHex("1B 40 92 01 0E 50");
        QTest::newRow("DistributorOn") << 7 << fromHex("1B 40 8F 02 02 01 89");
        QTest::newRow("DistributorOff") << 8 << fromHex("1B 40 8F 02 02 00 D7");
        QTest::newRow("Pressure") << 9 << fromHex("1B 40 92 01 03 AD");
        QTest::newRow("PumpOn") << 10 << fromHex("1B 40 8F 02 01 01 DC");
        QTest::newRow("PumpOff") << 11 << fromHex("1B 40 8F 02 01 00 82");
        QTest::newRow("Reboot") << 12 << fromHex("1B 40 96 01 88 9F");
    }
    void orderFrames()
    {
        QFETCH(int, order);
        QFETCH(QByteArray, frame);
        TPumpLink link;
        auto* recorder = new TFakeLink;
        link.connectWith(recorder);
        QTRY_VERIFY(link.isConnected());
        TKelmorTest engine;
        engine.setBTClient(&link);
        // The row's integer is cast straight to TOrder, so each row depends on that enum's values.
        engine.SendOrder(static_cast<TOrder>(order));
        // Exactly one write, and the engine keeps it as its current frame.
        QCOMPARE(recorder->writes, QList<QByteArray>{frame});
        QCOMPARE(engine.CurrentTrame(), frame);
        // Each order gives two Trame lines: its name, then the frame as lower-case hex.
        QCOMPARE(lines, (QStringList{QStringLiteral("T|Envoie ordre : ") + OrderStr(static_cast<TOrder>(order)),
                                     QStringLiteral("T|Ecriture trame : ") + String2Hex(frame)}));
    }

    void ignoreTrameSendsNothing()
    {
        TKelmorTest engine;
        engine.SendOrder(TOrder::IgnoreTrame);
        // Only the order line is logged, naming it Inconnu, and no frame is written.
        QCOMPARE(lines, QStringList{QStringLiteral("T|Envoie ordre : Inconnu")});
        QVERIFY(engine.CurrentTrame().isEmpty());
    }

    void failedWriteIsLogged()
    {
        TKelmorTest engine; // no link: every write fails with code 1
        engine.SendOrder(TOrder::Pressure);
        QVERIFY(lines.contains(QStringLiteral("G|Erreur d'ecriture de la commande BT : 1")));
    }

    void paramFrames_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("frame");
        // Values go low byte first: 300 = 0x012C gives 2C 01, 256 gives 00 01 and 65535 gives FF
        // FF. Address 0x167 is expected to give exactly the frame for 0x67.
        QTest::newRow("comp read") << int(eCompresseur) << int(eRead) << 0x67 << 0 << fromHex("1B 40 90 02 67 00 D0");
        QTest::newRow("comp write 300") << int(eCompresseur) << int(eWrite) << 0x67 << 300
                                        << fromHex("1B 40 91 04 67 00 2C 01 21");
        QTest::newRow("address above 255")
            << int(eCompresseur) << int(eRead) << 0x167 << 0 << fromHex("1B 40 90 02 67 00 D0");
        QTest::newRow("65535") << int(eSupport) << int(eWrite) << 3 << 65535
                               << KelmorOrders::withChecksum(fromHex("1B 40 94 04 03 00 FF FF"));
        QTest::newRow("256") << int(eSupport) << int(eWrite) << 3 << 256
                             << KelmorOrders::withChecksum(fromHex("1B 40 94 04 03 00 00 01"));
        QTest::newRow("support read") << int(eSupport) << int(eRead) << 3 << 0
                                      << KelmorOrders::withChecksum(fromHex("1B 40 93 02 03 00"));
        // The fixed-parameter families ignore mode, address and value. Their bytes match the
        // CompressorSettings and SupportSettingsVersion order frames, and support read matches
        // SupportSettings.
        QTest::newRow("fix comp") << int(eReadParamFixComp) << int(eWrite) << 9 << 9
                                  << KelmorOrders::withChecksum(fromHex("1B 40 92 01 10"));
        QTest::newRow("fix support") << int(eReadParamFixSupport) << int(eRead) << 9 << 9
                                     << KelmorOrders::withChecksum(fromHex("1B 40 92 01 11"));
    }
    void paramFrames()
    {
        QFETCH(int, family);
        QFETCH(int, mode);
        QFETCH(int, address);
        QFETCH(int, value);
        QFETCH(QByteArray, frame);
        TParam param;
        param.Address = address;
        param.Default = value;
        QCOMPARE(KelmorOrders::withChecksum(
                     KelmorOrders::paramFrame(static_cast<eNature>(family), static_cast<TParamMode>(mode), param)),
                 frame);
    }

    void paramWriteLogLines()
    {
        TKelmorTest engine;
        TParam param;
        param.Address = 0x67;
        // Read mode makes WriteParamComp build the same read frame as the comp read row.
        engine.Mode = eRead;
        engine.WriteParamComp(param);
        engine.WriteParamFixComp();
        engine.WriteParamFixSupport();
        // WriteParamComp and WriteParamFixSupport wrap the hex in asterisks, while
        // WriteParamFixComp does not.
        QCOMPARE(lines.at(0), QStringLiteral("T|TKelmorTest.WriteParamComp => Trame : *1b 40 90 02 67 00 d0 *"));
        QCOMPARE(lines.at(1), QStringLiteral("T|TKelmorTest.WriteParamFixComp => Trame : 1b 40 92 01 10 d2 "));
        QCOMPARE(lines.at(2), QStringLiteral("T|TKelmorTest.WriteParamFixSupport => Trame : *1b 40 92 01 11 8c *"));
    }

    void writeCommandLeavesCallerArray()
    {
        TPumpLink link;
        auto* recorder = new TFakeLink;
        link.connectWith(recorder);
        QTRY_VERIFY(link.isConnected());
        TKelmorTest engine;
        engine.setBTClient(&link);
        const TCommand command = fromHex("1B 40 81 00");
        engine.WriteCommand(command);
        // The caller's four bytes are untouched, and only the sent copy carries the added checksum
        // byte.
        QCOMPARE(command.size(), 4);
        QCOMPARE(recorder->writes, QList<QByteArray>{fromHex("1B 40 81 00 76")});
        QCOMPARE(lines.last(), QStringLiteral("T|TKelmorTest.WriteCommand => Trame : *1b 40 81 00 76 *"));
    }

    void checksumAndHex()
    {
        const QByteArray digits("123456789");
        // Covers eight of the nine digits. The second call covers only 3 bytes of the query, yet
        // it gives the last byte of the IsInTestMode frame.
        QCOMPARE(CalculateCRC(reinterpret_cast<const uint8_t*>(digits.constData()), 8), 0xA1);
        const QByteArray query = fromHex("1B 40 80 00");
        QCOMPARE(CalculateCRC(reinterpret_cast<const uint8_t*>(query.constData()), 3), 0xB2);
        // Each byte becomes lower-case hex followed by one space, so an empty array gives an empty
        // string.
        QCOMPARE(String2Hex(fromHex("1B 40 80 00 B2")), QStringLiteral("1b 40 80 00 b2 "));
        QCOMPARE(String2Hex(QByteArray()), QString());
    }

    void orderNames()
    {
        QCOMPARE(OrderStr(TOrder::IsInTestMode), QStringLiteral("IsInTestMode"));
        QCOMPARE(OrderStr(TOrder::SupportSettingsVersion), QStringLiteral("SupportSettingsVersion"));
        QCOMPARE(OrderStr(TOrder::Reboot), QStringLiteral("Reboot"));
        QCOMPARE(OrderStr(TOrder::IgnoreTrame), QStringLiteral("Inconnu"));
        // Any value outside the named orders, here -1, also maps to Inconnu.
        QCOMPARE(OrderStr(static_cast<TOrder>(-1)), QStringLiteral("Inconnu"));
    }

private:
    // Tap output of the current test, cleared in init.
    QStringList lines;
};

QTEST_GUILESS_MAIN(TstKelmorOrders)
#include "tst_kelmororders.moc"
