/*
 * Renders one recorded visit to a PDF sheet and reads it back with pdfinfo and pdftotext.
 * initTestCase fills a record with a single visit: versions, six alarms, a test whose leak fails
 * and a firmware update, all on one morning by one technician. Each language row then writes the
 * sheet and checks that it is one A4 page whose text holds every value, limit and verdict. A last
 * test asks for a visit that is not in the record.
 */
#include "ServiceRecord.h"
#include "TestSupport.h"
#include "VisitSheet.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the program's standard output, or an empty string if it does not finish within 60
// seconds or exits non-zero; callers then fail on the empty text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestVisitSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Skips every test when pdftotext is absent; pdfinfo is taken to come with it.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The record lives in the test's temporary directory and serves every test.
        FRecord = std::make_unique<TServiceRecord>(FDir.filePath(QStringLiteral("records.sqlite")));
        QVERIFY(FRecord->open());
        FRecord->setTechnician({QStringLiteral("17"), QStringLiteral("Anna Technicienne")});
        const TRecordPump pump{QStringLiteral("12345"), QStringLiteral("KELMOR 6"), QStringLiteral("88017"),
                               QStringLiteral("3")};
        const QDateTime start(QDate(2026, 12, 14), QTime(9, 0));
        // The visit id comes from this first recording; the later ones share pump, technician and
        // day, so they join it.
        FVisit = FRecord->recordVersions(
            pump, {0, {}, QStringLiteral("106"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7")},
            start);
        THistoryList events;
        for (int i = 0; i < 6; ++i) {
            THistoryTrame t;
            t.EventTime = 90 + i;
            t.EventType = int(TEventType::Alarm);
            // Even i gives OverPressure and odd i gives Sector, three of each.
            t.EventValue = i % 2 ? int(TAlarm::Sector) : int(TAlarm::OverPressure);
            events.append(t);
        }
        THistoryHeader header{};
        header[0] = 100;
        FRecord->recordHistoryUpload(pump, {}, events, header, start.addSecs(600));
        TKelmorTestFileStructure r;
        // Every conformity flag is "1"; the one failing value is the leak below.
        r.softVersionTestConformity = r.compParamVersionTestConformity = r.matComTestConformity =
            r.matParamVersionTestConformity = r.distributorTestConformity = r.pumpTestConformity =
                r.inflateTestConformity = r.deflateTestConformity = QStringLiteral("1");
        r.actualSoftVersion = r.newestSoftVersion = QStringLiteral("106");
        r.distributorTime = QStringLiteral("34");
        r.minDistributorTime = QStringLiteral("33");
        r.maxDistributorTime = QStringLiteral("35");
        // Values are stored with the decimal comma, and the sheet is expected to show them that
        // way.
        r.deltaPressure = QStringLiteral("4,5");
        r.minDeltaPressure = QStringLiteral("2");
        r.inflateTime = QStringLiteral("187");
        r.maxInflateTime = QStringLiteral("300");
        r.leakPressure = QStringLiteral("16,25"); // the one check that fails
        r.maxLeakPressure = QStringLiteral("15");
        r.pressureDeflate = QStringLiteral("8,75");
        r.minPressureDeflate = QStringLiteral("5");
        FRecord->recordTestResult(pump, r, {}, start.addSecs(1200));
        FRecord->recordMaintenance(pump,
                                   {0,
                                    {},
                                    QStringLiteral("firmware"),
                                    QStringLiteral("/u/KELMOR6_V107.hex"),
                                    QStringLiteral("107"),
                                    TRecordVerdict::Conform,
                                    {}},
                                   start.addSecs(1800));
        QVERIFY(FVisit > 0);
    }

    void holdsTheVisitOnOneA4Page_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("notConform");
        QTest::addColumn<QString>("leak");
        QTest::newRow("fr") << "fr"
                            << "Non conforme"
                            << "Fuite";
        QTest::newRow("gb") << "gb"
                            << "Not conform"
                            << "Leak";
        QTest::newRow("de") << "de"
                            << "Nicht konform"
                            << "Leckage";
        QTest::newRow("es") << "es"
                            << "No conforme"
                            << "Fuga";
    }

    void holdsTheVisitOnOneA4Page()
    {
        QFETCH(QString, lang);
        QFETCH(QString, notConform);
        QFETCH(QString, leak);
        const QString pdf = FDir.filePath(lang + QStringLiteral(".pdf"));
        QString error;
        // Translations are read from the source tree's lang folder, so the labels match the row's
        // language.
        QVERIFY2(
            TVisitSheet::write(*FRecord, FVisit, lang, pdf, &error, TestSupport::sourcePath(QStringLiteral("lang/"))),
            qPrintable(error));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // pdfinfo prints the page count and the paper name, and exactly one A4 page is required.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QLatin1String("(A4)")), qPrintable(info));
        // -layout keeps each table row on one text line, which the leak-line pattern below relies
        // on.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(!text.isEmpty());
        // Every check's value, limit and verdict on the leak's line.
        QStringList missing;
        // Limits appear with their operator and unit: a range as "33 - 35 s", a maximum as "<= 300
        // s", a minimum as ">= 2 mbar" and a version as "= 106".
        for (const QString& expected :
             {QStringLiteral("12345"), QStringLiteral("88017"), QStringLiteral("Anna Technicienne"),
              QStringLiteral("KELMOR6_V107.hex"), QStringLiteral("34 s"), QStringLiteral("33 - 35 s"),
              QStringLiteral("4,5 mbar"), QStringLiteral(">= 2 mbar"), QStringLiteral("187 s"),
              QStringLiteral("<= 300 s"), QStringLiteral("16,25 mbar"), QStringLiteral("<= 15 mbar"),
              QStringLiteral("8,75 mbar"), QStringLiteral(">= 5 mbar"), QStringLiteral("= 106")})
            if (!text.contains(expected))
                missing << expected;
        // On failure the message lists the missing strings joined by "|", followed by the whole
        // extracted text.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|') + u'\n' + text));
        // The translated leak label, its value, its limit and the translated verdict must appear
        // in that order on one line; escape keeps the labels literal.
        const QRegularExpression leakLine(QRegularExpression::escape(leak) +
                                          QStringLiteral("\\s+16,25 mbar\\s+<= 15 mbar\\s+") +
                                          QRegularExpression::escape(notConform));
        QVERIFY2(text.contains(leakLine), qPrintable(text));
    }

    void refusesAVisitNotInTheRecord()
    {
        QString error;
        // FVisit+1000 lies far past the single visit recorded here.
        QVERIFY(!TVisitSheet::write(*FRecord, FVisit + 1000, QStringLiteral("gb"),
                                    FDir.filePath(QStringLiteral("x.pdf")), &error));
        // The error names the missing id, and no PDF is left behind.
        QVERIFY(error.contains(QString::number(FVisit + 1000)));
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("x.pdf"))));
    }

private:
    QTemporaryDir FDir;
    // Built in initTestCase, once the directory has been checked.
    std::unique_ptr<TServiceRecord> FRecord;
    qint64 FVisit = 0;
};

QTEST_MAIN(TestVisitSheet)
#include "tst_visitsheet.moc"
