#pragma once

#include "KelmorHistory.h"
#include "KelmorTestFileStructure.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

// The service record: one SQLite database in the shared data folder of every
// pump this workstation serviced, its visits and what each visit did (versions
// read, history uploads, test results, maintenance operations, report requests).
// The window, the CLI and the background instance write it as the work happens
// through the operations below; nothing is read back from logs.
//
// A visit is one pump, one technician and one local calendar day: the first
// operation of a technician on a pump on a day opens it, every later one that
// day joins it, and its end moves to the last operation's time.
//
// Threads: an object belongs to the thread that created it (one database
// connection each, through the database module of DatabaseModule.h). Several objects, threads and processes may write
// the same file at once: every write is one transaction, waited for (busy time-out) rather than lost. Errors: a write
// that fails returns 0 / false and leaves errorString(); a query that fails returns an empty result. Nothing throws.

// What identifies a pump. `serial` is the key; the other fields are kept when a
// later operation gives them empty.
struct TRecordPump
{
    QString serial;         // pump serial (decimal), or the device name when none is known
    QString compressorRef;  // compressor reference (model)
    QString mattressSerial; // mattress (support) serial
    QString mattressType;   // mattress type as the pump reports it (decimal code or label)
};

// Who does the work. An empty id is a technician not logged in.
struct TRecordTechnician
{
    QString id;   // back-office identifier
    QString name; // login or display name
};

enum class TRecordVerdict
{
    None = 0,       // nothing judged (no test, no maintenance)
    Conform = 1,    // every check / operation passed
    NotConform = 2, // at least one check / operation failed
};

// One check of a conformity test. `name` is a stable key (see testChecks()).
struct TRecordCheck
{
    QString name;  // "software", "compressorParams", "mattressCom", "mattressParams",
                   // "distributor", "pump", "inflate", "leak", "deflate"
    QString value; // measured value as the result file holds it
    QString limit; // limit as text: "<= 5", ">= 2", "2 - 8", "= 1.4"
    double numericValue = std::numeric_limits<double>::quiet_NaN(); // the value as a number (NaN: not a number)
    double limitMin = std::numeric_limits<double>::quiet_NaN();     // lower limit (NaN when none)
    double limitMax = std::numeric_limits<double>::quiet_NaN();     // upper limit (NaN when none)
    QString unit;                                                   // "mbar", "s", "" ...
    bool conform = false;
};

struct TRecordTest
{
    qint64 id = 0;
    QDateTime at;
    QString fileName; // the result file (full name)
    QList<TRecordCheck> checks;
    TRecordVerdict verdict = TRecordVerdict::None;
};

struct TRecordVersions
{
    qint64 id = 0;
    QDateTime at;
    QString software;
    QString compressorParams;
    QString mattressType;
    QString mattressParams;
};

// One alarm event of an uploaded history.
struct TRecordAlarm
{
    int kind = 0;        // a TAlarm code
    int eventHours = 0;  // the pump's operating hours at the event
    QDateTime estimated; // absolute time estimated from the upload time and the pump's hour counter
};

struct TRecordHistoryUpload
{
    qint64 id = 0;
    QDateTime at;
    QString fileName;
    int events = 0;
    QMap<int, int> alarmsByKind; // TAlarm code -> count
    QList<TRecordAlarm> alarms;  // filled by visit() only
};

struct TRecordMaintenance
{
    qint64 id = 0;
    QDateTime at;
    QString what;     // "firmware", "compressorParams", "mattressParams", "counter", "params" ...
    QString fileName; // file written to the pump, may be empty
    QString version;  // its version, may be empty
    TRecordVerdict verdict = TRecordVerdict::None;
    QString detail; // the failure's text, may be empty
};

enum class TReportState
{
    Queued = 0,   // waiting in the waiting folder for the background instance
    Sent = 1,     // the back office took the files
    Produced = 2, // the back office answered the report's address
    Failed = 3,   // given up
};

struct TRecordReport
{
    qint64 id = 0;
    QDateTime at; // last change of state
    QString key;  // what identifies the request across processes (its waiting file name, or a unique text)
    TReportState state = TReportState::Queued;
    qint32 historyId = -1; // back-office ids; -1 when none
    qint32 testId = -1;
    QString reportUrl; // the report's address once produced
};

// A visit as lists show it.
struct TRecordVisitSummary
{
    qint64 id = 0;
    QString serial;
    TRecordTechnician technician;
    QDateTime start;
    QDateTime end;
    TRecordVerdict verdict = TRecordVerdict::None; // of the visit's last test, NotConform when a maintenance failed
    int tests = 0;
    int historyUploads = 0;
    int maintenances = 0;
    int reports = 0;
};

// A visit with everything it did, each list oldest first.
struct TRecordVisit
{
    TRecordVisitSummary summary;
    TRecordPump pump;
    QList<TRecordVersions> versions;
    QList<TRecordHistoryUpload> historyUploads;
    QList<TRecordTest> tests;
    QList<TRecordMaintenance> maintenances;
    QList<TRecordReport> reports;
};

