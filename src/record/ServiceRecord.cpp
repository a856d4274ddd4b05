/*
 * Keeps the service record of pumps in an SQLite file. Every write runs in one immediate
 * transaction through TPrivate::write, which retries while another process holds the lock. Each
 * record call first finds or makes the visit for the pump, the current technician and the local
 * day through visitFor, then adds its own rows. open() must succeed first: it refuses links and
 * newer schemas, sets WAL mode, checks an existing file and migrates it, and sets a damaged file
 * aside once to start a fresh one. Visits keep their own counters and verdict, so the reading
 * calls are ordered selects joined on keys.
 */
#include "ServiceRecord.h"

#include "FileIo.h"
#include "Log.h"
#include "Paths.h"
#include "RecordSchema.h"
#include "ServiceRecordPrivate.h"
#include "TestLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cmath>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// How long a write waits for another process's transaction before it fails.
constexpr int kBusyTimeoutMs = 30000;
// Number of BEGIN attempts write() makes. A try is repeated only when it failed on a busy or
// locked error, each try itself waiting up to kBusyTimeoutMs.
constexpr int kWriteAttempts = 4;

// An invalid QDateTime stands for "now", so callers may pass a default-constructed time and still
// get a stored start, end or at_ms.
qint64 msOf(const QDateTime& when)
{
    return (when.isValid() ? when : QDateTime::currentDateTime()).toMSecsSinceEpoch();
}

// A stored time as the workstation's local time. Lists convert thousands of
// times, and asking the time-zone rules each time costs microseconds: the
// offset is looked up once per quarter of an hour (zones change their offset
// only on such boundaries) and kept.
QDateTime timeOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    constexpr qint64 quarterMs = 15 * 60 * 1000;
    // Per-thread cache, so lists read on several threads need no lock. It maps a quarter-hour
    // index to the UTC offset in seconds at the start of that quarter.
    thread_local QHash<qint64, int> offsets;
    const qint64 ms = value.toLongLong();
    // Floor division, so times before the epoch fall in the right quarter. For example ms = -1
    // gives (-1 - 900000 + 1) / 900000 = -1, not 0. And ms = 1800000 gives quarter 2.
    const qint64 quarter = ms >= 0 ? ms / quarterMs : (ms - quarterMs + 1) / quarterMs;
    auto it = offsets.constFind(quarter);
    if (it == offsets.cend()) {
        // Bounds the cache: past 100000 quarters (over a thousand days of distinct times) it is
        // emptied and refilled on demand.
        if (offsets.size() > 100000)
            offsets.clear();
        it = offsets.insert(quarter, QDateTime::fromMSecsSinceEpoch(quarter * quarterMs).offsetFromUtc());
    }
    // Every time in the same quarter shares the offset looked up at the quarter's start. The
    // result carries a fixed offset rather than a time zone.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, it.value());
}

// NaN marks a missing number in TRecordCheck. It is stored as a typed null double, so the REAL
// column holds NULL rather than NaN.
QVariant nullable(double value)
{
    return std::isnan(value) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value);
}

