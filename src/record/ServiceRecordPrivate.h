#pragma once

#include "ServiceRecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

// What the record's source files share; not part of its interface.
struct TServiceRecord::TPrivate
{
    QString fileName;
    QString connection; // the Qt Sql connection's name, unique per object
    QString error;
    QString setAside;
    bool createdNew = false;
    bool open = false;
    TRecordTechnician technician;

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    // Runs `body` in one immediate transaction, again when the database was
    // busy past its time-out. `body` answers the id to return, 0 to roll back
    // (with `error` set), or -1 to roll back without an error (nothing to do).
    qint64 write(const std::function<qint64(QSqlQuery& q)>& body);

    // The pump's row (created or completed) and the visit of `technician` on
    // `when`'s day (opened or stretched to `when`). 0 with `error` on failure.
    qint64 visitFor(QSqlQuery& q, const TRecordPump& pump, const TRecordTechnician& technician, const QDateTime& when);
    // Whether the data-folder file `name` (without folder) has been taken in;
    // when not, notes it as taken in.
    bool knownSource(QSqlQuery& q, const QString& name, bool note);

    qint64 addHistory(QSqlQuery& q, qint64 visit, const QString& fileName, const THistoryList& events,
                      const THistoryHeader& header, const QDateTime& when);
    qint64 addTest(QSqlQuery& q, qint64 visit, const TKelmorTestFileStructure& result, const QString& fileName,
                   const QDateTime& when);

    bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {});
    bool updateVerdict(QSqlQuery& q, qint64 visit);
};