// A pump as the pumps list shows it.
struct TRecordPumpSummary
{
    TRecordPump pump;
    int visits = 0;
    TRecordVisitSummary lastVisit; // id 0 when the pump has no visit
};

// One test of a pump for trend charts: a check's value against its limits.
struct TRecordTrendPoint
{
    qint64 visitId = 0;
    QDateTime at;
    TRecordCheck check;
};

struct TRecordWeekCount
{
    QDate weekStart; // the Monday of the week
    int kind = 0;    // a TAlarm code
    int count = 0;
};

struct TRecordImportResult
{
    int historyFiles = 0; // files taken in by this import
    int testFiles = 0;
    int skipped = 0;    // already in the record
    int unreadable = 0; // files that could not be read (named in the log)
};

class TServiceRecord
{
public:
    // "Kelmor/" data folder + "records.sqlite".
    static QString defaultFileName();
    // The schema version this program writes.
    static int schemaVersion();

    // Nothing is opened until open().
    explicit TServiceRecord(const QString& fileName = defaultFileName());
    ~TServiceRecord();
    TServiceRecord(const TServiceRecord&) = delete;
    TServiceRecord& operator=(const TServiceRecord&) = delete;

    // Opens the file, creating it (group-writable as the data folder is) or
    // migrating it to schemaVersion(). False, with errorString(), when it cannot
    // be opened or is of a newer schema (then left untouched). A damaged file is
    // renamed aside (setAsideFileName()), logged, and a new one started; the
    // caller should then importDataFolder() to take the files in again.
    bool open();
    bool isOpen() const;
    QString fileName() const;
    QString errorString() const;
    // The name the damaged file was given by the last open(), else empty.
    QString setAsideFileName() const;
    // True when open() created a new, empty database (first start, or after setting a damaged one aside):
    // the caller then calls importDataFolder(), after recording the operation at hand (if any), so the
    // file that operation wrote is not taken in a second time as a visit without technician.
    bool createdNew() const;

    // The technician of the next operations (kept until changed).
    void setTechnician(const TRecordTechnician& technician);
    TRecordTechnician technician() const;

    // Writes. Each stores the pump identity (upsert), finds or opens the visit
    // (pump, technician, day of `when`) and adds its row in one transaction.
    // Return the visit's id, 0 on failure. `when` null means now.
    qint64 recordPump(const TRecordPump& pump, const QDateTime& when = {});
    qint64 recordVersions(const TRecordPump& pump, const TRecordVersions& versions, const QDateTime& when = {});
    qint64 recordHistoryUpload(const TRecordPump& pump, const QString& fileName, const THistoryList& events,
                               const THistoryHeader& header, const QDateTime& when = {});
    qint64 recordTestResult(const TRecordPump& pump, const TKelmorTestFileStructure& result, const QString& fileName,
                            const QDateTime& when = {});
    qint64 recordMaintenance(const TRecordPump& pump, const TRecordMaintenance& operation, const QDateTime& when = {});
    // A report request: a new `report.key` adds a row; a known key updates its
    // state, ids and address (in the visit that queued it).
    qint64 recordReportRequest(const TRecordPump& pump, const TRecordReport& report, const QDateTime& when = {});
    // The background instance's update of a request it sent: false when no
    // request of that key is in the record.
    bool updateReportState(const QString& key, TReportState state, qint32 historyId = -1, qint32 testId = -1,
                           const QString& reportUrl = {});

    // Queries. `filter` matches a part of the serial (case-insensitive); empty: all.
    // Newest visit first (pumps list: by the last visit; a pump without a visit last).
    QList<TRecordPumpSummary> pumps(const QString& filter = {}) const;
    std::optional<TRecordPump> pump(const QString& serial) const;
    QList<TRecordVisitSummary> visits(const QString& serial) const;
    std::optional<TRecordVisit> visit(qint64 id) const;
    // Every check of every test of the pump, oldest first.
    QList<TRecordTrendPoint> testTrend(const QString& serial) const;
    // Alarms of the pump's histories per week and kind, each event counted once
    // however many uploads held it; oldest week first.
    QList<TRecordWeekCount> alarmsPerWeek(const QString& serial) const;

    // Takes in the history and test files of `folder` (default: the data folder)
    // that are not yet in the record: one visit per pump and day, the pump named
    // after the file's device name, the day from the file's name. Idempotent.
    TRecordImportResult importDataFolder(const QString& folder = {});

    // The pump serial a data-folder file name holds ("History-KELMOR-12345-2026121-93000.csv"
    // and "Test-KELMOR-12345-....csv" give "12345"; another device name is given whole);
    // empty when the name is not a history or test file's.
    static QString serialOfDataFile(const QString& fileName);
    // The key of a queued report request: its waiting file's name without folder.
    static QString reportKeyOfQueuedFile(const QString& queuedFile);

    // The checks of a test result (the order of the result file).
    static QList<TRecordCheck> testChecks(const TKelmorTestFileStructure& result);
    static QString verdictText(TRecordVerdict verdict); // "conform", "not conform", "-"
    static QString reportStateText(TReportState state); // "queued", "sent", "produced", "failed"

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};
