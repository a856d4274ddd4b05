/*
 * Integration tests that run the command-line tool as a child process and check conventions shared
 * by all its commands. These cover help text, one exit-code table, plain-line progress on a pipe,
 * how the message language is chosen and translated, and no core file while a password is awaited.
 * QTest calls init before each test, which starts a fresh virtual pump listening on loopback, and
 * cleanup after each test, which destroys it. Tests that change the pump first log a technician in
 * and choose the pump as device. Most runs go through cli(), a wrapper over TestSupport::runCli. A
 * few tests start QProcess directly because they need the child's pid or a copied binary. Two
 * tests only scan the source tree: one checks that Latin-1 literals stay ASCII, the other that
 * every text key is translated.
 */
#include "CliRunner.h"
#include "Technician.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <tuple>
#include <utility>

// brevion-cli as scripts and people use it: every command answers --help, the
// exit codes follow one table, and progress written to a pipe is plain lines.
class TstCliConventions : public QObject
{
    Q_OBJECT
private:
    using Run = TestSupport::TCliRun;

    // Rebuilt by init and destroyed by cleanup, so no pump state carries from one test to the
    // next; device() dereferences it and is only called from test bodies.
    std::unique_ptr<TVirtualPump> FPump;
    // One temporary folder for the object's whole life; file() writes into it and tests build
    // paths to missing files under it, and reusing a name overwrites the earlier file.
    QTemporaryDir FDir;

    // The commands both commandHelp and overview check; a command not listed here is covered by
    // neither.
    static QStringList commands()
    {
        return {"command", "counter", "decode", "devices", "firmware",  "history", "history-file", "login",   "monitor",
                "params",  "record",  "report", "select",  "send-pass", "test",    "update-files", "versions"};
    }

    // Runs the tool with `env` added to the environment (NAME=VALUE) and standard
    // input closed; the test's event loop keeps running for the in-process pump.
    // In English unless `english` is false (a --lang in `args` wins either way).
    static Run cli(const QStringList& args, const QStringList& env = {}, bool english = true)
    {
        TestSupport::TCliOptions options;
        // Each pair splits at its first '=': "QT_LOGGING_RULES=qt.*=false" gives the name
        // QT_LOGGING_RULES and the value "qt.*=false", and "LANGUAGE=" gives an empty value.
        for (const QString& pair : env)
            options.env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        // An empty language leaves the choice to the environment, which languageFromTheSystem
        // relies on.
        options.lang = english ? QStringLiteral("gb") : QString();
        return TestSupport::runCli(args, options);
    }

    // A loopback port nobody listens on.
    static QString closedPort() { return QStringLiteral("tcp:127.0.0.1:%1").arg(TestSupport::closedPort()); }

    // The address of the virtual pump's listening port, valid once init's listen has succeeded.
    QString device() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(FPump->serverPort()); }

    // Changes to the pump need its technician logged in, and the chosen device names it.
    void logInForThePump()
    {
        // Logs the technician in and records the virtual pump's address under the device name the
        // pump reports.
        TestSupport::logInTechnician(QStringLiteral("anne"), QStringLiteral("42"));
        TestSupport::chooseDevice(QStringLiteral("KELMOR-42"), device());
    }

    QString file(const QString& name, const QByteArray& content)
    {
        // Writes the content into the temporary folder and returns the full path, so the tool can
        // read it from any working directory.
        const QString path = FDir.filePath(name);
        TestSupport::writeText(path, content);
        return path;
    }

