/*
 * Exercises the SQLite service record from end to end. It covers creating the schema and refusing
 * a newer one, setting a damaged file aside, and grouping work into visits and summarising them.
 * It also covers listing pumps, trends and weekly alarm counts, importing a data folder, and
 * reading a serial from a data file name. Each test builds a TServiceRecord on its own file in one
 * shared temporary directory, records work through its record* calls with explicit times, and
 * reads it back through visit, visits, pumps and the chart queries. Some tests open the file
 * directly with QSqlDatabase to see what the record left on disk.
 */
#include "KelmorHistory.h"
#include "KelmorTestFileStructure.h"
#include "RecordFixtures.h"
#include "ServiceRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using TestSupport::resultWithLeak;

// The pump identity used throughout; records that carry only its serial must attach to this same
// pump.
const TRecordPump kPump{QStringLiteral("12345"), QStringLiteral("KELMOR 6"), QStringLiteral("777"),
                        QStringLiteral("3")};
const TRecordTechnician kAnna{QStringLiteral("17"), QStringLiteral("anna")};
const TRecordTechnician kBruno{QStringLiteral("18"), QStringLiteral("bruno")};

// Local times in December 2026 from a day and an hour, with minutes defaulting to zero; the visit
// and week rules below depend on these calendar days.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// Events: alarm kind 7 at hours 90 and 95, a mode change, an alarm end (value 0).
THistoryList events()
{
    // Five events whose EventTime is in pump running hours; with the header's 100 hours, the event
    // at 90 lies 10 hours before the upload.
    THistoryList list;
    const auto event = [&list](int hours, TEventType type, int value, const char* id) {
        THistoryTrame t;
        t.EventTime = hours;
        t.EventType = int(type);
        t.EventValue = value;
        // Each id literal is exactly eight characters, the number copied.
        std::copy_n(id, 8, t.eventId.begin());
        list.append(t);
    };
    event(90, TEventType::Alarm, int(TAlarm::OverPressure), "0000005A");
    // An alarm with value 0 ends an alarm and is not a kind of its own, so the kinds counted below
    // stay OverPressure 2 and Sector 1.
    event(91, TEventType::Alarm, 0, "0000005B");
    event(92, TEventType::Mode, 1, "0000005C");
    event(95, TEventType::Alarm, int(TAlarm::OverPressure), "0000005F");
    event(99, TEventType::Alarm, int(TAlarm::Sector), "00000063");
    return list;
}

THistoryHeader header()
{
    THistoryHeader h{};
    h[0] = 100; // the pump has run 100 hours at the upload
    h[9] = 5;
    return h;
}

