// The pumps list of the service record with 2,000 pumps and 20,000 visits,
// beside a bare SELECT of the same pump rows read column by column, and the
// visits of one pump. Prints the ratio of the list to the bare SELECT.
#include "ServiceRecord.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kPumps = 2000;
constexpr int kVisitsPerPump = 10;

// Builds one record file of 2,000 pumps with 10 visits each, shared by every benchmark through
// fixture(); the record object stays open on it for the whole run.
struct Fixture
{
    QTemporaryDir dir;
    QString file;
    // Held by pointer so that main can destroy the record explicitly before returning.
    std::unique_ptr<TServiceRecord> record;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("records.sqlite"));
        record = std::make_unique<TServiceRecord>(file);
        // The record is opened on the file before the raw "fill" connection writes the rows into
        // its pump and visit tables.
        record->open();
        // The rows go in through one raw transaction: 20,000 visits one
        // operation at a time would take the machine for minutes.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        const qint64 base = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        qint64 visitId = 0;
        for (int p = 1; p <= kPumps; ++p) {
            q.prepare(QStringLiteral("INSERT INTO pump (id, serial, compressor_ref, mattress_serial, mattress_type) "
                                     "VALUES (?, ?, 'KELMOR 6', ?, '3')"));
            q.addBindValue(p);
            q.addBindValue(QString::number(10000 + p));
            q.addBindValue(QString::number(80000 + p));
            q.exec();
            for (int v = 0; v < kVisitsPerPump; ++v) {
                // Visits of one pump fall 30 days apart, and each pump is shifted by p % 29 days.
                // For example, p = 30 and v = 2 give (60 + 1) days after base.
                const qint64 start = base + (qint64(v) * 30 + p % 29) * 86400000LL;
                q.prepare(QStringLiteral("INSERT INTO visit (id, pump_id, technician_key, technician_id, "
                                         "technician_name, day, start_ms, end_ms, verdict, n_tests, n_histories) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"));
                // Ids run from 1 to 20,000 across all pumps, so pump p's visits are (p - 1) * 10 +
                // 1 to p * 10. For p = 3 that is 21 to 30.
                q.addBindValue(++visitId);
                q.addBindValue(p);
                q.addBindValue(QStringLiteral("id:%1").arg(p % 7));
                q.addBindValue(QString::number(p % 7));
                q.addBindValue(QStringLiteral("technician %1").arg(p % 7));
                q.addBindValue(QDateTime::fromMSecsSinceEpoch(start).date().toString(Qt::ISODate));
                q.addBindValue(start);
                q.addBindValue(start + 3600000);
                // The verdict alternates between 1 and 2 from one visit to the next and from one
                // pump to the next.
                q.addBindValue(1 + (p + v) % 2);
                q.exec();
            }
            // After this pump's visits, visitId is its last visit. Both %2 markers take that id,
            // so the pump row points at its latest visit and copies that visit's start_ms for the
            // ordered query.
            q.exec(QStringLiteral("UPDATE pump SET visit_count = %1, last_visit_id = %2, last_start_ms = (SELECT "
                                  "start_ms FROM visit WHERE id = %2) WHERE id = %3")
                       .arg(kVisitsPerPump)
                       .arg(visitId)
                       .arg(p));
        }
        q.exec(QStringLiteral("COMMIT"));
        // Releases the query's active statement before the connection closes.
        q.finish();
        db.close();
    }
};

// Built on the first call, which comes before any timed loop, so the filling is never measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PumpsList(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const QList<TRecordPumpSummary> pumps = f.record->pumps();
        benchmark::DoNotOptimize(pumps.size());
        // Marks the run as failed if the list returns any count other than 2,000.
        if (pumps.size() != kPumps)
            state.SkipWithError("the list misses pumps");
    }
    state.SetItemsProcessed(state.iterations() * kPumps);
}
BENCHMARK(BM_PumpsList)->Unit(benchmark::kMillisecond);

