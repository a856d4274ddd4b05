/*
 * Integration tests that run the TKelmorTest engine against a TVirtualPump over a loopback TCP
 * link and check orders, answers, parameter writes, firmware transfer and fault handling. Each
 * case calls start(), which builds the pump, then the link, then the engine, and feeds every byte
 * the link receives into the engine. cleanup() destroys them in the reverse order and restores the
 * log tap and the clock speed. Engine log lines are collected through the EngineLog tap into a
 * mutex-guarded list that snapshot() copies. Fault cases set TPumpFaults before start(), and
 * timing-sensitive cases change the TClock scale first.
 */
#include "Clock.h"
#include "Crc8.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "ParamFile.h"
#include "PumpLink.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::fromHex;

// The engine against the virtual pump over TCP on 127.0.0.1, at
// BREVION_TIME_SCALE 20 (30 s time-outs last 1.5 s).
class TstEnginePump : public QObject
{
    Q_OBJECT
private:
    // Created by start() and reset by cleanup(); the engine holds a raw pointer to the link, so
    // the engine must go before the link.
    std::unique_ptr<TVirtualPump> pump;
    std::unique_ptr<TPumpLink> link;
    std::unique_ptr<TKelmorTest> engine;
    // Filled by the tap installed in init(), which may run on whatever thread logs, so it is only
    // touched while linesLock is held.
    QStringList lines;
    QMutex linesLock;
    // The suite's speed-up, put back after a case that runs slower.
    double suiteScale = 1;

    // The pump must listen before the link can connect to its port, and test mode is entered
    // before connecting unless testMode is false. The engine is built last and given the link, so
    // no received byte can reach a missing engine.
    void start(const TPumpFaults& faults = TPumpFaults(), bool testMode = true)
    {
        TVirtualPumpSettings settings;
        settings.faults = faults;
        pump = std::make_unique<TVirtualPump>(settings);
        QVERIFY(pump->listen());
        if (testMode)
            pump->enterTestMode();
        link = std::make_unique<TPumpLink>();
        // serverPort() is whatever port listen() took, so parallel runs do not collide on a fixed
        // port.
        QVERIFY(link->connectTo(QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort())));
        QVERIFY2(link->waitForConnected(), qPrintable(link->errorString()));
        engine = std::make_unique<TKelmorTest>();
        engine->setBTClient(link.get());
        // The lambda checks engine because cleanup() resets the engine before the link, and bytes
        // may still arrive in between; the connection ends with the link, its sender.
        connect(link.get(), &TPumpLink::dataReceived, this, [this](const QByteArray& bytes) {
            if (engine)
                engine->PushData(bytes);
        });
        // Waits, with QTRY's default time-out, until the pump side has accepted the connection, so
        // the first order is not sent to a pump that has no client yet.
        QTRY_VERIFY(pump->hasClient());
    }

    // Returns a copy taken under the lock, so callers can search it while the tap keeps appending.
    QStringList snapshot()
    {
        QMutexLocker locker(&linesLock);
        return lines;
    }

    // A valid parameter file of the nature's size, entries at addresses 0, 1, ...
    static QString writeParamFile(const QString& path, eNature nature, int base)
    {
        // The checksum entry is the last of position + 1 entries. Entries 0 to position - 1 get
        // base + i, so with base 1000 entry 7 is written as "Param7;7;1007". The last entry's
        // value is then replaced by crc_Table over the entries from fileChecksumStart to position.
        // An empty return means the file could not be opened.
        const int position = TParamFile::checksumPosition(nature);
        QList<TParam> params(position + 1);
        for (int i = 0; i <= position; ++i) {
            params[i].ParamName = QStringLiteral("Param%1").arg(i);
            params[i].Address = i;
            params[i].Default = base + i;
        }
        params[position].Default = TParamFile::crc_Table(params, TParamFile::fileChecksumStart(nature), position);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("Nom;Adresse;Valeur\r\n");
        for (const TParam& p : params)
            file.write(QStringLiteral("%1;%2;%3\r\n").arg(p.ParamName).arg(p.Address).arg(p.Default).toLatin1());
        return path;
    }

