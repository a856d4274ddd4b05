/*
 * Integration tests for the decode command. Each run goes through runCli with French as the
 * default language, and standard output is split into lines, each parsed as a JSON object. The
 * tests check the sequence of kinds and the values decoded from a binary capture, and that every
 * --chunk size gives the same lines. They also check exact output from hex text and reading
 * standard input with a separate language folder. Every bad invocation must exit 2 with one error
 * line and no output.
 */
#include "CliRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Standard output split into lines, with the empty piece after the final newline dropped.
struct Run
{
    int exitCode = -1;
    QList<QByteArray> lines; // stdout, one per line
    QByteArray err;
};

Run runDecode(const QStringList& args, const QByteArray& input = QByteArray())
{
    TestSupport::TCliOptions options;
    options.input = input;
    // The tool's default language, whatever the machine's locale; a --lang in `args` wins.
    options.lang = QStringLiteral("fr");
    const TestSupport::TCliRun cli = TestSupport::runCli(QStringList{QStringLiteral("decode")} + args, options);
    Run run;
    run.exitCode = cli.exitCode;
    // "a\nb\n" splits into "a", "b" and ""; removing that last piece makes empty output give no
    // lines, which errors() relies on.
    run.lines = cli.rawOut.split('\n');
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    run.err = cli.rawErr;
    return run;
}

QString source(const char* relative)
{
    return TestSupport::sourcePath(QString::fromLatin1(relative));
}

QJsonObject object(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // Invalid JSON gives an empty object, which the callers treat as a failure.
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

} // namespace

class TestCliDecode : public QObject
{
    Q_OBJECT

private slots:
    void sampleCapture()
    {
        const Run run = runDecode({source("docs/samples/pump-capture.bin")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QStringList kinds;
        for (const QByteArray& line : run.lines) {
            const QJsonObject o = object(line);
            QVERIFY2(!o.isEmpty(), line.constData());
            kinds << o.value("kind").toString();
        }
        // Indexes 0–5 are monitor lines, 6 the header, 7–11 events, 12–13 monitor lines and 14 the
        // summary.
        QCOMPARE(kinds.join(u','), QStringLiteral("monitor,monitor,monitor,monitor,monitor,monitor,header,event,event,"
                                                  "event,event,event,monitor,monitor,summary"));
        const QJsonObject first = object(run.lines.first());
        QCOMPARE(first.value("nTimer").toInt(), 300);
        QCOMPARE(first.value("dPression").toDouble(), 24.5);
        const QJsonObject header = object(run.lines[6]);
        QCOMPARE(header.value("values").toArray().size(), 10);
        QCOMPARE(header.value("values").toArray().at(9).toInt(), 5);
        // Index 11 is the fifth and last event, whose count is 5.
        QCOMPARE(object(run.lines[11]).value("count").toInt(), 5);
        const QJsonObject summary = object(run.lines.last());
        QCOMPARE(summary.value("frames").toInt(), 23);
        QCOMPARE(summary.value("errors").toInt(), 1);
        QCOMPARE(summary.value("pending").toInt(), 9);

        // Block by block gives the same lines.
        for (const char* chunk : {"1", "7", "25"}) {
            const Run chunked =
                runDecode({QStringLiteral("--chunk"), QLatin1String(chunk), source("docs/samples/pump-capture.bin")});
            QCOMPARE(chunked.exitCode, 0);
            QCOMPARE(chunked.lines, run.lines);
        }
    }

    void hexText()
    {
        const Run run = runDecode({QStringLiteral("--hex"), source("tests/data/device/worked-frames.hex")});
        QCOMPARE(run.exitCode, 0);
        // One monitor frame, one event and the summary.
        QCOMPARE(run.lines.size(), 3);
        QCOMPARE(run.lines[0],
                 QByteArray(R"({"kind":"monitor","nTimer":120,"nSN":12345,"nMastressType":1,"nMastressSN":1234,)"
                            R"("dPression":50.0,"dpressureSet":30.0,"nAngle":30,"nMode":1,"nAlarm":0,"nPompe":1,)"
                            R"("nDistributeur":1,"mode":"Dynamique","alarm":"Aucune"})"));
        QCOMPARE(run.lines[1],
                 QByteArray(R"({"kind":"event","EventTime":1,"EventType":3,"EventValue":2,"usedTime":0,)"
                            R"("usedTimeSinceService":0,"logNumber":300,"eventId":"00012C09","count":1})"));
        QCOMPARE(run.lines[2], QByteArray(R"({"kind":"summary","frames":3,"errors":0,"pending":6})"));
    }

    void standardInputAndLanguage()
    {
        QFile file(source("tests/data/device/worked-frames.hex"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "-" reads the standard input; the language folder given replaces the default one, which
        // is where "No alarm" comes from.
        const Run run =
            runDecode({QStringLiteral("--hex"), QStringLiteral("--lang-dir"), source("tests/data/device/lang"),
                       QStringLiteral("--lang"), QStringLiteral("gb"), QStringLiteral("-")},
                      file.readAll());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject monitor = object(run.lines.first());
        QCOMPARE(monitor.value("mode").toString(), QStringLiteral("Dynamic"));
        QCOMPARE(monitor.value("alarm").toString(), QStringLiteral("No alarm"));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("missing file") << QStringList{TestSupport::dataDir() + "/no-such-capture.bin"} << QByteArray();
        QTest::newRow("folder") << QStringList{TestSupport::dataDir()} << QByteArray();
        // An odd number of hex digits, then a character that is not hex.
        QTest::newRow("odd hex") << QStringList{"--hex", "-"} << QByteArray("1B C0 7\n");
        QTest::newRow("not hex") << QStringList{"--hex", "-"} << QByteArray("1B C0 7G\n");
        // Exactly one input is required: none and two are both rejected.
        QTest::newRow("no file") << QStringList{"--hex"} << QByteArray();
        QTest::newRow("two files") << QStringList{"a", "b"} << QByteArray();
        // The chunk size must be a positive number.
        QTest::newRow("zero chunk") << QStringList{"--chunk", "0", "-"} << QByteArray();
        QTest::newRow("chunk not a number") << QStringList{"--chunk", "x", "-"} << QByteArray();
        QTest::newRow("unknown option") << QStringList{"--fast", "-"} << QByteArray();
        QTest::newRow("language folder without the language")
            << QStringList{"--lang-dir", TestSupport::dataDir(), "--lang", "gb", "-"} << QByteArray();
        QTest::newRow("unknown language")
            << QStringList{"--lang-dir", source("tests/data/device/lang"), "--lang", "xx", "-"} << QByteArray();
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        // The English prefix asserted, whatever the machine's language.
        const Run run = runDecode(QStringList{QStringLiteral("--lang"), QStringLiteral("gb")} + args, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.lines.isEmpty());
        // Exactly one line of error, with the English "decode: " prefix.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.startsWith("decode: "));
    }
};

QTEST_GUILESS_MAIN(TestCliDecode)
#include "tst_cli_decode.moc"
