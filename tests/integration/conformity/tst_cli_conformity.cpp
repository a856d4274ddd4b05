/*
 * Runs the brevion-cli `test` command as a child process against a virtual pump that listens on a
 * loopback TCP port in this process. It checks the tool's exit code, its printed verdicts, the
 * Test-*.csv file it saves and the orders the pump received. Slots that need a pump build it
 * through startPump or directly into `pump`, and cleanup resets it after every slot. Most cases
 * wait for the whole command through run. Cases that must act on the pump or the process mid-run
 * use startTest and then finish. The expected exit codes are 0 for a conform run, 1 for a
 * not-conform or failed run, 2 for a refused command line, 3 for no connection and 130 for an
 * interrupt.
 */
#include "CliRunner.h"
#include "Clock.h"
#include "KelmorOrders.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "UsageStats.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

// brevion-cli test against the virtual pump, which runs in this process.
class TstCliConformity : public QObject
{
    Q_OBJECT
private:
    using Run = TestSupport::TCliRun;

    // Owned here so the pump lives for the whole command run; startPump replaces it and cleanup
    // destroys it.
    std::unique_ptr<TVirtualPump> pump;

    QString startPump(const TPumpFaults& faults = TPumpFaults(), bool testMode = true)
    {
        TVirtualPumpSettings settings;
        settings.faults = faults;
        pump = std::make_unique<TVirtualPump>(settings);
        if (!pump->listen())
            return QString();
        // Entered before the tool connects, unlike resultFileNamedAfterTheTestedPump, which waits
        // for frames to flow first.
        if (testMode)
            pump->enterTestMode();
        return QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort());
    }

    // Runs the command while this process keeps serving the pump.
    static Run run(const QStringList& args)
    {
        TestSupport::TCliOptions options;
        // 300000 ms, five minutes, bounds a full guided test run.
        options.timeoutMs = 300000;
        return TestSupport::runCli(args, options);
    }

    // `brevion-cli test` saving into `dir`, for cases that act while it runs.
    static std::unique_ptr<TestSupport::TCliProcess> startTest(const QString& address, const QString& dir,
                                                               int timeoutMs)
    {
        TestSupport::TCliOptions options;
        // The caller picks the bound: 300000 ms where the run must complete, 60000 ms where a
        // signal is meant to end it early.
        options.timeoutMs = timeoutMs;
        return std::make_unique<TestSupport::TCliProcess>(
            QStringList{QStringLiteral("test"), QStringLiteral("--device"), address, QStringLiteral("--save-dir"), dir},
            options);
    }

