/*
 * Drives the guided conformity test sequence inside this process against a virtual pump that runs
 * on its own thread. It records everything the sequence asks its window to show and everything it
 * logs. TRecordingView stands in for the window and keeps indicators, messages, checks, phases and
 * the outcome. TstConformityPump owns the pump thread and an anchor object living on it: start
 * builds the pump there, builds the link, view and sequence here, and routes received bytes to the
 * sequence. Every later access to the pump goes through onPump so it runs on the pump's thread. A
 * log tap installed in init splits the general log from the frame log and can fire a one-shot
 * trigger on the pump when a chosen line is written.
 */
#include "Clock.h"
#include "EngineLog.h"
#include "KelmorOrders.h"
#include "KelmorTest.h"
#include "Paths.h"
#include "PumpLink.h"
#include "TestSequence.h"
#include "TestSupport.h"
#include "UsageStats.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

// What the sequence asked its window to show.
class TRecordingView : public ITestSequenceView
{
public:
    // Indexed by int(TTestIndicator) and value-initialized, so an indicator that is never set
    // keeps the enum's zero value.
    TIndicatorState indicators[TestIndicatorCount] = {};
    // Holds message keys as passed to showMessage, not translated text.
    QStringList messages;
    QStringList plainMessages;
    // checks and checkConform are appended together in checkDone, so index i of one matches index
    // i of the other.
    QList<TTestCheck> checks;
    QList<bool> checkConform;
    QList<TTestPhase> phases;
    // The sequence's step as each phase began (when `sequence` is set).
    const TTestSequence* sequence = nullptr;
    QList<TTestStep> stepsAtPhase;
    QString savedFile;
    QString saveError;
    bool busy = false;
    bool warning = false;
    bool startEnabled = true;
    bool resultPage = false;
    bool done = false;
    // Meaningful only once done is true.
    TTestOutcome outcome = TTestOutcome::Completed;

    void setIndicator(TTestIndicator indicator, TIndicatorState state) override { indicators[int(indicator)] = state; }
    void showResultPage() override { resultPage = true; }
    void showMessage(const QString& key) override { messages.append(key); }
    void showPlainMessage(const QString& text) override { plainMessages.append(text); }
    void setBusy(bool on) override { busy = on; }
    void setTestWarningVisible(bool visible) override { warning = visible; }
    void setStartEnabled(bool enabled) override { startEnabled = enabled; }
    void checkDone(TTestCheck check, const QString&, const QString&, bool conform) override
    {
        checks.append(check);
        checkConform.append(conform);
    }
    // The time argument is ignored; only the phase, and the step when a sequence is attached, are
    // kept.
    void phaseChanged(TTestPhase phase, int64_t) override
    {
        phases.append(phase);
        if (sequence)
            stepsAtPhase.append(sequence->Step());
    }
    void resultSaved(const QString& fileName, const QString& error) override
    {
        savedFile = fileName;
        saveError = error;
    }
    void testFinished(TTestOutcome how) override
    {
        outcome = how;
        done = true;
    }
    TIndicatorState at(TTestIndicator which) const { return indicators[int(which)]; }
};

using Fields = QMap<QString, QString>;
// Called once on the settings before the pump exists (pump null), then once on the pump.
using PumpSetup = std::function<void(TVirtualPumpSettings&, TVirtualPump*)>;
// Declared so PumpSetup and TTestOutcome can be stored in QTest data columns and fetched with
// QFETCH.
Q_DECLARE_METATYPE(PumpSetup)
Q_DECLARE_METATYPE(TTestOutcome)

// The guided test against the virtual pump, which runs on a thread of its own
// (as a real pump answers whatever the window is doing).
class TstConformityPump : public QObject
{
    Q_OBJECT
private:
    QThread pumpThread;
    // Lives on pumpThread, so a queued invokeMethod on it runs code on the pump's thread. Created
    // in initTestCase and deleted on that thread in cleanupTestCase.
    QObject* anchor = nullptr;
    // Raw pointer, created and deleted on the pump's thread and null outside a run.
    TVirtualPump* pump = nullptr;
    // The sequence is built on raw pointers to link and view, so cleanup resets the sequence
    // before either of them.
    std::unique_ptr<TPumpLink> link;
    std::unique_ptr<TRecordingView> view;
    std::unique_ptr<TTestSequence> sequence;
    // The general log, which the tap appends to, so every read and write takes linesLock.
    QStringList lines;
    // The frame log's lines, apart: the general log is what the checks read.
    QStringList frameLines;
    // When each distributor index answer was handled (virtual ms).
    QList<int64_t> indexReadTimes;
    QMutex linesLock;
    // Run on the pump's thread when the sequence writes the line given.
    QString triggerLine;
    // One-shot: the tap moves it out before running it, so an empty trigger afterwards shows its
    // line was written.
    std::function<void(TVirtualPump&)> trigger;

