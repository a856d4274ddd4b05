#include "CliRunner.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// brevion-cli as scripts and people use it: every command answers --help, the
// exit codes follow one table, and progress written to a pipe is plain lines.
class TstCliConventions : public QObject
{
    Q_OBJECT
private:
    using Run = TestSupport::TCliRun;

    std::unique_ptr<TVirtualPump> FPump;
    QTemporaryDir FDir;

    static QStringList commands()
    {
        return {"command", "counter", "decode", "devices", "firmware",  "history", "history-file", "login",
                "monitor", "params",  "report", "select",  "send-pass", "test",    "update-files", "versions"};
    }

    // Runs the tool with `env` added to the environment (NAME=VALUE) and standard
    // input closed; the test's event loop keeps running for the in-process pump.
    static Run cli(const QStringList& args, const QStringList& env = {})
    {
        TestSupport::TCliOptions options;
        for (const QString& pair : env)
            options.env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return TestSupport::runCli(args, options);
    }

    // A loopback port nobody listens on.
    static QString closedPort() { return QStringLiteral("tcp:127.0.0.1:%1").arg(TestSupport::closedPort()); }

    QString device() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(FPump->serverPort()); }

    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = FDir.filePath(name);
        TestSupport::writeText(path, content);
        return path;
    }

private slots:
    void init()
    {
        FPump = std::make_unique<TVirtualPump>();
        QVERIFY(FPump->listen());
    }
    void cleanup() { FPump.reset(); }

    void commandHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const QString& name : commands())
            QTest::newRow(qPrintable(name)) << name;
    }
    void commandHelp()
    {
        QFETCH(QString, command);
        const Run help = cli({command, QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("usage: brevion-cli %1").arg(command)), qPrintable(help.out));
        const QStringList lines = help.out.split(u'\n');
        QVERIFY2(lines.size() > 3 && lines.at(2).size() > 20, "no one-line description after the usage");
        QVERIFY(help.out.contains(QStringLiteral("\noptions:\n  ")));
        QVERIFY(help.out.contains(QStringLiteral("130")));
        QVERIFY(help.err.isEmpty());
        // The same from "help COMMAND" and from -h.
        QCOMPARE(cli({QStringLiteral("help"), command}).out, help.out);
        QCOMPARE(cli({command, QStringLiteral("-h")}).out, help.out);
    }

    void overview()
    {
        const Run run = cli({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        for (const QString& name : commands())
            QVERIFY2(run.out.contains(QStringLiteral("\n  %1 ").arg(name)), qPrintable(name));
        for (const char* text :
             {"tcp:", "serial:", "replay:", "(00:11:22:33:44:55)", "BREVION_DATA_DIR", "BREVION_INSTALLATION_FILE",
              "BREVION_TIME_SCALE", "BREVION_OFFLINE", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  130 "})
            QVERIFY2(run.out.contains(QLatin1String(text)), text);
        QCOMPARE(cli({QStringLiteral("help")}).out, run.out);
        // Without a command: the same text on stderr, as a usage error.
        const Run bare = cli({});
        QCOMPARE(bare.exitCode, 2);
        QCOMPARE(bare.err, run.out);
        QVERIFY(cli({QStringLiteral("--version")}).out.startsWith(QStringLiteral("brevion-cli ")));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // a part of standard error

        const QString nowhere = closedPort();
        const QString missing = FDir.filePath(QStringLiteral("missing/none.bin"));
        const QString emptyInstallation = file(QStringLiteral("empty-installation.ini"), "[BackOffice]\r\n");
        const QString noBackOffice = QStringLiteral("BREVION_INSTALLATION_FILE=") + emptyInstallation;

        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QStringList{} << 2 << "unknown command";
        QTest::newRow("help of an unknown command")
            << QStringList{"help", "frobnicate"} << QStringList{} << 2 << "unknown command";
        QTest::newRow("bad language") << QStringList{"--lang", "xx", "decode", "-"} << QStringList{} << 2 << "--lang";
        QTest::newRow("missing argument") << QStringList{"counter"} << QStringList{} << 2 << "usage:";
        for (const QStringList& args :
             {QStringList{"test", "--device", nowhere}, QStringList{"counter", "--device", nowhere, "USER_1", "3"},
              QStringList{"monitor", "--device", nowhere, "--seconds", "1"},
              QStringList{"command", "--device", nowhere, "1B", "--expect", "1B"},
              QStringList{"history", "--device", nowhere, "--out", FDir.filePath("h.csv")},
              QStringList{"params", "read", "--device", nowhere, "--nature", "mattress", "--file",
                          FDir.filePath("p.csv")}})
            QTest::newRow(qPrintable(args.first() + QStringLiteral(", pump unreachable")))
                << args << QStringList{} << 3 << "cannot connect";
        QTest::newRow("replay of a missing capture")
            << QStringList{"monitor", "--device", "replay:" + missing} << QStringList{} << 2 << "cannot read";
        QTest::newRow("decode of a missing file")
            << QStringList{"decode", missing} << QStringList{} << 2 << "cannot read";
        QTest::newRow("decode, history into a missing folder")
            << QStringList{"decode", "--save-history", missing,
                           TestSupport::sourcePath("docs/samples/pump-capture.bin")}
            << QStringList{} << 2 << "does not exist";
        QTest::newRow("send-pass, no back office configured")
            << QStringList{"send-pass"} << QStringList{noBackOffice} << 3 << "no back office is configured";
        QTest::newRow("send-pass, no network") << QStringList{"send-pass", "--endpoint", "http://127.0.0.1:9"}
                                               << QStringList{"BREVION_OFFLINE=1"} << 3 << "";
        QTest::newRow("login, empty standard input")
            << QStringList{"login", "--user", "demo", "--password-stdin"} << QStringList{} << 2 << "no password";
        QTest::newRow("select before any login")
            << QStringList{"select", "--simulate", "127.0.0.1:9"} << QStringList{} << 1 << "login";
        QTest::newRow("devices, no adapter")
            << QStringList{"devices"} << QStringList{"QT_LOGGING_RULES=qt.*=false"} << 3 << "bluetooth";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run run = cli(args, env);
        QVERIFY2(run.exitCode == code, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(message, Qt::CaseInsensitive), qPrintable(run.err));
    }

    void exitCodesWithPump()
    {
        QCOMPARE(cli({"counter", "--device", device(), "USER_2", "300"}).exitCode, 0);
        // A wrong answer is a refusal, and the message says what did come.
        const Run wrong = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A900"});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(QStringLiteral("the pump answered 1B C0 12 03 10 A8 00")), qPrintable(wrong.err));
    }

    void progressOnAPipe()
    {
        // Firmware goes to a pump in test mode, which streams no monitoring frames.
        FPump->enterTestMode();
        const QString good = file(QStringLiteral("good.hex"), "0003AABBCC0001DD\n");
        const Run run = cli({"firmware", "--device", device(), good});
        QCOMPARE(run.exitCode, 0);
        // A pipe gets whole lines, never a bar redrawn with carriage returns.
        QVERIFY2(!run.err.contains(u'\r'), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("firmware: 100%\n")), qPrintable(run.err));
        QVERIFY(!run.err.contains(u'#'));
    }

    void languages()
    {
        // The mode and alarm texts come from lang/ beside the program, in the language asked.
        const QByteArray hex = TestSupport::readText(TestSupport::sourcePath("tests/data/device/worked-frames.hex"));
        const QString input = file(QStringLiteral("frames.hex"), hex);
        const Run english = cli({"decode", "--hex", "--lang", "gb", input});
        QCOMPARE(english.exitCode, 0);
        QVERIFY2(english.out.contains(QStringLiteral("\"mode\":\"Dynamic\"")), qPrintable(english.out));
        const Run french = cli({"--lang", "fr", "decode", "--hex", input});
        QCOMPARE(french.exitCode, 0);
        QVERIFY2(french.out.contains(QStringLiteral("\"mode\":\"Dynamique\",\"alarm\":\"Aucune\"")),
                 qPrintable(french.out));
    }
};

QTEST_GUILESS_MAIN(TstCliConventions)
#include "tst_cli_conventions.moc"
