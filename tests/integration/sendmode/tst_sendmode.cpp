#include "BackOfficeConfig.h"
#include "Clock.h"
#include "HttpTransport.h"
#include "Installation.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Paths.h"
#include "ReportPage.h"
#include "SendModeInstance.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "UsageStats.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using TestSupport::readText;
using TestSupport::writeText;

QStringList queuedFiles()
{
    return QDir(GetDataWaitAppDataDirectory()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The background instance against the stub back office: what the interactive
// page queued while the back office was away goes out at the next pass.
class TestSendMode : public QObject
{
    Q_OBJECT

    TStubServer FStub;

    // Writes a history and a test of the default device and queues a report on
    // them through the report page, the back office being unreachable.
    QString queueReport(const QString& stamp)
    {
        const QString data = GetDataAppDataDirectory();
        const QString history = QStringLiteral("History-KELMOR-12345-%1.csv").arg(stamp);
        const QString test = QStringLiteral("Test-KELMOR-12345-%1.csv").arg(stamp);
        writeText(data + history, "1234;20;5;0;0;0;0;0;0;1\r\n1;2;Mise en marche;0;x;1;y\r\n");
        writeText(data + test, "softVersionTestConformity;matComTestConformity;leakTestConformity\r\n1;1;1\r\n");
        TReportPage page;
        QStringList warnings;
        page.OnWarning = [&](const QString& text) { warnings << text; };
        page.OnReferences = [] {
            return TReportReferences{QStringLiteral("KLM6"), QStringLiteral("12345"), QStringLiteral("MAX"),
                                     QStringLiteral("777")};
        };
        TKelmorReport& report = page.EnsureReport();
        report.SetHistoricFilename(history);
        report.SetTestFilename(test);
        page.cxTextEditName->setText(QStringLiteral("Clinique ") + stamp);
        page.cxTextEditAdress->setText(QStringLiteral("1 rue A"));
        page.cxTextEditCity->setText(QStringLiteral("Lyon"));
        page.cxTextEditPhone->setText(QStringLiteral("0102030405"));
        page.cxTextEditMail->setText(QStringLiteral("soin@example.invalid"));
        if (page.ImageButtonGenerateClick())
            return QString();
        return warnings.size() == 1 ? page.LastQueuedFile() : QString();
    }

private slots:
    void initTestCase()
    {
        TClock::setScale(1000); // five minutes between passes: 300 ms
        // Transfer time-outs are clock time too: give the slow stub ten real seconds.
        THttpTransport::setDefaultTimeoutMs(10000 * 1000);
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        setNetworkStateOverride(true);
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-12345"));
        KelmorSettings->setTechnicianId(QStringLiteral("demo"), 42);
        KelmorSettings->setLastTechnician(QStringLiteral("demo"));
        TKelmorReport::BackgroundInstance = false;
    }

    void init() { FStub.setSwitches("{}"); }

    // Queued with the back office stopped; the instance's pass (back office
    // back) sends it, deletes its three files, sends and deletes the statistics,
    // and keeps a line appended while the statistics were being uploaded.
    void queuedReportSentByTheInstance()
    {
        FStub.stop();
        const QString queued = queueReport(QStringLiteral("20261215-101010"));
        QVERIFY(!queued.isEmpty());
        QVERIFY(QFileInfo::exists(queued));
        // The request in the service record, as the window notes it when it queues one.
        TServiceRecord record;
        QVERIFY(record.open());
        const QString key = TServiceRecord::reportKeyOfQueuedFile(queued);
        const qint64 visit = record.recordReportRequest({QStringLiteral("12345"), {}, {}, {}},
                                                        {0, {}, key, TReportState::Queued, -1, -1, {}});
        QVERIFY(visit > 0);
        QFile::remove(StatFileName());
        AddStat(42, QStringLiteral("TEST"), QString());
        AddStat(42, QStringLiteral("TEST OK"), QString());

        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        FStub.setSwitches("{\"slowMs\":800}");

        // The interactive instance appends while the background one uploads the
        // statistics (the renamed file exists only during that upload).
        bool appended = false;
        QTimer appender;
        appender.setInterval(20);
        connect(&appender, &QTimer::timeout, this, [&] {
            if (!appended && !StatFilesAwaitingUpload().isEmpty()) {
                AddStat(42, QStringLiteral("DURING PASS"), QString());
                appended = true;
            }
        });
        appender.start();

        TKelmorReport::BackgroundInstance = true;
        TSendModeInstance instance;
        QSignalSpy finished(&instance, &TSendModeInstance::passFinished);
        instance.Start();
        QVERIFY(instance.SendTimer->isActive());
        QCOMPARE(instance.SendTimer->interval(), TClock::realInterval(300000));
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 120000);
        TKelmorReport::BackgroundInstance = false;

        QVERIFY(appended);
        QVERIFY(finished.first().first().toBool());
        QVERIFY(!QFileInfo::exists(queued));
        QVERIFY(queuedFiles().isEmpty());
        QVERIFY(existRecentHistoricFile().isEmpty());
        QVERIFY(existRecentTestFile().isEmpty());
        const QByteArray stats = FStub.get(QStringLiteral("/stub/stats"));
        QVERIFY2(stats.contains(";TEST OK;"), stats.constData());
        QVERIFY(!stats.contains("DURING PASS"));
        QVERIFY(readText(StatFileName()).contains(";DURING PASS;"));
        QVERIFY(StatFilesAwaitingUpload().isEmpty());
        QVERIFY(FStub.get(QStringLiteral("/stub/uploads")).contains(";History;42;"));
        // The background instance wrote the request's end in the visit that queued it.
        const auto reports = record.visit(visit)->reports;
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].state, TReportState::Produced);
        QVERIFY(reports[0].historyId > 0);
        QVERIFY(reports[0].reportUrl.startsWith(FStub.base()));
        // The next pass is due one interval later.
        QTRY_VERIFY_WITH_TIMEOUT(instance.SendTimer->isActive(), 5000);
    }

    // "Quitter" during a pass: the pass stops before the next queued report, the
    // instance finishes only afterwards; a timer event during the pass starts no
    // second pass.
    void quitDuringPass()
    {
        QFile::remove(StatFileName());
        AddStat(42, QStringLiteral("BEFORE QUIT"), QString());
        FStub.stop();
        const QString first = queueReport(QStringLiteral("20261215-111111"));
        QTest::qWait(5); // distinct tick names, in queue order
        const QString second = queueReport(QStringLiteral("20261215-122222"));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first < second);
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        FStub.setSwitches("{\"slowMs\":800}");

        TKelmorReport::BackgroundInstance = true;
        TSendModeInstance instance;
        QSignalSpy done(&instance, &TSendModeInstance::finished);
        QSignalSpy passes(&instance, &TSendModeInstance::passFinished);
        // During the first report's uploads: a timer tick, then "Quitter".
        QTimer::singleShot(300, &instance, [&] {
            QVERIFY(instance.PassRunning());
            instance.SendTimerTimer();
            QCOMPARE(instance.PassCount(), 1);
            instance.Quitter1Click();
            QVERIFY(instance.Closing());
            QCOMPARE(done.count(), 0);
        });
        instance.SendTimerTimer();
        TKelmorReport::BackgroundInstance = false;

        QCOMPARE(passes.count(), 1);
        QCOMPARE(instance.PassCount(), 1);
        QCOMPARE(done.count(), 1);
        QVERIFY(!instance.SendTimer->isActive());
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(
            QFileInfo::exists(GetDataAppDataDirectory() + QStringLiteral("History-KELMOR-12345-20261215-122222.csv")));
        // The statistics were not sent either: they wait for the next pass.
        QVERIFY(!FStub.get(QStringLiteral("/stub/stats")).contains("BEFORE QUIT"));
        QVERIFY(readText(StatFileName()).contains(";BEFORE QUIT;"));
        QVERIFY(StatFilesAwaitingUpload().isEmpty());
    }

    // The program itself, started with the switch, sends the queue at its first
    // pass and keeps running for the next.
    void programSendsTheQueue()
    {
        const QString program = TestSupport::binaryPath(QStringLiteral("bin/brevion-connect"));
        if (!QFileInfo::exists(program))
            QSKIP("brevion-connect is not built");
        QFile::remove(StatFileName());
        FStub.stop();
        const QString queued = queueReport(QStringLiteral("20261215-133333"));
        QVERIFY(!queued.isEmpty());
        AddStat(42, QStringLiteral("TEST FAILED"), QString());
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        KelmorSettings->UpdateFile();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_TIME_SCALE"), QStringLiteral("20")); // a pass every 15 s
        env.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("0"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {QStringLiteral("/SendMode")});
        QVERIFY(p.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(queued) && !QFileInfo::exists(StatFileName()), 120000);
        // The statistics file is set aside under its lock before it is sent: the
        // back office has it a moment after it is gone from its place.
        QTRY_VERIFY_WITH_TIMEOUT(FStub.get(QStringLiteral("/stub/stats")).contains(";TEST FAILED;"), 60000);
        QVERIFY(existRecentHistoricFile().isEmpty());
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(10000);
        }
    }

    // "Quitter" between passes finishes at once and no pass runs any more.
    void quitWhenIdle()
    {
        TSendModeInstance instance;
        QSignalSpy done(&instance, &TSendModeInstance::finished);
        QSignalSpy passes(&instance, &TSendModeInstance::passStarted);
        instance.Start();
        instance.Quitter1Click();
        QCOMPARE(done.count(), 1);
        QVERIFY(!instance.SendTimer->isActive());
        instance.SendTimerTimer();
        QCOMPARE(passes.count(), 0);
        instance.Quitter1Click();
        QCOMPARE(done.count(), 1);
    }
};

QTEST_MAIN(TestSendMode)
#include "tst_sendmode.moc"