// Inverse of nullable: a NULL column reads back as NaN, any other value as its double.
double fromNullable(const QVariant& value)
{
    return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

// The low byte is the primary result code, so extended codes count too. For example, 261 & 0xff is
// 5. write() retries only on these codes.
bool isBusy(const Db::TError& error)
{
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
    const int code = error.code & 0xff;
    return code == 5 || code == 6;
}

// Both sides are trimmed, and names are upper-cased, so " ab " and "AB" give the same key
// "name:AB". An id " 42 " gives "id:42". The prefix keeps a name from matching an id of the same
// text. The key is part of the visit's unique key, so it decides which visit an operation joins.
QString technicianKey(const TRecordTechnician& technician)
{
    // The back-office id names a technician; without one (not logged in) the name does.
    return technician.id.isEmpty() ? QStringLiteral("name:") + technician.name.trimmed().toUpper()
                                   : QStringLiteral("id:") + technician.id.trimmed();
}

// Accepts a decimal comma: "1,5" gives 1.5. Text that does not parse, including an empty string,
// gives NaN, which later becomes a NULL column or "no limit".
double number(const QString& text)
{
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Up to 15 significant digits with trailing zeros dropped, so 0.5 prints "0.5" and 30 prints "30"
// in the limit texts.
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// ---------------------------------------------------------------- opening

QString TServiceRecord::defaultFileName()
{
    // The file name is appended directly to the returned folder, with no separator added here.
    return GetKelmorAppDataDirectory() + QStringLiteral("records.sqlite");
}

int TServiceRecord::schemaVersion()
{
    return RecordSchema::Version;
}

// Only the file name is kept. Nothing is touched on disk until open() is called, and every reader
// and writer returns empty or 0 until it succeeds.
TServiceRecord::TServiceRecord(const QString& fileName) : d(std::make_unique<TPrivate>())
{
    d->fileName = fileName;
}

TServiceRecord::~TServiceRecord() = default;

bool TServiceRecord::isOpen() const
{
    return d->open;
}

QString TServiceRecord::fileName() const
{
    return d->fileName;
}

QString TServiceRecord::errorString() const
{
    return d->error;
}

QString TServiceRecord::setAsideFileName() const
{
    return d->setAside;
}

// True only when the last successful open() began from a missing or empty file, including the
// fresh file started after a damaged one was set aside.
bool TServiceRecord::createdNew() const
{
    return d->createdNew;
}

bool TServiceRecord::open()
{
    // A second call on an open record keeps the connection, and leaves errorString() and
    // setAsideFileName() as they were.
    if (d->open)
        return true;
    d->error.clear();
    d->setAside.clear();
    // Without its database module the record cannot be kept: said before the
    // file or its folder is touched.
    QString why;
    // The module lookup fills `why`, which becomes the logged and returned reason.
    Db::TModule* module = Db::Module(&why);
    if (!module) {
        d->error = QStringLiteral("Le registre des interventions %1 ne peut être ouvert : %2").arg(d->fileName, why);
        WriteLog(d->error);
        return false;
    }
    // The folder is made before the file so the no-follow create below has a parent. A failure
    // here surfaces as a failed open of the file.
    QDir().mkpath(QFileInfo(d->fileName).absolutePath());
    // At most two passes: the second runs only after a damaged file was renamed away, so a second
    // failure of any kind ends the open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFileInfo info(d->fileName);
        // An empty file counts as new. It is not quick-checked and createdNew() reports it,
        // because SQLite treats a zero-length file as an empty database.
        const bool existed = info.exists() && info.size() > 0;
        // Made here rather than by SQLite: never through a link planted in the shared
        // folder, and with the group's mode from the start (its journal files take it too).
#ifndef Q_OS_WIN
        if (!info.exists()) {
            // A negative descriptor ends the open with the helper's reason. Otherwise the
            // descriptor is closed at once: the file only needs to exist, with its mode, before
            // SQLite opens it.
            const int fd = OpenFileNoFollow(d->fileName, O_RDWR, SharedFileMode(), &why);
            if (fd < 0) {
                d->error =
                    QStringLiteral("Le registre des interventions %1 ne peut être ouvert : %2").arg(d->fileName, why);
                WriteLog(d->error);
                return false;
            }
            ::close(fd);
        } else if (info.isSymLink()) {
            // An existing path that is a symbolic link is refused, never opened.
            d->error = LinkRefusedText(d->fileName);
            WriteLog(d->error);
            return false;
        }
#endif
        // The previous connection is released before a new one is made on the same file, for
        // example on the second pass after the rename.
        d->connection.reset();
        d->connection = module->sqlite(d->fileName, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        QString reason;
        bool damaged = false;
        {
            Db::TConnection& db = *d->connection;
            if (!db.open()) {
                reason = db.lastError().text;
                damaged = RecordSchema::isDamage(db.lastError());
            } else {
                const std::unique_ptr<Db::TQuery> statement = db.query();
                Db::TQuery& q = *statement;
                int version = 0;
                // The version is read before anything is set: a newer file is never altered.
                if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                    reason = q.lastError().text;
                    damaged = RecordSchema::isDamage(q.lastError());
                } else if ((version = q.value(0).toInt()) > RecordSchema::Version) {
                    d->error = QStringLiteral("Le registre des interventions %1 est d'une version plus récente (%2) "
                                              "que celle que ce programme connaît (%3) : il n'est pas modifié.")
                                   .arg(d->fileName)
                                   .arg(version)
                                   .arg(RecordSchema::Version);
                    db.close();
                    return false;
                } else {
                    q.finish();
                    // WAL lets readers go on while one process writes; NORMAL keeps
                    // every committed transaction through a crash of the process.
                    const QStringList setup{QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs),
                                            QStringLiteral("PRAGMA journal_mode = WAL"),
                                            QStringLiteral("PRAGMA synchronous = NORMAL"),
                                            QStringLiteral("PRAGMA foreign_keys = ON")};
                    for (const QString& sql : setup) {
                        if (!q.exec(sql)) {
                            reason = q.lastError().text;
                            damaged = RecordSchema::isDamage(q.lastError());
                            break;
                        }
                    }
                    if (reason.isEmpty() && existed) {
                        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                            reason = q.lastError().text;
                            damaged = RecordSchema::isDamage(q.lastError());
                        } else if (q.value(0).toString() != QLatin1String("ok")) {
                            reason = q.value(0).toString();
                            damaged = true;
                        }
                        q.finish();
                    }
                    // migrate() rolls back on failure. A "newer:N" reason, from a file upgraded by
                    // another process between the read above and the transaction, is shown as
                    // "version N" and is not damage unless the error codes say so.
                    if (reason.isEmpty() && !RecordSchema::migrate(db, reason)) {
                        damaged = RecordSchema::isDamage(db.lastError()) || reason.contains(QLatin1String("malformed"));
                        if (reason.startsWith(QLatin1String("newer:")))
                            reason = QStringLiteral("version %1").arg(reason.mid(6));
                    }
                }
                // Success leaves d->error as it was, so after a set-aside the explanatory message
                // is still readable from errorString() while the record is open.
                if (reason.isEmpty()) {
                    d->open = true;
                    d->createdNew = !existed;
                    return true;
                }
                db.close();
            }
        }
        // Busy, permission and other non-damage errors, and any failure on the second pass, end
        // here with the logged reason.
        if (!damaged || attempt > 0) {
            d->error =
                QStringLiteral("Le registre des interventions %1 ne peut être ouvert : %2").arg(d->fileName, reason);
            WriteLog(d->error);
            return false;
        }
        // A damaged file is kept aside for whoever wants to look into it; the
        // files of the data folder rebuild the record.
        d->connection.reset();
        // The damaged file gets a timestamped name. If that name exists, "-2", "-3" and so on are
        // appended until a free one is found, so an earlier set-aside file is never overwritten.
        const QString stem = d->fileName + QStringLiteral(".damaged-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = stem;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = stem + u'-' + QString::number(n);
        // The -wal and -shm companions follow the main file under the same new stem. They are
        // renamed even if the main rename failed, and `moved` stays true only if every rename
        // succeeded.
        bool moved = QFile::rename(d->fileName, aside);
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString side = d->fileName + QLatin1String(suffix);
            if (QFileInfo::exists(side))
                moved = QFile::rename(side, aside + QLatin1String(suffix)) && moved;
        }
        // If any part could not be moved, the open stops rather than start a new database next to
        // leftover damaged pieces.
        if (!moved) {
            d->error =
                QStringLiteral("Le registre des interventions %1 est endommagé (%2) et ne peut être mis de côté.")
                    .arg(d->fileName, reason);
            WriteLog(d->error);
            return false;
        }
        // Kept for setAsideFileName(). The loop then runs its second pass on the now missing path,
        // which creates a new file.
        d->setAside = aside;
        d->error = QStringLiteral("Le registre des interventions %1 était endommagé (%2) : il est mis de côté sous le "
                                  "nom %3 et un nouveau registre est commencé à partir des fichiers.")
                       .arg(d->fileName, reason, aside);
        WriteLog(d->error);
    }
    return false;
}

