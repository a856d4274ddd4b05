/*
 * Drives the engine's answer recognisers with hand-built byte buffers and checks the verdict, the
 * values taken and what stays buffered. An answer frame is 1B C0, a command byte, a length byte n,
 * n payload bytes and one last byte: 4 + n + 1 bytes in all. Frames starting 1B 40 are not
 * answers. Each test pushes bytes into a fresh TKelmorTest and calls one recogniser. init routes
 * every EngineLog line into lines so log text can be compared, and cleanup removes the tap.
 */
#include "EngineLog.h"
#include "KelmorTest.h"
#include "TestSupport.h"

#include <QTest>

using TestSupport::fromHex;

// TOrder must be a registered metatype to serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(TOrder)

class TstRecognisers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        lines.clear();
        EngineLog::setTap([this](EngineLog::Channel, const QString& line) { lines.append(line); });
    }
    void cleanup() { EngineLog::setTap({}); }

    // One TrameOk call: buffer, awaited order -> verdict and what is left.
    void trameOk_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<TOrder>("awaited");
        QTest::addColumn<bool>("verdict");
        QTest::addColumn<QByteArray>("left");
        // Length byte 03 makes this 8 bytes; payload 03 2C 01 carries 0x012C = 300, read as a
        // pressure of 30.0.
        const QByteArray pressure = fromHex("1B C0 12 03 03 2C 01 77");
        // Length byte 08 makes the test-mode answer 13 bytes, matched byte for byte.
        const QByteArray testMode = fromHex("1B C0 00 08 4D 44 30 39 5F 30 30 30 13");
        QTest::newRow("pressure") << pressure << TOrder::Pressure << true << QByteArray();
        // An answer to another order is removed, not left for a later call.
        QTest::newRow("late answer removed") << pressure << TOrder::DistributorIndex << false << QByteArray();
        QTest::newRow("late PumpOn then awaited")
            << fromHex("1B C0 0F 02 01 01 55") + pressure << TOrder::Pressure << true << QByteArray();
        QTest::newRow("too short") << fromHex("1B C0 12 03") << TOrder::Pressure << false << fromHex("1B C0 12 03");
        QTest::newRow("incomplete answer waits")
            << fromHex("1B C0 12 03 03 2C") << TOrder::Pressure << false << fromHex("1B C0 12 03 03 2C");
        QTest::newRow("test mode") << testMode << TOrder::IsInTestMode << true << QByteArray();
        QTest::newRow("test mode partial") << testMode.left(9) << TOrder::IsInTestMode << false << testMode.left(9);
        // A 1B 40 frame is removed on a call of its own, which returns false and leaves the
        // pressure answer for the next call.
        QTest::newRow("ignore frame first")
            << fromHex("1B 40 08 01 02 99") + pressure << TOrder::Pressure << false << pressure;
        // Under the same command 0F, byte 5 tells PumpOff (00) from PumpOn (01).
        QTest::newRow("pump off") << fromHex("1B C0 0F 02 01 00 00") << TOrder::PumpOff << true << QByteArray();
        // The reboot answer is never reported, and its bytes are still removed.
        QTest::newRow("reboot never recognised")
            << fromHex("1B C0 16 01 88 00") << TOrder::Reboot << false << QByteArray();
        // Resynchronisation: what cannot begin an answer is dropped up to the next 1B.
        QTest::newRow("stray byte before answer")
            << fromHex("55") + pressure << TOrder::Pressure << true << QByteArray();
        // Each 1B not followed by C0, two in a row included, is dropped with the bytes before it.
        QTest::newRow("garbage with lone 1B before answer")
            << fromHex("00 1B 7F 33 1B 1B") + pressure << TOrder::Pressure << true << QByteArray();
        QTest::newRow("unknown frame head dropped")
            << fromHex("1B C0 70 14 40 1E") + pressure << TOrder::Pressure << true << QByteArray();
        // Only the last byte differs (14 for 13), and since this answer is matched whole, it is
        // dropped.
        QTest::newRow("wrong test-mode answer dropped")
            << fromHex("1B C0 00 08 4D 44 30 39 5F 30 30 30 14") << TOrder::IsInTestMode << false << QByteArray();
        // A 1B at the very end might begin an answer, so it is kept while the 33 before it is
        // dropped.
        QTest::newRow("lone start byte kept") << fromHex("33 1B") << TOrder::Pressure << false << fromHex("1B");
        // A parameter answer (command 10) is left whole for the parameter recognisers.
        QTest::newRow("parameter answer kept") << fromHex("1B C0 10 04 67 00 2C 01 00") << TOrder::Pressure << false
                                               << fromHex("1B C0 10 04 67 00 2C 01 00");
        // An answer taken out of the buffer is reported even when bytes follow it.
        QTest::newRow("awaited then late answer")
            << pressure + fromHex("1B C0 0F 02 01 01 55") << TOrder::Pressure << true << QByteArray();
        // The partial answer after the taken one stays buffered for the next call.
        QTest::newRow("awaited then partial")
            << pressure + fromHex("1B C0 12 03 03") << TOrder::Pressure << true << fromHex("1B C0 12 03 03");
    }
    void trameOk()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(TOrder, awaited);
        QFETCH(bool, verdict);
        QFETCH(QByteArray, left);
        TKelmorTest engine;
        engine.PushData(buffer);
        QCOMPARE(engine.TrameOk(awaited), verdict);
        QCOMPARE(engine.BufferedData(), left);
    }

    void valuesTaken_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Payload bytes 34 7F are read low byte first: 0x7F34 = 32564.
        QTest::newRow("software") << fromHex("1B C0 01 06 00 00 00 00 34 7F 00") << "actualSoftVersion"
                                  << "32564";
        QTest::newRow("comp version") << fromHex("1B C0 12 03 10 A8 00 00") << "actualCompParamVersion"
                                      << "168";
        // The count comes out as 2, not as the pair 05 02 read low byte first.
        QTest::newRow("com errors") << fromHex("1B C0 12 03 06 05 02 00") << "comErrorNb"
                                    << "2";
        // This is a support read of address 3 whose value, the mattress type, picks the newest
        // version: type 5 gives -1 and type 2 gives 226.
        QTest::newRow("mat type 5") << fromHex("1B C0 13 04 03 00 05 00 00") << "newestMatParamVersion"
                                    << "-1";
        QTest::newRow("mat type 2") << fromHex("1B C0 13 04 03 00 02 00 00") << "newestMatParamVersion"
                                    << "226";
        QTest::newRow("mat type text") << fromHex("1B C0 13 04 03 00 05 00 00") << "matType"
                                       << "5";
        QTest::newRow("mat version") << fromHex("1B C0 12 03 11 E2 00 00") << "actualMatParamVersion"
                                     << "226";
    }
    void valuesTaken()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, field);
        QFETCH(QString, value);
        TKelmorTest engine;
        engine.PushData(answer);
        engine.TrameOk(TOrder::IsInTestMode); // taken whatever order was awaited
        QCOMPARE(*engine.TestResult.field(field), value);
    }

    void pressureAndIndex()
    {
        TKelmorTest engine;
        engine.PushData(fromHex("1B C0 12 03 03 2C 01 00"));
        QVERIFY(engine.TrameOk(TOrder::Pressure));
        // 0x012C = 300 reads as 30.0. The last byte 00 in place of 77 is still accepted here,
        // unlike the whole-answer match for test mode.
        QCOMPARE(engine.CurrentPressure(), 30.0);
        engine.PushData(fromHex("1B C0 12 03 0E 02"));
        QVERIFY(!engine.TrameOk(TOrder::DistributorIndex));
        QCOMPARE(engine.DistributorIndex(), 1); // set before the answer is complete
        engine.PushData(fromHex("00 00"));
        QVERIFY(engine.TrameOk(TOrder::DistributorIndex));
        QCOMPARE(engine.DistributorIndex(), 0);
    }

    void logLines()
    {
        TKelmorTest engine;
        engine.PushData(fromHex("1B C0 12 03"));
        engine.TrameOk(TOrder::Pressure);
        // Four bytes cannot yet hold the 8-byte answer, and the log line says how many are
        // buffered.
        QCOMPARE(lines.last(), QStringLiteral("Pas assez de données. Longueur buffer : 4"));
        engine.ClearBuffer();
        lines.clear();
        engine.PushData(fromHex("1B C0 12 03 03 2C 01 77"));
        QVERIFY(!engine.TrameOk(TOrder::DistributorIndex));
        // A recognised answer for another order is logged as an overlap with both order names,
        // followed by its bytes.
        QCOMPARE(lines, (QStringList{QStringLiteral("Analyse de la trame : 1b c0 12 03 03 2c 01 77 "),
                                     QStringLiteral("Trame détéctée : Pressure"),
                                     QStringLiteral("CHEVAUCHEMENT-Ordre reçu/attendu : Pressure/DistributorIndex"),
                                     QStringLiteral("1b c0 12 03 03 2c 01 77 ")}));
        lines.clear();
        // The ignore line shows the whole buffer, the trailing 1B C0 included.
        engine.PushData(fromHex("1B 40 08 01 02 99 1B C0"));
        engine.TrameOk(TOrder::Pressure);
        QVERIFY(lines.contains(QStringLiteral("Ignoring : 1b 40 08 01 02 99 1b c0 ")));
        lines.clear();
        engine.ClearBuffer();
        engine.PushData(fromHex("55 66 1B C0 12"));
        engine.TrameOk(TOrder::Pressure);
        // The two bytes before the first 1B are logged as dropped before anything else.
        QCOMPARE(lines.first(), QStringLiteral("Octets ignorés : 55 66 "));
        lines.clear();
        engine.ClearBuffer();
        engine.PushData(fromHex("1B C0 0F 02 01 01 55 1B C0 12 03 03 2C 01 77"));
        QVERIFY(engine.TrameOk(TOrder::Pressure));
        // 15 bytes minus the 7-byte PumpOn answer leaves 8, the pressure answer still to be taken.
        QVERIFY(lines.contains(QStringLiteral("Il reste du contenu à traiter. Longueur buffer : 8")));
        QVERIFY(lines.contains(QStringLiteral("Ordre reçu/attendu : Pressure/Pressure")));
    }

    void detectResponse()
    {
        TKelmorTest engine;
        engine.PushData(fromHex("1B C0 0F 02"));
        QCOMPARE(engine.DetectResponse(), TOrder::IsInTestMode); // fewer than 6 bytes
        // Six bytes are enough for DetectResponse, one short of the full answer. Byte 4 = 02 names
        // the distributor where 01 names the pump, and 00 means off.
        engine.PushData(fromHex("02 00"));
        QCOMPARE(engine.DetectResponse(), TOrder::DistributorOff);
    }

    void parameterRecognisers_data()
    {
        QTest::addColumn<int>("recogniser"); // 0 comp, 1 support, 2 fix comp, 3 fix support
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("verdict");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("left");
        // Command 10 with address bytes 67 00 carries the value 2C 01 = 300.
        QTest::newRow("comp read") << 0 << int(eRead) << 0x67 << fromHex("1B C0 10 04 67 00 2C 01 00") << true << 300
                                   << 0;
        // One byte after the answer makes the read fail, and nothing is removed, not even the
        // answer: 10 bytes stay.
        QTest::newRow("comp read plus stray")
            << 0 << int(eRead) << 0x67 << fromHex("1B C0 10 04 67 00 2C 01 00 55") << false << -5 << 10;
        // An answer for another address is refused and left whole.
        QTest::newRow("comp read other address")
            << 0 << int(eRead) << 0x68 << fromHex("1B C0 10 04 67 00 2C 01 00") << false << -5 << 9;
        // A write is acknowledged by command 11 with the address, and the result stays at -5.
        QTest::newRow("comp ack") << 0 << int(eWrite) << 0x67 << fromHex("1B C0 11 02 67 00 00") << true << -5 << 0;
        QTest::newRow("comp ack partial")
            << 0 << int(eWrite) << 0x67 << fromHex("1B C0 11 02 67 00") << false << -5 << 6;
        // The acknowledgement carries 67 00 and is not taken as the match for 0x167, so all 7
        // bytes stay.
        QTest::newRow("address above 255 never acknowledged")
            << 0 << int(eWrite) << 0x167 << fromHex("1B C0 11 02 67 00 00") << false << -5 << 7;
        QTest::newRow("support read") << 1 << int(eRead) << 3 << fromHex("1B C0 13 04 03 00 07 00 00") << true << 7
                                      << 0;
        QTest::newRow("support ack") << 1 << int(eWrite) << 3 << fromHex("1B C0 14 02 03 00 00") << true << -5 << 0;
        // ParamFixCompResponseOk sets the result from 10 A8 (168) even in write mode.
        QTest::newRow("fix comp") << 2 << int(eWrite) << 0 << fromHex("1B C0 12 03 10 A8 00 00") << true << 168 << 0;
        QTest::newRow("fix support short")
            << 3 << int(eRead) << 0 << fromHex("1B C0 12 03 11 E2 00") << false << -5 << 7;
        // The leading FF is dropped and the answer behind it taken, leaving nothing buffered.
        QTest::newRow("fix support after garbage")
            << 3 << int(eRead) << 0 << fromHex("FF 1B C0 12 03 11 E2 00 00") << true << 226 << 0;
        // Unlike TrameOk, this recogniser removes a leading 1B 40 frame and takes the
        // acknowledgement behind it in one call.
        QTest::newRow("comp ack after unsolicited frame")
            << 0 << int(eWrite) << 0x67 << fromHex("1B 40 08 01 02 07 1B C0 11 02 67 00 00") << true << -5 << 0;
    }
    void parameterRecognisers()
    {
        QFETCH(int, recogniser);
        QFETCH(int, mode);
        QFETCH(int, address);
        QFETCH(QByteArray, buffer);
        QFETCH(bool, verdict);
        QFETCH(int, result);
        QFETCH(int, left);
        TKelmorTest engine;
        engine.Mode = static_cast<TParamMode>(mode);
        // -5 is a marker: a result of -5 means the recogniser left ParamResult untouched.
        engine.ParamResult = -5;
        engine.PushData(buffer);
        TParam param;
        param.Address = address;
        bool ok = false;
        switch (recogniser) {
        case 0:
            ok = engine.ParamCompResponseOk(param);
            break;
        case 1:
            ok = engine.ParamSupportResponseOk(param);
            break;
        case 2:
            ok = engine.ParamFixCompResponseOk(param);
            break;
        default:
            ok = engine.ParamFixSupportResponseOk(param);
        }
        QCOMPARE(ok, verdict);
        QCOMPARE(engine.ParamResult, result);
        QCOMPARE(engine.BufferedData().size(), left);
    }

    void commandAndRawReceive()
    {
        TKelmorTest engine;
        const TCommand expected = fromHex("1B C0 55 01 02 9A");
        engine.PushData(fromHex("1B C0 55"));
        // Three of the six expected bytes are not enough, so the call returns false and logs the
        // count.
        QVERIFY(!engine.CommandResponseOk(expected));
        QCOMPARE(lines.last(), QStringLiteral("Pas assez de données. Longueur buffer : 3"));
        engine.PushData(fromHex("01 02 9A 11"));
        QVERIFY(engine.CommandResponseOk(expected));
        // CommandResponseOk takes only the expected six bytes, so the trailing 11 is left for
        // ResponseReceive. The next call finds the buffer empty, returns -1 and logs it.
        QCOMPARE(engine.ResponseReceive(), 0x11);
        QCOMPARE(engine.ResponseReceive(), -1);
        QCOMPARE(lines.last(), QStringLiteral("Pas de données"));
    }

    // Long streams are consumed from the front without losing anything.
    void longStream()
    {
        TKelmorTest engine;
        const QByteArray pressure = fromHex("1B C0 12 03 03 2C 01 77");
        int recognised = 0;
        for (int i = 0; i < 5000; ++i) {
            // Each answer arrives in two pieces, 3 bytes and then 5, so the first push alone never
            // completes it.
            engine.PushData(pressure.left(3));
            engine.PushData(pressure.mid(3));
            recognised += engine.TrameOk(TOrder::Pressure) ? 1 : 0;
        }
        QCOMPARE(recognised, 5000);
        QVERIFY(engine.BufferedData().isEmpty());
    }

private:
    // Log lines gathered by the tap set in init, cleared before each test.
    QStringList lines;
};

QTEST_GUILESS_MAIN(TstRecognisers)
#include "tst_recognisers.moc"
