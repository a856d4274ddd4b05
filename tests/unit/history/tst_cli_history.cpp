// The history commands of brevion-cli, run as a technician would.
#include "CliRunner.h"
#include "KelmorFrames.h"
#include "KelmorHistory.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = TestSupport::TCliRun;
using TestSupport::runCli;

// Builds a capture as raw frames: one history counter frame per entry of counters, indexed from 0,
// then `events` history event frames whose ids run 1, 2, 3… and whose values run from firstValue
// upward, so events 3 and firstValue 40 give values 40, 41 and 42.
QByteArray upload(const QList<uint16_t>& counters, int events, uint8_t firstValue)
{
    QByteArray bytes;
    for (int i = 0; i < counters.size(); ++i)
        bytes += KelmorFrames::historyCounter(uint8_t(i), counters[i]);
    for (int i = 0; i < events; ++i)
        bytes += KelmorFrames::historyEvent(KelmorFrames::eventId(9, uint16_t(i + 1), 0), 4, uint8_t(firstValue + i));
    return bytes;
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // A failed QVERIFY marks the test failed but returns only from this helper, so the calling
    // test keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Each test runs the command line through runCli and judges it only by exit code, standard output
// and standard error; FDir lives as long as the test object, so every test uses its own file names
// in it.
class TestCliHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    // In the first two uploads the last counter equals the number of events that follow (2 and 3);
    // the third claims 4 but carries 1, so only the second may be saved.
    void saveHistoryKeepsTheLastCompleteUpload()
    {
        QVERIFY(FDir.isValid());
        const QString capture = FDir.filePath("capture.bin");
        // A complete upload of 2 events, another of 3 events, then one cut short.
        writeFile(capture, upload({100, 50, 10, 0, 0, 0, 0, 0, 0, 2}, 2, 1) +
                               upload({200, 60, 20, 0, 0, 0, 0, 0, 0, 3}, 3, 40) +
                               upload({300, 70, 30, 0, 0, 0, 0, 0, 0, 4}, 1, 90));
        const QString saved = FDir.filePath("saved.csv");
        const Run run = runCli({"decode", "--save-history", saved, capture});
        QCOMPARE(run.exitCode, 0);

        THistoryList events;
        THistoryHeader header{};
        LoadHistory(saved, events, header);
        // The first counter of the second upload (200) and its event values 40 to 42 show that the
        // later, cut-short upload did not replace it.
        QCOMPARE(double(header[0]), 200.0);
        QCOMPARE(double(header[9]), 3.0);
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].EventValue, 40);
        QCOMPARE(events[2].EventValue, 42);
    }

    void saveHistoryWithoutCompleteUpload()
    {
        const QString capture = FDir.filePath("partial.bin");
        // This lone upload claims 5 events but carries 2, so the capture holds no complete upload
        // at all.
        writeFile(capture, upload({1, 2, 3, 0, 0, 0, 0, 0, 0, 5}, 2, 1));
        const QString saved = FDir.filePath("none.csv");
        const Run run = runCli({"decode", "--save-history", saved, capture});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("no complete history upload"));
        // The failure must leave no file behind, not even an empty one.
        QVERIFY(!QFile::exists(saved));
        // A missing file name is a usage error (exit 2), kept apart from exit 1 for a capture that
        // decodes but has nothing to save.
        QCOMPARE(runCli({"decode", "--save-history"}).exitCode, 2);
    }

    void checkPrintsHeaderEventsAndSkippedLines()
    {
        const QString file = FDir.filePath("check.csv");
        // The third line has five fields instead of seven, so it is skipped, while the two
        // seven-field lines count as events.
        writeFile(file, "1234;10;5;0;0;0;0;0;0;3\r\n"
                        "0;100;0000000A;1;x;1;y\r\n"
                        "1;100;0000000B;1;x\r\n"
                        "2;200;0000000C;4;x;7;7\r\n");
        // The C locale fixes the decimal separator used to read and print the header.
        const Run run = runCli({"history-file", "check", "--locale", "C", file});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("header: 1234;10;5;0;0;0;0;0;0;3"));
        QVERIFY(run.out.contains("events: 2\n"));
        QVERIFY(run.out.contains("skipped lines: 1\n"));
        QVERIFY(run.err.contains("line 2 skipped"));
    }

    // BAD_HEADER is a token, replaced in the test body by the path of a file whose header has only
    // three fields; every row expects exit code 2 and some text on standard error.
    void checkRefusesWhatCannotLoad_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("missing file") << QStringList{"history-file", "check", "/nonexistent/h.csv"};
        QTest::newRow("no file") << QStringList{"history-file", "check"};
        QTest::newRow("unknown action") << QStringList{"history-file", "repair", "x.csv"};
        QTest::newRow("bad header") << QStringList{"history-file", "check", "BAD_HEADER"};
    }
    void checkRefusesWhatCannotLoad()
    {
        QFETCH(QStringList, args);
        const QString bad = FDir.filePath("bad-header.csv");
        // Written again for each row; only the bad header row refers to it.
        writeFile(bad, "1;2;3\r\n");
        args.replaceInStrings("BAD_HEADER", bad);
        const Run run = runCli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
    }

    // A file far larger than any history is refused at once, by its size, with a
    // short message that quotes none of it.
    void checkRefusesAHugeFile()
    {
        const QString huge = FDir.filePath("huge.csv");
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1234;10;5;0;0;0;0;0;0;3\r\n");
        // Only the first 25 bytes are a readable header and the rest reads as zeros, so only the
        // size check can refuse this 2^30-byte file.
        QVERIFY(file.resize(qint64(1) << 30)); // sparse: costs no disk
        file.close();
        const Run run = runCli({"history-file", "check", huge});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("File too large") && run.err.contains("bytes, at most"), qPrintable(run.err));
        // The 300-character bound holds only if none of the 1 GiB of content is echoed.
        QVERIFY(run.err.size() < 300);
    }
};

QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
