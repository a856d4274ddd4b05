#include "RecordSchema.h"

#include <QStringList>

namespace RecordSchema {

namespace {

// Version 1. Times are milliseconds since the epoch (UTC); a visit's day is the
// local calendar day "yyyy-MM-dd" of its first operation. The visit keeps its
// counters and verdict so lists need no aggregation, and the pump its newest
// visit (and its start) so the pumps list is one ordered walk and a join on a
// primary key.
const char* const kVersion1[] = {
    "CREATE TABLE pump ("
    " id INTEGER PRIMARY KEY,"
    " serial TEXT NOT NULL UNIQUE,"
    " compressor_ref TEXT NOT NULL DEFAULT '',"
    " mattress_serial TEXT NOT NULL DEFAULT '',"
    " mattress_type TEXT NOT NULL DEFAULT '',"
    " visit_count INTEGER NOT NULL DEFAULT 0,"
    " last_visit_id INTEGER,"
    " last_start_ms INTEGER)",
    // The pumps list walks this index: newest visit first without a sort.
    "CREATE INDEX pump_last ON pump(last_start_ms DESC, id)",
    "CREATE TABLE visit ("
    " id INTEGER PRIMARY KEY,"
    " pump_id INTEGER NOT NULL REFERENCES pump(id),"
    " technician_key TEXT NOT NULL,"
    " technician_id TEXT NOT NULL,"
    " technician_name TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " start_ms INTEGER NOT NULL,"
    " end_ms INTEGER NOT NULL,"
    " verdict INTEGER NOT NULL DEFAULT 0,"
    " n_tests INTEGER NOT NULL DEFAULT 0,"
    " n_histories INTEGER NOT NULL DEFAULT 0,"
    " n_maintenances INTEGER NOT NULL DEFAULT 0,"
    " n_reports INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (pump_id, technician_key, day))",
    "CREATE INDEX visit_pump ON visit(pump_id, start_ms)",
    "CREATE TABLE versions ("
    " id INTEGER PRIMARY KEY,"
    " visit_id INTEGER NOT NULL REFERENCES visit(id),"
    " at_ms INTEGER NOT NULL,"
    " software TEXT NOT NULL, compressor_params TEXT NOT NULL,"
    " mattress_type TEXT NOT NULL, mattress_params TEXT NOT NULL)",
    "CREATE INDEX versions_visit ON versions(visit_id)",
    "CREATE TABLE history_upload ("
    " id INTEGER PRIMARY KEY,"
    " visit_id INTEGER NOT NULL REFERENCES visit(id),"
    " at_ms INTEGER NOT NULL,"
    " file TEXT NOT NULL,"
    " events INTEGER NOT NULL)",
    "CREATE INDEX history_upload_visit ON history_upload(visit_id)",
    "CREATE TABLE history_alarm ("
    " upload_id INTEGER NOT NULL REFERENCES history_upload(id),"
    " kind INTEGER NOT NULL,"
    " event_hours INTEGER NOT NULL,"
    " event_id TEXT NOT NULL,"
    " estimated_ms INTEGER)",
    "CREATE INDEX history_alarm_upload ON history_alarm(upload_id)",
    "CREATE TABLE test ("
    " id INTEGER PRIMARY KEY,"
    " visit_id INTEGER NOT NULL REFERENCES visit(id),"
    " at_ms INTEGER NOT NULL,"
    " file TEXT NOT NULL,"
    " verdict INTEGER NOT NULL)",
    "CREATE INDEX test_visit ON test(visit_id)",
    "CREATE TABLE test_check ("
    " test_id INTEGER NOT NULL REFERENCES test(id),"
    " seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, value TEXT NOT NULL, limit_text TEXT NOT NULL,"
    " numeric_value REAL, limit_min REAL, limit_max REAL,"
    " unit TEXT NOT NULL, conform INTEGER NOT NULL,"
    " PRIMARY KEY (test_id, seq))",
    "CREATE TABLE maintenance ("
    " id INTEGER PRIMARY KEY,"
    " visit_id INTEGER NOT NULL REFERENCES visit(id),"
    " at_ms INTEGER NOT NULL,"
    " what TEXT NOT NULL, file TEXT NOT NULL, version TEXT NOT NULL,"
    " verdict INTEGER NOT NULL, detail TEXT NOT NULL)",
    "CREATE INDEX maintenance_visit ON maintenance(visit_id)",
    "CREATE TABLE report ("
    " id INTEGER PRIMARY KEY,"
    " visit_id INTEGER NOT NULL REFERENCES visit(id),"
    " at_ms INTEGER NOT NULL,"
    " key TEXT NOT NULL UNIQUE,"
    " state INTEGER NOT NULL,"
    " history_id INTEGER NOT NULL, test_id INTEGER NOT NULL,"
    " url TEXT NOT NULL)",
    "CREATE INDEX report_visit ON report(visit_id)",
    // The data-folder files already taken in (by their name without folder), so
    // an import never takes one twice and a file the work recorded is not
    // imported again.
    "CREATE TABLE source_file (name TEXT PRIMARY KEY)",
};

bool run(Db::TQuery& q, const QString& sql, QString& error)
{
    if (q.exec(sql))
        return true;
    error = q.lastError().text;
    return false;
}

} // namespace

bool isDamage(const Db::TError& error)
{
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26), with their extended codes.
    const int code = error.code;
    return (code & 0xff) == 11 || (code & 0xff) == 26;
}

bool migrate(Db::TConnection& db, QString& error)
{
    const std::unique_ptr<Db::TQuery> statement = db.query();
    Db::TQuery& q = *statement;
    if (!run(q, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    int version = -1;
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
        version = q.value(0).toInt();
    else
        error = q.lastError().text;
    bool ok = version >= 0;
    if (ok && version > Version) {
        error = QStringLiteral("newer:%1").arg(version);
        ok = false;
    }
    if (ok && version < 1) {
        for (const char* sql : kVersion1)
            if (!(ok = run(q, QString::fromLatin1(sql), error)))
                break;
    }
    // Later versions add their steps here, each from the one before.
    if (ok && version != Version)
        ok = run(q, QStringLiteral("PRAGMA user_version = %1").arg(Version), error);
    if (ok && run(q, QStringLiteral("COMMIT"), error))
        return true;
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace RecordSchema
