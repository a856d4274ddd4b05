#pragma once

// The service record's database — SQLite through Qt Sql — lives in a module
// loaded when the record is first opened, so the program starts and shows its
// login window without Qt Sql. Here are the module's interface (nothing crosses
// it but Qt Core types and standard ones) and the loader. It speaks SQL and
// nothing else: the record's tables and rules stay in the record.

#include <QString>
#include <QVariant>
#include <QtPlugin>

#include <memory>

namespace Db {

// What went wrong, as the driver says it.
struct TError
{
    QString text; // the driver's and the database's words, as one text
    int code = 0; // the database's own code (SQLite: the extended result code); 0 when none
};

// One statement of a connection: run at once, or prepared, bound and run; its
// rows read one after the other. Used on the connection's thread only, and
// destroyed before its connection.
class TQuery
{
public:
    virtual ~TQuery() = default;
    // Rows are only walked forward (no copy of those already read is kept).
    virtual void setForwardOnly(bool forwardOnly) = 0;
    virtual bool prepare(const QString& sql) = 0;
    // The next placeholder's value; a null QVariant of a type is NULL.
    virtual void addBindValue(const QVariant& value) = 0;
    // The prepared statement with the values bound since; they are then cleared.
    virtual bool exec() = 0;
    virtual bool exec(const QString& sql) = 0;
    // Moves to the next row; false past the last.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual QVariant lastInsertId() const = 0;
    virtual TError lastError() const = 0;
    // Ends the statement (its locks and rows); the query can be prepared again.
    virtual void finish() = 0;
};

// A connection to one database file, closed when destroyed. Used on the thread
// that made it.
class TConnection
{
public:
    virtual ~TConnection() = default;
    // False with lastError() when the file cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual TError lastError() const = 0;
    virtual std::unique_ptr<TQuery> query() = 0;
};

// The module.
class TModule
{
public:
    virtual ~TModule() = default;
    // A SQLite connection to `fileName` with the driver's connect `options`
    // ("QSQLITE_BUSY_TIMEOUT=30000"), not opened yet.
    virtual std::unique_ptr<TConnection> sqlite(const QString& fileName, const QString& options) = 0;
};

// The module of this process, loaded on the first call from the program's own
// folder. Null when it cannot be loaded; `error` then says why, in English, for
// the technician. Any thread; the module stays loaded until the process ends.
TModule* Module(QString* error = nullptr);

// Whether the module is loaded in this process (diagnostics and tests).
bool ModuleLoaded();

// The file the module is loaded from instead of the one beside the program
// (tests). Takes effect for a process that has not loaded it yet.
void SetModuleFile(const QString& fileName);

} // namespace Db

#define BREVION_DATABASE_IID "com.brevion.connect.Database/1"
Q_DECLARE_INTERFACE(Db::TModule, BREVION_DATABASE_IID)
