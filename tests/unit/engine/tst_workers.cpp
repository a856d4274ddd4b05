#include "Clock.h"
#include "EngineLog.h"
#include "FakeLink.h"
#include "KelmorTest.h"
#include "PumpLink.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using TestSupport::fromHex;

// Runs at BREVION_TIME_SCALE 20: every worker schedule is in virtual ms.
class TstWorkers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        lines.clear();
        EngineLog::setTap([this](EngineLog::Channel, const QString& line) {
            QMutexLocker locker(&linesLock);
            lines.append(line);
        });
        link = std::make_unique<TPumpLink>();
        fake = new TFakeLink;
        link->connectWith(fake);
        QTRY_VERIFY(link->isConnected());
        engine = std::make_unique<TKelmorTest>();
        engine->setBTClient(link.get());
        connect(link.get(), &TPumpLink::dataReceived, this, [this](const QByteArray& bytes) {
            if (engine)
                engine->PushData(bytes);
        });
    }
    void cleanup()
    {
        engine.reset();
        link.reset();
        EngineLog::setTap({});
        TClock::setScale(20);
    }

    // Virtual time slowed down a hundredfold (10 virtual ms last a second): an
    // exchange the pump answers at once ends on its answer, not on a sleep or poll
    // of 10 ms or more. Every kind of exchange.
    void exchangesEndOnTheirAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"order", "parameter", "command", "direct write"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void exchangesEndOnTheirAnswer()
    {
        QFETCH(QString, kind);
        fake->responder = [](const QByteArray& frame) {
            if (frame.startsWith(fromHex("1B 40 92")))
                return fromHex("1B C0 12 03 03 2C 01 77");
            if (frame.startsWith(fromHex("1B 40 90")))
                return fromHex("1B C0 10 04 69 00 F4 01 00");
            if (frame.startsWith(fromHex("1B 40 55")))
                return KelmorOrders::withChecksum(fromHex("1B C0 55 01 07"));
            return fromHex("11");
        };
        TClock::setScale(0.01);
        const int64_t before = TClock::now();
        if (kind == QLatin1String("order")) {
            double pressure = -1;
            engine->OnPressure = [&](double value) { pressure = value; };
            engine->StartPressure();
            QTRY_COMPARE_WITH_TIMEOUT(pressure, 30.0, 60000);
        } else if (kind == QLatin1String("parameter")) {
            TParam param;
            param.Address = 0x69;
            engine->Mode = eRead;
            QCOMPARE(engine->ReadParamComp(0, param), 500);
        } else if (kind == QLatin1String("command")) {
            QVERIFY(engine->SendCommand(fromHex("1B 40 55 00"), fromHex("1B C0 55 01 07")));
        } else {
            QCOMPARE(engine->WriteDirect(fromHex("00 01 DD")), 0x11);
        }
        const int64_t took = TClock::now() - before;
        QVERIFY2(took < 10, qPrintable(QStringLiteral("%1 virtual ms").arg(took)));
        QCOMPARE(fake->writes.size(), 1);
    }

    // The starter reads the link while it waits: the answer is recognised before
    // it returns, and the callback runs after, not nested inside the starter.
    void starterReadsTheLinkWhileItWaits()
    {
        fake->responder = [](const QByteArray&) { return fromHex("1B C0 12 03 03 2C 01 77"); };
        bool returned = false;
        bool calledAfterReturn = false;
        double pressure = -1;
        engine->OnPressure = [&](double value) {
            pressure = value;
            calledAfterReturn = returned;
        };
        engine->StartPressure();
        returned = true;
        QCOMPARE(engine->CurrentPressure(), 30.0);
        QCOMPARE(engine->BufferedSize(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pressure, 30.0, 20000);
        QVERIFY(calledAfterReturn);
        QTRY_VERIFY(!engine->OrderThreadAlive());
    }

    // While an answer is awaited: one attempt line when the attempt starts, then at
    // most one per 150 ms.
    void attemptLinesWhileWaiting()
    {
        // Real time: a loaded machine must not lose a line to a scheduling stall.
        TClock::setScale(1);
        fake->delayMs = TClock::realInterval(1000);
        fake->responder = [](const QByteArray&) { return fromHex("1B C0 12 03 03 2C 01 77"); };
        double pressure = -1;
        engine->OnPressure = [&](double value) { pressure = value; };
        engine->StartPressure();
        QTRY_COMPARE_WITH_TIMEOUT(pressure, 30.0, 20000);
        const int lines = int(snapshot().count(QStringLiteral("Tentative 1/1 - TimeOut : 30000")));
        QVERIFY2(lines >= 2 && lines <= 1 + 1000 / 150, qPrintable(QString::number(lines)));
    }

    // Firmware progress comes once a frame, up to the end of the frame about to go.
    void firmwareProgressOncePerFrame()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("image.enc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Frames of 4, 6 and 10 bytes with their length bytes: 20 bytes.
        file.write("0002AABB"
                   "0004AABBCCDD"
                   "0008AABBCCDDEEFF0011");
        file.close();
        fake->responder = [](const QByteArray&) { return fromHex("11"); };
        QList<int> progress;
        engine->OnUpdateProgress = [&](int position, int max) {
            QCOMPARE(max, 100);
            progress.append(position);
        };
        QVERIFY(engine->UpdateFile(path));
        QCOMPARE(progress, (QList<int>{20, 50, 100}));
        QCOMPARE(fake->writes.size(), 3);
    }

    void silentPumpTestModeDetection()
    {
        int timeOuts = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->OnTestMode = [](bool) { QFAIL("no answer was sent"); };
        engine->DetectTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->OrderThreadAlive(), 60000);
        QCOMPARE(fake->count(fromHex("1B 40 80 00 B2")), 31);
        QCOMPARE(timeOuts, 1);
        QVERIFY(snapshot().contains(QStringLiteral("TIME OUT pour l'ordre IsInTestMode")));
        QVERIFY(snapshot().contains(QStringLiteral("Callback sur timeout appellée.")));
        QTRY_VERIFY(!engine->OrderThread()); // an order worker frees itself when it ends
    }

    void answerAfter400ms()
    {
        // Real time, so the second attempt line (due at 150 ms) does not depend on
        // the worker being scheduled within a few real milliseconds.
        TClock::setScale(1);
        fake->delayMs = TClock::realInterval(400);
        fake->responder = [](const QByteArray&) { return fromHex("1B C0 12 03 03 2C 01 77"); };
        double pressure = -1;
        bool onUiThread = false;
        engine->OnPressure = [&](double value) {
            pressure = value;
            onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        engine->StartPressure();
        QTRY_COMPARE_WITH_TIMEOUT(pressure, 30.0, 20000);
        QVERIFY(onUiThread);
        QTRY_VERIFY(!engine->OrderThreadAlive());
        QCOMPARE(fake->writes.size(), 1); // no resend
        QVERIFY(snapshot().count(QStringLiteral("Tentative 1/1 - TimeOut : 30000")) >= 2);
        QVERIFY(!snapshot().contains(QStringLiteral("Renvoi l'ordre : Pressure")));
    }

    void pumpOnRetrySchedule()
    {
        // Answers only the fourth send: the worker resends on each 1000 ms time-out.
        // At 5 times real speed the answer has 200 real ms to beat the fourth
        // attempt's limit, which a busy machine does not eat (at the suite's speed, 50).
        TClock::setScale(5);
        int sends = 0;
        fake->responder = [&](const QByteArray&) {
            return ++sends == 4 ? fromHex("1B C0 0F 02 01 01 00") : QByteArray();
        };
        QList<TOrder> states;
        engine->OnPumpState = [&](TOrder order, bool ok) {
            QVERIFY(ok);
            states.append(order);
        };
        engine->StartPumpOn();
        QTRY_COMPARE_WITH_TIMEOUT(states, QList<TOrder>{TOrder::PumpOn}, 30000);
        QCOMPARE(fake->count(fromHex("1B 40 8F 02 01 01 DC")), 4);
        QCOMPARE(snapshot().count(QStringLiteral("Renvoi l'ordre : PumpOn")), 3);
        QVERIFY(snapshot().contains(QStringLiteral("StartPumpOn")));
    }

    // A pump that answers just inside the 1000 ms limit: the answer is often first
    // seen in the poll in which the limit passes, and must still count as answered.
    void lateAnswerInsideTheLimit_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("pumpOn"); // else the test-mode query
        for (int delay : {900, 950, 980}) {
            QTest::addRow("test mode %d", delay) << delay << false;
            QTest::addRow("pump on %d", delay) << delay << true;
        }
    }
    void lateAnswerInsideTheLimit()
    {
        QFETCH(int, delay);
        QFETCH(bool, pumpOn);
        // Time slowed to half: the answer lands 40 real ms or more before the limit,
        // which a busy machine's scheduling does not eat.
        TClock::setScale(0.5);
        fake->delayMs = TClock::realInterval(delay);
        fake->responder = [](const QByteArray& sent) {
            return sent.at(2) == char(0x8F) ? fromHex("1B C0 0F 02 01 01 00")
                                            : fromHex("1B C0 00 08 4D 44 30 39 5F 30 30 30 13");
        };
        int timeOuts = 0;
        int answered = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->OnTestMode = [&](bool) { ++answered; };
        engine->OnPumpState = [&](TOrder, bool) { ++answered; };
        if (pumpOn)
            engine->StartPumpOn();
        else
            engine->DetectTestMode();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->OrderThreadAlive(), 60000);
        QCOMPARE(answered, 1);
        QCOMPARE(timeOuts, 0);
        QVERIFY(!snapshot().join('\n').contains(QStringLiteral("TIME OUT")));
    }

    // Two workers poll one buffer: an answer the other worker's poll finds is kept
    // for its own worker, not lost to it (no resend, no time-out).
    void answerFoundByTheOtherWorkerIsKept()
    {
        // The pump answers both orders at once, after the second one; real time,
        // so a stall cannot push the answer past the 1000 ms limit.
        TClock::setScale(1);
        fake->delayMs = TClock::realInterval(300);
        fake->responder = [](const QByteArray& sent) {
            return sent.at(2) == char(0x92) && sent.at(4) == char(0x03)
                       ? fromHex("1B C0 0F 02 01 01 00 1B C0 12 03 03 2C 01 77")
                       : QByteArray();
        };
        QList<TOrder> states;
        double pressure = -1;
        int timeOuts = 0;
        engine->OnPumpState = [&](TOrder order, bool) { states.append(order); };
        engine->OnPressure = [&](double value) { pressure = value; };
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->StartPumpOn();
        engine->StartPressure();
        QTRY_VERIFY_WITH_TIMEOUT(states.size() == 1 && pressure > 0, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->OrderThreadAlive(), 60000);
        QCOMPARE(states, QList<TOrder>{TOrder::PumpOn});
        QCOMPARE(pressure, 30.0);
        QCOMPARE(timeOuts, 0);
        QCOMPARE(fake->count(fromHex("1B 40 8F 02 01 01 DC")), 1); // no resend
    }

    void silentPumpTenAttempts()
    {
        int timeOuts = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        engine->StartPumpOff();
        QTRY_COMPARE_WITH_TIMEOUT(timeOuts, 1, 30000);
        QCOMPARE(fake->count(fromHex("1B 40 8F 02 01 00 82")), 11);
    }

    void stopSuppressesCallbacks()
    {
        bool called = false;
        engine->OnTimeOut = [&] { called = true; };
        engine->OnTestMode = [&](bool) { called = true; };
        auto worker = std::make_shared<TOrderThread>(engine.get(), TOrder::IsInTestMode, 1000, 0);
        worker->start();
        QTRY_VERIFY(snapshot().contains(QStringLiteral("Tentative 1/999 - TimeOut : 1000")));
        worker->requestStop();
        QTRY_VERIFY_WITH_TIMEOUT(!worker->isAlive(), 10000);
        engine->StartSoftwareConformity();
        QTRY_VERIFY(snapshot().contains(QStringLiteral("Tentative 1/1 - TimeOut : 30000")));
        engine->StopThread();
        QVERIFY(!engine->OrderThreadAlive());
        // A late answer changes nothing once stopped.
        engine->PushData(fromHex("1B C0 00 08 4D 44 30 39 5F 30 30 30 13"));
        QTest::qWait(50);
        QVERIFY(!called);
        QVERIFY(!snapshot().join('\n').contains(QStringLiteral("TIME OUT")));
    }

    // A stop that runs inside a posted event while the worker waits to hand its
    // callback over, posted just after: the stop's wait cannot rely on a nested
    // event loop delivering that hand-over (it may not), and must still end.
    void stopInsideAPostedEventWhileACallbackWaits()
    {
        fake->responder = [](const QByteArray&) { return QByteArray(); };
        bool called = false;
        engine->OnPressure = [&](double) { called = true; };
        engine->StartPressure();
        QVERIFY(engine->OrderThreadAlive());
        bool stopped = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                engine->StopThread();
                stopped = true;
            },
            Qt::QueuedConnection);
        // The answer arrives; the worker recognises it and posts its hand-over
        // behind the stop, while this thread is not in its event loop.
        engine->PushData(fromHex("1B C0 12 03 03 2C 01 77"));
        QThread::msleep(200);
        bool stuck = false;
        QTimer::singleShot(3000, this, [&] {
            if (!stopped) {
                stuck = true;
                QCoreApplication::sendPostedEvents();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
        QVERIFY(!stuck);
        QVERIFY(!engine->OrderThreadAlive());
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void parameterTimeOut()
    {
        int timeOuts = 0;
        engine->OnTimeOut = [&] { ++timeOuts; };
        TParam param;
        param.ParamName = QStringLiteral("Consigne");
        param.Address = 0x20;
        engine->Mode = eRead;
        QCOMPARE(engine->ReadParamComp(0, param), -1);
        QCOMPARE(engine->ParamResult, -1);
        QCOMPARE(timeOuts, 1);
        QVERIFY(snapshot().contains(QStringLiteral("TIME OUT pour le paramètre Consigne")));
    }

    void parameterReadAnswered()
    {
        fake->responder = [](const QByteArray& frame) {
            return frame.startsWith(fromHex("1B 40 90")) ? fromHex("1B C0 10 04 69 00 F4 01 00") : QByteArray();
        };
        TParam updated;
        engine->OnParamUpdated = [&](const TParam& p) { updated = p; };
        TParam param;
        param.Address = 0x69;
        engine->Mode = eRead;
        QCOMPARE(engine->ReadParamComp(0, param), 500);
        QCOMPARE(param.Default, 500);
        QCOMPARE(updated.Address, 0x69);
    }

    void writeFailureEndsAtOnce()
    {
        link->disconnectFromPump(); // writes fail with WriteNotConnected
        WaitEvent().reset();
        QCOMPARE(engine->WriteDirect(fromHex("00 01 DD")), -1);
        QVERIFY(!WaitEvent().isSet());
    }

    void writeDirectReply()
    {
        fake->responder = [](const QByteArray&) { return fromHex("11"); };
        bool received = false;
        engine->OnResponseReceived = [&] { received = true; };
        QCOMPARE(engine->WriteDirect(fromHex("00 01 DD")), 0x11);
        QVERIFY(received);
        QVERIFY(WaitEvent().isSet());
    }

    void engineFreedInsideItsCallback()
    {
        fake->responder = [](const QByteArray&) { return fromHex("1B C0 12 03 03 2C 01 77"); };
        bool done = false;
        engine->OnPressure = [&](double) {
            engine.reset();
            done = true;
        };
        engine->StartPressure();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QTest::qWait(100);
    }

    void leakSequence()
    {
        fake->responder = [](const QByteArray& frame) {
            if (frame == fromHex("1B 40 8F 02 01 00 82"))
                return fromHex("1B C0 0F 02 01 00 00");
            if (frame == fromHex("1B 40 8F 02 02 00 D7"))
                return fromHex("1B C0 0F 02 02 00 00");
            return fromHex("1B C0 12 03 03 58 02 00");
        };
        double pressure = 0;
        engine->OnPressure = [&](double value) { pressure = value; };
        engine->StartLeakTest();
        QCOMPARE(engine->LeakStep, 0);
        QTRY_COMPARE_WITH_TIMEOUT(pressure, 60.0, 20000);
        QCOMPARE(fake->writes.size(), 3);
        QCOMPARE(fake->writes.at(0), fromHex("1B 40 8F 02 01 00 82"));
        QCOMPARE(fake->writes.at(1), fromHex("1B 40 8F 02 02 00 D7"));
        QCOMPARE(fake->writes.at(2), fromHex("1B 40 92 01 03 AD"));
    }

private:
    QStringList snapshot()
    {
        QMutexLocker locker(&linesLock);
        return lines;
    }

    QMutex linesLock;
    QStringList lines;
    std::unique_ptr<TPumpLink> link;
    TFakeLink* fake = nullptr;
    std::unique_ptr<TKelmorTest> engine;
};

QTEST_GUILESS_MAIN(TstWorkers)
#include "tst_workers.moc"
