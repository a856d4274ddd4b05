// The pumps section over a record of 2,000 pumps and 20,000 visits: opening it
// (the record's pumps read, the list filled and painted), against the floor, a
// bare SELECT of the same rows read column by column. The goal: under 1.2
// times the floor. Also the same opening with the first pump's visits and
// charts, and the search over the list. Run offscreen.
#include "PumpsPage.h"
#include "ServiceRecord.h"
#include "WindowBenchMain.h"

#include <QApplication>
#include <QDateTime>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kPumps = 2000;
constexpr int kVisitsPerPump = 10;

// A record file filled at once: the schema by the record itself, the rows in
// one transaction (20,000 visits through the writing interface would measure
// the disk, not the page).
class TBenchRecord
{
public:
    TBenchRecord()
    {
        FFile = FDir.filePath(QStringLiteral("records.sqlite"));
        {
            TServiceRecord record(FFile);
            if (!record.open())
                std::abort();
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(FFile);
            if (!db.open())
                std::abort();
            QSqlQuery q(db);
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO pump (id, serial, compressor_ref, mattress_serial, mattress_type, "
                                     "visit_count, last_visit_id) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery v(db);
            v.prepare(QStringLiteral("INSERT INTO visit (id, pump_id, technician_key, technician_id, technician_name, "
                                     "day, start_ms, end_ms, verdict, n_tests, n_histories, n_maintenances, "
                                     "n_reports) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const QDateTime origin(QDate(2024, 1, 1), QTime(8, 0));
            int visitId = 0;
            for (int p = 1; p <= kPumps; ++p) {
                for (int k = 0; k < kVisitsPerPump; ++k) {
                    const QDateTime start = origin.addDays(k * 60 + p % 50).addSecs(p % 3600);
                    const int tech = (p + k) % 12;
                    v.addBindValue(++visitId);
                    v.addBindValue(p);
                    v.addBindValue(QString::number(tech));
                    v.addBindValue(QString::number(tech));
                    v.addBindValue(QStringLiteral("technicien%1").arg(tech));
                    v.addBindValue(start.date().toString(Qt::ISODate));
                    v.addBindValue(start.toMSecsSinceEpoch());
                    v.addBindValue(start.addSecs(3600).toMSecsSinceEpoch());
                    v.addBindValue((p + k) % 3);
                    v.addBindValue(1);
                    v.addBindValue(1);
                    v.addBindValue(k % 2);
                    v.addBindValue(1);
                    if (!v.exec())
                        std::abort();
                }
                q.addBindValue(p);
                q.addBindValue(QString::number(10000 + p * 7));
                q.addBindValue(QStringLiteral("VKLM6/POMPE/AUTO"));
                q.addBindValue(QString::number(p * 13));
                q.addBindValue(QStringLiteral("3"));
                q.addBindValue(kVisitsPerPump);
                q.addBindValue(visitId);
                if (!q.exec())
                    std::abort();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }
    const QString& file() const { return FFile; }

private:
    QTemporaryDir FDir;
    QString FFile;
};

TBenchRecord& Record()
{
    static TBenchRecord record;
    return record;
}

// The floor: the same rows, as bare as Qt Sql reads them.
void BM_BareSelect(benchmark::State& state)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(Record().file());
    db.open();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT p.serial, p.compressor_ref, p.mattress_serial, p.mattress_type, p.visit_count, "
                              "v.id, v.technician_id, v.technician_name, v.start_ms, v.end_ms, v.verdict, v.n_tests, "
                              "v.n_histories, v.n_maintenances, v.n_reports FROM pump p LEFT JOIN visit v ON v.id = "
                              "p.last_visit_id ORDER BY v.start_ms DESC, p.serial"));
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < 15; ++c)
                benchmark::DoNotOptimize(q.value(c));
            if (state.range(0) == 1) {
                benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(q.value(8).toLongLong()));
                benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(q.value(9).toLongLong()));
            }
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

// The page opens: the record's pumps read into the list, the list ready to
// show (Arg 0); then (Arg 1) the first pump's visits and charts, which follow
// at the next turn of the event loop, and the whole page painted.
void BM_OpenPumpsPage(benchmark::State& state)
{
    TServiceRecord record(Record().file());
    record.open();
    TPumpsPage page;
    page.resize(1000, 600);
    page.show();
    const bool whole = state.range(0) != 0;
    int rows = 0;
    for (auto _ : state) {
        page.setRecord(&record);
        if (whole) {
            QCoreApplication::processEvents();
            page.repaint();
        }
        state.PauseTiming();
        rows = page.ShownPumps()->rowCount();
        page.setRecord(nullptr);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// The page's own part: the rows read already, the list filled and painted.
void BM_FillList(benchmark::State& state)
{
    TServiceRecord record(Record().file());
    record.open();
    const QList<TRecordPumpSummary> pumps = record.pumps();
    TPumpsPage page;
    page.resize(1000, 600);
    page.show();
    for (auto _ : state) {
        page.PumpModel()->setPumps(pumps);
        QCoreApplication::processEvents();
        page.repaint();
        state.PauseTiming();
        page.PumpModel()->setPumps({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The record's reading of those rows alone.
void BM_RecordPumps(benchmark::State& state)
{
    TServiceRecord record(Record().file());
    record.open();
    qsizetype rows = 0;
    for (auto _ : state)
        rows = record.pumps().size();
    state.counters["rows"] = double(rows);
}

void BM_Search(benchmark::State& state)
{
    TServiceRecord record(Record().file());
    record.open();
    TPumpsPage page;
    page.setRecord(&record);
    int shown = 0;
    for (auto _ : state) {
        page.setSearch(QStringLiteral("77"));
        shown = page.ShownPumps()->rowCount();
        page.setSearch(QString());
    }
    state.counters["shown"] = shown;
}

BENCHMARK(BM_BareSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordPumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPumpsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