void TServiceRecord::setTechnician(const TRecordTechnician& technician)
{
    // Stored by value and read by each later record call, so a change applies from the next write
    // on.
    d->technician = technician;
}

TRecordTechnician TServiceRecord::technician() const
{
    return d->technician;
}

// ---------------------------------------------------------------- writing

bool TServiceRecord::TPrivate::exec(Db::TQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql)) {
        error = q.lastError().text;
        return false;
    }
    // A null text is an empty one: the columns hold no NULL text.
    for (const QVariant& value : values)
        q.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QLatin1String(""))
                                                                                         : value);
    if (!q.exec()) {
        error = q.lastError().text;
        return false;
    }
    return true;
}

// Runs `body` inside BEGIN IMMEDIATE ... COMMIT. A body result above 0 is committed and returned.
// A result of 0 is a failure: it is rolled back and retried only if the error was busy or locked.
// A negative result is committed but reported as 0, which lets a body end without error yet signal
// "nothing found".
qint64 TServiceRecord::TPrivate::write(const std::function<qint64(Db::TQuery& q)>& body)
{
    if (!open) {
        error = QStringLiteral("Le registre des interventions n'est pas ouvert.");
        return 0;
    }
    // Each attempt takes a fresh query, so a failed try leaves no prepared statement behind for
    // the next.
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::unique_ptr<Db::TQuery> statement = query();
        Db::TQuery& q = *statement;
        // Immediate: the write lock is taken (or waited for) at the start, so a
        // transaction never fails half-way when another process writes.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            // If BEGIN itself fails on a busy lock, the loop simply moves to the next attempt.
            // Other errors stop at once.
            error = q.lastError().text;
            if (isBusy(q.lastError()))
                continue;
            return 0;
        }
        Db::TError failure;
        qint64 result = body(q);
        // The body's own exec calls have already set `error`. Only the query's error is kept here,
        // to judge whether a retry makes sense.
        if (result == 0)
            failure = q.lastError();
        q.finish();
        // The body's statement is finished first, so COMMIT does not meet an active read, for
        // example after a SELECT whose rows were not all read.
        if (result != 0 && q.exec(QStringLiteral("COMMIT")))
            return result < 0 ? 0 : result;
        if (result != 0) {
            failure = q.lastError();
            error = failure.text;
        }
        // Rollback runs on a separate query, since `q` may be in an error state. Its own result is
        // ignored.
        query()->exec(QStringLiteral("ROLLBACK"));
        // A negative body result whose COMMIT failed is not retried: the caller gets 0 with the
        // COMMIT error.
        if (result < 0)
            return 0;
        // After the last busy failure the loop ends and 0 is returned with the last error text.
        if (!isBusy(failure))
            return 0;
    }
    return 0;
}

// Returns the visit id the operation belongs to, or 0 with `error` set. The same pump, the same
// technician key and the same local day always give the same visit.
qint64 TServiceRecord::TPrivate::visitFor(Db::TQuery& q, const TRecordPump& pump, const TRecordTechnician& tech,
                                          const QDateTime& when)
{
    // The serial is the pump's unique key, so only surrounding spaces are dropped. A blank one
    // records nothing.
    const QString serial = pump.serial.trimmed();
    if (serial.isEmpty()) {
        error = QStringLiteral("Compresseur sans numéro de série : rien n'est enregistré.");
        return 0;
    }
    // A later operation that knows less never erases what an earlier one knew.
    if (!exec(q,
              QStringLiteral("INSERT INTO pump (serial, compressor_ref, mattress_serial, mattress_type) "
                             "VALUES (?, ?, ?, ?) ON CONFLICT (serial) DO UPDATE SET "
                             "compressor_ref = CASE WHEN excluded.compressor_ref <> '' THEN excluded.compressor_ref "
                             "ELSE compressor_ref END, "
                             "mattress_serial = CASE WHEN excluded.mattress_serial <> '' THEN excluded.mattress_serial "
                             "ELSE mattress_serial END, "
                             "mattress_type = CASE WHEN excluded.mattress_type <> '' THEN excluded.mattress_type "
                             "ELSE mattress_type END"),
              {serial, pump.compressorRef.trimmed(), pump.mattressSerial.trimmed(), pump.mattressType.trimmed()}))
        return 0;
    // The id is read back by serial because an upsert that took the UPDATE branch gives no usable
    // last insert id.
    if (!exec(q, QStringLiteral("SELECT id FROM pump WHERE serial = ?"), {serial}) || !q.next())
        return 0;
    const qint64 pumpId = q.value(0).toLongLong();
    const qint64 at = msOf(when);
    // The day is the local calendar date of this operation. An operation shortly after midnight
    // therefore starts a new visit even when the previous one was minutes earlier.
    const QString day = QDateTime::fromMSecsSinceEpoch(at).date().toString(Qt::ISODate);
    // On conflict the visit widens to cover this operation. For example, start 10:00 and end 10:05
    // plus an operation at 09:50 become start 09:50 and end 10:05. A non-empty name replaces the
    // stored one, while the id stays as first written.
    if (!exec(q,
              QStringLiteral("INSERT INTO visit (pump_id, technician_key, technician_id, technician_name, day, "
                             "start_ms, end_ms) VALUES (?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (pump_id, technician_key, day) DO UPDATE SET "
                             "start_ms = min(start_ms, excluded.start_ms), end_ms = max(end_ms, excluded.end_ms), "
                             "technician_name = CASE WHEN excluded.technician_name <> '' "
                             "THEN excluded.technician_name ELSE technician_name END"),
              {pumpId, technicianKey(tech), tech.id.trimmed(), tech.name.trimmed(), day, at, at}))
        return 0;
    // Read back by its unique key, for the same reason as the pump id.
    if (!exec(q, QStringLiteral("SELECT id FROM visit WHERE pump_id = ? AND technician_key = ? AND day = ?"),
              {pumpId, technicianKey(tech), day}) ||
        !q.next())
        return 0;
    const qint64 visit = q.value(0).toLongLong();
    // The pump's id is written into the text in place of each ?1, so no value is bound. Its
    // summary is recomputed from all its visits: with visits starting at 10 and 20, visit_count is
    // 2, last_start_ms is 20, and last_visit_id is the visit that starts at 20, with the larger id
    // on a tie.
    if (!exec(q,
              QStringLiteral("UPDATE pump SET visit_count = (SELECT count(*) FROM visit WHERE pump_id = ?1), "
                             "last_visit_id = (SELECT id FROM visit WHERE pump_id = ?1 ORDER BY start_ms DESC, id DESC "
                             "LIMIT 1), last_start_ms = (SELECT max(start_ms) FROM visit WHERE pump_id = ?1) "
                             "WHERE id = ?1")
                  .replace(QLatin1String("?1"), QString::number(pumpId))))
        return 0;
    return visit;
}

