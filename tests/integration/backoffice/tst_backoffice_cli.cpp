/*
 * Runs the brevion-cli executable as a child process against the PHP stub back office and checks
 * its exit codes, its output and the files it leaves in the shared data folder. initTestCase
 * starts the stub and writes an installation file whose production host is the stub's port. Every
 * run gets that file through BREVION_INSTALLATION_FILE and an online or offline switch through
 * BREVION_OFFLINE. Within reportProducedQueuedAndSent the steps depend on each other: the request
 * queued by the offline run is the one send-pass later sends.
 */
#include "KelmorTestFileStructure.h"
#include "StubServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// brevion-cli's back-office commands against the stub, sharing the data folder
// (settings, statistics, queue) the program uses.
class TestBackOfficeCli : public QObject
{
    Q_OBJECT

    TStubServer FStub;
    // Path of the installation file written in initTestCase; it is empty until then, so cli must
    // not run before it.
    QString FInstallation;

    // Result of one run; code stays -1 when the process did not start or did not end with a normal
    // exit.
    struct TRun
    {
        int code = -1;
        QString out;
        QString err;
    };

    // Forces English so the asserted texts match. The input is written and the channel closed
    // before waiting, so a --password-stdin read sees the password followed by end of input. Waits
    // up to 20 s for the start and up to 120 s for the end.
    TRun cli(const QStringList& args, const QByteArray& input = QByteArray(), bool offline = false)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_INSTALLATION_FILE"), FInstallation);
        env.insert(QStringLiteral("BREVION_OFFLINE"), offline ? QStringLiteral("1") : QStringLiteral("0"));
        p.setProcessEnvironment(env);
        // The English messages asserted, whatever the machine's language.
        p.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-cli")),
                QStringList{QStringLiteral("--lang"), QStringLiteral("gb")} + args);
        // A tool that never starts gives the default TRun: code -1 and empty output.
        if (!p.waitForStarted(20000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Command line for the two files writeInputs creates in dir, with fixed customer details and
    // pump serial 12345, which matches the serial in the file names.
    QStringList reportArgs(const QString& dir)
    {
        return {QStringLiteral("report"),
                QStringLiteral("--history"),
                dir + QStringLiteral("/History-KELMOR-12345-1-1.csv"),
                QStringLiteral("--test"),
                dir + QStringLiteral("/Test-KELMOR-12345-1-1.csv"),
                QStringLiteral("--name"),
                QStringLiteral("EHPAD Les Tilleuls"),
                QStringLiteral("--address"),
                QStringLiteral("3 place du Marché"),
                QStringLiteral("--cp"),
                QStringLiteral("69001"),
                QStringLiteral("--city"),
                QStringLiteral("Lyon"),
                QStringLiteral("--phone"),
                QStringLiteral("0400000000"),
                QStringLiteral("--mail"),
                QStringLiteral("accueil@example.invalid"),
                QStringLiteral("--pump-sn"),
                QStringLiteral("12345")};
    }

    // Creates dir and both inputs: a one-line semicolon history with CR LF, and a test result file
    // written by TKelmorTestFileStructure with only the software conformity field set. A failing
    // QVERIFY here returns only from this helper, so the calling slot goes on.
    void writeInputs(const QString& dir)
    {
        QDir().mkpath(dir);
        QFile h(dir + QStringLiteral("/History-KELMOR-12345-1-1.csv"));
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.write("1;2;3;4;5;6;7;8;9;0\r\n");
        TKelmorTestFileStructure result;
        result.softVersionTestConformity = QStringLiteral("1");
        QVERIFY(result.writeFile(dir + QStringLiteral("/Test-KELMOR-12345-1-1.csv")));
    }

private slots:
    // The stub must start first, because the installation file needs its port.
    void initTestCase()
    {
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FInstallation = TestSupport::dataDir() + QStringLiteral("/installation.ini");
        QFile f(FInstallation);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral("[BackOffice]\r\nProductionHost=http://127.0.0.1:%1\r\n[Security]\r\nScrambleKey=AZERTY\r\n")
                .arg(FStub.port())
                .toUtf8());
    }

    // Each malformed command line must exit with code 2: a login without a user, an endpoint that
    // is not HTTP, an option missing its value, and an unknown option.
    void badArguments()
    {
        QCOMPARE(cli({QStringLiteral("login")}).code, 2);
        QCOMPARE(cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo"),
                      QStringLiteral("--endpoint"), QStringLiteral("ftp://x")})
                     .code,
                 2);
        QCOMPARE(cli({QStringLiteral("report"), QStringLiteral("--history")}).code, 2);
        QCOMPARE(cli({QStringLiteral("send-pass"), QStringLiteral("--what")}).code, 2);
    }

    // A wrong password exits 1 with the server's refusal on stderr. The right one exits 0, shows
    // id 42 and authorised pump 12345, and stores the credentials. The offline run that follows
    // relies on those stored credentials to log in with the same id.
    void login()
    {
        const TRun refused = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo"),
                                  QStringLiteral("--password-stdin")},
                                 "wrong\n");
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QLatin1String("Identifiant ou mot de passe incorrect")), qPrintable(refused.err));

        const TRun ok = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo"),
                             QStringLiteral("--password-stdin")},
                            "brevion-demo\n");
        QCOMPARE(ok.code, 0);
        QVERIFY2(ok.out.contains(QLatin1String("logged in: demo (online, id 42)")), qPrintable(ok.out));
        QVERIFY(ok.out.contains(QLatin1String("authorised pumps: 12345")));

        const TRun offline = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo"),
                                  QStringLiteral("--password-stdin")},
                                 "brevion-demo\n", true);
        QCOMPARE(offline.code, 0);
        QVERIFY(offline.out.contains(QLatin1String("(offline, id 42)")));

        // The command-line tool writes the program's statistics file.
        QFile stats(TestSupport::dataDir() + QStringLiteral("/Kelmor/Data/Stats/stats.csv"));
        QVERIFY(stats.open(QIODevice::ReadOnly));
        const QByteArray lines = stats.readAll();
        // The offline login left the last line, so the file has to end with its NO NETWORK detail.
        QVERIFY(lines.contains(";CONNECTION;") && lines.contains(";NO NETWORK\r\n"));
    }

    // The same request three ways. Online it prints the stub's report address. Offline it is
    // queued: exit 1, "queued: " and the path. send-pass then exits 3 while offline; online, it
    // sends the queued request and deletes its file.
    void reportProducedQueuedAndSent()
    {
        const QString inputs = TestSupport::dataDir() + QStringLiteral("/inputs");
        writeInputs(inputs);
        const TRun produced = cli(reportArgs(inputs));
        QCOMPARE(produced.code, 0);
        QVERIFY2(produced.out.startsWith(FStub.base() + QStringLiteral("/reports/")),
                 qPrintable(produced.out + produced.err));

        const TRun queued = cli(reportArgs(inputs), QByteArray(), true);
        QCOMPARE(queued.code, 1);
        QVERIFY(queued.out.startsWith(QLatin1String("queued: ")));
        // mid(8) drops the eight characters of "queued: ", which leaves the path of the queued
        // file.
        const QString queuedFile = queued.out.mid(8).trimmed();
        QVERIFY(QFileInfo::exists(queuedFile));

        QCOMPARE(cli({QStringLiteral("send-pass")}, QByteArray(), true).code, 3); // no network
        const TRun pass = cli({QStringLiteral("send-pass")});
        QCOMPARE(pass.code, 0);
        QVERIFY2(pass.out.contains(QLatin1String("reports sent: 1")), qPrintable(pass.out + pass.err));
        QVERIFY(!QFileInfo::exists(queuedFile));
        // The stub's statistics page must hold a report generation line from one of these runs.
        QVERIFY(FStub.get(QStringLiteral("/stub/stats")).contains(";REPORT GENERATION;"));
    }
};

QTEST_GUILESS_MAIN(TestBackOfficeCli)
#include "tst_backoffice_cli.moc"