    // BlockingQueuedConnection returns only after fn has run on the pump's thread, so values that
    // fn captured by reference are set on return. Calling this from the pump's thread itself would
    // deadlock.
    void onPump(const std::function<void(TVirtualPump&)>& fn)
    {
        QMetaObject::invokeMethod(
            anchor, [this, fn] { fn(*pump); }, Qt::BlockingQueuedConnection);
    }

    // The setup callback runs twice on the pump thread: first with a null pump, to edit the
    // settings, then with the built pump, to adjust it. If listen fails, port stays 0 and the
    // check below fails.
    void start(const PumpSetup& setup = {}, bool testMode = true)
    {
        quint16 port = 0;
        // Captures by reference; this is valid because the blocking call returns only after the
        // lambda has finished.
        QMetaObject::invokeMethod(
            anchor,
            [&] {
                TVirtualPumpSettings settings;
                if (setup)
                    setup(settings, nullptr);
                pump = new TVirtualPump(settings);
                if (setup)
                    setup(settings, pump);
                if (pump->listen())
                    port = pump->serverPort();
                if (testMode)
                    pump->enterTestMode();
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);
        link = std::make_unique<TPumpLink>();
        QVERIFY(link->connectTo(QStringLiteral("tcp:127.0.0.1:%1").arg(port)));
        QVERIFY2(link->waitForConnected(), qPrintable(link->errorString()));
        view = std::make_unique<TRecordingView>();
        sequence = std::make_unique<TTestSequence>(link.get(), view.get());
        view->sequence = sequence.get();
        // Received bytes go to RouteData. Using the sequence as the context object drops the
        // connection when the sequence is destroyed.
        connect(link.get(), &TPumpLink::dataReceived, sequence.get(),
                [this](const QByteArray& bytes) { sequence->RouteData(bytes); });
    }

    // ModeTest right after Start shows a run is under way. The wait is in real milliseconds,
    // 240000 by default.
    void runToEnd(int realMs = 240000)
    {
        sequence->Start();
        QVERIFY(sequence->ModeTest());
        QTRY_VERIFY_WITH_TIMEOUT(view->done, realMs);
    }

    // Exact whole-line match, whereas countStarting matches on a prefix.
    bool logged(const QString& line)
    {
        QMutexLocker locker(&linesLock);
        return lines.contains(line);
    }
    int count(const QString& line)
    {
        QMutexLocker locker(&linesLock);
        return int(lines.count(line));
    }
    int countStarting(const QString& head)
    {
        QMutexLocker locker(&linesLock);
        int n = 0;
        for (const QString& line : std::as_const(lines))
            n += line.startsWith(head) ? 1 : 0;
        return n;
    }
    // The last lines written, for a failure message.
    QByteArray tail(int n = 40)
    {
        QMutexLocker locker(&linesLock);
        // With fewer than n lines, qMax keeps the start at 0 and every line is returned.
        return lines.mid(qMax(0, int(lines.size()) - n)).join(u'\n').toUtf8();
    }
    // Why a run did not complete: its outcome, then the last lines of both logs.
    QByteArray notCompleted()
    {
        QMutexLocker locker(&linesLock);
        QStringList reads;
        // Gaps between consecutive index reads; for example, times 1000, 35200 and 36400 give
        // "34200 1200".
        for (qsizetype i = 1; i < indexReadTimes.size(); ++i)
            reads << QString::number(indexReadTimes[i] - indexReadTimes[i - 1]);
        // The single-argument arg fills %1 with the outcome. The three-argument arg then fills the
        // lowest remaining markers in order (%2, %3, %4), so the read gaps land in %4 even though
        // they are listed last.
        return QStringLiteral("outcome %1, index reads apart (ms): %4\n%2\n--- frames\n%3")
            .arg(int(view->outcome))
            .arg(lines.mid(qMax(0, int(lines.size()) - 15)).join(u'\n'),
                 frameLines.mid(qMax(0, int(frameLines.size()) - 25)).join(u'\n'), reads.join(u' '))
            .toUtf8();
    }
    QStringList testFiles()
    {
        return QDir(GetDataAppDataDirectory()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        // The thread starts before the anchor moves onto it, so queued calls to the anchor can run
        // from the first slot on.
        pumpThread.start();
        anchor = new QObject;
        anchor->moveToThread(&pumpThread);
    }
    void cleanupTestCase()
    {
        // The anchor is deleted on its own thread before that thread quits; a blocking call to a
        // thread whose event loop has stopped would never return.
        QMetaObject::invokeMethod(
            anchor, [this] { delete anchor; }, Qt::BlockingQueuedConnection);
        pumpThread.quit();
        pumpThread.wait();
    }
    // Each slot starts with empty logs, no armed trigger, a fresh tap and a wiped
    // TestSupport::dataDir.
    void init()
    {
        {
            QMutexLocker locker(&linesLock);
            lines.clear();
            frameLines.clear();
            indexReadTimes.clear();
        }
        triggerLine.clear();
        trigger = {};
        EngineLog::setTap([this](EngineLog::Channel channel, const QString& line) {
            // Frame-channel lines go to frameLines only and never fire a trigger.
            if (channel != EngineLog::Channel::General) {
                QMutexLocker locker(&linesLock);
                frameLines.append(line);
                return;
            }
            {
                QMutexLocker locker(&linesLock);
                lines.append(line);
                // Each distributor index step line stamps the virtual clock; notCompleted and
                // slowPumpPasses compare these stamps.
                if (line.startsWith(QStringLiteral("Distributeur Index étape : ")))
                    indexReadTimes.append(TClock::now());
            }
            if (trigger && line == triggerLine) {
                // std::exchange empties the trigger before it runs, so it fires once even if the
                // same line is logged again. onPump blocks the logging thread until the pump has
                // been changed.
                auto fn = std::exchange(trigger, {});
                onPump(fn);
            }
        });
        // Wiping the data directory keeps a file or statistic left by an earlier slot from
        // counting here.
        QDir(TestSupport::dataDir()).removeRecursively();
    }
    void cleanup()
    {
        // The sequence goes first, before the link it uses; the tap is removed before the pump is
        // deleted on its own thread.
        sequence.reset();
        link.reset();
        EngineLog::setTap({});
        // Skipped when no pump was built in this slot.
        if (pump)
            QMetaObject::invokeMethod(
                anchor, [this] { delete pump; }, Qt::BlockingQueuedConnection);
        pump = nullptr;
        view.reset();
    }

    // A conform pump: both verdicts, every field, the file, the statistic.
    void conformPump()
    {
        start();
        runToEnd();
        QCOMPARE(view->outcome, TTestOutcome::Completed);
        QVERIFY(sequence->CompressorConform());
        QVERIFY(sequence->SupportConform());
        QVERIFY(!sequence->ModeTest());
        QVERIFY(view->startEnabled);
        QVERIFY(!view->busy);
        QVERIFY(view->resultPage);
        QVERIFY(!view->warning);
        QCOMPARE(view->messages, QStringList());
        // Every indicator ends Conform.
        for (int i = 0; i < TestIndicatorCount; ++i)
            QCOMPARE(view->indicators[i], TIndicatorState::Conform);
        QCOMPARE(view->checks.size(), TestCheckCount);
        QVERIFY(!view->checkConform.contains(false));
        QCOMPARE(view->phases.size(), TestPhaseCount);
        // Each phase begins with the step that waits for its first answer; the run ends idle.
        QCOMPARE(
            view->stepsAtPhase,
            (QList<TTestStep>{TTestStep::DetectTestMode, TTestStep::CheckSoftware, TTestStep::DistributorWaitIndexHigh,
                              TTestStep::PumpReadPressureBefore, TTestStep::InflateStartPump,
                              TTestStep::LeakReadPressureBefore, TTestStep::DeflateReadPressureBefore}));
        QCOMPARE(sequence->Step(), TTestStep::Idle);

        // Result is returned by value. Because r is const, fields are read below through a
        // non-const copy.
        const TKelmorTestFileStructure r = sequence->Result();
        const QStringList values = r.values();
        // There are 35 values; the map below checks 24 fixed ones, and measured pressures and
        // times are checked separately.
        QCOMPARE(values.size(), 35);
        const Fields expected{{"softVersionTestConformity", "1"},
                              {"actualSoftVersion", "41387"},
                              {"newestSoftVersion", "41387"},
                              {"compParamVersionTestConformity", "1"},
                              {"actualCompParamVersion", "168"},
                              {"newestCompParamVersion", "168"},
                              {"matComTestConformity", "1"},
                              {"comErrorNb", "0"},
                              {"maxComErrorNb", "0"},
                              {"matParamVersionTestConformity", "1"},
                              {"matType", "2"},
                              {"actualMatParamVersion", "226"},
                              {"newestMatParamVersion", "226"},
                              {"distributorTestConformity", "1"},
                              {"minDistributorTime", "33"},
                              {"maxDistributorTime", "35"},
                              {"pumpTestConformity", "1"},
                              {"minDeltaPressure", "2"},
                              {"inflateTestConformity", "1"},
                              {"maxInflateTime", "300"},
                              {"leakTestConformity", "1"},
                              {"maxLeakPressure", "15"},
                              {"deflateTestConformity", "1"},
                              {"minPressureDeflate", "5"}};
        TKelmorTestFileStructure copy = r;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(*copy.field(it.key()), it.value());
        // The cycle of 34 s is measured between two index reads: 33.x or 34.x s.
        QVERIFY2(r.distributorTime == "33" || r.distributorTime == "34", qPrintable(r.distributorTime));
        // Measured pressures: numbers in the workstation's form, consistent with each other.
        const double before = TestLimits::readPressure(r.pressureBeforePump);
        const double after = TestLimits::readPressure(r.pressureAfterPump);
        // The pump check's rise must be at least 2.0, the minDeltaPressure of 2.
        QVERIFY(after - before >= 2.0);
        // deltaPressure must be the text form of after minus before, computed the same way the
        // sequence does.
        QCOMPARE(r.deltaPressure, TKelmorTestFileStructure::pressureText(
                                      TestLimits::pressureDifference(r.pressureAfterPump, r.pressureBeforePump)));
        // The leak check starts from the inflated mattress: inflation stops on the
        // first reading above 70 mbar, and the mattress leaks 0.1 mbar/s until the
        // leak check's first reading, a second or so later on a busy machine.
        QVERIFY2(TestLimits::readPressure(r.initialLeakPressure) > TestLimits::inflateStopPressure - 1.0,
                 qPrintable(r.initialLeakPressure));
        // inflateTime must lie between 5 and 300, the maxInflateTime field.
        QVERIFY(r.inflateTime.toInt() >= 5 && r.inflateTime.toInt() <= 300);
        QVERIFY(TestLimits::readPressure(r.pressureDeflate) >= 5.0);

        // The file: names, then values, CR LF.
        QCOMPARE(testFiles().size(), 1);
        QCOMPARE(view->savedFile, QDir(GetDataAppDataDirectory()).filePath(testFiles().first()));
        QFile file(view->savedFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The saved bytes equal fileText in Latin-1. The two CR LF pairs end the names row and the
        // values row.
        QCOMPARE(text, r.fileText().toLatin1());
        QVERIFY(text.startsWith("softVersionTestConformity;actualSoftVersion;"));
        QCOMPARE(text.count("\r\n"), 2);

        // The log lines of the road, and the reboot order at the end.
        for (const char* line :
             {"Mode test détecté", "SoftwareConformity Callback", "OnCompressorSettings Callback",
              "OnCommunication Callback", "OnSupportSetting Callback", "OnSupportSettingsVersion Callback",
              "DistributorIndex vaut 1 => prochaine étape 1", "DistributorIndex vaut 0 => prochaine étape 2",
              "DistributorIndex vaut 1 => prochaine étape 3", "Prochaine étape 4.", "Distributeur conforme",
              "Démarrage du test pompe", "Pompe conforme", "Test gonflage Terminé => passage au test de fuite",
              "Test fuite conforme", "Test Deflate conforme", "Fin du test"})
            QVERIFY2(logged(QString::fromUtf8(line)), line);
        // The log counts the steps of each check from 0.
        for (const char* line : {"Distributeur Index étape : 4", "Test pompe étape : 1",
                                 "Test gonflage pompe étape : 1", "Test fuite étape : 1", "Test Deflate étape : 1"})
            QVERIFY2(logged(QString::fromUtf8(line)), line);
        // The count is read on the pump's thread through onPump and polled for up to 10000 ms,
        // because done can be set before the last order reaches the pump.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                int reboots = 0;
                onPump([&](TVirtualPump& p) { reboots = p.orderCount(0x96); });
                return reboots == 1;
            }(),
            10000);

        // The statistics: the start and the outcome.
        QFile stats(StatFileName());
        QVERIFY(stats.open(QIODevice::ReadOnly));
        const QByteArray statText = stats.readAll();
        // Both a start line and an outcome line must be present.
        QVERIFY(statText.contains(";TEST;"));
        QVERIFY(statText.contains(";TEST OK;"));
    }

    // A pump answering every order late: its answers are never taken for
    // time-outs, the index is asked for while a DistributorOn answer is still on
    // its way, and the cycle is measured to within one index read of the pump's
    // own. Where a read takes more than a second (a DistributorOn, the 200 ms
    // pause and a DistributorIndex per read) no tool can tell 33.5 s from 34.5 s:
    // there the verdict is the one the measured time gives.
    void slowPumpPasses_data()
    {
        QTest::addColumn<int>("slowMs");
        QTest::newRow("200 ms") << 200;
        QTest::newRow("900 ms") << 900;
    }
    void slowPumpPasses()
    {
        QFETCH(int, slowMs);
        // Only the settings call sets the delay; the built pump is left as it is.
        start([slowMs](TVirtualPumpSettings& s, TVirtualPump* pump) {
            if (!pump)
                s.faults.slowMs = slowMs;
        });
        // A longer bound, 600000 ms, because every answer arrives late.
        runToEnd(600000);
        QVERIFY2(view->outcome == TTestOutcome::Completed, notCompleted().constData());
        // No line may start with TIME OUT: late answers must never be treated as time-outs.
        QCOMPARE(countStarting(QStringLiteral("TIME OUT")), 0);

        int asked = 0;
        int64_t measured = -1;
        int64_t longestRead = 0;
        {
            QMutexLocker locker(&linesLock);
            // Counts DistributorIndex orders sent between a DistributorOn order and its receipt
            // line, that is, while its answer is still pending.
            bool onPending = false;
            for (const QString& line : std::as_const(frameLines)) {
                if (line == QLatin1String("Envoie ordre : DistributorOn"))
                    onPending = true;
                else if (line == QStringLiteral("Ordre reçu/attendu : DistributorOn/DistributorOn"))
                    onPending = false;
                else if (onPending && line == QLatin1String("Envoie ordre : DistributorIndex"))
                    ++asked;
            }
            for (const QString& line : std::as_const(lines))
                if (line.startsWith(QStringLiteral("Valeur mesurée : ")))
                    measured = line.mid(17).toLongLong();
            // The widest gap between index reads is the tolerance for the measurement; for
            // example, a 1100 ms gap accepts anything from 32900 to 35100.
            for (qsizetype i = 1; i < indexReadTimes.size(); ++i)
                longestRead = qMax(longestRead, indexReadTimes[i] - indexReadTimes[i - 1]);
        }
        // Its starter waits up to 258 ms for the DistributorOn answer, then 200 ms.
        if (slowMs > 258 + 200)
            QVERIFY2(asked > 0, tail().constData());
        QVERIFY(measured > 0);
        QVERIFY(longestRead > 0);
        // The virtual pump's index stays at 0 for 34 s.
        QVERIFY2(qAbs(measured - 34000) <= longestRead,
                 qPrintable(QStringLiteral("%1 ms measured, reads up to %2 ms apart").arg(measured).arg(longestRead)));
        const TKelmorTestFileStructure r = sequence->Result();
        // Strictly inside the limits: a measurement of exactly 33000 or 35000 counts as outside.
        const bool inside = measured > 33000 && measured < 35000;
        QCOMPARE(r.distributorTestConformity, inside ? QStringLiteral("1") : QStringLiteral("0"));
        // A distributor out of its limits also fails the leak rows, the mattress's among them.
        QVERIFY2(sequence->CompressorConform() == inside, notCompleted().constData());
        QVERIFY2(sequence->SupportConform() == inside, notCompleted().constData());
        // With reads less than a second apart, the measurement must fall inside and print as 33 or
        // 34.
        if (longestRead < 1000) {
            QVERIFY(inside);
            QVERIFY2(r.distributorTime == "33" || r.distributorTime == "34", qPrintable(r.distributorTime));
        }
    }

    // Each fault fails its own check, with the verdicts the verdict rule gives.
    void faultyPump_data()
    {
        // Columns: the pump setup, the fields to compare, the compressor and support verdicts, and
        // a log line that must appear.
        QTest::addColumn<PumpSetup>("setup");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("compressor");
        QTest::addColumn<bool>("support");
        QTest::addColumn<QString>("line");

        // Edits only the faults, during the settings call, before the pump exists.
        auto knob = [](std::function<void(TPumpFaults&)> fn) {
            return PumpSetup([fn](TVirtualPumpSettings& s, TVirtualPump* pump) {
                if (!pump)
                    fn(s.faults);
            });
        };
        // Scripts the pressure readings the pump returns, in order.
        auto reads = [](QList<double> values) {
            return PumpSetup([values](TVirtualPumpSettings& s, TVirtualPump* pump) {
                if (!pump)
                    s.faults.pressureReads = values;
            });
        };
        // Changes the built pump's physics so the index stays at 0 for ms instead of its usual 34
        // s.
        auto zeroPhase = [](int64_t ms) {
            return PumpSetup([ms](TVirtualPumpSettings&, TVirtualPump* pump) {
                if (pump)
                    pump->physics().settings().indexZeroPhaseMs = ms;
            });
        };
        auto text = [](double v) { return TKelmorTestFileStructure::pressureText(v); };

        QTest::newRow("software 62") << knob([](TPumpFaults& f) { f.badSoftware = true; })
                                     << Fields{{"softVersionTestConformity", "0"},
                                               {"actualSoftVersion", "62"},
                                               {"compParamVersionTestConformity", "1"},
                                               {"deflateTestConformity", "1"}}
                                     << false << true << "Test Deflate conforme";
        QTest::newRow("compressor settings") << knob([](TPumpFaults& f) { f.badCompressorParams = true; })
                                             << Fields{{"softVersionTestConformity", "1"},
                                                       {"compParamVersionTestConformity", "0"},
                                                       {"actualCompParamVersion", "100"},
                                                       {"deflateTestConformity", "1"}}
                                             << false << true << "Test Deflate conforme";
        // Four link errors zero the mattress fields and fail the support verdict only.
        QTest::newRow("mattress link 4 errors") << knob([](TPumpFaults& f) { f.comErrors = 4; })
                                                << Fields{{"matComTestConformity", "0"},
                                                          {"comErrorNb", "4"},
                                                          {"matParamVersionTestConformity", "0"},
                                                          {"matType", "0"},
                                                          {"actualMatParamVersion", "0"},
                                                          {"distributorTestConformity", "1"},
                                                          {"leakTestConformity", "1"}}
                                                << true << false << "Test Deflate conforme";
        // Type 5 has no newest version, which is shown as -1.
        QTest::newRow("unknown mattress type")
            << PumpSetup([](TVirtualPumpSettings& s, TVirtualPump*) { s.mattressType = 5; })
            << Fields{{"matComTestConformity", "1"},   {"matType", "5"},
                      {"newestMatParamVersion", "-1"}, {"matParamVersionTestConformity", "0"},
                      {"actualMatParamVersion", "0"},  {"distributorTestConformity", "1"},
                      {"deflateTestConformity", "1"}}
            << true << false << "Test Deflate conforme";
        QTest::newRow("mattress settings") << knob([](TPumpFaults& f) { f.badMattressParams = true; })
                                           << Fields{{"matParamVersionTestConformity", "0"},
                                                     {"actualMatParamVersion", "1"},
                                                     {"distributorTestConformity", "1"}}
                                           << true << false << "Test Deflate conforme";
        // 36500 ms is over the 35000 ms limit, and a distributor failure also fails the pump and
        // inflate rows.
        QTest::newRow("distributor cycle 35000 ms and above")
            << zeroPhase(36500)
            << Fields{{"distributorTestConformity", "0"}, {"pumpTestConformity", "0"}, {"inflateTestConformity", "0"}}
            << false << false << "Distributeur non Conforme";
        // 31500 ms is under the 33000 ms lower limit and is expected to fail the same way.
        QTest::newRow("distributor cycle 33000 ms and below")
            << zeroPhase(31500)
            << Fields{{"distributorTestConformity", "0"}, {"pumpTestConformity", "0"}, {"minDistributorTime", "33"}}
            << false << false << "Distributeur non Conforme";
        // Index reads 20000 ms apart make the distributor check give up, recording a time of 0.
        QTest::newRow("too slow index reads")
            << knob([](TPumpFaults& f) { f.slowIndexMs = 20000; })
            << Fields{{"distributorTestConformity", "0"}, {"distributorTime", "0"}, {"pumpTestConformity", "0"}}
            << false << false << "Le test du distributeur est trop long => problème de lecture d'index ?";
        QTest::newRow("pump rise below 2.0") << knob([](TPumpFaults& f) { f.weakPump = true; })
                                             << Fields{{"distributorTestConformity", "1"},
                                                       {"pumpTestConformity", "0"},
                                                       {"minDeltaPressure", "2"},
                                                       {"inflateTestConformity", "0"}}
                                             << false << false << "Pompe non conforme";
        // One reading per step of the pump's state; the leak check's second read,
        // 30 s after its first, is the pressure the deflate check starts from.
        // 70.0 keeps the pump running, 70.1 stops it; a rise of exactly 2 passes.
        QTest::newRow("inflation stops at 70.1") << reads({20.0, 22.0, 30.0, 70.0, 70.1, 60.0, 59.0, 54.0})
                                                 << Fields{{"pressureBeforePump", text(20.0)},
                                                           {"pressureAfterPump", text(22.0)},
                                                           {"deltaPressure", "2"},
                                                           {"pumpTestConformity", "1"},
                                                           {"inflateTestConformity", "1"},
                                                           {"initialLeakPressure", text(60.0)},
                                                           {"finalLeakPressure", text(59.0)},
                                                           {"leakPressure", "1"},
                                                           {"pressureDeflate", "5"},
                                                           {"deflateTestConformity", "1"}}
                                                 << true << true << "Pression trop forte (>70) => arrêt de la pompe";
        // Traced: 70.1 ends inflation; the leak goes from 40.2 to 25.2, exactly 15.0, and passes;
        // the deflate goes from 25.2 to 20.2, a drop of 5.
        QTest::newRow("leak of exactly 15.0") << reads({20.0, 22.0, 30.0, 70.1, 40.2, 25.2, 20.2})
                                              << Fields{{"leakPressure", "15"},
                                                        {"leakTestConformity", "1"},
                                                        {"pressureDeflate", "5"},
                                                        {"deflateTestConformity", "1"}}
                                              << true << true << "Test fuite conforme";
        // The leak belongs to the mattress verdict only.
        QTest::newRow("leak above 15.0") << reads({20.0, 22.0, 30.0, 70.1, 40.2, 25.1})
                                         << Fields{{"leakPressure", text(15.1)},
                                                   {"leakTestConformity", "0"},
                                                   {"deflateTestConformity", "0"},
                                                   {"pressureBeforeDeflate", "0"}}
                                         << true << false << "Test fuite non conforme 2";
        // The deflate outcome belongs to neither verdict.
        QTest::newRow("deflate drop below 5")
            << reads({20.0, 22.0, 30.0, 70.1, 60.0, 59.0, 54.1})
            << Fields{{"pressureDeflate", text(4.9)}, {"deflateTestConformity", "0"}, {"leakTestConformity", "1"}}
            << true << true << "Test Deflate non conforme";
    }
    void faultyPump()
    {
        QFETCH(PumpSetup, setup);
        QFETCH(Fields, fields);
        QFETCH(bool, compressor);
        QFETCH(bool, support);
        QFETCH(QString, line);
        start(setup);
        runToEnd();
        QVERIFY2(view->outcome == TTestOutcome::Completed, notCompleted().constData());
        TKelmorTestFileStructure r = sequence->Result();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QVERIFY2(*r.field(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 is %2, not %3").arg(it.key(), *r.field(it.key()), it.value())));
        QCOMPARE(sequence->CompressorConform(), compressor);
        QCOMPARE(sequence->SupportConform(), support);
        // The summary indicators must agree with the two verdicts.
        QCOMPARE(view->at(TTestIndicator::CompressorSummary),
                 compressor ? TIndicatorState::Conform : TIndicatorState::NotConform);
        QCOMPARE(view->at(TTestIndicator::SupportSummary),
                 support ? TIndicatorState::Conform : TIndicatorState::NotConform);
        QVERIFY2(logged(line), qPrintable(line));
        // No indicator stays Animated once the run has ended.
        for (int i = 0; i < TestIndicatorCount; ++i)
            QVERIFY(view->indicators[i] != TIndicatorState::Animated);
        // A finished test always leaves its file; a failed one says so.
        QCOMPARE(testFiles().size(), 1);
        // StrTestFailed appears exactly when either verdict fails.
        QCOMPARE(view->messages.contains(QStringLiteral("StrTestFailed")), !(compressor && support));
        QVERIFY(view->startEnabled);
    }

    // The answer to the pump check's first read is lost: the tool asks again after
    // its time-out and gets the same reading, so every check reads the pressure of
    // its own step.
    void lostPressureAnswerKeepsEveryRead()
    {
        start([](TVirtualPumpSettings& s, TVirtualPump*) {
            s.faults.pressureReads = {20.0, 22.0, 30.0, 70.1, 60.0, 59.0, 54.0};
        });
        triggerLine = QStringLiteral("Démarrage du test pompe");
        // Armed on the pump's thread when the pump check starts; answers() + 1 points at the next
        // answer to come.
        trigger = [](TVirtualPump& p) { p.faults().dropFrame = p.answers() + 1; };
        runToEnd();
        QVERIFY2(view->outcome == TTestOutcome::Completed, tail().constData());
        TKelmorTestFileStructure r = sequence->Result();
        const auto text = [](double v) { return TKelmorTestFileStructure::pressureText(v); };
        // pressureBeforeDeflate equals finalLeakPressure at 59.0, showing that the retried read
        // did not shift later checks onto the wrong reading.
        const Fields fields{{"pressureBeforePump", text(20.0)},    {"pressureAfterPump", text(22.0)},
                            {"pumpTestConformity", "1"},           {"initialLeakPressure", text(60.0)},
                            {"finalLeakPressure", text(59.0)},     {"leakTestConformity", "1"},
                            {"pressureBeforeDeflate", text(59.0)}, {"pressureAfterDeflate", text(54.0)},
                            {"deflateTestConformity", "1"}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QVERIFY2(*r.field(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 is %2, not %3").arg(it.key(), *r.field(it.key()), it.value())));
        QVERIFY(sequence->CompressorConform() && sequence->SupportConform());
        // Eight reads, and at least one of them sent twice.
        const QByteArray query = KelmorOrders::withChecksum(KelmorOrders::orderFrame(TOrder::Pressure));
        int sent = 0;
        onPump([&](TVirtualPump& p) { sent = p.frameCount(query); });
        // More than 8 Pressure frames, not exactly 8, because the lost answer is asked for again.
        QVERIFY2(sent > 8, qPrintable(QString::number(sent)));
    }

    // The inflation goes on while the pressure is 70.0 and stops once above.
    void inflationStopsOnlyAbove70()
    {
        start([](TVirtualPumpSettings& s, TVirtualPump*) {
            s.faults.pressureReads = {20.0, 22.0, 30.0, 70.0, 70.1, 60.0, 59.0, 54.0};
        });
        runToEnd();
        // Exactly one stop line.
        QCOMPARE(count(QStringLiteral("Pression trop forte (>70) => arrêt de la pompe")), 1);
        // Two reads after the first one (30.0): 70.0 goes on, 70.1 stops.
        QCOMPARE(countStarting(QStringLiteral("Delta test gonflage :  ")), 2);
        // Of the two delta lines, exactly one must end with 70.0 in pressureText form.
        int at70 = 0;
        {
            QMutexLocker locker(&linesLock);
            for (const QString& line : std::as_const(lines))
                at70 += line.startsWith(QStringLiteral("Delta test gonflage :  ")) &&
                                line.endsWith(QStringLiteral(" pression mesurée : ") +
                                              TKelmorTestFileStructure::pressureText(70.0))
                            ? 1
                            : 0;
        }
        QCOMPARE(at70, 1);
        // Two inflation Pressure order threads, one for each delta line above.
        QCOMPARE(count(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test gonflage)")), 2);
    }

    // T1: the pump is never put in test mode.
    void testModeNotDetected()
    {
        start({}, false);
        runToEnd(120000);
        QCOMPARE(view->outcome, TTestOutcome::TestModeNotDetected);
        // The only message is this plain text; no message key is shown.
        QCOMPARE(view->plainMessages,
                 QStringList{QStringLiteral("Le mode test n'a pas été détecté : veuillez refaire la manipulation.")});
        QVERIFY(!sequence->ModeTest());
        QVERIFY(view->startEnabled);
        QVERIFY(!view->busy);
        QVERIFY(!view->resultPage);
        QVERIFY(!sequence->DisconnectBound());
        QVERIFY(testFiles().isEmpty());
        int queries = 0;
        onPump([&](TVirtualPump& p) { queries = p.orderCount(0x80); });
        // The count is read on the pump's thread through onPump and must be exactly 31.
        QCOMPARE(queries, 31);
    }

    // The pump stops answering: in each phase the test ends, says why, and
    // leaves no result file.
    void pumpStopsAnswering_data()
    {
        // after is the log line that silences the pump. The other columns are the expected
        // outcome, the one message key and whether Start is enabled again.
        QTest::addColumn<QString>("after");
        QTest::addColumn<TTestOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("startEnabled");
        QTest::newRow("software check") << "Mode test détecté" << TTestOutcome::NoResponse << "StrDeviceNotResponding"
                                        << false;
        QTest::newRow("mattress checks") << "OnCommunication Callback" << TTestOutcome::NoResponse
                                         << "StrDeviceNotResponding" << false;
        QTest::newRow("distributor (T2)")
            << "Distributeur Index étape : 0" << TTestOutcome::NoResponse << "StrDeviceNotResponding" << false;
        // From the pump check on, the outcomes change: a communication error, or a lock when the
        // leak check starts, and in both cases Start is enabled again.
        QTest::newRow("pump (T3)") << "Démarrage du test pompe" << TTestOutcome::CommunicationError << "StrCommError"
                                   << true;
        QTest::newRow("leak start (watchdog)")
            << "Test gonflage Terminé => passage au test de fuite" << TTestOutcome::Locked << "StrLockedDevice" << true;
    }
    void pumpStopsAnswering()
    {
        QFETCH(QString, after);
        QFETCH(TTestOutcome, outcome);
        QFETCH(QString, message);
        QFETCH(bool, startEnabled);
        start();
        triggerLine = after;
        trigger = [](TVirtualPump& p) { p.faults().noAnswer = true; };
        runToEnd();
        QVERIFY2(!trigger, tail().constData()); // the line came
        QVERIFY2(view->outcome == outcome, tail().constData());
        QCOMPARE(view->messages, QStringList{message});
        QVERIFY(!sequence->ModeTest());
        QVERIFY(!sequence->TestMode());
        QVERIFY(!view->busy);
        QCOMPARE(view->startEnabled, startEnabled);
        QVERIFY(testFiles().isEmpty());
        for (int i = 0; i < TestIndicatorCount; ++i)
            QVERIFY(view->indicators[i] != TIndicatorState::Animated);
        // No order of the ended test stays alive.
        QTRY_VERIFY_WITH_TIMEOUT(!sequence->Engine()->OrderThreadAlive(), 60000);
        QCOMPARE(countStarting(QStringLiteral("Fichier de test enregistré : ")), 0);
    }

    // The connection drops once the pump has confirmed test mode.
    void connectionLost()
    {
        start();
        triggerLine = QStringLiteral("OnCompressorSettings Callback");
        // The pump side drops the client once the compressor settings callback is logged.
        trigger = [](TVirtualPump& p) { p.disconnectClient(); };
        runToEnd(120000);
        QCOMPARE(view->outcome, TTestOutcome::ConnectionLost);
        QVERIFY(logged(QStringLiteral("=====> Déconnexion")));
        QCOMPARE(view->messages, QStringList{QStringLiteral("StrConnectionLost")});
        for (int i = 0; i < TestIndicatorCount; ++i)
            QCOMPARE(view->indicators[i], TIndicatorState::NotConform);
        QVERIFY(!sequence->ModeTest());
        QVERIFY(!sequence->DisconnectBound());
        QVERIFY(testFiles().isEmpty());
        QVERIFY(!view->busy);
        // Received bytes go back to the frame decoder.
        QVERIFY(!sequence->RouteData(QByteArray("\x1B\xC0", 2)));
        QTRY_VERIFY_WITH_TIMEOUT(!sequence->Engine()->OrderThreadAlive(), 60000);
    }

    // After T1 the technician starts again: a new run, which a lost connection then ends.
    void secondTestAfterT1()
    {
        start({}, false);
        runToEnd(120000);
        QCOMPARE(view->outcome, TTestOutcome::TestModeNotDetected);
        // Reset by hand so the wait below only sees the second run's end.
        view->done = false;
        // Test mode is entered only now, so the second Start can detect it.
        onPump([](TVirtualPump& p) { p.enterTestMode(); });
        triggerLine = QStringLiteral("SoftwareConformity Callback");
        trigger = [](TVirtualPump& p) { p.disconnectClient(); };
        sequence->Start();
        QVERIFY(sequence->ModeTest());
        // Right after Start, ModeTest is set but TestMode is not yet.
        QVERIFY(!sequence->TestMode());
        QTRY_VERIFY_WITH_TIMEOUT(view->done, 120000);
        QCOMPARE(view->outcome, TTestOutcome::ConnectionLost);
    }
};

QTEST_GUILESS_MAIN(TstConformityPump)
#include "tst_conformity_pump.moc"