// Returns true if `name` is already listed. Otherwise it adds it when `note` is set, yet still
// returns false. Insert failures are not reported, and INSERT OR IGNORE keeps a duplicate from
// failing.
bool TServiceRecord::TPrivate::knownSource(Db::TQuery& q, const QString& name, bool note)
{
    if (exec(q, QStringLiteral("SELECT 1 FROM source_file WHERE name = ?"), {name}) && q.next())
        return true;
    if (note)
        exec(q, QStringLiteral("INSERT OR IGNORE INTO source_file (name) VALUES (?)"), {name});
    return false;
}

bool TServiceRecord::TPrivate::updateVerdict(Db::TQuery& q, qint64 visit)
{
    // The last test judges the visit; a failed maintenance operation spoils it.
    const QString v = QString::number(visit);
    // Any maintenance with verdict 2 sets 2. Otherwise the latest test's verdict is used, by at_ms
    // then id. With no test, it is 1 when some maintenance has verdict 1, and 0 otherwise. Called
    // after each new test or maintenance row, so the stored verdict always reflects both tables.
    return exec(q, QStringLiteral("UPDATE visit SET verdict = CASE "
                                  "WHEN EXISTS (SELECT 1 FROM maintenance WHERE visit_id = %1 AND verdict = 2) THEN 2 "
                                  "ELSE coalesce((SELECT verdict FROM test WHERE visit_id = %1 "
                                  "ORDER BY at_ms DESC, id DESC LIMIT 1), "
                                  "(SELECT CASE WHEN count(*) > 0 THEN 1 ELSE 0 END FROM maintenance "
                                  "WHERE visit_id = %1 AND verdict = 1)) END WHERE id = %1")
                       .arg(v));
}

qint64 TServiceRecord::recordPump(const TRecordPump& pump, const QDateTime& when)
{
    // Returns the visit id, or 0 with errorString() set. It only makes sure the pump and today's
    // visit exist.
    return d->write([&](Db::TQuery& q) { return d->visitFor(q, pump, d->technician, when); });
}

qint64 TServiceRecord::recordVersions(const TRecordPump& pump, const TRecordVersions& versions, const QDateTime& when)
{
    // The visit and its versions row commit together or not at all. Each call adds a new row, even
    // with identical versions.
    return d->write([&](Db::TQuery& q) -> qint64 {
        const qint64 visit = d->visitFor(q, pump, d->technician, when);
        if (visit == 0 || !d->exec(q,
                                   QStringLiteral("INSERT INTO versions (visit_id, at_ms, software, compressor_params, "
                                                  "mattress_type, mattress_params) VALUES (?, ?, ?, ?, ?, ?)"),
                                   {visit, msOf(when), versions.software, versions.compressorParams,
                                    versions.mattressType, versions.mattressParams}))
            return 0;
        return visit;
    });
}

// Adds one history_upload row, one history_alarm row per alarm event with a non-zero value, and
// one to the visit's upload count. It returns the visit, or 0 at the first failing statement.
qint64 TServiceRecord::TPrivate::addHistory(Db::TQuery& q, qint64 visit, const QString& fileName,
                                            const THistoryList& events, const THistoryHeader& header,
                                            const QDateTime& when)
{
    const qint64 at = msOf(when);
    if (!exec(q, QStringLiteral("INSERT INTO history_upload (visit_id, at_ms, file, events) VALUES (?, ?, ?, ?)"),
              {visit, at, fileName, int(events.size())}))
        return 0;
    // The upload's rowid ties each alarm row to this upload.
    const qint64 upload = q.lastInsertId().toLongLong();
    // Prepared once and executed per event, binding the five values in order before each exec.
    if (!q.prepare(QStringLiteral("INSERT INTO history_alarm (upload_id, kind, event_hours, event_id, estimated_ms) "
                                  "VALUES (?, ?, ?, ?, ?)"))) {
        error = q.lastError().text;
        return 0;
    }
    // The pump counts operating hours, not dates: an event is dated back from
    // the upload by the hours run since, which holds while the pump ran
    // without pause and gives at least the order and the week.
    const long double totalHours = header[0];
    // header[0] is read above as the pump's total hours at the upload. Events are matched against
    // it one by one.
    for (const THistoryTrame& event : events) {
        // Only alarm events are kept, and a zero event value is skipped.
        if (event.EventType != int(TEventType::Alarm) || event.EventValue == 0)
            continue;
        QVariant estimated(QMetaType(QMetaType::LongLong));
        // Dated only when the event's hour is not after the total and lies less than a million
        // hours back. For example, total 1000 h and event at 990 h give at − 10 × 3600000 ms.
        // Otherwise the estimate stays NULL and the alarm is left out of alarmsPerWeek.
        if (totalHours >= event.EventTime && totalHours - event.EventTime < 1e6)
            estimated = at - qint64((totalHours - event.EventTime) * 3600000.0L);
        q.addBindValue(upload);
        q.addBindValue(event.EventValue);
        q.addBindValue(event.EventTime);
        q.addBindValue(event.eventIdText());
        q.addBindValue(estimated);
        if (!q.exec()) {
            error = q.lastError().text;
            return 0;
        }
    }
    // The counter goes up once per upload, even when the upload held no alarm.
    if (!exec(q, QStringLiteral("UPDATE visit SET n_histories = n_histories + 1 WHERE id = ?"), {visit}))
        return 0;
    return visit;
}