private slots:
    // A password in memory must never reach a core file: from its start the
    // tool writes none, whatever limit it inherited. Seen here while it waits for
    // the password on its standard input.
    void noCoreFileWhileAPasswordIsAwaited()
    {
#ifndef Q_OS_LINUX
        // The child's limits are read from /proc, which only Linux provides.
        QSKIP("reads /proc");
#else
        struct rlimit inherited = {};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &inherited), 0);
        // With a hard limit of zero the soft limit cannot be raised, so the child's zero could not
        // be told apart from the inherited one.
        if (inherited.rlim_max == 0)
            QSKIP("core files are already forbidden to this process");
        // The child inherits the widest limit this process may give.
        struct rlimit wide = inherited;
        // An unprivileged process may raise its soft limit up to the hard limit, so this gives the
        // child a non-zero limit to lower.
        wide.rlim_cur = wide.rlim_max;
        QCOMPARE(::setrlimit(RLIMIT_CORE, &wide), 0);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_DATA_DIR"), FDir.filePath(QStringLiteral("core-data")));
        env.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("1"));
        cli.setProcessEnvironment(env);
        cli.start(TestSupport::cliPath(), {"login", "--user", "demo", "--password-stdin"});
        const bool started = cli.waitForStarted(30000);
        ::setrlimit(RLIMIT_CORE, &inherited);
        QVERIFY(started);
        const QString limits = QStringLiteral("/proc/%1/limits").arg(cli.processId());
        auto coreLimit = [&] {
            QFile f(limits);
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("Max core file size"))
                    return QString::fromLatin1(line.mid(26).simplified());
            return QString();
        };
        // Still waiting for the password: the limit is read from the running process.
        QTRY_COMPARE_WITH_TIMEOUT(coreLimit(), QStringLiteral("0 0 bytes"), 20000);
        // Still running proves the limit was read while the tool waited on its standard input, not
        // after it exited.
        QCOMPARE(cli.state(), QProcess::Running);
        // Supplying a line and closing the channel ends the wait so the process can exit; its exit
        // code is not checked.
        cli.write("brevion-demo\n");
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(60000));
#endif
    }

    void init()
    {
        FPump = std::make_unique<TVirtualPump>();
        // A pump that cannot listen fails the test before its body runs.
        QVERIFY(FPump->listen());
    }
    void cleanup()
    {
        FPump.reset();
    }

    void commandHelp_data()
    {
        QTest::addColumn<QString>("command");
        // One row per command, named after it.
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
        // Index 2, the third line, must hold the one-line description, longer than 20 characters.
        QVERIFY2(lines.size() > 3 && lines.at(2).size() > 20, "no one-line description after the usage");
        QVERIFY(help.out.contains(QStringLiteral("\noptions:\n  ")));
        // Each command's help must mention the exit code 130 that the overview lists.
        QVERIFY(help.out.contains(QStringLiteral("130")));
        // Help goes to standard output only.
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
        // Address forms, environment variables, and each exit code at the start of an indented
        // line, e.g. "\n  130 ".
        for (const char* text :
             {"tcp:", "serial:", "replay:", "(00:11:22:33:44:55)", "BREVION_DATA_DIR", "BREVION_INSTALLATION_FILE",
              "BREVION_TIME_SCALE", "BREVION_OFFLINE", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  130 "})
            QVERIFY2(run.out.contains(QLatin1String(text)), text);
        // "help" with no command is the same as --help.
        QCOMPARE(cli({QStringLiteral("help")}).out, run.out);
        // Without a command: the same text on stderr, as a usage error.
        const Run bare = cli({});
        QCOMPARE(bare.exitCode, 2);
        // The overview text itself, only moved to standard error and with exit code 2.
        QCOMPARE(bare.err, run.out);
        QVERIFY(cli({QStringLiteral("--version")}).out.startsWith(QStringLiteral("brevion-cli ")));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // a part of standard error

        // Connecting to this port is refused, which every device command must report with exit
        // code 3.
        const QString nowhere = closedPort();
        // The folder "missing" is never created, so both the file and the folder are absent.
        const QString missing = FDir.filePath(QStringLiteral("missing/none.bin"));
        // An installation file whose [BackOffice] section is empty, given through
        // BREVION_INSTALLATION_FILE.
        const QString emptyInstallation = file(QStringLiteral("empty-installation.ini"), "[BackOffice]\r\n");
        const QString noBackOffice = QStringLiteral("BREVION_INSTALLATION_FILE=") + emptyInstallation;

        // Code 2 covers usage errors: unknown commands, bad options, missing arguments.
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QStringList{} << 2 << "unknown command";
        QTest::newRow("help of an unknown command")
            << QStringList{"help", "frobnicate"} << QStringList{} << 2 << "unknown command";
        QTest::newRow("bad language") << QStringList{"--lang", "xx", "decode", "-"} << QStringList{} << 2 << "--lang";
        QTest::newRow("missing argument") << QStringList{"counter"} << QStringList{} << 2 << "usage:";
        // Each row is named after its command, e.g. "counter, pump unreachable".
        for (const QStringList& args :
             {QStringList{"test", "--device", nowhere}, QStringList{"counter", "--device", nowhere, "USER_1", "3"},
              QStringList{"monitor", "--device", nowhere, "--seconds", "1"},
              QStringList{"command", "--device", nowhere, "1B", "--expect", "1B"},
              QStringList{"history", "--device", nowhere, "--out", FDir.filePath("h.csv")},
              QStringList{"params", "read", "--device", nowhere, "--nature", "mattress", "--file",
                          FDir.filePath("p.csv")}})
            QTest::newRow(qPrintable(args.first() + QStringLiteral(", pump unreachable")))
                << args << QStringList{} << 3 << "cannot connect";
        // An unreadable capture is a usage error (2), unlike an unreachable pump (3).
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
        // An empty message matches any standard error, so only the exit code is checked here.
        QTest::newRow("send-pass, no network") << QStringList{"send-pass", "--endpoint", "http://127.0.0.1:9"}
                                               << QStringList{"BREVION_OFFLINE=1"} << 3 << "";
        // cli() closes standard input, so the password read finds nothing.
        QTest::newRow("login, empty standard input")
            << QStringList{"login", "--user", "demo", "--password-stdin"} << QStringList{} << 2 << "no password";
        // Code 1: the tool ran but the request is refused, here for lack of a login.
        QTest::newRow("select before any login")
            << QStringList{"select", "--simulate", "127.0.0.1:9"} << QStringList{} << 1 << "login";
        // Expects a machine without a usable Bluetooth adapter; the logging rule turns off Qt's
        // own qt.* categories.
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
        // On failure the actual code and standard error are shown.
        QVERIFY2(run.exitCode == code, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
        // The message only has to appear somewhere in standard error, in any case.
        QVERIFY2(run.err.contains(message, Qt::CaseInsensitive), qPrintable(run.err));
    }

    void exitCodesWithPump()
    {
        logInForThePump();
        // A change the logged-in technician is allowed to make exits 0.
        QCOMPARE(cli({"counter", "--device", device(), "USER_2", "300"}).exitCode, 0);
        // A wrong answer is a refusal, and the message says what did come.
        const Run wrong = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A900"});
        // A mismatched answer exits 1, like other refusals.
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(QStringLiteral("the pump answered 1B C0 12 03 10 A8 00")), qPrintable(wrong.err));
    }

    void progressOnAPipe()
    {
        // Firmware goes to a pump in test mode, which streams no monitoring frames.
        logInForThePump();
        FPump->enterTestMode();
        // A one-line hex image, small enough for the transfer to finish quickly.
        const QString good = file(QStringLiteral("good.hex"), "0003AABBCC0001DD\n");
        const Run run = cli({"firmware", "--device", device(), good});
        QCOMPARE(run.exitCode, 0);
        // A pipe gets whole lines, never a bar redrawn with carriage returns.
        QVERIFY2(!run.err.contains(u'\r'), qPrintable(run.err));
        // The final progress step is a whole line ending in a newline.
        QVERIFY2(run.err.contains(QStringLiteral("firmware: 100%\n")), qPrintable(run.err));
        // No bar characters either.
        QVERIFY(!run.err.contains(u'#'));
    }

    // The same failing command in each language: the whole message in that language,
    // the tool's words and the core's alike, with the plural the count asks for.
    void oneLanguagePerMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // the whole of standard error; %1 the file or address

        // One and two values, where the header needs ten, check both the singular and the plural
        // form of the count.
        const QString one = file(QStringLiteral("one-value.csv"), "12.5\r\n");
        const QString two = file(QStringLiteral("two-values.csv"), "12.5;3\r\n");
        const QString nowhere = closedPort();
        const QString port = nowhere.section(u':', 2);
        // One entry per language: the full expected standard error of each failing case, with %1
        // and %2 filled in per row.
        const struct
        {
            const char* language;
            const char* one;
            const char* two;
            const char* usage;
            const char* refused;
        } cases[] = {
            {"fr", "history-file : En-tête d'historique incomplet : 1 valeur au lieu de 10 (%1)\n",
             "history-file : En-tête d'historique incomplet : 2 valeurs au lieu de 10 (%1)\n",
             "counter : un compteur USER_1 à USER_4 et une valeur sont obligatoires ; usage : brevion-cli counter "
             "--device ADDRESS USER_1|USER_2|USER_3|USER_4 VALUE\n",
             "counter : connexion impossible à %1 : TCP 127.0.0.1:%2 : Connexion refusée\n"},
            {"gb", "history-file: Incomplete history header: 1 value instead of 10 (%1)\n",
             "history-file: Incomplete history header: 2 values instead of 10 (%1)\n",
             "counter: a counter USER_1 to USER_4 and a value are required; usage: brevion-cli counter "
             "--device ADDRESS USER_1|USER_2|USER_3|USER_4 VALUE\n",
             "counter: cannot connect to %1: TCP 127.0.0.1:%2: Connection refused\n"},
            {"de", "history-file: Unvollständiger Historienkopf: 1 Wert statt 10 (%1)\n",
             "history-file: Unvollständiger Historienkopf: 2 Werte statt 10 (%1)\n",
             "counter: ein Zähler USER_1 bis USER_4 und ein Wert sind erforderlich; Aufruf: brevion-cli counter "
             "--device ADDRESS USER_1|USER_2|USER_3|USER_4 VALUE\n",
             "counter: keine Verbindung zu %1: TCP 127.0.0.1:%2: Verbindung abgelehnt\n"},
            {"es", "history-file: Cabecera de historial incompleta: 1 valor en lugar de 10 (%1)\n",
             "history-file: Cabecera de historial incompleta: 2 valores en lugar de 10 (%1)\n",
             "counter: se necesitan un contador USER_1 a USER_4 y un valor; uso: brevion-cli counter "
             "--device ADDRESS USER_1|USER_2|USER_3|USER_4 VALUE\n",
             "counter: no se puede conectar con %1: TCP 127.0.0.1:%2: Conexión rechazada\n"},
        };
        // Four rows per language, sixteen in all.
        for (const auto& c : cases) {
            const QString code = QLatin1String(c.language);
            QTest::addRow("%s, history header, one value", c.language)
                << code << QStringList{"history-file", "check", one} << QString::fromUtf8(c.one).arg(one);
            QTest::addRow("%s, history header, two values", c.language)
                << code << QStringList{"history-file", "check", two} << QString::fromUtf8(c.two).arg(two);
            QTest::addRow("%s, usage", c.language)
                << code << QStringList{"counter", "--device", nowhere} << QString::fromUtf8(c.usage);
            QTest::addRow("%s, pump unreachable", c.language)
                << code << QStringList{"counter", "--device", nowhere, "USER_1", "3"}
                << QString::fromUtf8(c.refused).arg(nowhere, port);
        }
    }
    void oneLanguagePerMessage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // cli() also asks for English, but the --lang given here comes first and wins.
        const Run run = cli(QStringList{QStringLiteral("--lang"), language} + args);
        // The rows mix usage errors and unreachable pumps, so both codes are accepted.
        QVERIFY(run.exitCode == 2 || run.exitCode == 3);
        // The whole of standard error, byte for byte after decoding, not just a part.
        QCOMPARE(run.err, message);
    }

    // brevion-cli copied alone, without lang/ beside it: the built-in English
    // texts, the same as the English language file's, never a key; a partial
    // language file gives its own texts and the built-in ones for the rest.
    void withoutItsLanguageFiles()
    {
        // Two copies of the binary: one with no lang/ folder at all, one with a French folder
        // holding only two keys.
        QTemporaryDir alone;
        QTemporaryDir partial;
        for (QTemporaryDir* dir : {&alone, &partial})
            QVERIFY(QFile::copy(TestSupport::cliPath(), dir->filePath(QStringLiteral("brevion-cli"))));
        // Only the Prefix key, in the same "%1 : %2" layout the French messages use.
        TestSupport::writeText(partial.filePath(QStringLiteral("lang/fr/cli.ini")), "[CLI]\r\nPrefix=%1 : %2\r\n");
        TestSupport::writeText(partial.filePath(QStringLiteral("lang/fr/misc.ini")),
                               "[MESSAGE]\r\nStrMode1=Dynamique\r\n");
        // Runs the copied binary from its own folder with no added language or environment; gives
        // -1 if it has not finished within 60 seconds, and stdout followed by stderr.
        const auto runIn = [](const QTemporaryDir& dir, const QStringList& args) {
            QProcess process;
            process.start(dir.filePath(QStringLiteral("brevion-cli")), args);
            process.closeWriteChannel();
            const bool ended = process.waitForFinished(60000);
            return std::make_pair(ended ? process.exitCode() : -1,
                                  QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()));
        };
        // The sample frames copied into the temporary folder so both copies read the same file.
        const QString frames =
            file(QStringLiteral("alone.hex"),
                 TestSupport::readText(TestSupport::sourcePath("tests/data/device/worked-frames.hex")));
        const QString missing = FDir.filePath(QStringLiteral("no-such-capture.bin"));

        for (const QStringList& args :
             {QStringList{"--help"}, QStringList{"decode", "--help"}, QStringList{"decode", missing},
              QStringList{"decode", "--hex", frames}, QStringList{"firmware", "--check", missing}}) {
            const Run english = cli(args);
            // German was asked for but no language file exists, so the output must equal the
            // normal build's English output.
            const auto [code, text] = runIn(alone, QStringList{"--lang", "de"} + args);
            QCOMPARE(code, english.exitCode);
            // Same order as runIn joins them: standard output, then standard error.
            QCOMPARE(text, english.out + english.err);
            // A key name in the output would mean a missing text printed its key instead of the
            // built-in English.
            QVERIFY2(!text.contains(QLatin1String("Prefix")) && !text.contains(QLatin1String("Overview")),
                     qPrintable(text));
        }

        // Per key: the partial French file's prefix, the built-in English for the rest.
        const Run english = cli({"decode", missing});
        // The English prefix is 8 characters long, which the slice below relies on.
        QVERIFY(english.err.startsWith(QLatin1String("decode: ")));
        auto [code, text] = runIn(partial, {"--lang", "fr", "decode", missing});
        QCOMPARE(code, 2);
        // Only the prefix is French; the rest of the message, from character 8 on, stays built-in
        // English.
        QCOMPARE(text, QStringLiteral("decode : ") + english.err.mid(8));
        std::tie(code, text) = runIn(partial, {"--lang", "fr", "decode", "--hex", frames});
        QCOMPARE(code, 0);
        // The mode comes from the partial misc.ini, while the alarm, absent there, falls back to
        // the English "None".
        QVERIFY2(text.contains(QLatin1String("\"mode\":\"Dynamique\",\"alarm\":\"None\"")), qPrintable(text));
    }

    // A message and its cause on one line, joined by a dash: byte for byte the
    // UTF-8 of each language, no character decoded twice on the way.
    void messageAndItsCause_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line"); // %1 the back office's port

        // The message and its cause are joined by " — ", a character that takes several bytes in
        // UTF-8, so a double decoding would change the bytes.
        QTest::newRow("fr") << "fr"
                            << "login : Le serveur est injoignable et cet identifiant n'est pas connu sur ce poste : "
                               "une première connexion en ligne est nécessaire. — Connexion refusée : "
                               "http://127.0.0.1:%1/scripts/ws/kelmor.php";
        QTest::newRow("gb") << "gb"
                            << "login: The server cannot be reached and this login is not known on this computer: "
                               "a first online login is required. — Connection refused: "
                               "http://127.0.0.1:%1/scripts/ws/kelmor.php";
        QTest::newRow("de") << "de"
                            << "login: Der Server ist nicht erreichbar und dieser Benutzername ist auf diesem Rechner "
                               "unbekannt: Eine erste Online-Anmeldung ist erforderlich. — Verbindung abgelehnt: "
                               "http://127.0.0.1:%1/scripts/ws/kelmor.php";
        QTest::newRow("es") << "es"
                            << "login: No se puede acceder al servidor y este usuario no se conoce en este equipo: "
                               "es necesario un primer inicio de sesión en línea. — Conexión rechazada: "
                               "http://127.0.0.1:%1/scripts/ws/kelmor.php";
    }
    void messageAndItsCause()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        const quint16 port = TestSupport::closedPort();
        // A zero port would mean no free port was found.
        QVERIFY(port != 0);
        TestSupport::TCliOptions options;
        options.lang = language;
        // The password fed on standard input, as --password-stdin asks.
        options.input = "secret\n";
        // Offline mode off, so login really tries the unreachable back office.
        options.env.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("0"));
        const Run run = TestSupport::runCli({"login", "--user", "nobody-here", "--password-stdin", "--endpoint",
                                             QStringLiteral("http://127.0.0.1:%1").arg(port)},
                                            options);
        QCOMPARE(run.exitCode, 3);
        // The first line of the raw bytes must equal the UTF-8 of the expected text with the port
        // filled in.
        QCOMPARE(run.rawErr.left(run.rawErr.indexOf('\n')), line.arg(port).toUtf8());
    }

    // A text outside ASCII read as Latin-1 comes out garbled (UTF-8 sources): the
    // Latin-1 types only ever hold ASCII in the sources (\x27 is the single quote).
    void noTextOutsideAsciiThroughLatin1()
    {
        // Group 1 is the first quoted argument, double or single, of a Latin-1 constructor or
        // fromLatin1; group 2 is a string literal with the _L1 suffix. Backslash escapes, such as
        // the escaped quote in '\'', are skipped over.
        const QRegularExpression latin1(QStringLiteral(
            R"re((?:QLatin1String|QLatin1StringView|QLatin1Char|QLatin1Literal|fromLatin1)\s*\(\s*("(?:[^"\\]|\\.)*"|\x27(?:[^\x27\\]|\\.)*\x27)|("(?:[^"\\]|\\.)*")_L1\b)re"));
        QStringList offenders;
        int files = 0;
        QDirIterator it(TestSupport::sourcePath(QStringLiteral("src")),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            const QString text = QString::fromUtf8(TestSupport::readText(path));
            for (auto m = latin1.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                // Only one of the two groups matches, so joining them gives the literal.
                const QString literal = found.captured(1) + found.captured(2);
                // The file is read as UTF-8, so an escape such as "\xe9" written in ASCII is not
                // flagged; only raw non-ASCII characters are.
                if (std::any_of(literal.cbegin(), literal.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
                    offenders << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), found.captured(0));
            }
        }
        // Fewer than 101 files means the source path was wrong, so an empty pass is not taken as
        // success.
        QVERIFY2(files > 100, "the sources were not found");
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
    }

    // Without --lang the message language of the system, French when it is none of the four.
    void languageFromTheSystem_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("overview");
        // Sets LC_ALL and LANG to the name and leaves LANGUAGE and LC_MESSAGES empty.
        const auto locale = [](const QString& name) {
            return QStringList{"LANGUAGE=", "LC_ALL=" + name, "LC_MESSAGES=", "LANG=" + name};
        };
        // C and Italian are none of the four languages, so both fall back to French.
        QTest::newRow("C") << locale("C") << "counter : un compteur"
                           << "Brevion Connect sans fenêtre";
        QTest::newRow("German") << locale("de_DE.UTF-8") << "counter: ein Zähler"
                                << "Brevion Connect ohne Fenster";
        QTest::newRow("Spanish") << locale("es_ES.UTF-8") << "counter: se necesitan"
                                 << "Brevion Connect sin ventana";
        QTest::newRow("English") << locale("en_GB.UTF-8") << "counter: a counter"
                                 << "the headless side of Brevion Connect";
        QTest::newRow("Italian") << locale("it_IT.UTF-8") << "counter : un compteur"
                                 << "Brevion Connect sans fenêtre";
        // LC_MESSAGES chooses German even though LANG is French.
        QTest::newRow("messages in German")
            << QStringList{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=de_DE.UTF-8", "LANG=fr_FR.UTF-8"}
            << "counter: ein Zähler"
            << "Brevion Connect ohne Fenster";
        // LANGUAGE is a list: Italian is skipped and Spanish, the next entry, is taken, whatever
        // LANG says.
        QTest::newRow("Italian, then Spanish")
            << QStringList{"LANGUAGE=it:es", "LC_ALL=", "LC_MESSAGES=", "LANG=it_IT.UTF-8"} << "counter: se necesitan"
            << "Brevion Connect sin ventana";
    }
    void languageFromTheSystem()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, start);
        QFETCH(QString, overview);
        // No --lang is passed, and counter without a counter and a value is a usage error.
        const Run run = cli({"counter", "--device", closedPort()}, env, false);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(start), qPrintable(run.err));
        const Run help = cli({"--help"}, env, false);
        // The first line of the overview must end with the language's description of the tool.
        QVERIFY2(help.out.section(u'\n', 0, 0).endsWith(overview), qPrintable(help.out));
    }

    // Every text key the tool's sources name stands in the four languages.
    void everyTextOfTheToolIsTranslated()
    {
        QSet<QString> keys;
        // The key is the first string argument of a call to T.
        const QRegularExpression call(QStringLiteral(R"re(\bT\(\s*"([A-Za-z]+)")re"));
        // Any quoted CamelCase word of two or more capitalised parts not starting with Str:
        // "UsageCounter" matches, while "Dynamic" and "StrMode1" do not.
        const QRegularExpression named(QStringLiteral(R"re("((?!Str)[A-Z][a-z]+(?:[A-Z][a-z0-9]*)+)")re"));
        // Only the top folder of src/cli, with no subfolders.
        QDirIterator it(TestSupport::sourcePath(QStringLiteral("src/cli")), {QStringLiteral("*.cpp")}, QDir::Files);
        while (it.hasNext()) {
            const QString text = QString::fromUtf8(TestSupport::readText(it.next()));
            for (const QRegularExpression* expression : {&call, &named})
                for (auto m = expression->globalMatch(text); m.hasNext();)
                    keys.insert(m.next().captured(1));
        }
        // Fewer than 151 keys means the sources were not found, so the check below would pass on
        // nothing.
        QVERIFY2(keys.size() > 150, "the tool's text keys were not found");
        for (const char* code : {"fr", "gb", "de", "es"}) {
            const QString path = TestSupport::sourcePath(QStringLiteral("lang/%1/cli.ini").arg(QLatin1String(code)));
            QSet<QString> present;
            // True while the last section header seen was [CLI]; a key counts only with a
            // non-empty value, so "Key=" counts as missing.
            bool inSection = false;
            for (const QString& line : QString::fromUtf8(TestSupport::readText(path)).split(u'\n')) {
                const QString trimmed = line.trimmed();
                if (trimmed.startsWith(u'['))
                    inSection = trimmed == QLatin1String("[CLI]");
                else if (inSection && trimmed.indexOf(u'=') > 0 && trimmed.section(u'=', 1).size() > 0)
                    present.insert(trimmed.section(u'=', 0, 0));
            }
            for (const QString& key : std::as_const(keys))
                QVERIFY2(present.contains(key), qPrintable(QStringLiteral("%1/cli.ini [CLI] %2").arg(code, key)));
        }
    }

    void languages()
    {
        // The mode and alarm texts come from lang/ beside the program, in the language asked.
        const QByteArray hex = TestSupport::readText(TestSupport::sourcePath("tests/data/device/worked-frames.hex"));
        const QString input = file(QStringLiteral("frames.hex"), hex);
        // --lang after the command works as well as before it.
        const Run english = cli({"decode", "--hex", "--lang", "gb", input});
        QCOMPARE(english.exitCode, 0);
        QVERIFY2(english.out.contains(QStringLiteral("\"mode\":\"Dynamic\"")), qPrintable(english.out));
        const Run french = cli({"--lang", "fr", "decode", "--hex", input});
        QCOMPARE(french.exitCode, 0);
        // The alarm is translated too: "Aucune" in French.
        QVERIFY2(french.out.contains(QStringLiteral("\"mode\":\"Dynamique\",\"alarm\":\"Aucune\"")),
                 qPrintable(french.out));
    }
};

QTEST_GUILESS_MAIN(TstCliConventions)
#include "tst_cli_conventions.moc"
