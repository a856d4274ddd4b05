/*
 * Integration tests that run the brevion-cli program as a child process against a stub back office
 * (FStub) served from this process and, for pump selection, a virtual pump. Most tests build a
 * temporary data folder and an installation file from the shipped template, then check exit codes
 * and the text on stdout and stderr. cli() wraps TestSupport::runCli and can prefix a setpriv
 * launcher so a command runs as another Unix account with only a chosen set of variables.
 * initTestCase must start FStub before any test that targets its port, and tests that change its
 * switches set them back to "{}" afterwards.
 */
#include "CliRunner.h"
#include "KelmorTestFileStructure.h"
#include "SelfUpdate.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// A workstation as the package installs it: the installation file as shipped
// with only what an administrator must fill in, and several technician accounts
// sharing the data folder.
class TestWorkstation : public QObject
{
    Q_OBJECT

    TStubServer FStub;

    using TRun = TestSupport::TCliRun;

    // brevion-cli with `env` added to the test's environment. The event loop keeps
    // running meanwhile (the virtual pump lives in this process). `user`, when
    // given, runs it as that Unix account.
    TRun cli(const QStringList& args, const QMap<QString, QString>& env, const QByteArray& input = QByteArray(),
             const QString& user = QString())
    {
        // The variables in env are handed to runCli in every case; the launcher built below is
        // added only when a user is named.
        TestSupport::TCliOptions options;
        options.env = env;
        options.input = input;
        // setpriv's --reset-env clears the environment, so the variables the child needs are
        // rebuilt here: the system environment overlaid with env, then filtered by envArgs and
        // passed back as NAME=value arguments to `env`.
        if (!user.isEmpty()) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            for (auto it = env.cbegin(); it != env.cend(); ++it)
                e.insert(it.key(), it.value());
            // Runs the child with real uid set to the account and gid set to the group users, with
            // that account's supplementary groups, a cleared environment, and then `env` restoring
            // the listed variables before the program starts.
            options.launcher = QStringList{QStringLiteral("setpriv"),       QStringLiteral("--reuid=") + user,
                                           QStringLiteral("--regid=users"), QStringLiteral("--init-groups"),
                                           QStringLiteral("--reset-env"),   QStringLiteral("env")} +
                               envArgs(e);
        }
        return TestSupport::runCli(args, options);
    }

    // Keeps only six named variables, in this fixed order, skipping any that are absent. Anything
    // else set in env is lost for runs under another account; for example, {"BREVION_OFFLINE":
    // "1"} yields the single argument "BREVION_OFFLINE=1".
    static QStringList envArgs(const QProcessEnvironment& e)
    {
        QStringList list;
        for (const char* name :
             {"BREVION_DATA_DIR", "BREVION_INSTALLATION_FILE", "BREVION_OFFLINE", "PATH", "BREVION_TIME_SCALE", "LANG"})
            if (e.contains(QString::fromLatin1(name)))
                list << QString::fromLatin1(name) + u'=' + e.value(QString::fromLatin1(name));
        return list;
    }

    // packaging/installation.ini exactly as shipped, with the production host and
    // the pairing PIN filled in (empty: left as shipped).
    QString shippedInstallation(const QString& folder, const QString& host, const QString& pin)
    {
        // Reads the template from the source tree rather than a copy, so a change to the shipped
        // file is tested as it is.
        QFile shipped(TestSupport::sourcePath(QStringLiteral("packaging/installation.ini")));
        if (!shipped.open(QIODevice::ReadOnly))
            return QString();
        QString text = QString::fromUtf8(shipped.readAll());
        // MultilineOption makes ^ and $ match at each line, so only the whole commented line
        // ";ProductionHost=..." is replaced; the regexes are static and compiled once.
        static const QRegularExpression hostLine(QStringLiteral("^;ProductionHost=.*$"),
                                                 QRegularExpression::MultilineOption);
        static const QRegularExpression pinLine(QStringLiteral("^;PairingPin=.*$"),
                                                QRegularExpression::MultilineOption);
        // An empty host leaves the line commented as shipped. A host that is given but has no
        // commented line to replace returns an empty path, so a changed template makes the
        // caller's check fail instead of writing a file without the host.
        if (!host.isEmpty()) {
            if (!text.contains(hostLine))
                return QString();
            text.replace(hostLine, QStringLiteral("ProductionHost=") + host);
        }
        if (!pin.isEmpty()) {
            if (!text.contains(pinLine))
                return QString();
            text.replace(pinLine, QStringLiteral("PairingPin=") + pin);
        }
        // Overwrites any earlier installation.ini in folder; the returned path is empty on every
        // failure above.
        const QString file = folder + QStringLiteral("/installation.ini");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(text.toUtf8());
        return file;
    }

    // Both streams together, so a failed check prints whatever the program said.
    static QString loginOut(const TRun& r) { return r.out + r.err; }