qint64 TServiceRecord::recordHistoryUpload(const TRecordPump& pump, const QString& fileName, const THistoryList& events,
                                           const THistoryHeader& header, const QDateTime& when)
{
    return d->write([&](Db::TQuery& q) -> qint64 {
        const qint64 visit = d->visitFor(q, pump, d->technician, when);
        if (visit == 0)
            return 0;
        // The bare file name is noted so a later import of the data folder skips this file. The
        // full path is what the upload row stores.
        if (!fileName.isEmpty())
            d->knownSource(q, QFileInfo(fileName).fileName(), true);
        return d->addHistory(q, visit, fileName, events, header, when);
    });
}

qint64 TServiceRecord::TPrivate::addTest(Db::TQuery& q, qint64 visit, const TKelmorTestFileStructure& result,
                                         const QString& fileName, const QDateTime& when)
{
    const QList<TRecordCheck> checks = TServiceRecord::testChecks(result);
    // An empty check list counts as not conform. Otherwise every check must be conform.
    bool conform = !checks.isEmpty();
    for (const TRecordCheck& check : checks)
        conform = conform && check.conform;
    const TRecordVerdict verdict = conform ? TRecordVerdict::Conform : TRecordVerdict::NotConform;
    if (!exec(q, QStringLiteral("INSERT INTO test (visit_id, at_ms, file, verdict) VALUES (?, ?, ?, ?)"),
              {visit, msOf(when), fileName, int(verdict)}))
        return 0;
    const qint64 test = q.lastInsertId().toLongLong();
    // seq is the check's position in testChecks, so readers can restore that order.
    for (int i = 0; i < checks.size(); ++i) {
        const TRecordCheck& c = checks[i];
        if (!exec(q,
                  QStringLiteral("INSERT INTO test_check (test_id, seq, name, value, limit_text, numeric_value, "
                                 "limit_min, limit_max, unit, conform) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {test, i, c.name, c.value, c.limit, nullable(c.numericValue), nullable(c.limitMin),
                   nullable(c.limitMax), c.unit, c.conform ? 1 : 0}))
            return 0;
    }
    // The count is raised first, then the visit verdict is recomputed with this test as a
    // candidate for the latest.
    if (!exec(q, QStringLiteral("UPDATE visit SET n_tests = n_tests + 1 WHERE id = ?"), {visit}) ||
        !updateVerdict(q, visit))
        return 0;
    return visit;
}

qint64 TServiceRecord::recordTestResult(const TRecordPump& pump, const TKelmorTestFileStructure& result,
                                        const QString& fileName, const QDateTime& when)
{
    return d->write([&](Db::TQuery& q) -> qint64 {
        const qint64 visit = d->visitFor(q, pump, d->technician, when);
        if (visit == 0)
            return 0;
        if (!fileName.isEmpty())
            d->knownSource(q, QFileInfo(fileName).fileName(), true);
        return d->addTest(q, visit, result, fileName, when);
    });
}

// The maintenance row, the visit counter and the recomputed verdict commit together. A maintenance
// with verdict 2 spoils the visit whatever its tests say.
qint64 TServiceRecord::recordMaintenance(const TRecordPump& pump, const TRecordMaintenance& operation,
                                         const QDateTime& when)
{
    return d->write([&](Db::TQuery& q) -> qint64 {
        const qint64 visit = d->visitFor(q, pump, d->technician, when);
        if (visit == 0 ||
            !d->exec(q,
                     QStringLiteral("INSERT INTO maintenance (visit_id, at_ms, what, file, version, verdict, detail) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {visit, msOf(when), operation.what, operation.fileName, operation.version, int(operation.verdict),
                      operation.detail}) ||
            !d->exec(q, QStringLiteral("UPDATE visit SET n_maintenances = n_maintenances + 1 WHERE id = ?"), {visit}) ||
            !d->updateVerdict(q, visit))
            return 0;
        return visit;
    });
}

// An empty key is rejected before any transaction. The error is set but not logged.
qint64 TServiceRecord::recordReportRequest(const TRecordPump& pump, const TRecordReport& report, const QDateTime& when)
{
    if (report.key.isEmpty()) {
        d->error = QStringLiteral("Demande de rapport sans clé : rien n'est enregistré.");
        return 0;
    }
    return d->write([&](Db::TQuery& q) -> qint64 {
        // A request already recorded stays in the visit that made it.
        if (d->exec(q, QStringLiteral("SELECT visit_id FROM report WHERE key = ?"), {report.key}) && q.next()) {
            const qint64 visit = q.value(0).toLongLong();
            // A known key updates its row in place. A negative history or test id and an empty url
            // keep the stored values. Neither the pump, the visit nor its counter is touched, so
            // `pump` and `when` only set at_ms here.
            if (!d->exec(q,
                         QStringLiteral("UPDATE report SET at_ms = ?, state = ?, history_id = CASE WHEN ? >= 0 THEN ? "
                                        "ELSE history_id END, test_id = CASE WHEN ? >= 0 THEN ? ELSE test_id END, "
                                        "url = CASE WHEN ? <> '' THEN ? ELSE url END WHERE key = ?"),
                         {msOf(when), int(report.state), report.historyId, report.historyId, report.testId,
                          report.testId, report.reportUrl, report.reportUrl, report.key}))
                return 0;
            return visit;
        }
        // A new key gets today's visit for this pump and technician, a report row, and one more
        // report counted on that visit.
        const qint64 visit = d->visitFor(q, pump, d->technician, when);
        if (visit == 0 ||
            !d->exec(q,
                     QStringLiteral("INSERT INTO report (visit_id, at_ms, key, state, history_id, test_id, url) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {visit, msOf(when), report.key, int(report.state), report.historyId, report.testId,
                      report.reportUrl}) ||
            !d->exec(q, QStringLiteral("UPDATE visit SET n_reports = n_reports + 1 WHERE id = ?"), {visit}))
            return 0;
        return visit;
    });
}