private slots:
    // Destroying the pump after each slot releases its port and client before the next slot builds
    // another.
    void cleanup() { pump.reset(); }

    void conformPump()
    {
        const QString address = startPump();
        QVERIFY(!address.isEmpty());
        QTemporaryDir dir;
        const QString saveDir = dir.filePath(QStringLiteral("results"));
        const Run r =
            run({QStringLiteral("test"), QStringLiteral("--device"), address, QStringLiteral("--save-dir"), saveDir});
        // On failure the message carries both output streams.
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY(r.out.contains(QStringLiteral("software version: 41387")));
        QVERIFY(r.out.contains(QStringLiteral("distributor cycle: ")));
        QVERIFY(r.out.contains(QStringLiteral("compressor: conform\n")));
        QVERIFY(r.out.contains(QStringLiteral("support: conform\n")));
        QVERIFY(!r.out.contains(QStringLiteral("NOT CONFORM")));
        // Verdicts are expected on stdout, while this progress message is expected on stderr.
        QVERIFY(r.err.contains(QStringLiteral("waiting for test mode")));
        // Exactly one Test-*.csv must exist, and the full path the tool printed must name it.
        const QStringList files = QDir(saveDir).entryList({QStringLiteral("Test-*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(r.out.contains(QStringLiteral("test file: ") + QDir(saveDir).filePath(files.first())));
        // Counted on the pump object directly, since the pump lives in this process.
        QCOMPARE(pump->orderCount(0x96), 1); // the reboot order at the end
    }

    // The file names the pump tested (its serial from the monitoring frames it sends
    // before the technician puts it in test mode), not the settings' default device.
    void resultFileNamedAfterTheTestedPump()
    {
        // Built by hand instead of through startPump because test mode has to come later, after
        // the tool is connected.
        TVirtualPumpSettings settings;
        settings.serial = 77;
        pump = std::make_unique<TVirtualPump>(settings);
        QVERIFY(pump->listen());
        const QString address = QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort());
        QTemporaryDir dir;
        const auto process = startTest(address, dir.path(), 300000);
        QVERIFY(process->started());
        // The technician's manipulation, once the tool listens and frames have flowed.
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        QTest::qWait(TClock::realInterval(3000));
        pump->enterTestMode();
        const Run r = process->finish();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // With serial 77 the name must begin Test-KELMOR-77-; the rest of the name is not checked.
        QVERIFY2(files.first().startsWith(QStringLiteral("Test-KELMOR-77-")), qPrintable(files.first()));
    }

    // Ctrl-C, SIGTERM or a closed terminal mid-test: the pump is left as the stop
    // button leaves it (compressor and distributor off, out of test mode), the tool
    // says so and exits with 130.
    void interruptedTestStopsThePump_data()
    {
        // Each row sends one signal; all three rows share the same expectations.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void interruptedTestStopsThePump()
    {
        QFETCH(int, signal);
        const QString address = startPump();
        QTemporaryDir dir;
        const auto process = startTest(address, dir.path(), 60000);
        QVERIFY(process->started());
        // Wait until the compressor runs (the pump check), then interrupt.
        QTRY_VERIFY_WITH_TIMEOUT(pump->physics().pump(), 120000);
        // The signal goes straight to the child's process id; kill returns 0 when it was sent.
        QCOMPARE(::kill(pid_t(process->processId()), signal), 0);
        // Ended in time, by itself (not by the signal), with 130.
        const Run r = process->finish();
        QVERIFY2(r.exitCode == 130, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("interrupted")), qPrintable(r.err));
        QVERIFY(!pump->physics().pump());
        QVERIFY(!pump->physics().distributor());
        QVERIFY(!pump->inTestMode());
        QCOMPARE(pump->orderCount(0x96), 1); // out of test mode
        // Compressor and distributor were each told to stop before that.
        QVERIFY(pump->frameCount(KelmorOrders::withChecksum(KelmorOrders::orderFrame(TOrder::PumpOff))) >= 1);
        QVERIFY(pump->frameCount(KelmorOrders::withChecksum(KelmorOrders::orderFrame(TOrder::DistributorOff))) >= 1);
        // An interrupted run saves no result file.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files).isEmpty());
    }

    void notConformPump()
    {
        // badSoftware makes the pump report version 62. That fails the compressor verdict only, so
        // the support verdict stays conform, the file is still saved and the exit code is 1.
        TPumpFaults faults;
        faults.badSoftware = true;
        const QString address = startPump(faults);
        QTemporaryDir dir;
        const Run r = run(
            {QStringLiteral("test"), QStringLiteral("--device"), address, QStringLiteral("--save-dir"), dir.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains(QStringLiteral("software version: 62 (limit ")));
        QVERIFY(r.out.contains(QStringLiteral("NOT CONFORM")));
        QVERIFY(r.out.contains(QStringLiteral("compressor: NOT CONFORM\n")));
        QVERIFY(r.out.contains(QStringLiteral("support: conform\n")));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files).size(), 1);
    }

    void testModeNeverDetected()
    {
        // Without test mode the tool gives up waiting, exits with 1 and saves nothing.
        const QString address = startPump(TPumpFaults(), false);
        QTemporaryDir dir;
        const Run r = run(
            {QStringLiteral("test"), QStringLiteral("--device"), address, QStringLiteral("--save-dir"), dir.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("Test mode was not detected")));
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files).isEmpty());
    }

    // The test's statistics go under the technician of the last login (the
    // window's way), not under 0.
    void statisticsUnderTheLastTechnician()
    {
        {
            // Scoped so the settings object is gone before the tool runs and reads the same
            // settings file.
            TKelmorSettings settings(GetSettingsFileName());
            settings.setTechnicianId(QStringLiteral("anne"), 42);
            settings.setLastTechnician(QStringLiteral("anne"));
        }
        // Removing the statistics file first means the single line checked below can only come
        // from this run.
        QFile::remove(StatFileName());
        // The run ends without test mode and exit code 1, yet it still writes its statistics line.
        const QString address = startPump(TPumpFaults(), false);
        QTemporaryDir dir;
        const Run r = run(
            {QStringLiteral("test"), QStringLiteral("--device"), address, QStringLiteral("--save-dir"), dir.path()});
        QCOMPARE(r.exitCode, 1);
        const QStringList stats = TextCodec::splitLines(TextCodec::fromAnsi(TestSupport::readText(StatFileName())));
        QCOMPARE(stats.size(), 1);
        // The line starts with 42, the id stored for the technician set as last, followed by the
        // TEST tag.
        QVERIFY2(stats.first().startsWith(QStringLiteral("42;TEST;")), qPrintable(stats.first()));
    }

    void refused_data()
    {
        // Each row is a malformed command line, and every row expects exit code 2 with the usage
        // text.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no device") << QStringList{QStringLiteral("test")};
        QTest::newRow("device without value") << QStringList{QStringLiteral("test"), QStringLiteral("--device")};
        QTest::newRow("bad address") << QStringList{QStringLiteral("test"), QStringLiteral("--device"),
                                                    QStringLiteral("nowhere")};
        QTest::newRow("save dir without value")
            << QStringList{QStringLiteral("test"), QStringLiteral("--device"), QStringLiteral("tcp:127.0.0.1:1"),
                           QStringLiteral("--save-dir")};
        QTest::newRow("extra argument") << QStringList{QStringLiteral("test"), QStringLiteral("--device"),
                                                       QStringLiteral("tcp:127.0.0.1:1"), QStringLiteral("now")};
    }
    void refused()
    {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("usage: brevion-cli test --device ADDRESS")));
    }

    void noConnection()
    {
        // A port that was free a moment ago: nobody listens there.
        const quint16 port = TestSupport::closedPort();
        // A port of 0 cannot form a usable address, so it is refused before the run.
        QVERIFY(port != 0);
        const Run r =
            run({QStringLiteral("test"), QStringLiteral("--device"), QStringLiteral("tcp:127.0.0.1:%1").arg(port)});
        // Exit code 3 is kept apart from 1 (not conform) and 2 (refused arguments).
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.err.contains(QStringLiteral("cannot connect")));
    }
};

QTEST_GUILESS_MAIN(TstCliConformity)
#include "tst_cli_conformity.moc"