private slots:
    // Starting the stub here runs it on this process's event loop for the whole test case; the
    // error text explains a failed start.
    void initTestCase()
    {
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
    }

    // The first day of a technician on a new workstation: online login (id and
    // pumps kept), the pump chosen, the next login offline.
    void firstDay()
    {
        QTemporaryDir dir;
        const QString installation = shippedInstallation(
            dir.path(), QStringLiteral("http://127.0.0.1:%1").arg(FStub.port()), QStringLiteral("1234"));
        QVERIFY(!installation.isEmpty());
        const QMap<QString, QString> env = {{"BREVION_DATA_DIR", dir.path() + QStringLiteral("/data")},
                                            {"BREVION_INSTALLATION_FILE", installation},
                                            {"BREVION_OFFLINE", "0"}};
        // The password comes on stdin with a trailing newline. The stub is expected to answer with
        // id 42 and pump 12345, which later steps reuse.
        const TRun online = cli({"login", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n");
        QVERIFY2(online.exitCode == 0, qPrintable(loginOut(online)));
        QVERIFY2(online.out.contains(QLatin1String("logged in: demo (online, id 42)")), qPrintable(online.out));
        QVERIFY2(online.out.contains(QLatin1String("authorised pumps: 12345")), qPrintable(online.out));

        // Serial 12345 matches the pump the login reported as authorised; the pump listens on a
        // local port that select --simulate connects to.
        TVirtualPump::Settings s;
        s.serial = 12345;
        TVirtualPump pump(s);
        QVERIFY(pump.listen());
        const TRun select = cli({"select", "--simulate", QStringLiteral("127.0.0.1:%1").arg(pump.serverPort())}, env);
        QVERIFY2(select.exitCode == 0, qPrintable(loginOut(select)));
        // The selected pump is named from its serial, as KELMOR-12345, followed by more text.
        QVERIFY2(select.out.startsWith(QLatin1String("selected: KELMOR-12345 ")), qPrintable(select.out));

        // Same data folder, now offline: the id and pump list must come from what the online login
        // kept, not from the stub.
        QMap<QString, QString> offlineEnv = env;
        offlineEnv.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("1"));
        const TRun offline = cli({"login", "--user", "demo", "--password-stdin"}, offlineEnv, "brevion-demo\n");
        QVERIFY2(offline.exitCode == 0, qPrintable(loginOut(offline)));
        QVERIFY(offline.out.contains(QLatin1String("logged in: demo (offline, id 42)")));
        QVERIFY(offline.out.contains(QLatin1String("authorised pumps: 12345")));
    }

    // The package as installed names no back office: login says which file
    // lacks it, not "server unreachable".
    void noBackOfficeConfigured()
    {
        QTemporaryDir dir;
        // No host and no PIN: the file is the template unchanged.
        const QString installation = shippedInstallation(dir.path(), QString(), QString());
        QVERIFY(!installation.isEmpty());
        const TRun run = cli({"login", "--user", "demo", "--password-stdin"},
                             {{"BREVION_DATA_DIR", dir.path() + QStringLiteral("/data")},
                              {"BREVION_INSTALLATION_FILE", installation},
                              {"BREVION_OFFLINE", "0"}},
                             "brevion-demo\n");
        // Exit code 3, as in causeShown; the message must name the missing key and the
        // installation file's full path.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(QLatin1String("ProductionHost")) && run.err.contains(installation),
                 qPrintable(run.err));
    }

    // --version says whether this build can update itself.
    void versionSaysSelfUpdate()
    {
        // No extra variables; the expected text follows SelfUpdateEnabled() of this test build.
        const TRun run = cli({"--version"}, {});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(SelfUpdateEnabled()
                                      ? QLatin1String("self-update: on")
                                      : QLatin1String("self-update: off (built without a release key)")),
                 qPrintable(run.out));
    }

    // The cause of a failed call, in one short line.
    void causeShown_data()
    {
        // Each row gives the switches sent to the stub and a piece of text stderr must contain.
        QTest::addColumn<QByteArray>("switches");
        QTest::addColumn<QString>("cause");
        QTest::newRow("redirect") << QByteArray("{\"httpError\":302}") << "HTTP error 302";
        QTest::newRow("cut short") << QByteArray("{\"cutShort\":true}") << "Answer cut short (HTTP 200";
        // The JSON escapes make the stub send a real CR LF and tab inside the fault; the expected
        // text holds backslash sequences instead, so the program must print those characters
        // escaped, not raw.
        QTest::newRow("fault") << QByteArray("{\"fault\":\"base en maintenance\\r\\n12:00:00:000\\tforged\"}")
                               << "base en maintenance\\r\\n12:00:00:000\\tforged";
    }
    void causeShown()
    {
        QFETCH(QByteArray, switches);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString installation =
            shippedInstallation(dir.path(), QStringLiteral("http://127.0.0.1:%1").arg(FStub.port()), QString());
        // Switches are reset right after the two runs and before any check, because a failing
        // QCOMPARE returns at once and would leave the stub broken for later tests.
        FStub.setSwitches(switches);
        const QMap<QString, QString> env = {{"BREVION_DATA_DIR", dir.path() + QStringLiteral("/data")},
                                            {"BREVION_INSTALLATION_FILE", installation},
                                            {"BREVION_OFFLINE", "0"}};
        // Both commands reach the back office and must fail the same way: exit code 3 with the
        // cause in stderr.
        const TRun login = cli({"login", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n");
        const TRun update = cli({"update-files", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n");
        FStub.setSwitches("{}");
        QCOMPARE(login.exitCode, 3);
        QVERIFY2(login.err.contains(cause), qPrintable(login.err));
        QCOMPARE(update.exitCode, 3);
        QVERIFY2(update.err.contains(cause), qPrintable(update.err));
        // One line per message: nothing the server sent starts a line of its own.
        for (const QString& line : login.err.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QLatin1String("login: ")), qPrintable(line));
    }

    // A back-office call that lasts over two seconds says so, in plain lines on a
    // pipe; a quick one says nothing.
    void slowBackOfficeShowsItWaits()
    {
        // Online against the stub with no PIN filled in.
        QTemporaryDir dir;
        const QString installation =
            shippedInstallation(dir.path(), QStringLiteral("http://127.0.0.1:%1").arg(FStub.port()), QString());
        // Real time: the server's pause must not count ten times over against the time-outs.
        const QMap<QString, QString> env = {{"BREVION_DATA_DIR", dir.path() + QStringLiteral("/data")},
                                            {"BREVION_INSTALLATION_FILE", installation},
                                            {"BREVION_OFFLINE", "0"},
                                            {"BREVION_TIME_SCALE", "1"}};
        // A quick call first: it must succeed without any waiting notice.
        const TRun quick = cli({"login", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n");
        QCOMPARE(quick.exitCode, 0);
        QVERIFY2(!quick.err.contains(QLatin1String("waiting")), qPrintable(quick.err));
        // 2500 ms is past the two-second mark, so exactly the "(2 s)" notice is expected, ending
        // in a newline.
        FStub.setSwitches("{\"slowMs\":2500}");
        const TRun slow = cli({"login", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n");
        FStub.setSwitches("{}");
        QCOMPARE(slow.exitCode, 0);
        QVERIFY2(slow.err.contains(QLatin1String("login: waiting for the back office (2 s)\n")), qPrintable(slow.err));
        // No carriage return: on a pipe the notice is not redrawn in place.
        QVERIFY2(!slow.err.contains(u'\r'), qPrintable(slow.err));
    }

    // A file that does not load as a history or a test is refused before
    // anything is queued or sent.
    void reportChecksItsFiles()
    {
        // Offline, so any queued report would stay in Data/Wait rather than be sent.
        QTemporaryDir dir;
        const QString installation =
            shippedInstallation(dir.path(), QStringLiteral("http://127.0.0.1:%1").arg(FStub.port()), QString());
        const QString data = dir.path() + QStringLiteral("/data");
        const QMap<QString, QString> env = {
            {"BREVION_DATA_DIR", data}, {"BREVION_INSTALLATION_FILE", installation}, {"BREVION_OFFLINE", "1"}};
        // Named like a history but holding bytes that do not parse as one; it sits outside the
        // data folder so any copy there would show up.
        QFile garbage(dir.filePath(QStringLiteral("History-KELMOR-12345-1-1.csv")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x7f"
                      "ELF garbage\x01\x02\r\nnot;a;history\r\n");
        garbage.close();
        QFile test(dir.filePath(QStringLiteral("Test-KELMOR-12345-1-1.csv")));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.write("whatever\r\n");
        test.close();
        // The same client details as the working report in twoTechnicianAccounts, so only the
        // files differ.
        const QStringList args = {"report", "--history", garbage.fileName(), "--test", test.fileName(),
                                  "--name", "EHPAD",     "--address",        "1 rue",  "--phone",
                                  "0400",   "--mail",    "a@b.invalid"};
        const TRun run = cli(args, env);
        // Exit code 2 with the history named as the bad file; Wait stays empty and the history was
        // not copied into Data.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QLatin1String("is not a history")), qPrintable(run.err));
        QVERIFY(QDir(data + QStringLiteral("/Kelmor/Data/Wait")).entryList(QDir::Files).isEmpty());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Kelmor/Data/History-KELMOR-12345-1-1.csv")));
    }

    // Two real Unix accounts of the group share the data folder the package
    // makes (root:users 2775): the second logs in and queues a report after the
    // first created everything.
    void twoTechnicianAccounts()
    {
        // Creating accounts and switching uid need root; otherwise the test is skipped, not
        // failed.
        if (::geteuid() != 0)
            QSKIP("needs root to create two Unix accounts");
        if (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("useradd or setpriv missing");
        // The program must be reachable by the two accounts.
        for (QFileInfo f(TestSupport::cliPath()); f.absoluteFilePath() != u'/'; f = QFileInfo(f.absolutePath()))
            if (!(f.permissions() & QFileDevice::ExeOther))
                QSKIP("the build folder is not reachable by other accounts");

        // The process id makes account and folder names unique to this run.
        const QString suffix = QString::number(::getpid());
        const QStringList users = {QStringLiteral("brvta") + suffix, QStringLiteral("brvtb") + suffix};
        // The destructor deletes the accounts when the function returns, also on an early return
        // from a failed check; it is built before useradd so that accounts already created are
        // removed.
        struct TCleanup
        {
            QStringList users;
            ~TCleanup()
            {
                for (const QString& u : users)
                    QProcess::execute(QStringLiteral("userdel"), {u});
            }
        } cleanup{users};
        // No home folder, no own group, primary group users, and no login shell.
        for (const QString& u : users)
            QCOMPARE(QProcess::execute(QStringLiteral("useradd"), {"-M", "-N", "-g", "users", "-s", "/bin/false", u}),
                     0);

        // Under /tmp so both accounts can reach it; removed when the function returns.
        const QString root = QStringLiteral("/tmp/brevion-workstation-") + suffix;
        struct TRemove
        {
            QString path;
            ~TRemove() { QDir(path).removeRecursively(); }
        } remove{root};
        QVERIFY(QDir().mkpath(root + QStringLiteral("/data")));
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {"root:users", root + QStringLiteral("/data")}), 0);
        // The root is 0755 so the accounts can traverse it; data is 02775, group-writable with
        // setgid so new entries inherit the group users.
        QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/data")).constData(), 02775), 0);
        const QString installation =
            shippedInstallation(root, QStringLiteral("http://127.0.0.1:%1").arg(FStub.port()), QStringLiteral("1234"));
        QVERIFY(!installation.isEmpty());
        // World-readable so both accounts can read the installation file.
        QCOMPARE(::chmod(QFile::encodeName(installation).constData(), 0644), 0);
        const QMap<QString, QString> env = {{"BREVION_DATA_DIR", root + QStringLiteral("/data")},
                                            {"BREVION_INSTALLATION_FILE", installation},
                                            {"BREVION_OFFLINE", "0"}};

        // The first account creates the data tree; the second logs in as another back-office user,
        // expected with id 43.
        const TRun first = cli({"login", "--user", "demo", "--password-stdin"}, env, "brevion-demo\n", users[0]);
        QVERIFY2(first.exitCode == 0, qPrintable(loginOut(first)));
        const TRun second = cli({"login", "--user", "paul", "--password-stdin"}, env, "paul-pass\n", users[1]);
        QVERIFY2(second.exitCode == 0, qPrintable(loginOut(second)));
        QVERIFY(second.out.contains(QLatin1String("logged in: paul (online, id 43)")));

        // The second account queues a report in the folder the first created.
        const QString inputs = root + QStringLiteral("/inputs");
        QVERIFY(QDir().mkpath(inputs));
        QFile h(inputs + QStringLiteral("/History-KELMOR-12345-1-1.csv"));
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.write("1;2;3;4;5;6;7;8;9;0\r\n");
        h.close();
        QFile t(inputs + QStringLiteral("/Test-KELMOR-12345-1-1.csv"));
        // The test file comes from the project's own structure writer, so it loads as a valid
        // test, unlike the file in reportChecksItsFiles.
        QVERIFY(TKelmorTestFileStructure().writeFile(t.fileName()));
        QCOMPARE(::chmod(QFile::encodeName(h.fileName()).constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(t.fileName()).constData(), 0644), 0);
        // Inputs readable by others, since the second account must read them and is not their
        // owner.
        QCOMPARE(::chmod(QFile::encodeName(inputs).constData(), 0755), 0);
        QMap<QString, QString> offline = env;
        offline.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("1"));
        // Offline, the report is expected to be queued with exit code 1 and a "queued: " line.
        const TRun queued = cli({"report", "--history", h.fileName(), "--test", t.fileName(), "--name", "EHPAD",
                                 "--address", "1 rue", "--phone", "0400", "--mail", "a@b.invalid"},
                                offline, QByteArray(), users[1]);
        QVERIFY2(queued.exitCode == 1 && queued.out.startsWith(QLatin1String("queued: ")),
                 qPrintable(loginOut(queued)));

        // Every folder is group-writable and setgid; the settings file is not
        // world-readable.
        const QString kelmor = root + QStringLiteral("/data/Kelmor");
        // Each folder the program created must be group-writable and setgid, whichever account
        // made it.
        for (const QString& folder : {kelmor, kelmor + QStringLiteral("/Data"), kelmor + QStringLiteral("/Data/Wait"),
                                      kelmor + QStringLiteral("/Logs")}) {
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
            QVERIFY2((st.st_mode & S_IWGRP) && (st.st_mode & S_ISGID), qPrintable(folder));
        }
        struct stat settings = {};
        // The settings file must be group-writable with no permission for others.
        QCOMPARE(::stat(QFile::encodeName(kelmor + QStringLiteral("/brevion-connect.ini")).constData(), &settings), 0);
        QVERIFY(settings.st_mode & S_IWGRP);
        QCOMPARE(settings.st_mode & S_IRWXO, mode_t(0));

        // The service record the second account started is the first's too: it
        // reads the queued request, and its import (a write transaction) finds
        // the two files the report copied into the data folder already taken in.
        struct stat record = {};
        // The same rule holds for the record database the second account created.
        QCOMPARE(::stat(QFile::encodeName(kelmor + QStringLiteral("/records.sqlite")).constData(), &record), 0);
        QVERIFY(record.st_mode & S_IWGRP);
        QCOMPARE(record.st_mode & S_IRWXO, mode_t(0));
        // The first account must read the record written by the second: paul appears as a
        // tab-separated field.
        const TRun list = cli({"record", "list", "--pump", "12345"}, env, QByteArray(), users[0]);
        QVERIFY2(list.exitCode == 0 && list.out.contains(QLatin1String("\tpaul\t")), qPrintable(loginOut(list)));
        // Importing the same two input files must find both already taken in by the report, and
        // that write must succeed for the first account.
        const TRun imported = cli({"record", "import", "--folder", inputs}, env, QByteArray(), users[0]);
        QVERIFY2(imported.exitCode == 0 &&
                     imported.out.startsWith(QLatin1String("0 histories and 0 tests taken in, 2 already")),
                 qPrintable(loginOut(imported)));
    }
};

// A QCoreApplication without a GUI, whose event loop serves the stub and the virtual pump while
// the child processes run.
QTEST_GUILESS_MAIN(TestWorkstation)
#include "tst_workstation.moc"