// Returns true only when a report with `key` existed and was updated. It is stamped with the
// current time, and negative ids or an empty url keep the stored values.
bool TServiceRecord::updateReportState(const QString& key, TReportState state, qint32 historyId, qint32 testId,
                                       const QString& reportUrl)
{
    return d->write([&](Db::TQuery& q) -> qint64 {
        if (!d->exec(q, QStringLiteral("SELECT id FROM report WHERE key = ?"), {key}))
            return 0;
        // An unknown key returns -1: write() commits the empty transaction and yields 0, so the
        // result is false without a rollback or retry.
        if (!q.next())
            return -1;
        const qint64 id = q.value(0).toLongLong();
        if (!d->exec(q,
                     QStringLiteral("UPDATE report SET at_ms = ?, state = ?, history_id = CASE WHEN ? >= 0 THEN ? "
                                    "ELSE history_id END, test_id = CASE WHEN ? >= 0 THEN ? ELSE test_id END, "
                                    "url = CASE WHEN ? <> '' THEN ? ELSE url END WHERE id = ?"),
                     {QDateTime::currentMSecsSinceEpoch(), int(state), historyId, historyId, testId, testId, reportUrl,
                      reportUrl, id}))
            return 0;
        return id;
    }) != 0;
}

// ---------------------------------------------------------------- reading

namespace {

// Columns of a visit summary, from alias v.
const QString kVisitColumns =
    QStringLiteral("v.id, v.technician_id, v.technician_name, v.start_ms, v.end_ms, v.verdict, v.n_tests, "
                   "v.n_histories, v.n_maintenances, v.n_reports");

// Reads the ten columns of kVisitColumns starting at index `first`. A NULL visit id, which a pump
// without a matching visit gives through the LEFT JOIN, yields a default summary.
TRecordVisitSummary visitSummary(const Db::TQuery& q, int first, const QString& serial)
{
    TRecordVisitSummary s;
    if (q.value(first).isNull())
        return s;
    s.id = q.value(first).toLongLong();
    s.serial = serial;
    s.technician = {q.value(first + 1).toString(), q.value(first + 2).toString()};
    s.start = timeOf(q.value(first + 3));
    s.end = timeOf(q.value(first + 4));
    s.verdict = TRecordVerdict(q.value(first + 5).toInt());
    s.tests = q.value(first + 6).toInt();
    s.historyUploads = q.value(first + 7).toInt();
    s.maintenances = q.value(first + 8).toInt();
    s.reports = q.value(first + 9).toInt();
    return s;
}

// Reads the eight columns of kCheckColumns from `first` in that order. NULL numbers come back as
// NaN.
TRecordCheck checkOf(const Db::TQuery& q, int first)
{
    TRecordCheck c;
    c.name = q.value(first).toString();
    c.value = q.value(first + 1).toString();
    c.limit = q.value(first + 2).toString();
    c.numericValue = fromNullable(q.value(first + 3));
    c.limitMin = fromNullable(q.value(first + 4));
    c.limitMax = fromNullable(q.value(first + 5));
    c.unit = q.value(first + 6).toString();
    c.conform = q.value(first + 7).toInt() != 0;
    return c;
}

const QString kCheckColumns =
    QStringLiteral("c.name, c.value, c.limit_text, c.numeric_value, c.limit_min, c.limit_max, c.unit, c.conform");

} // namespace

QList<TRecordPumpSummary> TServiceRecord::pumps(const QString& filter) const
{
    QList<TRecordPumpSummary> list;
    if (!d->open)
        return list;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    q.setForwardOnly(true);
    // LIKE wildcards and the escape character in the filter are escaped, so they match literally.
    // For example "A_1" becomes the pattern "%A\_1%", a substring match.
    QString pattern = filter.trimmed();
    pattern.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'%', QLatin1String("\\%"))
        .replace(u'_', QLatin1String("\\_"));
    // Ordered by the stored newest start, which the pump_last index already holds. Pumps without
    // any visit have NULL there and sort after the others in descending order.
    const QString sql =
        QStringLiteral("SELECT p.serial, p.compressor_ref, p.mattress_serial, p.mattress_type, p.visit_count, ") +
        kVisitColumns + QStringLiteral(" FROM pump p LEFT JOIN visit v ON v.id = p.last_visit_id ") +
        (pattern.isEmpty() ? QString() : QStringLiteral("WHERE p.serial LIKE ? ESCAPE '\\' ")) +
        QStringLiteral("ORDER BY p.last_start_ms DESC, p.id");
    if (!q.prepare(sql))
        return list;
    if (!pattern.isEmpty())
        q.addBindValue(u'%' + pattern + u'%');
    if (!q.exec())
        return list;
    while (q.next()) {
        TRecordPumpSummary s;
        s.pump = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        s.visits = q.value(4).toInt();
        // The visit columns start at index 5, after the pump's five columns.
        s.lastVisit = visitSummary(q, 5, s.pump.serial);
        list.append(std::move(s));
    }
    return list;
}

