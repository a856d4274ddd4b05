/*
 * Unit tests for the usage-statistics log. FormatStatLine builds "id;action;stamp[;detail]" lines,
 * and AddStat appends such lines to StatFileName() as Windows-1252 text, each ended by CR LF.
 * TakeStatFileForUpload moves the current file aside, and StatFilesAwaitingUpload keeps listing it
 * until it is deleted. init() wipes the stats directory before every test, so each test starts
 * with no file. When an append fails, AddStat throws TFileError, and the line it could not write
 * still reaches the file on the next successful append.
 */
#include "FileIo.h"
#include "Paths.h"
#include "TextCodec.h"
#include "UsageStats.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Decodes the file as Windows-1252 and splits it on CR LF. The final CR LF leaves an empty last
// item, which is dropped, so "a\r\nb\r\n" gives two lines. A file that cannot be opened gives an
// empty list.
QStringList fileLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = TextCodec::fromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestUsageStats : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no stats file or pending upload leaks from one test into
    // the next.
    void init() { QDir(GetStatsAppDataDirectory()).removeRecursively(); }

    void lineForms_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("line");
        const QDateTime when(QDate(2022, 1, 5), QTime(9, 3, 7));
        const QLocale fr(QLocale::French, QLocale::France);
        // The expected stamp uses the same locale's short date, so it never hard-codes one date
        // pattern; only the time part is fixed, as 24-hour HH:mm:ss.
        const QString frStamp = fr.toString(when.date(), QLocale::ShortFormat) + " 09:03:07";
        // An empty detail drops the fourth field entirely, leaving no trailing ';'.
        QTest::newRow("three fields") << "12"
                                      << "TEST"
                                      << "" << fr << "12;TEST;" + frStamp;
        QTest::newRow("four fields") << "12"
                                     << "CONNECTION"
                                     << "NO NETWORK" << fr << "12;CONNECTION;" + frStamp + ";NO NETWORK";
        QTest::newRow("negative id") << "-1"
                                     << "HISTORIC"
                                     << "" << fr << "-1;HISTORIC;" + frStamp;
        // CR and LF inside the detail each become a space, so the record stays on one line; the
        // ';' inside the detail is kept as is.
        QTest::newRow("line break in detail")
            << "5"
            << "BT OK"
            << "KELMOR-1\r\n9;TEST" << fr << "5;BT OK;" + frStamp + ";KELMOR-1  9;TEST";
    }
    void lineForms()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QString, detail);
        QFETCH(QLocale, locale);
        QFETCH(QString, line);
        const QDateTime when(QDate(2022, 1, 5), QTime(9, 3, 7));
        // The locale is passed in, so the expected line holds no matter which locale the test
        // machine uses.
        QCOMPARE(FormatStatLine(id, action, detail, when, locale), line);
        // The long time format keeps no time-zone text.
        QVERIFY(!FormatStatLine(id, action, detail, when, QLocale::c()).contains("UTC"));
    }

    void appendsAnsiLines()
    {
        // Both the int and QString id forms of AddStat are exercised; a negative id is written
        // with its sign.
        AddStat(12, "TEST", QString());
        AddStat(-1, "CONNECTION", "NO NETWORK");
        AddStat(QStringLiteral("7"), "BT OK", "Réseau");
        QFile f(StatFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // The accented detail is stored as a single Windows-1252 byte rather than as UTF-8.
        QVERIFY(bytes.contains(";R\xE9seau\r\n"));
        const QStringList lines = fileLines(StatFileName());
        QCOMPARE(lines.size(), 3);
        // Three fields when the detail is empty, four when it is not.
        QCOMPARE(lines[0].split(u';').size(), 3);
        QVERIFY(lines[0].startsWith("12;TEST;"));
        QCOMPARE(lines[1].split(u';').size(), 4);
        QVERIFY(lines[1].startsWith("-1;CONNECTION;"));
        QVERIFY(lines[2].startsWith("7;BT OK;"));
    }

    void senderTakesTheFile()
    {
        // Before any stat is added there is no file to take, so an empty name comes back.
        QCOMPARE(TakeStatFileForUpload(), QString());
        AddStat(1, "TEST", QString());
        AddStat(1, "TEST OK", QString());
        const QString taken = TakeStatFileForUpload();
        QVERIFY(!taken.isEmpty());
        // Taking the file moves it away, so the next AddStat starts a fresh file under the same
        // name.
        QVERIFY(!QFile::exists(StatFileName()));
        QCOMPARE(fileLines(taken).size(), 2);
        // The taken file keeps both lines and is the only one waiting to be uploaded.
        QCOMPARE(StatFilesAwaitingUpload(), QStringList{taken});

        AddStat(1, "REPORT GENERATION", QString());
        QCOMPARE(fileLines(StatFileName()).size(), 1);
        const QString second = TakeStatFileForUpload();
        // A second take gets a new name even while the first file is still waiting, so both stay
        // queued.
        QVERIFY(!second.isEmpty() && second != taken);
        QCOMPARE(StatFilesAwaitingUpload().size(), 2);
        // Only deleting a taken file removes it from the waiting list.
        QVERIFY(QFile::remove(taken));
        QCOMPARE(StatFilesAwaitingUpload(), QStringList{second});
    }

    void failedWriteRaisesAndLosesNothing()
    {
        // A folder in place of the file: the append fails.
        QVERIFY(QDir().mkpath(StatFileName()));
        // The line from the failed call is not dropped: after the folder is removed it appears in
        // the file ahead of the next call's line.
        QVERIFY_THROWS_EXCEPTION(TFileError, AddStat(3, "TEST", QString()));
        QVERIFY(QDir().rmdir(StatFileName()));
        AddStat(3, "TEST FAILED", QString());
        const QStringList lines = fileLines(StatFileName());
        // Both lines are present, in call order: the failed one first, then "TEST FAILED".
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("3;TEST;"));
        QVERIFY(lines[1].startsWith("3;TEST FAILED;"));
    }
};

QTEST_GUILESS_MAIN(TestUsageStats)
#include "tst_usagestats.moc"
