#pragma once

#include "DatabaseModule.h"
#include "ServiceRecord.h"

#include <functional>

// What the record's source files share; not part of its interface.
struct TServiceRecord::TPrivate
{
    QString fileName;
    std::unique_ptr<Db::TConnection> connection; // through the database module; null until open()
    QString error;
    QString setAside;
    bool createdNew = false;
    bool open = false;
    TRecordTechnician technician;

    // A statement of the open connection.
    std::unique_ptr<Db::TQuery> query() const { return connection->query(); }

    // Runs `body` in one immediate transaction, again when the database was
    // busy past its time-out. `body` answers the id to return, 0 to roll back
    // (with `error` set), or -1 to roll back without an error (nothing to do).
    qint64 write(const std::function<qint64(Db::TQuery& q)>& body);

    // The pump's row (created or completed) and the visit of `technician` on
    // `when`'s day (opened or stretched to `when`). 0 with `error` on failure.
    qint64 visitFor(Db::TQuery& q, const TRecordPump& pump, const TRecordTechnician& technician, const QDateTime& when);
    // Whether the data-folder file `name` (without folder) has been taken in;
    // when not, notes it as taken in.
    bool knownSource(Db::TQuery& q, const QString& name, bool note);

    qint64 addHistory(Db::TQuery& q, qint64 visit, const QString& fileName, const THistoryList& events,
                      const THistoryHeader& header, const QDateTime& when);
    qint64 addTest(Db::TQuery& q, qint64 visit, const TKelmorTestFileStructure& result, const QString& fileName,
                   const QDateTime& when);

    bool exec(Db::TQuery& q, const QString& sql, const QVariantList& values = {});
    bool updateVerdict(Db::TQuery& q, qint64 visit);
};
