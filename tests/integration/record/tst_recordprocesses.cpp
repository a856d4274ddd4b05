#include "ServiceRecord.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<QProcess> writer(const QString& file, const QString& name, int count)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(qEnvironmentVariable("RECORD_WRITER"));
    p->setArguments({file, name, QString::number(count)});
    p->start();
    return p;
}

// The raw database, beside the record's own connection, for what the record
// does not show: its integrity and that every counter matches its rows.
struct TRaw
{
    explicit TRaw(const QString& file)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        db.open();
    }
    ~TRaw()
    {
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QSqlDatabase db;
};

} // namespace

class TestRecordProcesses : public QObject
{
    Q_OBJECT

private slots:
    // Three processes writing at once (the window, the CLI and the background
    // instance do) lose no row: every round each printed is in the file.
    void concurrentWritersLoseNoRow()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.sqlite"));
        constexpr int rounds = 150;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char* name : {"window", "cli", "background"})
            writers.push_back(writer(file, QLatin1String(name), rounds));
        for (auto& w : writers) {
            QVERIFY(w->waitForFinished(300000));
            QVERIFY2(w->exitCode() == 0, w->readAllStandardError().constData());
        }
        TServiceRecord record(file);
        QVERIFY(record.open());
        const auto visits = record.visits(QStringLiteral("4242"));
        QCOMPARE(visits.size(), 1);
        const auto visit = record.visit(visits[0].id);
        QVERIFY(visit);
        QSet<QString> seen;
        for (const TRecordMaintenance& m : visit->maintenances)
            seen.insert(m.detail);
        QCOMPARE(visit->maintenances.size(), 3 * rounds);
        QCOMPARE(seen.size(), 3 * rounds);
        QCOMPARE(visit->tests.size(), 3 * rounds);
        QCOMPARE(visit->historyUploads.size(), 3 * rounds);
        QCOMPARE(visit->summary.maintenances, 3 * rounds);
        QCOMPARE(visit->summary.tests, 3 * rounds);
    }

    // Killed at any moment of a write, the file opens whole, and every
    // counter matches the rows: no transaction is left half-done.
    void killedWritersLeaveItConsistent()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.sqlite"));
        qint64 committed = 0;
        for (int i = 0; i < 30; ++i) {
            auto w = writer(file, QStringLiteral("w%1").arg(i), 0);
            QVERIFY(w->waitForStarted());
            // Let it commit a few rounds, then kill it in the middle of the next.
            const int rounds = 1 + QRandomGenerator::global()->bounded(4);
            QByteArray out;
            while (out.count('\n') < rounds && w->state() == QProcess::Running)
                if (w->waitForReadyRead(60000))
                    out += w->readAllStandardOutput();
            QVERIFY2(w->state() == QProcess::Running, w->readAllStandardError().constData());
            QTest::qWait(QRandomGenerator::global()->bounded(15));
            w->kill(); // SIGKILL
            QVERIFY(w->waitForFinished(30000));
            out += w->readAllStandardOutput();
            committed += out.count('\n');
        }
        {
            TRaw raw(file);
            QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM visit WHERE n_maintenances <> (SELECT count(*) "
                                              "FROM maintenance m WHERE m.visit_id = visit.id) OR n_tests <> "
                                              "(SELECT count(*) FROM test t WHERE t.visit_id = visit.id) OR "
                                              "n_histories <> (SELECT count(*) FROM history_upload h WHERE "
                                              "h.visit_id = visit.id)"))
                         .toInt(),
                     0);
            QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM test t WHERE (SELECT count(*) FROM test_check c "
                                              "WHERE c.test_id = t.id) <> 9"))
                         .toInt(),
                     0);
            // Every round a writer reported is there (the killed one may have committed one more).
            QVERIFY(raw.value(QStringLiteral("SELECT count(*) FROM maintenance")).toLongLong() >= committed);
        }
        TServiceRecord record(file);
        QVERIFY2(record.open(), qPrintable(record.errorString()));
        QVERIFY(record.setAsideFileName().isEmpty());
        QVERIFY(record.recordPump({QStringLiteral("4242"), {}, {}, {}}) > 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordProcesses)
#include "tst_recordprocesses.moc"