// Looks up the trimmed serial. It returns nullopt when the record is closed, the query fails or no
// pump has that serial.
std::optional<TRecordPump> TServiceRecord::pump(const QString& serial) const
{
    if (!d->open)
        return std::nullopt;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    if (!d->exec(
            q,
            QStringLiteral("SELECT serial, compressor_ref, mattress_serial, mattress_type FROM pump WHERE serial = ?"),
            {serial.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return TRecordPump{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// Every visit of the pump, newest start first with the larger id first on a tie. An unknown serial
// gives an empty list.
QList<TRecordVisitSummary> TServiceRecord::visits(const QString& serial) const
{
    QList<TRecordVisitSummary> list;
    if (!d->open)
        return list;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    q.setForwardOnly(true);
    if (!d->exec(q,
                 QStringLiteral("SELECT p.serial, ") + kVisitColumns +
                     QStringLiteral(" FROM visit v JOIN pump p ON p.id = v.pump_id WHERE p.serial = ? "
                                    "ORDER BY v.start_ms DESC, v.id DESC"),
                 {serial.trimmed()}))
        return list;
    while (q.next())
        list.append(visitSummary(q, 1, q.value(0).toString()));
    return list;
}

// nullopt only when the visit itself is not found. A failing detail query just leaves its list
// empty.
std::optional<TRecordVisit> TServiceRecord::visit(qint64 id) const
{
    if (!d->open)
        return std::nullopt;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    q.setForwardOnly(true);
    if (!d->exec(q,
                 QStringLiteral("SELECT p.serial, p.compressor_ref, p.mattress_serial, p.mattress_type, ") +
                     kVisitColumns + QStringLiteral(" FROM visit v JOIN pump p ON p.id = v.pump_id WHERE v.id = ?"),
                 {id}) ||
        !q.next())
        return std::nullopt;
    TRecordVisit visit;
    visit.pump = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    visit.summary = visitSummary(q, 4, visit.pump.serial);

    // Each detail list is read in its own statement on the same query, in time order then id.
    if (d->exec(q,
                QStringLiteral("SELECT id, at_ms, software, compressor_params, mattress_type, mattress_params "
                               "FROM versions WHERE visit_id = ? ORDER BY at_ms, id"),
                {id}))
        while (q.next())
            visit.versions.append({q.value(0).toLongLong(), timeOf(q.value(1)), q.value(2).toString(),
                                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});

    if (d->exec(
            q,
            QStringLiteral("SELECT id, at_ms, file, events FROM history_upload WHERE visit_id = ? ORDER BY at_ms, id"),
            {id}))
        while (q.next()) {
            TRecordHistoryUpload u;
            u.id = q.value(0).toLongLong();
            u.at = timeOf(q.value(1));
            u.fileName = q.value(2).toString();
            u.events = q.value(3).toInt();
            visit.historyUploads.append(u);
        }
    // Alarms are read once the uploads are collected, because each alarm query re-executes `q`,
    // which cannot happen while the upload rows are still being iterated.
    for (TRecordHistoryUpload& u : visit.historyUploads)
        if (d->exec(q,
                    QStringLiteral("SELECT kind, event_hours, estimated_ms FROM history_alarm WHERE upload_id = ? "
                                   "ORDER BY rowid"),
                    {u.id}))
            while (q.next()) {
                const TRecordAlarm alarm{q.value(0).toInt(), q.value(1).toInt(), timeOf(q.value(2))};
                u.alarms.append(alarm);
                // alarmsByKind counts the alarms of each kind in this upload, next to the list
                // itself.
                ++u.alarmsByKind[alarm.kind];
            }

    if (d->exec(q, QStringLiteral("SELECT id, at_ms, file, verdict FROM test WHERE visit_id = ? ORDER BY at_ms, id"),
                {id}))
        while (q.next()) {
            TRecordTest t;
            t.id = q.value(0).toLongLong();
            t.at = timeOf(q.value(1));
            t.fileName = q.value(2).toString();
            t.verdict = TRecordVerdict(q.value(3).toInt());
            visit.tests.append(t);
        }
    // Checks are fetched per test after the test list is complete, for the same reason as the
    // alarms, in their stored seq order.
    for (TRecordTest& t : visit.tests)
        if (d->exec(q,
                    QStringLiteral("SELECT ") + kCheckColumns +
                        QStringLiteral(" FROM test_check c WHERE c.test_id = ? ORDER BY c.seq"),
                    {t.id}))
            while (q.next())
                t.checks.append(checkOf(q, 0));

    if (d->exec(q,
                QStringLiteral("SELECT id, at_ms, what, file, version, verdict, detail FROM maintenance "
                               "WHERE visit_id = ? ORDER BY at_ms, id"),
                {id}))
        while (q.next())
            visit.maintenances.append({q.value(0).toLongLong(), timeOf(q.value(1)), q.value(2).toString(),
                                       q.value(3).toString(), q.value(4).toString(), TRecordVerdict(q.value(5).toInt()),
                                       q.value(6).toString()});

    if (d->exec(q,
                QStringLiteral("SELECT id, at_ms, key, state, history_id, test_id, url FROM report "
                               "WHERE visit_id = ? ORDER BY at_ms, id"),
                {id}))
        while (q.next())
            visit.reports.append({q.value(0).toLongLong(), timeOf(q.value(1)), q.value(2).toString(),
                                  TReportState(q.value(3).toInt()), q.value(4).toInt(), q.value(5).toInt(),
                                  q.value(6).toString()});
    return visit;
}

// One point per check of every test of the pump, ordered by test time, test id, then check
// position. Each point carries its visit id and test time.
QList<TRecordTrendPoint> TServiceRecord::testTrend(const QString& serial) const
{
    QList<TRecordTrendPoint> list;
    if (!d->open)
        return list;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    q.setForwardOnly(true);
    if (!d->exec(
            q,
            QStringLiteral("SELECT v.id, t.at_ms, ") + kCheckColumns +
                QStringLiteral(" FROM test_check c JOIN test t ON t.id = c.test_id JOIN visit v ON v.id = t.visit_id "
                               "JOIN pump p ON p.id = v.pump_id WHERE p.serial = ? ORDER BY t.at_ms, t.id, c.seq"),
            {serial.trimmed()}))
        return list;
    while (q.next())
        list.append({q.value(0).toLongLong(), timeOf(q.value(1)), checkOf(q, 2)});
    return list;
}

// Counts dated alarms per week and kind across all the pump's uploads.
QList<TRecordWeekCount> TServiceRecord::alarmsPerWeek(const QString& serial) const
{
    QList<TRecordWeekCount> list;
    if (!d->open)
        return list;
    const std::unique_ptr<Db::TQuery> statement = d->query();
    Db::TQuery& q = *statement;
    q.setForwardOnly(true);
    // The same event in several uploads is one alarm: its kind, hour and id name it.
    if (!d->exec(q,
                 QStringLiteral("SELECT a.kind, min(a.estimated_ms) FROM history_alarm a "
                                "JOIN history_upload u ON u.id = a.upload_id JOIN visit v ON v.id = u.visit_id "
                                "JOIN pump p ON p.id = v.pump_id WHERE p.serial = ? AND a.estimated_ms IS NOT NULL "
                                "GROUP BY a.kind, a.event_hours, a.event_id"),
                 {serial.trimmed()}))
        return list;
    // A QMap keyed by (Monday, kind) returns the weeks in date order, and by kind within a week.
    QMap<QPair<QDate, int>, int> counts;
    while (q.next()) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong()).date();
        // An alarm listed in several uploads is counted once, at its earliest estimate. The day is
        // moved back to the Monday of its week: a Wednesday has dayOfWeek 3 and so moves back 2
        // days.
        ++counts[{day.addDays(1 - day.dayOfWeek()), q.value(0).toInt()}];
    }
    // Weeks without any alarm are absent from the list, not zero.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        list.append({it.key().first, it.key().second, it.value()});
    return list;
}

// ---------------------------------------------------------------- texts

QList<TRecordCheck> TServiceRecord::testChecks(const TKelmorTestFileStructure& r)
{
    // A result field counts as conform only when it is exactly "1" after trimming. Empty, "0" or
    // any other text is not conform.
    const auto conform = [](const QString& field) { return field.trimmed() == QLatin1String("1"); };
    const auto check = [&](const char* name, const QString& value, double min, double max, const char* unit,
                           const QString& verdict) {
        TRecordCheck c;
        c.name = QLatin1String(name);
        c.value = value;
        c.numericValue = number(value);
        c.limitMin = min;
        c.limitMax = max;
        c.unit = QLatin1String(unit);
        c.conform = conform(verdict);
        // The limit text follows which bounds are set: min 2 and max 5 give "2 - 5", only min 30
        // gives ">= 30", only max 4 gives "<= 4". With neither, the text stays empty.
        if (!std::isnan(min) && !std::isnan(max))
            c.limit = numberText(min) + QStringLiteral(" - ") + numberText(max);
        else if (!std::isnan(min))
            c.limit = QStringLiteral(">= ") + numberText(min);
        else if (!std::isnan(max))
            c.limit = QStringLiteral("<= ") + numberText(max);
        return c;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A limit the result file leaves at "0" (a check that did not run, or one
    // the file does not carry) is the one the test judges by.
    const auto limitOr = [](const QString& text, double fallback) {
        // A zero or unreadable limit is replaced by the fallback. For example "0" or "" gives the
        // TestLimits value, while "2,5" gives 2.5.
        const double value = number(text);
        return std::isnan(value) || value == 0 ? fallback : value;
    };
    QList<TRecordCheck> checks;
    // Versions are judged against the newest known: the limit is that version.
    checks << check("software", r.actualSoftVersion, none, none, "", r.softVersionTestConformity);
    // Version checks have no numeric bounds. Their limit text is overwritten with the newest
    // version the file names, and conformity comes from the file's verdict field alone.
    checks.last().limit = QStringLiteral("= ") + r.newestSoftVersion;
    checks << check("compressorParams", r.actualCompParamVersion, none, none, "", r.compParamVersionTestConformity);
    checks.last().limit = QStringLiteral("= ") + r.newestCompParamVersion;
    // The communication error count has an upper bound only, taken from the file or from
    // TestLimits::maxComErrors.
    checks << check("mattressCom", r.comErrorNb, none, limitOr(r.maxComErrorNb, TestLimits::maxComErrors), "",
                    r.matComTestConformity);
    checks << check("mattressParams", r.actualMatParamVersion, none, none, "", r.matParamVersionTestConformity);
    checks.last().limit = QStringLiteral("= ") + r.newestMatParamVersion;
    // The fallback limits are stored in milliseconds and divided by 1000 to match the check's
    // unit, seconds. The inflate check below does the same.
    checks << check(
        "distributor", r.distributorTime, limitOr(r.minDistributorTime, TestLimits::minDistributorMs / 1000.0),
        limitOr(r.maxDistributorTime, TestLimits::maxDistributorMs / 1000.0), "s", r.distributorTestConformity);
    checks << check("pump", r.deltaPressure, limitOr(r.minDeltaPressure, TestLimits::minDeltaPressure), none, "mbar",
                    r.pumpTestConformity);
    checks << check("inflate", r.inflateTime, none, limitOr(r.maxInflateTime, TestLimits::maxInflateMs / 1000.0), "s",
                    r.inflateTestConformity);
    checks << check("leak", r.leakPressure, none, limitOr(r.maxLeakPressure, TestLimits::maxLeakPressure), "mbar",
                    r.leakTestConformity);
    checks << check("deflate", r.pressureDeflate, limitOr(r.minPressureDeflate, TestLimits::minPressureDeflate), none,
                    "mbar", r.deflateTestConformity);
    return checks;
}

// A stored verdict outside the named values, or None, shows as "-".
QString TServiceRecord::verdictText(TRecordVerdict verdict)
{
    switch (verdict) {
    case TRecordVerdict::Conform:
        return QStringLiteral("conform");
    case TRecordVerdict::NotConform:
        return QStringLiteral("not conform");
    case TRecordVerdict::None:
        break;
    }
    return QStringLiteral("-");
}

// A state read back from the database that matches no enumerator falls through to "-".
QString TServiceRecord::reportStateText(TReportState state)
{
    switch (state) {
    case TReportState::Queued:
        return QStringLiteral("queued");
    case TReportState::Sent:
        return QStringLiteral("sent");
    case TReportState::Produced:
        return QStringLiteral("produced");
    case TReportState::Failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("-");
}
