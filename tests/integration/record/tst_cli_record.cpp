/*
 * Runs the command-line tool as a child process against a virtual pump served from this process
 * and a stub back office, then reads back what the tool wrote into the service record.
 * initTestCase must run first: it starts the stub, writes an installation file whose back-office
 * host is the stub's port, and starts the pump with serial 12345. Each test drives commands
 * through cli() or withManipulation(), and both build their environment from options(). FDataDir
 * is the one piece of state shared between tests: the two first-start tests point it at a
 * temporary folder and clear it before their final checks.
 */
#include "CliRunner.h"
#include "Clock.h"
#include "KelmorHistory.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A visit made with brevion-cli against the virtual pump (in this process) and
// the stub back office: everything it did lands in one visit of the record.
class TstCliRecord : public QObject
{
    Q_OBJECT

    using Run = TestSupport::TCliRun;

    // Stub back office; its port goes into the installation file and its base address prefixes the
    // report URLs checked later.
    TStubServer FStub;
    QString FInstallation;
    std::unique_ptr<TVirtualPump> FPump;

    QString FDataDir; // another data folder than the test's, when set

    // Every run gets the installation file, an explicit offline flag of "1" or "0", the "gb"
    // language and a 300-second timeout.
    TestSupport::TCliOptions options(bool offline = false) const
    {
        TestSupport::TCliOptions o;
        // Left empty, no data folder is passed, so the tool uses the test's own data folder.
        if (!FDataDir.isEmpty())
            o.env.insert(QStringLiteral("BREVION_DATA_DIR"), FDataDir);
        o.env.insert(QStringLiteral("BREVION_INSTALLATION_FILE"), FInstallation);
        o.env.insert(QStringLiteral("BREVION_OFFLINE"), offline ? QStringLiteral("1") : QStringLiteral("0"));
        o.lang = QStringLiteral("gb");
        o.timeoutMs = 300000;
        return o;
    }
    // input is fed to the tool's standard input, which is how login receives its password with
    // --password-stdin.
    Run cli(const QStringList& args, bool offline = false, const QByteArray& input = {})
    {
        TestSupport::TCliOptions o = options(offline);
        o.input = input;
        return TestSupport::runCli(args, o);
    }
    // Address of the virtual pump's TCP server on loopback, as the tool's --device option takes
    // it.
    QString device() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(FPump->serverPort()); }

    // A command that waits for the technician's manipulation on the pump: done
    // once the tool is connected and the pump's frames have flowed.
    Run withManipulation(const QStringList& args, const std::function<void()>& manipulation)
    {
        // If the process fails to start, an empty Run is returned without calling manipulation.
        TestSupport::TCliProcess process(args, options());
        if (!process.started())
            return {};
        // Polls at most 200 times 100 ms, about 20 s, for the tool to connect. If it never does,
        // the loop just ends and the command's exit code reports the failure.
        for (int i = 0; i < 200 && !FPump->hasClient(); ++i)
            QTest::qWait(100);
        // 3000 clock milliseconds, converted to real time, so that the pump's frames have flowed
        // before the manipulation.
        QTest::qWait(int(TClock::realInterval(3000)));
        manipulation();
        // Blocks until the command exits and returns its exit code and output.
        return process.finish();
    }

    // Output that does not parse gives an empty object, so every value() checked on it then fails.
    QJsonObject showJson()
    {
        const Run show = cli({"record", "show", "--pump", "12345", "--json"});
        return QJsonDocument::fromJson(show.out.toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FInstallation = TestSupport::dataDir() + QStringLiteral("/installation.ini");
        TestSupport::writeText(FInstallation,
                               QStringLiteral("[BackOffice]\r\nProductionHost=http://127.0.0.1:%1\r\n[Security]\r\n"
                                              "ScrambleKey=AZERTY\r\n")
                                   .arg(FStub.port())
                                   .toUtf8());
        TVirtualPumpSettings settings;
        // 12345 is the serial that every command and check below uses.
        settings.serial = 12345;
        FPump = std::make_unique<TVirtualPump>(settings);
        QVERIFY(FPump->listen());
    }

    void aVisitIsOneVisitWithAllItsRows()
    {
        QTemporaryDir dir;
        // The login comes first so that the visit's technician, checked as "demo" further down, is
        // this user.
        const Run login = cli({"login", "--user", "demo", "--password-stdin"}, false, "brevion-demo\n");
        QVERIFY2(login.exitCode == 0, qPrintable(login.out + login.err));

        const QString history = dir.filePath(QStringLiteral("History-KELMOR-12345-2026121-80000.csv"));
        const Run h = withManipulation({"history", "--device", device(), "--out", history, "--timeout", "120"},
                                       [this] { FPump->uploadHistory(); });
        QVERIFY2(h.exitCode == 0, qPrintable(h.out + h.err));

        const Run t = withManipulation({"test", "--device", device(), "--save-dir", dir.path()},
                                       [this] { FPump->enterTestMode(); });
        QVERIFY2(t.exitCode == 0, qPrintable(t.out + t.err));
        // The test command must leave exactly one Test-*.csv in the save folder; the report and
        // the import both use it.
        const QStringList tests = QDir(dir.path()).entryList({QStringLiteral("Test-*.csv")}, QDir::Files);
        QCOMPARE(tests.size(), 1);

        // Waits for the test command to drop its connection, so the pause below starts from a pump
        // with no client.
        QTRY_VERIFY_WITH_TIMEOUT(!FPump->hasClient(), 20000);
        // The test's last order reboots the pump, which starts monitoring afresh one
        // second later. A command that connects within that second (100 real ms
        // here, which a busy machine can leave) sees the stream start again behind
        // its read's answer, and the read takes only an answer alone in the buffer.
        // The counter goes to the pump once it has restarted, as on a visit.
        QTest::qWait(TClock::realInterval(3000));
        // Sets USER_2 to 300; this becomes the visit's single maintenance operation, with what
        // "counter".
        const Run c = cli({"counter", "--device", device(), "USER_2", "300"});
        QVERIFY2(c.exitCode == 0, qPrintable(c.out + c.err));

        const QStringList report{"report",
                                 "--history",
                                 history,
                                 "--test",
                                 dir.filePath(tests.first()),
                                 "--name",
                                 "EHPAD Les Tilleuls",
                                 "--address",
                                 "3 place du Marché",
                                 "--phone",
                                 "0400000000",
                                 "--mail",
                                 "accueil@example.invalid",
                                 "--pump-sn",
                                 "12345",
                                 "--mattress-sn",
                                 "88017"};
        const Run produced = cli(report);
        QVERIFY2(produced.exitCode == 0, qPrintable(produced.out + produced.err));
        // Another request queued offline, then sent by a sending pass.
        const Run queued = cli(report, true);
        QCOMPARE(queued.exitCode, 1);
        QJsonObject visit = showJson();
        QJsonArray reports = visit.value("reportRequests").toArray();
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[1].toObject().value("state").toString(), QStringLiteral("queued"));
        // The sending pass sends the queued request, after which both requests read as produced,
        // with a URL on the stub.
        const Run pass = cli({"send-pass"});
        QVERIFY2(pass.exitCode == 0, qPrintable(pass.out + pass.err));

        const Run list = cli({"record", "list", "--json"});
        QCOMPARE(list.exitCode, 0);
        // The list prints one JSON line per pump, so trimmed output with no newline means exactly
        // one pump.
        QCOMPARE(list.out.trimmed().count(u'\n'), 0); // one pump
        const QJsonObject pump = QJsonDocument::fromJson(list.out.toUtf8()).object();
        QCOMPARE(pump.value("serial").toString(), QStringLiteral("12345"));
        QCOMPARE(pump.value("mattressSerial").toString(), QStringLiteral("88017"));
        // History upload, test, counter and both reports all fall into this single visit.
        QCOMPARE(pump.value("visits").toInt(), 1);

        visit = showJson();
        QCOMPARE(visit.value("technician").toString(), QStringLiteral("demo"));
        QCOMPARE(visit.value("technicianId").toString(), QStringLiteral("42"));
        QCOMPARE(visit.value("historyUploads").toArray().size(), 1);
        QVERIFY(visit.value("historyUploads").toArray()[0].toObject().value("events").toInt() > 0);
        const QJsonArray results = visit.value("testResults").toArray();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].toObject().value("checks").toArray().size(), 9);
        QCOMPARE(results[0].toObject().value("verdict").toString(), QStringLiteral("conform"));
        const QJsonArray maintenance = visit.value("maintenanceOperations").toArray();
        QCOMPARE(maintenance.size(), 1);
        QCOMPARE(maintenance[0].toObject().value("what").toString(), QStringLiteral("counter"));
        QCOMPARE(maintenance[0].toObject().value("verdict").toString(), QStringLiteral("conform"));
        reports = visit.value("reportRequests").toArray();
        QCOMPARE(reports.size(), 2);
        for (const QJsonValue& r : reports) {
            QCOMPARE(r.toObject().value("state").toString(), QStringLiteral("produced"));
            QVERIFY(r.toObject().value("url").toString().startsWith(FStub.base()));
        }

        // Its sheet, with the test's figures and the technician.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString pdf = dir.filePath(QStringLiteral("visit.pdf"));
            const Run sheet = cli({"record", "pdf", "--pump", "12345", "--out", pdf});
            QVERIFY2(sheet.exitCode == 0, qPrintable(sheet.err));
            QProcess text;
            // The "-" argument makes pdftotext write the text to standard output.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            QVERIFY(text.waitForFinished(60000));
            const QString read = QString::fromUtf8(text.readAllStandardOutput());
            for (const QString& expected : {QStringLiteral("12345"), QStringLiteral("demo"), QStringLiteral("Leak"),
                                            QStringLiteral("Conform"), QStringLiteral("User counter set")})
                QVERIFY2(read.contains(expected), qPrintable(expected + u'\n' + read));
        }

        // The files the visit wrote are in the record already: the import takes nothing twice.
        const Run first = cli({"record", "import", "--folder", dir.path()});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.startsWith(QLatin1String("0 histories and 0 tests taken in, 2 already")),
                 qPrintable(first.out));
        // A second import gives the same output, and the pump still has one visit.
        QCOMPARE(cli({"record", "import", "--folder", dir.path()}).out, first.out);
        QCOMPARE(
            QJsonDocument::fromJson(cli({"record", "list", "--json"}).out.toUtf8()).object().value("visits").toInt(),
            1);
    }

    // On a workstation that used the tool before the record, the first operation
    // takes in the files already there and its own file once, in its own visit.
    void firstStartTakesInTheFolderOnce()
    {
        QTemporaryDir data;
        FDataDir = data.path();
        const QString folder = data.filePath(QStringLiteral("Kelmor/Data/"));
        QVERIFY(QDir().mkpath(folder));
        // Three default events saved as a history file before any record exists, as on a
        // workstation that used the tool earlier.
        THistoryList events(3);
        THistoryHeader header{};
        SaveHistory(folder + QStringLiteral("History-KELMOR-12345-2026121-80000.csv"), events, header);
        const Run h =
            withManipulation({"history", "--device", device(), "--out",
                              folder + QStringLiteral("History-KELMOR-12345-2026121-90000.csv"), "--timeout", "120"},
                             [this] { FPump->uploadHistory(); });
        QVERIFY2(h.exitCode == 0, qPrintable(h.out + h.err));
        // The first command creates the record from the folder and reports only the file that was
        // already there, not the one it is writing.
        QVERIFY2(h.err.contains(QLatin1String("service record created: 1 history and 0 tests")), qPrintable(h.err));
        const Run list = cli({"record", "list", "--pump", "12345", "--json"});
        int histories = 0;
        // Sums the histories over every output line. A total of 2 means the old file and the new
        // upload are each counted once.
        for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts))
            histories += QJsonDocument::fromJson(line.toUtf8()).object().value("histories").toInt();
        // Cleared before the comparison so that a mismatch does not leave later tests on this
        // temporary data folder.
        FDataDir.clear();
        QCOMPARE(histories, 2);
    }

    // A damaged record is set aside, said with its new name, and a new one is
    // made from the data folder's files.
    void damagedRecordIsSetAsideAndRebuilt()
    {
        QTemporaryDir data;
        FDataDir = data.path();
        const QString folder = data.filePath(QStringLiteral("Kelmor/Data/"));
        QVERIFY(QDir().mkpath(folder));
        THistoryList events(2);
        THistoryHeader header{};
        SaveHistory(folder + QStringLiteral("History-KELMOR-555-2026121-80000.csv"), events, header);
        // 8192 bytes of 'x' in place of records.sqlite: not a database the tool can open, so it
        // must treat the file as damaged.
        TestSupport::writeText(data.filePath(QStringLiteral("Kelmor/records.sqlite")), QByteArray(8192, 'x'));
        const Run list = cli({"record", "list"});
        // Cleared right after the run, before any check can end the test.
        FDataDir.clear();
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.err.contains(QLatin1String("was damaged")) &&
                     list.err.contains(data.filePath(QStringLiteral("Kelmor/records.sqlite.damaged-"))),
                 qPrintable(list.err));
        QVERIFY2(list.err.contains(QLatin1String("1 history and 0 tests")), qPrintable(list.err));
        // Plain list output is tab-separated. A line starting with 555 and then 1 comes from the
        // rebuilt record, with the pump's one history taken in.
        QVERIFY2(list.out.contains(QLatin1String("\n555\t1\t")), qPrintable(list.out));
        const QStringList aside = QDir(data.filePath(QStringLiteral("Kelmor")))
                                      .entryList({QStringLiteral("records.sqlite.damaged-*")}, QDir::Files);
        // Exactly one set-aside copy, named records.sqlite.damaged- with a suffix.
        QCOMPARE(aside.size(), 1);
    }

    // Usage errors are expected to exit 2 and lookups that find nothing to exit 1; message is a
    // fragment that the error output must contain.
    void wrongUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{"record"} << 2 << "list, show, pdf or import is needed";
        QTest::newRow("unknown action") << QStringList{"record", "drop"} << 2 << "drop";
        QTest::newRow("pdf without pump") << QStringList{"record", "pdf", "--out", "x.pdf"} << 2 << "--pump";
        QTest::newRow("pdf without out") << QStringList{"record", "pdf", "--pump", "1"} << 2 << "--out";
        QTest::newRow("bad visit") << QStringList{"record", "show", "--visit", "x"} << 2
                                   << "\"x\" is not a visit number";
        QTest::newRow("unknown pump") << QStringList{"record", "show", "--pump", "999"} << 1 << "pump 999 is not in";
        QTest::newRow("unknown visit") << QStringList{"record", "show", "--visit", "999"} << 1 << "visit 999 is not in";
        QTest::newRow("visit of another pump")
            << QStringList{"record", "pdf", "--pump", "999", "--visit", "1", "--out", "x.pdf"} << 1 << "not a visit of";
        QTest::newRow("no folder") << QStringList{"record", "import", "--folder", "/nonexistent"} << 2
                                   << "not a folder";
    }
    void wrongUse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        // Every error message is also expected to begin with "record: ".
        QVERIFY2(run.err.startsWith(QLatin1String("record: ")) && run.err.contains(message), qPrintable(run.err));
    }
};

// Runs without a GUI application; the CLI and pump need only an event loop.
QTEST_GUILESS_MAIN(TstCliRecord)
#include "tst_cli_record.moc"