// Hashes a file's bytes, to prove a file was left unchanged or was moved aside intact.
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestServiceRecord : public QObject
{
    Q_OBJECT

private slots:
    // FDir is a member that lives for the whole object, so files from earlier tests remain, and
    // each test uses its own file name.
    void init() { QVERIFY(FDir.isValid()); }

    void createsTheSchemaOnce()
    {
        const QString file = FDir.filePath(QStringLiteral("records.sqlite"));
        {
            // Scoped so this first record is destroyed before a second one opens the same file.
            TServiceRecord record(file);
            QVERIFY2(record.open(), qPrintable(record.errorString()));
            QVERIFY(record.createdNew());
            QVERIFY2(record.recordPump(kPump, at(1, 9)) > 0, qPrintable(record.errorString()));
        }
        // Reopening an existing file must not report it as new, and the pump must still be there.
        TServiceRecord again(file);
        QVERIFY(again.open());
        QVERIFY(!again.createdNew());
        QCOMPARE(again.pumps().size(), 1);
        // Shared by the technicians' group, never by others.
        const QFile::Permissions mode = QFile::permissions(file);
        // Group members may write the file; other users may not even read it.
        QVERIFY(mode & QFile::WriteGroup);
        QVERIFY(!(mode & QFile::ReadOther));
        // A separately named connection reads the file directly and is removed again at the end.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The record leaves the file in write-ahead-log mode, which SQLite keeps in the file, and
        // stamps user_version with the schema version.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), TServiceRecord::schemaVersion());
        // The query and then the handle are released first, since removeDatabase expects nothing
        // still using the connection.
        q.finish();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void refusesANewerSchemaUntouched()
    {
        const QString file = FDir.filePath(QStringLiteral("newer.sqlite"));
        {
            // Builds a file that claims schema 99, beyond what the record knows.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE future (x)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 99")));
            // The scope then ends the QSqlDatabase object, so the connection can be removed below.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        const QByteArray before = digest(file);
        TServiceRecord record(file);
        // Open must fail and name both the version found and the file; nothing is set aside, and
        // later writes return 0 instead of an id.
        QVERIFY(!record.open());
        QVERIFY(record.errorString().contains(QLatin1String("99")));
        QVERIFY(record.errorString().contains(file));
        QVERIFY(record.setAsideFileName().isEmpty());
        QCOMPARE(record.recordPump(kPump), 0);
        // The unchanged hash and the missing -wal file show the record neither wrote to the file
        // nor switched its journal.
        QCOMPARE(digest(file), before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    void setsADamagedFileAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 4096 bytes of text with no SQLite header at all.
        QTest::newRow("not a database") << QByteArray(4096, 'x');
        QByteArray header("SQLite format 3");
        // The SQLite header is these 15 characters followed by a zero byte, and the zero must be
        // appended explicitly.
        header.append('\0');
        // A database header whose page size and pages are nonsense.
        QTest::newRow("broken pages") << header + QByteArray(8192 - header.size(), '\xff');
    }

    void setsADamagedFileAside()
    {
        QFETCH(QByteArray, content);
        const QString file = FDir.filePath(QStringLiteral("damaged.sqlite"));
        // Rows share this file name, so an earlier row's file is removed first.
        QFile::remove(file);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TServiceRecord record(file);
        // A damaged file does not make open fail: the record moves it aside under another name,
        // reports that name in errorString and starts a new database.
        QVERIFY2(record.open(), qPrintable(record.errorString()));
        QVERIFY(!record.setAsideFileName().isEmpty());
        QVERIFY(QFile::exists(record.setAsideFileName()));
        // The set-aside copy holds exactly the bytes written, so nothing was repaired or
        // truncated.
        QCOMPARE(digest(record.setAsideFileName()), QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        QVERIFY(record.errorString().contains(record.setAsideFileName()));
        QVERIFY(record.createdNew());
        QVERIFY(record.recordPump(kPump) > 0);
        // Removing the copy keeps the next row from finding one left over.
        QFile::remove(record.setAsideFileName());
    }

    // A visit is one pump, one technician and one local day.
    void visitRule_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("sameVisit");
        // Anna's first record is at 10:00 on day 3, and any time that same day, earlier or later,
        // joins it.
        QTest::newRow("later that day") << kPump.serial << kAnna.id << at(3, 17, 59) << true;
        QTest::newRow("early that day") << kPump.serial << kAnna.id << at(3, 0, 1) << true;
        // The next day, another technician or another pump each start a new visit.
        QTest::newRow("next day") << kPump.serial << kAnna.id << at(4, 8) << false;
        QTest::newRow("other technician") << kPump.serial << kBruno.id << at(3, 11) << false;
        QTest::newRow("other pump") << QStringLiteral("54321") << kAnna.id << at(3, 11) << false;
    }

    void visitRule()
    {
        QFETCH(QString, serial);
        QFETCH(QString, technician);
        QFETCH(QDateTime, when);
        QFETCH(bool, sameVisit);
        TServiceRecord record(FDir.filePath(QStringLiteral("rule.sqlite")));
        QVERIFY(record.open());
        record.setTechnician(kAnna);
        // recordPump returns the id of the visit the work was filed under.
        const qint64 first = record.recordPump(kPump, at(3, 10));
        QVERIFY(first > 0);
        record.setTechnician(technician == kAnna.id ? kAnna : kBruno);
        TRecordPump pump = kPump;
        pump.serial = serial;
        // The maintenance entry is a positional initialiser; only the operation "counter" and a
        // Conform verdict are set here.
        const qint64 second = record.recordMaintenance(
            pump, {0, {}, QStringLiteral("counter"), {}, {}, TRecordVerdict::Conform, {}}, when);
        QVERIFY(second > 0);
        QCOMPARE(second == first, sameVisit);
        if (sameVisit) {
            const auto visit = record.visit(first);
            QVERIFY(visit);
            // The visit's span widens to cover both times, so the 00:01 row moves the start before
            // 10:00.
            QCOMPARE(visit->summary.start, std::min(when, at(3, 10)));
            QCOMPARE(visit->summary.end, std::max(when, at(3, 10)));
        }
        // Rows reuse this file name, so it is deleted to let the next row start from an empty
        // record.
        QFile::remove(record.fileName());
    }

    void aVisitHoldsEverythingItDid()
    {
        TServiceRecord record(FDir.filePath(QStringLiteral("visit.sqlite")));
        QVERIFY(record.open());
        record.setTechnician(kAnna);
        // Carries only the serial; records made with it must not blank the model and references
        // stored by the first record.
        const TRecordPump bare{kPump.serial, {}, {}, {}};
        const qint64 visit = record.recordVersions(
            kPump, {0, {}, QStringLiteral("106"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7")},
            at(5, 9));
        QVERIFY(visit > 0);
        // Every kind of work recorded on the same day by the same technician returns the same
        // visit id.
        QCOMPARE(record.recordHistoryUpload(bare, QStringLiteral("/d/History-KELMOR-12345-2026125-91000.csv"), events(),
                                            header(), at(5, 9, 10)),
                 visit);
        QCOMPARE(
            record.recordTestResult(bare, resultWithLeak(16.5, false), QStringLiteral("/d/Test-1.csv"), at(5, 9, 30)),
            visit);
        QCOMPARE(record.recordMaintenance(bare,
                                          {0,
                                           {},
                                           QStringLiteral("firmware"),
                                           QStringLiteral("KELMOR6_V107.hex"),
                                           QStringLiteral("107"),
                                           TRecordVerdict::Conform,
                                           {}},
                                          at(5, 10)),
                 visit);
        // The request starts Queued with -1 for both ids, which updateReportState fills in later.
        QCOMPARE(record.recordReportRequest(bare, {0, {}, QStringLiteral("wait-1"), TReportState::Queued, -1, -1, {}},
                                            at(5, 10, 5)),
                 visit);
        // The background instance the next morning: the request stays in its visit.
        QVERIFY(record.updateReportState(QStringLiteral("wait-1"), TReportState::Produced, 41, 42,
                                         QStringLiteral("http://127.0.0.1/r/9")));
        QVERIFY(!record.updateReportState(QStringLiteral("no-such-request"), TReportState::Sent));

        const auto v = record.visit(visit);
        QVERIFY(v);
        QCOMPARE(v->pump.compressorRef, kPump.compressorRef); // not erased by the bare identity
        QCOMPARE(v->summary.technician.name, kAnna.name);
        QCOMPARE(v->summary.start, at(5, 9));
        QCOMPARE(v->summary.end, at(5, 10, 5));
        QCOMPARE(v->versions.size(), 1);
        QCOMPARE(v->versions[0].mattressParams, QStringLiteral("7"));
        QCOMPARE(v->historyUploads.size(), 1);
        // events counts every event of the upload, including the alarm end and the mode change.
        QCOMPARE(v->historyUploads[0].events, 5);
        QCOMPARE(v->historyUploads[0].alarmsByKind.value(int(TAlarm::OverPressure)), 2);
        QCOMPARE(v->historyUploads[0].alarmsByKind.value(int(TAlarm::Sector)), 1);
        QCOMPARE(v->historyUploads[0].alarmsByKind.size(), 2);
        // The estimate subtracts the hours between event and upload: 100 minus 90 is 10 hours
        // before 09:10, which gives 23:10 the day before.
        QCOMPARE(v->historyUploads[0].alarms[0].estimated, at(5, 9, 10).addSecs(-10 * 3600));
        QCOMPARE(v->tests.size(), 1);
        QCOMPARE(v->tests[0].verdict, TRecordVerdict::NotConform);
        // Each test has nine checks; index 7 is the leak and index 5 the pump.
        QCOMPARE(v->tests[0].checks.size(), 9);
        const TRecordCheck leak = v->tests[0].checks[7];
        QCOMPARE(leak.name, QStringLiteral("leak"));
        // The fixture's leak of 16.5 exceeds the maximum of 15, so both the check and the test are
        // not conform.
        QCOMPARE(leak.numericValue, 16.5);
        QCOMPARE(leak.limitMax, 15.0);
        // A check with only a maximum keeps NaN as its minimum, and its limit text reads "<= 15".
        QVERIFY(std::isnan(leak.limitMin));
        QCOMPARE(leak.limit, QStringLiteral("<= 15"));
        QVERIFY(!leak.conform);
        const TRecordCheck pumpCheck = v->tests[0].checks[5];
        QCOMPARE(pumpCheck.numericValue, 4.5); // the French decimal comma
        QCOMPARE(v->tests[0].checks[4].limit, QStringLiteral("33 - 35"));
        QCOMPARE(v->maintenances.size(), 1);
        QCOMPARE(v->maintenances[0].version, QStringLiteral("107"));
        QCOMPARE(v->reports.size(), 1);
        QCOMPARE(v->reports[0].state, TReportState::Produced);
        QCOMPARE(v->reports[0].testId, 42);
        QCOMPARE(v->reports[0].reportUrl, QStringLiteral("http://127.0.0.1/r/9"));
        // The failing test makes the whole visit NotConform.
        QCOMPARE(v->summary.verdict, TRecordVerdict::NotConform);
        QCOMPARE(v->summary.tests, 1);
        QCOMPARE(v->summary.historyUploads, 1);
        QCOMPARE(v->summary.maintenances, 1);
        QCOMPARE(v->summary.reports, 1);

        // A second test that passes judges the visit again.
        record.recordTestResult(bare, resultWithLeak(3), {}, at(5, 11));
        // The newer passing test makes the visit Conform again, so the earlier failed test no
        // longer decides it.
        QCOMPARE(record.visit(visit)->summary.verdict, TRecordVerdict::Conform);
        // A failed maintenance operation spoils it whatever the test said.
        record.recordMaintenance(
            bare,
            {0, {}, QStringLiteral("mattressParams"), {}, {}, TRecordVerdict::NotConform, QStringLiteral("no answer")},
            at(5, 12));
        // A maintenance step with a NotConform verdict overrides the passing test.
        QCOMPARE(record.visit(visit)->summary.verdict, TRecordVerdict::NotConform);
        // All of this day's work stays one visit, and the pump list points its last visit at it.
        QCOMPARE(record.visits(kPump.serial).size(), 1);
        QCOMPARE(record.pumps().at(0).lastVisit.id, visit);
    }

    void listsAndCharts()
    {
        TServiceRecord record(FDir.filePath(QStringLiteral("lists.sqlite")));
        QVERIFY(record.open());
        record.setTechnician(kAnna);
        const TRecordPump other{QStringLiteral("98_1"), {}, {}, {}};
        // Three tests a week apart make three visits for kPump, and the other pump's visit on day
        // 16 becomes the newest.
        record.recordTestResult(kPump, resultWithLeak(5), {}, at(1, 9));
        record.recordTestResult(kPump, resultWithLeak(9), {}, at(8, 9));
        record.recordTestResult(kPump, resultWithLeak(14), {}, at(15, 9));
        record.recordPump(other, at(16, 9));
        // The same history uploaded on two visits counts each alarm once.
        record.recordHistoryUpload(kPump, {}, events(), header(), at(8, 9));
        // Both uploads fall on day 8 with the same technician, so they join that day's test visit
        // and the pump keeps three visits.
        record.recordHistoryUpload(kPump, {}, events(), header(), at(8, 9, 1));

        QCOMPARE(record.pumps().size(), 2);
        QCOMPARE(record.pumps().at(0).pump.serial, other.serial); // newest visit first
        QCOMPARE(record.pumps().at(1).visits, 3);
        // The filter matches a substring of the serial; "_" and "%" match only themselves, and a
        // quoted text finds nothing.
        QCOMPARE(record.pumps(QStringLiteral("234")).size(), 1);
        QCOMPARE(record.pumps(QStringLiteral("8_")).size(), 1);  // "_" is a character, not a wildcard
        QCOMPARE(record.pumps(QStringLiteral("2%5")).size(), 0); // so is "%"
        QCOMPARE(record.pumps(QStringLiteral("' OR 1=1 --")).size(), 0);

        QList<double> leaks;
        for (const TRecordTrendPoint& p : record.testTrend(kPump.serial))
            if (p.check.name == QLatin1String("leak"))
                leaks << p.check.numericValue;
        // testTrend returns the checks in time order, so the leak values read 5, 9 and 14.
        QCOMPARE(leaks, (QList<double>{5, 9, 14}));

        // Each row counts one alarm kind in one week; the sums show that the second upload of the
        // same events added nothing.
        const QList<TRecordWeekCount> weeks = record.alarmsPerWeek(kPump.serial);
        // Events 10 and 5 hours before the upload of Tuesday 8 December 09:00 (week of Monday 7),
        // the one 1 hour before as well.
        int overPressure = 0, sector = 0;
        for (const TRecordWeekCount& w : weeks) {
            QCOMPARE(w.weekStart, QDate(2026, 12, 7));
            if (w.kind == int(TAlarm::OverPressure))
                overPressure += w.count;
            if (w.kind == int(TAlarm::Sector))
                sector += w.count;
        }
        QCOMPARE(overPressure, 2);
        QCOMPARE(sector, 1);
    }

    void importsTheDataFolderOnce()
    {
        // The folder holds one history, four files named as tests for two pumps (one of them not a
        // test), and one file that matches neither prefix.
        QTemporaryDir data;
        const QString history = data.filePath(QStringLiteral("History-KELMOR-12345-2026126-93000.csv"));
        SaveHistory(history, events(), header());
        QVERIFY(resultWithLeak(4).writeFile(data.filePath(QStringLiteral("Test-KELMOR-12345-2026126-94000.csv"))));
        // The "-2" suffix marks a second test in the same minute; it is a separate file and counts
        // separately.
        QVERIFY(resultWithLeak(6).writeFile(data.filePath(QStringLiteral("Test-KELMOR-12345-2026126-94000-2.csv"))));
        QVERIFY(resultWithLeak(6).writeFile(data.filePath(QStringLiteral("Test-KELMOR-555-2026126-94000.csv"))));
        {
            // Named as a test but not readable as one, so it counts as unreadable.
            QFile bad(data.filePath(QStringLiteral("Test-KELMOR-12345-2026126-95000.csv")));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not;a;test\r\n");
        }
        {
            // Named neither History- nor Test-, so the import does not count it at all.
            QFile other(data.filePath(QStringLiteral("Notes.csv")));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        TServiceRecord record(FDir.filePath(QStringLiteral("import.sqlite")));
        QVERIFY(record.open());
        const TRecordImportResult first = record.importDataFolder(data.path());
        QCOMPARE(first.historyFiles, 1);
        QCOMPARE(first.testFiles, 3);
        QCOMPARE(first.unreadable, 1);
        QCOMPARE(first.skipped, 0);
        const TRecordImportResult second = record.importDataFolder(data.path());
        QCOMPARE(second.historyFiles + second.testFiles, 0);
        // A second run imports nothing and skips the four files already taken in; the unreadable
        // file is not among them.
        QCOMPARE(second.skipped, 4);

        // The two pumps are 12345 and 555.
        QCOMPARE(record.pumps().size(), 2);
        const QList<TRecordVisitSummary> visits = record.visits(QStringLiteral("12345"));
        QCOMPARE(visits.size(), 1); // one pump, one day
        QCOMPARE(visits[0].tests, 2);
        QCOMPARE(visits[0].historyUploads, 1);
        // Imported work carries no technician, since none was set on this record.
        QVERIFY(visits[0].technician.id.isEmpty());

        // A history the work recorded is not taken in again.
        const QString later = data.filePath(QStringLiteral("History-KELMOR-12345-2026127-80000.csv"));
        SaveHistory(later, events(), header());
        record.setTechnician(kAnna);
        // Recording an upload together with its file path marks that file as taken, so a later
        // import leaves it out.
        QVERIFY(record.recordHistoryUpload(kPump, later, events(), header()) > 0);
        QCOMPARE(record.importDataFolder(data.path()).historyFiles, 0);
    }

    // The pump a data-folder file names: the device name's own digits are never taken for the date.
    void serialOfDataFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serial");
        // The serial is the part after "KELMOR-" and before the date field, whatever the length of
        // the trailing fields.
        QTest::newRow("history") << "History-KELMOR-12345-20261216-91000.csv"
                                 << "12345";
        QTest::newRow("test, name taken") << "/d/Test-KELMOR-12345-2026121-95312-2.csv"
                                          << "12345";
        // A time field that could read as a date does not shift the split, so the serial stays 7.
        QTest::newRow("time like a date") << "Test-KELMOR-7-2026116-200512-3.csv"
                                          << "7";
        // Without the KELMOR- prefix the whole device name comes back, digits and spaces included.
        QTest::newRow("other device name") << "History-Pump in room 3-2026121-80000.csv"
                                           << "Pump in room 3";
        // Short date and time fields still end the name.
        QTest::newRow("renamed by hand") << "History-KELMOR-12345-1-1.csv"
                                         << "12345";
        // A prefix other than History- or Test- gives an empty serial, and so does a name with no
        // fields after the serial.
        QTest::newRow("not a data file") << "Notes-KELMOR-12345-2026121-80000.csv"
                                         << "";
        QTest::newRow("no digits") << "History-KELMOR-12345.csv"
                                   << "";
    }
    void serialOfDataFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, serial);
        QCOMPARE(TServiceRecord::serialOfDataFile(name), serial);
    }

private:
    // Shared by every test of this object; each test picks its own file name in it.
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestServiceRecord)
#include "tst_servicerecord.moc"
