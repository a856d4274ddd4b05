/*
 * Exercises the history CSV code: the texts given to event types and values, the lines built from
 * a list, saving and loading in ANSI with locale-dependent decimals, skipping of unreadable event
 * lines through a callback, refusal of bad headers and missing files, and history file names that
 * never overwrite one another. initTestCase must run first, as it loads the French catalogue that
 * the expected texts come from and creates the global KelmorSettings whose default name goes into
 * every file name. All tests write into the one temporary directory FDir.
 */
#include "FileIo.h"
#include "KelmorHistory.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

// Copies at most 8 bytes of id and writes no terminator, so an id longer than 8 characters is cut
// and bytes past a shorter one keep the default of THistoryTrame.
THistoryTrame makeEvent(int time, const char* id, int type, int value)
{
    THistoryTrame e;
    e.EventTime = time;
    e.EventType = type;
    e.EventValue = value;
    std::memcpy(e.eventId.data(), id, std::min<size_t>(std::strlen(id), 8));
    return e;
}

QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    // A file that cannot be opened reads as empty, so its absence shows up in the comparison that
    // follows.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// French formats decimals with a comma, which the round trip checks as "12,5".
const QLocale kFrench(QLocale::French, QLocale::France);

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Loads the French catalogue that translatedTextsAreNotEmpty and the ANSI bytes in
        // saveAndLoadRoundTrip expect.
        MiscCatalog::load(TestSupport::sourcePath("lang/fr/misc.ini"));
        // Sets the global settings object that fileNamesNeverCollide later gives a default name.
        KelmorSettings = new TKelmorSettings(FDir.filePath("settings.ini"));
    }

    void valueTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Only the low byte selects the text: 0x0101 gives mode 1 and 0x0205 gives alarm 5, so the
        // high byte is ignored.
        QTest::newRow("mode, low byte") << 1 << 0x0101 << ModeStr(TMode::Dynamic);
        QTest::newRow("alarm, low byte") << 0 << 0x0205 << AlarmStr(TAlarm::Flow);
        QTest::newRow("angle") << 2 << 1 << EventAngleString(1);
        QTest::newRow("regulation") << 3 << 0 << EventRegulationString(0);
        QTest::newRow("support1") << 4 << 7 << "7";
        // The support types shift the value by 8 bits per step: type 5 gives 3 << 8 = 768 and type
        // 6 gives 2 << 16 = 131072.
        QTest::newRow("support2") << 5 << 3 << "768";
        QTest::newRow("support3") << 6 << 2 << "131072";
        QTest::newRow("support4 small") << 7 << 1 << "16777216";
        // 200 << 24 = 3355443200 does not fit a signed 32-bit int and prints as 3355443200 −
        // 4294967296 = −939524096.
        QTest::newRow("support4 wraps") << 7 << 200 << "-939524096";
        QTest::newRow("reference") << 8 << 1 << EventRefString(1);
        // Types outside 0 to 8, negative ones included, fall back to a dash.
        QTest::newRow("type 9") << 9 << 5 << "-";
        QTest::newRow("negative type") << -1 << 5 << "-";
    }
    void valueTexts()
    {
        QFETCH(int, type);
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(HistoryValueString(type, value), text);
    }

    void translatedTextsAreNotEmpty()
    {
        // With the French catalogue the texts come from it (and fit the ANSI file).
        QCOMPARE(HistoryValueString(1, 1), QStringLiteral("Dynamique"));
        QCOMPARE(EventTypeString(8), QStringLiteral("Référence du support"));
    }

    // A type code outside the table has an empty type text, not a dash, so stored
    // files compare equal with those of other readers and writers.
    void unknownTypeHasEmptyTypeText()
    {
        // Ten default events with only the tenth filled in, plus the header line, give 11 lines;
        // the last reads index, time, id, type 9, an empty type text, value 14 and the dash that
        // type 9 gives as value text.
        THistoryList list(10);
        list[9] = makeEvent(5910, "17163C01", 9, 14);
        const QStringList lines = HistoryLines(list, THistoryHeader{}, kFrench);
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.last(), QStringLiteral("9;5910;17163C01;9;;14;-"));
    }

    void saveAndLoadRoundTrip()
    {
        THistoryHeader header{};
        header[0] = 1234;
        // The only fractional header value, so it alone shows the locale's decimal separator.
        header[1] = 12.5;
        header[2] = 7;
        header[9] = 3;
        const THistoryList list = {makeEvent(100, "0000000A", 1, 1), makeEvent(200, "DEADBEEF", 8, 2),
                                   makeEvent(300, "00000010", 7, 200)};
        const QString file = FDir.filePath("round.csv");
        SaveHistory(file, list, header, kFrench);

        const QByteArray bytes = readBytes(file);
        // Whole values print without decimals, and every line ends in CRLF.
        QVERIFY(bytes.startsWith("1234;12,5;7;0;0;0;0;0;0;3\r\n"));
        QVERIFY(bytes.contains("\r\n0;100;0000000A;1;"));
        QVERIFY(bytes.contains("\r\n2;300;00000010;7;"));
        QVERIFY(bytes.endsWith(";200;-939524096\r\n"));
        // The literal is split because a hex escape takes every hex digit after it, and "\xE9f"
        // would be read as one escape.
        QVERIFY(bytes.contains("R\xE9"
                               "f\xE9rence du support")); // ANSI, not UTF-8
        // No UTF-8 byte order mark may precede the header.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));

        THistoryList loaded;
        THistoryHeader loadedHeader{};
        QList<int> bad;
        LoadHistory(
            file, loaded, loadedHeader, [&](int n) { bad << n; }, kFrench);
        QVERIFY(bad.isEmpty());
        QCOMPARE(loaded, list);
        QVERIFY(loadedHeader == header);

        // Saving what was loaded must give the same bytes, so loading keeps every field that
        // saving writes.
        const QString again = FDir.filePath("again.csv");
        SaveHistory(again, loaded, loadedHeader, kFrench);
        QCOMPARE(readBytes(again), bytes);
    }

    void emptyHistoryIsOneLine()
    {
        const QString file = FDir.filePath("empty.csv");
        SaveHistory(file, {}, THistoryHeader{}, QLocale::c());
        // An empty list still writes the header line, with ten zero fields.
        QCOMPARE(readBytes(file), QByteArray("0;0;0;0;0;0;0;0;0;0\r\n"));
    }

    void unreadableLinesAreSkippedAndReported()
    {
        const QString file = FDir.filePath("bad.csv");
        writeBytes(file, "1;2;3;4;5;6;7;8;9;10\r\n"
                         "0;100;0000000A;1;x;1;y\r\n"
                         "1;100;0000000B;1;x\r\n"
                         "\r\n"
                         "3;abc;0000000C;1;x;1;y\r\n"
                         "4;400;0000000D123;4;x;9\r\n");
        THistoryList list = {makeEvent(1, "00000001", 4, 1)};
        THistoryHeader header{};
        QList<int> bad;
        LoadHistory(
            file, list, header, [&](int n) { bad << n; }, QLocale::c());
        // Skipped lines are numbered with the header as 0, so the third line of the file is 2.
        QCOMPARE(bad, (QList<int>{2, 3, 4}));
        QCOMPARE(list.size(), 3); // appended after what the caller held
        QCOMPARE(list[1].EventTime, 100);
        // The overlong id is cut to its first 8 characters.
        QCOMPARE(list[2].eventIdText(), QStringLiteral("0000000D"));
        QCOMPARE(list[2].EventValue, 9);
        QCOMPARE(list[2].usedTime, 0);
        // The header is replaced by the file's ten values, unlike the list, which keeps its first
        // event.
        QCOMPARE(double(header[9]), 10.0);
    }

    void unreadableHeaderFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row must raise TFileError: nine header fields, a field that is not a number, and no
        // header at all.
        QTest::newRow("nine fields") << QByteArray("1;2;3;4;5;6;7;8;9\r\n0;1;A;1;x;1;y\r\n");
        QTest::newRow("not a number") << QByteArray("1;2;3;x;5;6;7;8;9;10\r\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void unreadableHeaderFails()
    {
        QFETCH(QByteArray, bytes);
        const QString file = FDir.filePath("header.csv");
        writeBytes(file, bytes);
        THistoryList list;
        THistoryHeader header{};
        header[0] = 42;
        QVERIFY_THROWS_EXCEPTION(TFileError, LoadHistory(file, list, header));
        QVERIFY(list.isEmpty());
        // When the header is refused, the list and the header stay as the caller passed them, 42
        // included.
        QCOMPARE(double(header[0]), 42.0);
    }

    void missingFileFails()
    {
        THistoryList list;
        THistoryHeader header{};
        QVERIFY_THROWS_EXCEPTION(TFileError, LoadHistory(FDir.filePath("absent.csv"), list, header));
        // round.csv is the file written by saveAndLoadRoundTrip, which Qt Test runs earlier in
        // declaration order, so it cannot serve as a directory.
        QVERIFY_THROWS_EXCEPTION(TFileError, SaveHistory(FDir.filePath("round.csv/x.csv"), list, header));
    }

    void fileNamesNeverCollide()
    {
        KelmorSettings->setDefaultName("KELMOR-1234");
        QCOMPARE(getPrefixeHistoricFilename(), QStringLiteral("History-KELMOR-1234-"));
        QCOMPARE(getExtensionHistoricFilename(), QStringLiteral(".csv"));
        const QString data = GetDataAppDataDirectory();
        // Date and time fields go in without zero padding: 2022, 1, 5 gives 202215 and 9:03:07
        // gives 937.
        QCOMPARE(MakeHistoricFilename(QDateTime(QDate(2022, 1, 5), QTime(9, 3, 7))),
                 data + "History-KELMOR-1234-202215-937.csv");

        // 1 November and 11 January give the same digits; the same second twice too.
        const QDateTime november(QDate(2022, 11, 1), QTime(0, 0, 0));
        const QDateTime january(QDate(2022, 1, 11), QTime(0, 0, 0));
        const QString first = MakeHistoricFilename(november);
        // Each file is saved before the next name is asked for, so the later calls find the
        // earlier names taken.
        SaveHistory(first, {makeEvent(1, "00000001", 4, 1)}, THistoryHeader{});
        const QString second = MakeHistoricFilename(january);
        QVERIFY(second != first);
        SaveHistory(second, {}, THistoryHeader{});
        const QString third = MakeHistoricFilename(november);
        QVERIFY(third != first && third != second);
        // By the third call two files already exist under the digits 2022111-000, and the new name
        // gets the suffix -3.
        QCOMPARE(third, data + "History-KELMOR-1234-2022111-000-3.csv");

        // Every name still matches the readers' pattern, and the first file is intact.
        const QStringList found =
            QDir(data).entryList({getPrefixeHistoricFilename() + "*" + getExtensionHistoricFilename()}, QDir::Files);
        QVERIFY(found.contains(QFileInfo(first).fileName()));
        QVERIFY(found.contains(QFileInfo(second).fileName()));
        THistoryList list;
        THistoryHeader header{};
        LoadHistory(first, list, header);
        QCOMPARE(list.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