private slots:
    // Saves the suite's scale once, so cleanup() can put it back after a case that changes it.
    void initTestCase() { suiteScale = TClock::scale(); }
    // Runs before each case: clears the previous case's lines and installs the tap, which keeps
    // every channel's lines.
    void init()
    {
        lines.clear();
        EngineLog::setTap([this](EngineLog::Channel, const QString& line) {
            QMutexLocker locker(&linesLock);
            lines.append(line);
        });
    }
    // Also called directly by nonConformValues between passes. Resetting an empty unique_ptr does
    // nothing, so the second call that QTest makes is harmless.
    void cleanup()
    {
        engine.reset();
        link.reset();
        pump.reset();
        EngineLog::setTap({});
        TClock::setScale(suiteScale);
    }

    // Runs each order in turn and waits for its callback before starting the next one. Any
    // time-out fails the case. The expected values are the ones nonConformValues_data lists as
    // conform.
    void everyOrderAnswered()
    {
        start();
        bool testMode = false;
        int software = 0;
        int compSettings = 0, support = 0, supportVersion = 0;
        // -5 matches none of the awaited values (0 and 1), so the QTRY cannot pass before the
        // callback has fired.
        int communication = -5;
        int index = -5;
        double pressure = -1;
        QList<TOrder> pumpStates;
        engine->OnTestMode = [&](bool value) { testMode = value; };
        engine->OnSoftwareConformity = [&](int value) { software = value; };
        engine->OnCompressorSettings = [&] { ++compSettings; };
        engine->OnCommunication = [&](int value) { communication = value; };
        engine->OnSupportSettings = [&] { ++support; };
        engine->OnSupportSettingsVersion = [&] { ++supportVersion; };
        engine->OnDistributorIndex = [&](int value) { index = value; };
        engine->OnPressure = [&](double value) { pressure = value; };
        engine->OnPumpState = [&](TOrder order, bool) { pumpStates.append(order); };
        engine->OnTimeOut = [] { QFAIL("an order timed out"); };

        engine->DetectTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(testMode, 20000);
        engine->StartSoftwareConformity();
        QTRY_COMPARE_WITH_TIMEOUT(software, 41387, 20000);
        engine->StartCompressorSettings();
        QTRY_COMPARE_WITH_TIMEOUT(compSettings, 1, 20000);
        QCOMPARE(engine->TestResult.actualCompParamVersion, QStringLiteral("168"));
        engine->StartCommunication();
        QTRY_COMPARE_WITH_TIMEOUT(communication, 0, 20000);
        engine->StartSupportSettings();
        QTRY_COMPARE_WITH_TIMEOUT(support, 1, 20000);
        QCOMPARE(engine->TestResult.matType, QStringLiteral("2"));
        QCOMPARE(engine->TestResult.newestMatParamVersion, QStringLiteral("226"));
        engine->StartSupportSettingsVersion();
        QTRY_COMPARE_WITH_TIMEOUT(supportVersion, 1, 20000);
        QCOMPARE(engine->TestResult.actualMatParamVersion, QStringLiteral("226"));
        engine->StartDistributorOn();
        // No callback is awaited for the distributor orders, so the pump's state is read only
        // after WaitOrderThread returns.
        engine->WaitOrderThread();
        QVERIFY(pump->physics().distributor());
        engine->StartDistributor();
        QTRY_COMPARE_WITH_TIMEOUT(index, 1, 20000); // the first phase of a turn
        engine->StartDistributorOff();
        engine->WaitOrderThread();
        QVERIFY(!pump->physics().distributor());
        engine->StartPressure();
        QTRY_VERIFY_WITH_TIMEOUT(pressure > 0, 20000);
        // The engine reports one decimal: a pump pressure of 12.34 gives round(123.4) / 10 = 12.3.
        QCOMPARE(pressure, std::round(pump->physics().pressure() * 10) / 10);
        engine->StartPumpOn();
        QTRY_COMPARE_WITH_TIMEOUT(pumpStates, QList<TOrder>{TOrder::PumpOn}, 20000);
        engine->StartPumpOff();
        // The extra parentheses keep the comma inside the braced list from splitting the macro's
        // arguments.
        QTRY_COMPARE_WITH_TIMEOUT(pumpStates, (QList<TOrder>{TOrder::PumpOn, TOrder::PumpOff}), 20000);
        // The end of a test: the reboot order, sent directly, takes the pump out of test mode.
        engine->SendOrder(TOrder::Reboot);
        QTRY_VERIFY(!pump->inTestMode());
        QVERIFY(!snapshot().join('\n').contains(QStringLiteral("TIME OUT")));
    }

    // The pump check of the conformity test: about 0.8 s of pumping raises the pressure by 2 or more.
    void pumpPhysics_data()
    {
        QTest::addColumn<bool>("weak");
        QTest::newRow("conform") << false;
        QTest::newRow("weak pump") << true;
    }
    void pumpPhysics()
    {
        // The row decides whether the pump has the weakPump fault, and the check is reversed for
        // it.
        QFETCH(bool, weak);
        // Twice real speed: the 800 ms of pumping last 400 real ms, so a stall in
        // sending the order or the read (up to some 190 real ms) still leaves the
        // 0.41 s a conform pump needs, and a weak one cannot pump for 2.2 s.
        TClock::setScale(2);
        TPumpFaults faults;
        faults.weakPump = weak;
        start(faults);
        QList<double> pressures;
        engine->OnPressure = [&](double value) { pressures.append(value); };
        engine->StartPumpTest();
        // The first pressure comes from StartPumpTest's answer, through the same OnPressure
        // callback as the later reading.
        QTRY_COMPARE_WITH_TIMEOUT(pressures.size(), 1, 20000);
        engine->StartPumpOn();
        // PassiveSleep runs on the scaled clock, as the comment above assumes when it turns 800 ms
        // into 400 real ms.
        TKelmorTest::PassiveSleep(800);
        engine->StartPressure();
        QTRY_COMPARE_WITH_TIMEOUT(pressures.size(), 2, 20000);
        const double delta = pressures.at(1) - pressures.at(0);
        // The threshold is 2.0: a rise of 2.0 or more counts as conform, and anything less counts
        // as weak. The delta is printed if the check fails.
        QVERIFY2(weak ? delta < 2.0 : delta >= 2.0, qPrintable(QString::number(delta)));
    }

    void parameterTablesWrittenAndReadBack_data()
    {
        QTest::addColumn<int>("nature");
        QTest::newRow("compressor") << int(eCompresseur);
        QTest::newRow("mattress") << int(eSupport);
    }
    // Runs for both natures. It writes a file with base 1000, updates the pump from it, then
    // checks every address below the checksum: kept addresses hold their earlier pump values, and
    // all other addresses hold 1000 + address.
    void parameterTablesWrittenAndReadBack()
    {
        QFETCH(int, nature);
        const auto kind = static_cast<eNature>(nature);
        const bool compressor = kind == eCompresseur;
        start();
        QTemporaryDir dir;
        const QString path = writeParamFile(dir.filePath(QStringLiteral("params.csv")), kind, 1000);
        QVERIFY(!path.isEmpty());
        const auto pumpValue = [&](int address) {
            return compressor ? pump->compressorParameter(address) : pump->mattressParameter(address);
        };
        // Addresses whose pump values the update is expected to leave as they were, recorded in
        // before.
        const QList<int> kept = compressor ? QList<int>{1, 2, 4, 5} : QList<int>{1, 2};
        QMap<int, int> before;
        for (const int address : kept)
            before[address] = pumpValue(address);
        QVERIFY(compressor ? engine->UpdateCompressorParameters(path) : engine->UpdateMastressParameters(path));
        const int last = TParamFile::checksumPosition(kind);
        QByteArray bytes;
        for (int address = 0; address < last; ++address) {
            const int expected = kept.contains(address) ? before[address] : 1000 + address;
            QCOMPARE(pumpValue(address), expected);
            // Each value goes in low byte first, so 1003 (0x03EB) adds EB 03; the checksum at the
            // last address is CRC-8 Maxim over these bytes, kept values included.
            bytes.append(char(expected & 0xFF)).append(char(expected >> 8));
        }
        QCOMPARE(pumpValue(last),
                 int(Crc8::maxim(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))));
        // The write order count covers addresses 0 to last, kept ones included, which gives last +
        // 1.
        QCOMPARE(pump->orderCount(compressor ? 0x91 : 0x94), last + 1);
        QCOMPARE(
            pump->frameCount(KelmorOrders::withChecksum(fromHex(compressor ? "1B 40 92 01 10" : "1B 40 92 01 11"))), 1);
        // Read one back.
        engine->Mode = eRead;
        TParam param;
        param.Address = 7;
        QCOMPARE(compressor ? engine->ReadParamComp(0, param) : [&] {
            TParamFile file(kind);
            file.setFileName(path);
            return engine->ReadParamSupport(7, file);
        }(), 1007);
    }

    void invalidFileWritesNothing()
    {
        start();
        QTemporaryDir dir;
        // A missing file fails with that message, and the pump must see no 0x90 or 0x91 order at
        // all.
        QVERIFY(!engine->UpdateCompressorParameters(dir.filePath(QStringLiteral("missing.csv"))));
        QCOMPARE(engine->LastError(), QStringLiteral("Le fichier n'existe pas."));
        QCOMPARE(pump->orderCount(0x90) + pump->orderCount(0x91), 0);
    }

    void counterUpdate()
    {
        start();
        // USER_3 lands at compressor parameter 105. Both frames carry address 105 as 69 00, and
        // the write frame carries 500 as F4 01, low byte first.
        QVERIFY(engine->UpdateUserCounter(USER_3, 500));
        QCOMPARE(pump->compressorParameter(105), 500);
        QCOMPARE(pump->frameCount(KelmorOrders::withChecksum(fromHex("1B 40 90 02 69 00"))), 1);
        QCOMPARE(pump->frameCount(KelmorOrders::withChecksum(fromHex("1B 40 91 04 69 00 F4 01"))), 1);
    }

    void commandWithFixedAnswer()
    {
        start();
        // SendCommand succeeds only when the answer equals the expected frame. A single differing
        // byte (A8 against A9) makes it fail and log the time-out line.
        QVERIFY(engine->SendCommand(fromHex("1B 40 92 01 10"), fromHex("1B C0 12 03 10 A8 00")));
        QVERIFY(!engine->SendCommand(fromHex("1B 40 92 01 10"), fromHex("1B C0 12 03 10 A9 00")));
        QVERIFY(snapshot().contains(QStringLiteral("TIME OUT pour la réponse à la commande")));
    }

    // As the expected frames show, each frame starts with a two-byte length. So "00 03 AA BB CC",
    // "00 01 DD" and "00 00" give the image AA BB CC DD in three frames.
    void firmwareTransfer()
    {
        start();
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.hex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0003AABBCC0001DD0000");
        file.close();
        QList<int> progress;
        // Progress counts bytes of the whole file against 100: 5/10 = 50, then 8/10 = 80, then
        // 10/10 = 100.
        engine->OnUpdateProgress = [&](int position, int max) {
            QCOMPARE(max, 100);
            progress.append(position);
        };
        QVERIFY(engine->UpdateFile(file.fileName()));
        QCOMPARE(pump->firmwareImage(), fromHex("AA BB CC DD"));
        QCOMPARE(pump->firmwareFrames(), 3); // the length-0 frame goes out too
        // Once a frame: 5, 3 and 2 bytes of 10.
        QCOMPARE(progress, (QList<int>{50, 80, 100}));
        const QStringList log = snapshot();
        QVERIFY(log.contains(QStringLiteral("FrameSize=5")));
        QVERIFY(log.contains(QStringLiteral("FrameSize=3")));
        QVERIFY(log.contains(QStringLiteral("FrameSize=2")));
        // The pump's answer is logged once per frame, three times here.
        QCOMPARE(log.count(QStringLiteral("Response : 17")), 3);
    }

    void firmwareRefusedAndTruncated()
    {
        TPumpFaults faults;
        faults.refuseFirmware = true;
        // With refuseFirmware set, the transfer must stop after the first frame even though the
        // file holds two.
        start(faults);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.hex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0001DD0001EE");
        file.close();
        QVERIFY(!engine->UpdateFile(file.fileName()));
        QCOMPARE(pump->firmwareFrames(), 1); // stops at the first refused frame
        QVERIFY(snapshot().contains(QStringLiteral("NOK")));
        QVERIFY(!engine->UpdateFile(dir.filePath(QStringLiteral("missing.hex"))));
        // faults() is changed while the pump runs, so the next transfer is accepted. Its file then
        // fails only because it is short.
        pump->faults().refuseFirmware = false;
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length says 3 bytes but only AA BB follow, so the transfer must stop with the
        // interrupted message.
        file.write("0003AABB"); // one byte short
        file.close();
        QVERIFY(!engine->UpdateFile(file.fileName()));
        QVERIFY(snapshot().contains(QStringLiteral("========>  Mise à jour interrompue")));
    }

    void disconnectMidTransfer()
    {
        TPumpFaults faults;
        // The pump drops the link after two frames. The third frame's wait then gives exactly one
        // time-out, and the update fails.
        faults.disconnectAfterFirmwareFrames = 2;
        start(faults);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.hex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0001AA0001BB0001CC");
        file.close();
        int timeOuts = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        QVERIFY(!engine->UpdateFile(file.fileName()));
        // The disconnect reaches the link asynchronously, so it is waited for rather than checked
        // at once.
        QTRY_VERIFY(!link->isConnected());
        QCOMPARE(pump->firmwareFrames(), 2);
        QCOMPARE(timeOuts, 1);
        QVERIFY(snapshot().contains(QStringLiteral("========>  Mise à jour interrompue")));
    }

    // The pump answers nothing. Each kind of request must fail through a time-out: the pressure
    // order after one resend, a parameter read returning -1, and a direct write returning -1.
    void silentPump()
    {
        TPumpFaults faults;
        faults.noAnswer = true;
        start(faults);
        int timeOuts = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->StartPressure();
        // At the suite's scale the 30 s attempts last about 1.5 real s each, well inside the 30000
        // ms wait.
        QTRY_COMPARE_WITH_TIMEOUT(timeOuts, 1, 30000);
        QCOMPARE(pump->orderCount(0x92), 2); // sent, polled 30 s, sent again, reported
        engine->Mode = eRead;
        TParam param;
        param.Address = 3;
        QCOMPARE(engine->ReadParamComp(0, param), -1);
        QCOMPARE(timeOuts, 2);
        QCOMPARE(engine->WriteDirect(fromHex("00 01 AA")), -1);
        QVERIFY(snapshot().contains(QStringLiteral("TIME OUT pour la réponse à l'ordre direct")));
    }

    // A dropped answer costs one resend (1 s attempts); a slow one only time (30 s attempt).
    void droppedAndSlowAnswers_data()
    {
        QTest::addColumn<int>("dropFrame");
        QTest::addColumn<int>("slowMs");
        QTest::addColumn<int>("sends");
        QTest::newRow("dropped") << 1 << 0 << 2;
        QTest::newRow("slow") << 0 << 5000 << 1;
    }
    // In the dropped row the pump drops its first answer, so pump on (0x8F) must go out twice. In
    // the slow row the pressure answer takes 5000 ms and arrives inside the 30 s attempt, so 0x92
    // goes out once.
    void droppedAndSlowAnswers()
    {
        QFETCH(int, dropFrame);
        QFETCH(int, slowMs);
        QFETCH(int, sends);
        // The resend's answer must beat the next 1000 ms limit: at 5 times real
        // speed it has 200 real ms, which a busy machine does not eat.
        TClock::setScale(5);
        TPumpFaults faults;
        faults.dropFrame = dropFrame;
        faults.slowMs = slowMs;
        start(faults);
        int answers = 0;
        // Whichever order the row starts, one answer reaches one of these two callbacks.
        engine->OnPumpState = [&](TOrder, bool) { ++answers; };
        engine->OnPressure = [&](double) { ++answers; };
        if (slowMs > 0)
            engine->StartPressure();
        else
            engine->StartPumpOn();
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 20000);
        // Waits for the order thread to end, so a late resend cannot change the count checked
        // next.
        QTRY_VERIFY(!engine->OrderThreadAlive());
        QCOMPARE(pump->orderCount(slowMs > 0 ? 0x92 : 0x8F), sends);
    }

    // Latencies just inside the 1000 ms limit: test mode is detected and the pump
    // switched on, and no answer that came is reported as a time-out.
    void answersJustInsideTheLimit_data()
    {
        QTest::addColumn<int>("slowMs");
        for (int ms : {900, 950, 980})
            QTest::addRow("%d ms", ms) << ms;
    }
    // Expects no time-out and no resend even though each answer arrives close to its limit.
    void answersJustInsideTheLimit()
    {
        QFETCH(int, slowMs);
        // Time slowed so that each answer lands 40 real ms before its limit, which
        // a busy machine's scheduling does not eat (at the suite's speed it would
        // be 1 to 5 real ms, and a stall would turn the case into a resend).
        TClock::setScale((1000 - slowMs) / 40.0);
        TPumpFaults faults;
        faults.slowMs = slowMs;
        start(faults);
        bool testMode = false;
        QList<TOrder> states;
        int timeOuts = 0;
        engine->OnTestMode = [&](bool value) { testMode = value; };
        engine->OnPumpState = [&](TOrder order, bool) { states.append(order); };
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->DetectTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(testMode, 60000);
        engine->WaitOrderThread();
        engine->StartPumpOn();
        QTRY_COMPARE_WITH_TIMEOUT(states, QList<TOrder>{TOrder::PumpOn}, 60000);
        engine->WaitOrderThread();
        engine->StartPumpOff();
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, 60000);
        engine->WaitOrderThread();
        QCOMPARE(timeOuts, 0);
        QVERIFY(!snapshot().join(u'\n').contains(QStringLiteral("TIME OUT")));
        // Each answer was taken in its own attempt: nothing was sent again.
        QCOMPARE(pump->orderCount(0x80), 1);
        // Pump on and pump off each go out once, and the pump ends switched off.
        QCOMPARE(pump->orderCount(0x8F), 2);
        QVERIFY(!pump->physics().pump());
    }

    // The pump ignores the first send of an order and answers only its resend. The callback must
    // still fire once, after two 0x8F sends and a logged resend.
    void answerOnRetryOnly()
    {
        // The retry's answer must beat the next 1000 ms limit: 200 real ms at 5
        // times real speed.
        TClock::setScale(5);
        TPumpFaults faults;
        faults.answerOnRetry = true;
        start(faults);
        QList<TOrder> states;
        engine->OnPumpState = [&](TOrder order, bool) { states.append(order); };
        engine->StartPumpOn();
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, 20000);
        QCOMPARE(pump->orderCount(0x8F), 2);
        QVERIFY(snapshot().contains(QStringLiteral("Renvoi l'ordre : PumpOn")));
    }

    // Every answer carries a bad checksum. The engine must never report test mode, and must end in
    // a time-out after 31 sends of 0x80, the count the check expects.
    void wrongChecksumOnTestModeAnswer()
    {
        TPumpFaults faults;
        faults.wrongChecksum = true;
        start(faults);
        bool timedOut = false;
        engine->OnTestMode = [](bool) { QFAIL("a corrupt answer was accepted"); };
        engine->OnTimeOut = [&] { timedOut = true; };
        engine->DetectTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(timedOut, 60000);
        QCOMPARE(pump->orderCount(0x80), 31);
    }

    // Junk bytes arrive between answers. They must be logged as ignored without costing a resend
    // or a time-out. USER_1 lands at compressor parameter 103.
    void garbageBetweenAnswers()
    {
        TPumpFaults faults;
        faults.garbage = true;
        start(faults);
        int software = 0;
        double pressure = -1;
        engine->OnSoftwareConformity = [&](int value) { software = value; };
        engine->OnPressure = [&](double value) { pressure = value; };
        engine->OnTimeOut = [] { QFAIL("garbage made an order time out"); };
        engine->StartSoftwareConformity();
        QTRY_COMPARE_WITH_TIMEOUT(software, 41387, 20000);
        engine->StartPressure();
        QTRY_VERIFY_WITH_TIMEOUT(pressure > 0, 20000);
        QVERIFY(engine->UpdateUserCounter(USER_1, 77));
        QCOMPARE(pump->compressorParameter(103), 77);
        QCOMPARE(pump->orderCount(0x81), 1); // each answered at the first send
        QCOMPARE(pump->orderCount(0x92), 1);
        QVERIFY(snapshot().join('\n').contains(QStringLiteral("Octets ignorés : ")));
    }

    // The value knobs: each answer falls outside what the conformity test accepts.
    void nonConformValues_data()
    {
        QTest::addColumn<QString>("knob");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("conform");
        QTest::addColumn<QString>("faulty");
        QTest::newRow("software") << "badSoftware"
                                  << "actualSoftVersion"
                                  << "41387"
                                  << "62";
        QTest::newRow("compressor params") << "badCompressorParams"
                                           << "actualCompParamVersion"
                                           << "168"
                                           << "100";
        QTest::newRow("mattress link") << "comErrors"
                                       << "comErrorNb"
                                       << "0"
                                       << "4";
        QTest::newRow("mattress params") << "badMattressParams"
                                         << "actualMatParamVersion"
                                         << "226"
                                         << "1";
    }
    void nonConformValues()
    {
        QFETCH(QString, knob);
        QFETCH(QString, field);
        QFETCH(QString, conform);
        QFETCH(QString, faulty);
        // Each row runs twice, first without and then with its fault, on a fresh pump, link and
        // engine each time.
        for (const bool fault : {false, true}) {
            TPumpFaults faults;
            faults.badSoftware = fault && knob == QLatin1String("badSoftware");
            faults.badCompressorParams = fault && knob == QLatin1String("badCompressorParams");
            // This parses as (fault && knob == "comErrors") ? 4 : 0, so only this row's faulty
            // pass sets four errors.
            faults.comErrors = fault && knob == QLatin1String("comErrors") ? 4 : 0;
            faults.badMattressParams = fault && knob == QLatin1String("badMattressParams");
            start(faults);
            bool done = false;
            engine->OnSoftwareConformity = [&](int) { done = true; };
            engine->OnCompressorSettings = [&] { done = true; };
            engine->OnCommunication = [&](int) { done = true; };
            engine->OnSupportSettingsVersion = [&] { done = true; };
            // The field decides which order runs. Each order's callback sets done, so the wait
            // below needs no per-row callback.
            if (field == QLatin1String("actualSoftVersion"))
                engine->StartSoftwareConformity();
            else if (field == QLatin1String("actualCompParamVersion"))
                engine->StartCompressorSettings();
            else if (field == QLatin1String("comErrorNb"))
                engine->StartCommunication();
            else
                engine->StartSupportSettingsVersion();
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
            // field() returns a pointer to the named QString in TestResult, which is compared as
            // text.
            QCOMPARE(*engine->TestResult.field(field), fault ? faulty : conform);
            // Clears the pump, link and engine before the next pass's start(), and restores the
            // clock scale.
            cleanup();
        }
    }

    void monitoringStreamBeforeTestMode()
    {
        // Monitoring frames in the buffer do not hide the test-mode answer.
        start(TPumpFaults(), false);
        bool testMode = false;
        engine->OnTestMode = [&](bool value) { testMode = value; };
        engine->DetectTestMode();
        // At least two test-mode orders must go out while the pump is still out of test mode. Only
        // then does it enter test mode, and the next answer must be found among the frames already
        // buffered.
        QTRY_VERIFY_WITH_TIMEOUT(pump->orderCount(0x80) >= 2, 20000);
        pump->enterTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(testMode, 20000);
    }
};

// Runs the tests with a non-GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEnginePump)
#include "tst_engine_pump.moc"
