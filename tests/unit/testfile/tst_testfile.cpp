/*
 * Unit tests for TKelmorTestFileStructure and the test file-name helpers. The record is written as
 * a two-line semicolon CSV, field names then values, each line ended by CR LF. The helpers build
 * names in the data directory from the settings' default name and a timestamp. initTestCase points
 * the global KelmorSettings at an ini file in a temporary directory; fileNames relies on it. The
 * tests run in order, and unwritableFileRaises reuses the file that freshRecordWritesZeros wrote.
 */
#include "FileIo.h"
#include "KelmorTestFileStructure.h"
#include "Paths.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file shows up as failed
// comparisons.
QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestTestFile : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Set once for the whole test case; fileNames changes its default name later.
        KelmorSettings = new TKelmorSettings(FDir.filePath("settings.ini"));
    }

    void freshRecordWritesZeros()
    {
        const TKelmorTestFileStructure record;
        const QString file = FDir.filePath("fresh.csv");
        QVERIFY(record.writeFile(file));
        const QList<QByteArray> lines = readBytes(file).split('\n');
        // Splitting "names\r\nvalues\r\n" on '\n' gives three parts, the last one empty, and the
        // first two still carry their '\r'.
        QCOMPARE(lines.size(), 3); // two lines, each ended by CR LF
        QVERIFY(lines[2].isEmpty());
        QVERIFY(lines[0].endsWith('\r') && lines[1].endsWith('\r'));
        const QByteArray names = lines[0].chopped(1);
        // 34 separators means 35 columns, the same count as the values line and FieldCount.
        QCOMPARE(names.count(';'), 34);
        QVERIFY(names.startsWith("softVersionTestConformity;actualSoftVersion;"));
        QVERIFY(names.endsWith(";pressureDeflate;minPressureDeflate"));
        // A default record writes "0" in every one of the 35 columns: one "0", then 34 times ";0".
        QCOMPARE(lines[1].chopped(1), QByteArray("0").repeated(1) + QByteArray(";0").repeated(34));
        QCOMPARE(TKelmorTestFileStructure::fieldNames().size(), TKelmorTestFileStructure::FieldCount);
        // Index 18 is the column that valuesFollowTheirColumns reads back for pressureBeforePump.
        QCOMPARE(TKelmorTestFileStructure::fieldNames().at(18), QStringLiteral("pressureBeforePump"));
    }

    void valuesFollowTheirColumns()
    {
        TKelmorTestFileStructure record;
        record.newestSoftVersion = "41387";
        record.pressureBeforePump = TKelmorTestFileStructure::pressureText(23.5, QLocale(QLocale::French));
        record.minPressureDeflate = "5";
        *record.field("matType") = "3";
        QVERIFY(record.field("noSuchField") == nullptr);
        const QString file = FDir.filePath("filled.csv");
        record.writeFile(file);
        const QList<QByteArray> values = readBytes(file).split('\n').at(1).chopped(1).split(';');
        // Values are checked by position, so each member must land in the column its name has in
        // the header.
        QCOMPARE(values.size(), 35);
        QCOMPARE(values[2], QByteArray("41387"));
        QCOMPARE(values[10], QByteArray("3"));
        // The French locale gives a comma decimal separator, so 23.5 is written "23,5".
        QCOMPARE(values[18], QByteArray("23,5"));
        QCOMPARE(values[34], QByteArray("5"));
    }

    void pressureText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("french decimal") << 23.5 << QLocale(QLocale::French) << "23,5";
        QTest::newRow("english decimal") << 23.5 << QLocale(QLocale::English) << "23.5";
        // The tiny binary error in 2.0000000000000018 is rounded away, giving "2" rather than a
        // long expansion.
        QTest::newRow("difference rounding") << 2.0000000000000018 << QLocale(QLocale::French) << "2";
        // No thousands separator, even in a locale that groups digits.
        QTest::newRow("no grouping") << 1234.25 << QLocale(QLocale::French) << "1234,25";
        // A whole negative value keeps its sign and has no trailing decimals.
        QTest::newRow("negative") << -3.0 << QLocale::c() << "-3";
    }
    void pressureText()
    {
        QFETCH(double, value);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(TKelmorTestFileStructure::pressureText(value, locale), text);
    }

    void fileNames()
    {
        KelmorSettings->setDefaultName(QString());
        // With an empty default name, the prefix still has both dashes: "Test-" + "" + "-".
        QCOMPARE(getPrefixeTestFilename(), QStringLiteral("Test--"));
        KelmorSettings->setDefaultName("KELMOR-0042");
        QCOMPARE(getPrefixeTestFilename(), QStringLiteral("Test-KELMOR-0042-"));
        QCOMPARE(getExtensionTestFilename(), QStringLiteral(".csv"));
        const QString data = GetDataAppDataDirectory();
        // The time part is year, month, day, then hour, minute, second, none zero-padded:
        // 2022-01-05 09:07:03 gives "202215-973", 10:05:00 gives "1050" and 01:05:00 gives "150".
        QCOMPARE(MakeTestFilename(QDateTime(QDate(2022, 1, 5), QTime(9, 7, 3))),
                 data + "Test-KELMOR-0042-202215-973.csv");
        QVERIFY(MakeTestFilename(QDateTime(QDate(2022, 1, 5), QTime(10, 5, 0))).endsWith("-1050.csv"));
        QVERIFY(MakeTestFilename(QDateTime(QDate(2022, 1, 5), QTime(1, 5, 0))).endsWith("-150.csv"));
    }

    void sameSecondKeepsBothResults()
    {
        const QDateTime when(QDate(2023, 3, 3), QTime(3, 3, 3));
        TKelmorTestFileStructure first;
        first.softVersionTestConformity = "1";
        const QString a = MakeTestFilename(when);
        first.writeFile(a);
        // The name is asked for again after the first file exists on disk.
        const QString b = MakeTestFilename(when);
        QVERIFY(b != a);
        // When the name for that second is already taken, "-2" goes before the extension, so the
        // second result does not overwrite the first.
        QVERIFY(b.endsWith("-333-2.csv"));
        TKelmorTestFileStructure().writeFile(b);
        // The first file still holds its "1" after b is written, so b really went to another file.
        QVERIFY(readBytes(a).contains("\r\n1;"));
    }

    void unwritableFileRaises()
    {
        // "fresh.csv" is a file written by an earlier test, so no path beneath it can be created;
        // writeFile throws TFileError.
        QVERIFY_THROWS_EXCEPTION(TFileError, TKelmorTestFileStructure().writeFile(FDir.filePath("fresh.csv/x.csv")));
    }
};

QTEST_GUILESS_MAIN(TestTestFile)
#include "tst_testfile.moc"