// The same rows as bare as they come: the pumps with their last visit, every
// column the list shows read once, no ordering and no structure.
void bareSelect(benchmark::State& state, const QString& sql, int columns)
{
    Fixture& f = fixture();
    // Each call gets a fresh connection name (bare1, bare2, and so on), so one benchmark's
    // connection never clashes with another's.
    static int connection = 0;
    const QString name = QStringLiteral("bare%1").arg(++connection);
    {
        // The inner block destroys this handle before removeDatabase is called, so Qt does not
        // find the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(f.file);
        db.open();
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(sql);
            int rows = 0;
            while (q.next()) {
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                ++rows;
            }
            // The LEFT JOIN keeps exactly one row per pump, so every query given here must return
            // 2,000 rows.
            if (rows != kPumps)
                state.SkipWithError("the select misses pumps");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    state.SetItemsProcessed(state.iterations() * kPumps);
}

void BM_BareSelectReference(benchmark::State& state)
{
    bareSelect(state,
               QStringLiteral("SELECT p.serial, p.compressor_ref, p.mattress_serial, p.mattress_type, p.visit_count, "
                              "v.id, v.technician_id, v.technician_name, v.start_ms, v.end_ms, v.verdict, v.n_tests, "
                              "v.n_histories, v.n_maintenances, v.n_reports FROM pump p LEFT JOIN visit v "
                              "ON v.id = p.last_visit_id"),
               15);
}
BENCHMARK(BM_BareSelectReference)->Unit(benchmark::kMillisecond);

// The list's own query, ordered, read bare: what the structures add is the rest.
void BM_BareOrderedSelect(benchmark::State& state)
{
    bareSelect(state,
               QStringLiteral("SELECT p.serial, p.compressor_ref, p.mattress_serial, p.mattress_type, p.visit_count, "
                              "v.id, v.technician_id, v.technician_name, v.start_ms, v.end_ms, v.verdict, v.n_tests, "
                              "v.n_histories, v.n_maintenances, v.n_reports FROM pump p LEFT JOIN visit v "
                              "ON v.id = p.last_visit_id ORDER BY p.last_start_ms DESC, p.id"),
               15);
}
BENCHMARK(BM_BareOrderedSelect)->Unit(benchmark::kMillisecond);

// The pump table alone, for scale.
void BM_BarePumpTable(benchmark::State& state)
{
    // Reads the first 7 columns of each pump row.
    bareSelect(state, QStringLiteral("SELECT * FROM pump"), 7);
}
BENCHMARK(BM_BarePumpTable)->Unit(benchmark::kMillisecond);

void BM_VisitsOfOnePump(benchmark::State& state)
{
    Fixture& f = fixture();
    int p = 0;
    for (auto _ : state) {
        // Serials are 10000 + p, so this cycles through 10001 to 12000 and asks for a different
        // pump on each iteration.
        const QList<TRecordVisitSummary> visits = f.record->visits(QString::number(10001 + (p++ % kPumps)));
        benchmark::DoNotOptimize(visits.size());
    }
}
BENCHMARK(BM_VisitsOfOnePump)->Unit(benchmark::kMicrosecond);

// Keeps the real time and processor time per iteration, in seconds, of each plain run under its
// benchmark name, then prints the usual console table.
class TTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Only iteration runs with at least one iteration are kept, so the divisions below never
        // divide by zero.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                FSeconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
                FCpu[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 for a name that never ran, which main reads as "no result".
    double seconds(const std::string& name) const
    {
        const auto it = FSeconds.find(name);
        return it == FSeconds.end() ? 0.0 : it->second;
    }

    double cpu(const std::string& name) const
    {
        const auto it = FCpu.find(name);
        return it == FCpu.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> FSeconds;
    std::map<std::string, double> FCpu;
};

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark opens a Qt Sql connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // For example, 12 ms for the list against 8 ms for the bare SELECT prints 1.50.
    const double list = reporter.seconds("BM_PumpsList");
    const double bare = reporter.seconds("BM_BareSelectReference");
    if (list > 0 && bare > 0)
        std::printf("\npumps list (%d pumps, %d visits) / bare SELECT of the same rows: %.2f\n", kPumps,
                    kPumps * kVisitsPerPump, list / bare);
    if (reporter.cpu("BM_BareSelectReference") > 0)
        std::printf("the same in processor time (what a busy machine disturbs least): %.2f\n",
                    reporter.cpu("BM_PumpsList") / reporter.cpu("BM_BareSelectReference"));
    // Destroys the record while the application object still exists; the static fixture itself is
    // only destroyed after main returns.
    fixture().record.reset();
    return 0;
}
