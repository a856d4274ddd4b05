// The database module's entry: Qt Sql's SQLite driver behind DatabaseModule.h,
// for the service record.
#include "DatabaseModule.h"

#include <QAtomicInteger>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Numbers the connection names; atomic so connections built on different threads never get the
// same name; the pre-increment makes the first name end in 1.
QAtomicInteger<quint64> gConnections;

// QString::toInt gives 0 when the native code is empty or not a number, so such errors carry code
// 0.
Db::TError ErrorOf(const QSqlError& error)
{
    return {error.text(), error.nativeErrorCode().toInt()};
}

// Forwards each call unchanged to a QSqlQuery bound, at construction, to the connection it was
// made from.
class TSqlQuery : public Db::TQuery
{
public:
    explicit TSqlQuery(const QSqlDatabase& db) : FQuery(db) {}

    void setForwardOnly(bool forwardOnly) override { FQuery.setForwardOnly(forwardOnly); }
    bool prepare(const QString& sql) override { return FQuery.prepare(sql); }
    void addBindValue(const QVariant& value) override { FQuery.addBindValue(value); }
    bool exec() override { return FQuery.exec(); }
    bool exec(const QString& sql) override { return FQuery.exec(sql); }
    bool next() override { return FQuery.next(); }
    QVariant value(int column) const override { return FQuery.value(column); }
    QVariant lastInsertId() const override { return FQuery.lastInsertId(); }
    Db::TError lastError() const override { return ErrorOf(FQuery.lastError()); }
    void finish() override { FQuery.finish(); }

private:
    QSqlQuery FQuery;
};

// One Qt Sql connection, under a name of its own in this process.
class TSqlConnection : public Db::TConnection
{
public:
    // Registers the SQLite connection under its unique name and sets file and options, but does
    // not open it: open() must be called before queries run.
    TSqlConnection(const QString& fileName, const QString& options)
        : FName(QStringLiteral("brevion-database-%1").arg(++gConnections))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(fileName);
        db.setConnectOptions(options);
    }
    // The inner block lets the local QSqlDatabase handle go out of scope before removeDatabase; Qt
    // warns that a connection is still in use if a handle is alive at removal.
    ~TSqlConnection() override
    {
        {
            QSqlDatabase db = database();
            db.close();
        }
        QSqlDatabase::removeDatabase(FName);
    }

    bool open() override
    {
        QSqlDatabase db = database();
        return db.open();
    }
    void close() override
    {
        QSqlDatabase db = database();
        db.close();
    }
    Db::TError lastError() const override { return ErrorOf(database().lastError()); }
    std::unique_ptr<Db::TQuery> query() override { return std::make_unique<TSqlQuery>(database()); }

private:
    // Passing false makes the lookup never open the file implicitly; opening happens only through
    // open().
    QSqlDatabase database() const { return QSqlDatabase::database(FName, false); }

    const QString FName;
};

} // namespace

class TDatabaseModule : public QObject, public Db::TModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BREVION_DATABASE_IID)
    Q_INTERFACES(Db::TModule)
public:
    // Every call builds a separate connection with its own name, so several may use the same file
    // side by side.
    std::unique_ptr<Db::TConnection> sqlite(const QString& fileName, const QString& options) override
    {
        return std::make_unique<TSqlConnection>(fileName, options);
    }
};

#include "Module.moc"
