// The pumps section over a service record: the list searchable by serial with
// each pump's last visit, one pump's visits, its test check across visits
// against the limits, its alarms per week, and the visit sheet request.
#include "KelmorTestFileStructure.h"
#include "PumpsPage.h"
#include "RecordFixtures.h"
#include "ServiceRecord.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using TestSupport::resultWithLeak;

const TRecordPump kLeaking{QStringLiteral("12345"), QStringLiteral("VKLM6/POMPE/AUTO"), QStringLiteral("777"),
                           QStringLiteral("3")};
const TRecordPump kSound{QStringLiteral("2300"), {}, {}, {}};
const TRecordPump kNamed{QStringLiteral("Atelier-B"), {}, {}, {}};
const TRecordTechnician kAnna{QStringLiteral("17"), QStringLiteral("anna")};
const TRecordTechnician kBruno{QStringLiteral("18"), QStringLiteral("bruno")};

QDateTime at(int month, int day, int hour = 9)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// Over-pressure alarms `hoursBefore` the upload; the pump has run 500 hours.
void uploadAlarms(TServiceRecord& record, const QDateTime& when, const QList<int>& hoursBefore, int kind)
{
    THistoryList list;
    THistoryTrame first;
    list.append(first);
    int n = 1;
    for (int h : hoursBefore) {
        THistoryTrame e;
        e.EventTime = 500 - h;
        e.EventType = int(TEventType::Alarm);
        e.EventValue = kind;
        const QByteArray id = QByteArray::number(n++ + kind * 1000, 16).rightJustified(8, '0').toUpper();
        std::copy_n(id.constData(), 8, e.eventId.begin());
        list.append(e);
    }
    THistoryHeader header{};
    header[0] = 500;
    header[2] = 500;
    header[9] = list.size();
    QVERIFY(record.recordHistoryUpload(kLeaking, {}, list, header, when) != 0);
}

QStringList shownSerials(const TPumpsPage& page)
{
    QStringList serials;
    for (int r = 0; r < page.ShownPumps()->rowCount(); ++r)
        serials << page.ShownPumps()->index(r, TPumpListModel::ColSerial).data().toString();
    return serials;
}

// The chart a view of the page shows (the views come from the charts module).
QChart* chartOf(QWidget* view)
{
    auto* chartView = qobject_cast<QChartView*>(view);
    return chartView ? chartView->chart() : nullptr;
}

QLineSeries* lineNamed(QChart* chart, const QString& name)
{
    if (!chart)
        return nullptr;
    for (QAbstractSeries* s : chart->series())
        if (s->name() == name)
            return qobject_cast<QLineSeries*>(s);
    return nullptr;
}

} // namespace

class TestPumpsPage : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TServiceRecord> FRecord;
    int FCount = 0;

private slots:
    void init()
    {
        FRecord =
            std::make_unique<TServiceRecord>(FDir.filePath(QString::number(++FCount) + QStringLiteral(".sqlite")));
        QVERIFY2(FRecord->open(), qPrintable(FRecord->errorString()));
        TServiceRecord& r = *FRecord;
        // The leaking pump: four visits, its leak climbing to the limit and over.
        r.setTechnician(kAnna);
        QVERIFY(r.recordTestResult(kLeaking, resultWithLeak(4), {}, at(9, 1)));
        QVERIFY(r.recordTestResult(kLeaking, resultWithLeak(8), {}, at(10, 1)));
        QVERIFY(r.recordTestResult(kLeaking, resultWithLeak(12), {}, at(11, 2)));
        r.setTechnician(kBruno);
        QVERIFY(r.recordTestResult(kLeaking, resultWithLeak(16, false), {}, at(12, 1)));
        // Alarms in the week of Monday 23 November (nightly) and of Monday 30
        // November, nothing in the week between... none: the weeks follow.
        uploadAlarms(r, at(12, 1), {24 * 7 + 2, 24 * 6 + 2, 24 * 5 + 2, 2}, int(TAlarm::OverPressure));
        r.setTechnician(kAnna);
        QVERIFY(r.recordPump(kSound, at(11, 20)));
        QVERIFY(r.recordPump(kNamed, at(8, 3)));
    }

    void cleanup() { FRecord.reset(); }

    // The list: every pump with its last visit, its technician and verdict;
    // the search keeps the serials holding the text, in any case.
    void listAndSearch()
    {
        TPumpsPage page;
        page.setRecord(FRecord.get());
        QCOMPARE(shownSerials(page), (QStringList{"12345", "2300", "Atelier-B"}));
        const auto cell = [&](int row, int column) { return page.ShownPumps()->index(row, column).data().toString(); };
        QCOMPARE(cell(0, TPumpListModel::ColLastVisit), QStringLiteral("2026-12-01"));
        QCOMPARE(cell(0, TPumpListModel::ColTechnician), QStringLiteral("bruno"));
        QCOMPARE(cell(0, TPumpListModel::ColVerdict), QStringLiteral("Non conforme"));
        QCOMPARE(cell(0, TPumpListModel::ColVisits), QStringLiteral("4"));
        QCOMPARE(cell(1, TPumpListModel::ColVerdict), QStringLiteral("-"));

        QTest::keyClicks(page.Search(), QStringLiteral("23"));
        QCOMPARE(shownSerials(page), (QStringList{"12345", "2300"}));
        page.setSearch(QStringLiteral("atelier"));
        QCOMPARE(page.Search()->text(), QStringLiteral("atelier"));
        QCOMPARE(shownSerials(page), (QStringList{"Atelier-B"}));
        // The pump shown follows the search.
        QCOMPARE(page.CurrentSerial(), QStringLiteral("Atelier-B"));
        page.setSearch(QStringLiteral("99"));
        QCOMPARE(shownSerials(page), QStringList());
        page.setSearch(QString());
        QCOMPARE(shownSerials(page).size(), 3);

        // Serials sort as numbers.
        page.PumpTable()->sortByColumn(TPumpListModel::ColSerial, Qt::AscendingOrder);
        QCOMPARE(shownSerials(page), (QStringList{"2300", "12345", "Atelier-B"}));
    }

    // One pump: its visits newest first, the leak across them against its
    // limit (climbing to it), the alarms per week, the sheet of the visit chosen.
    void onePump()
    {
        TPumpsPage page;
        page.setRecord(FRecord.get());
        QVERIFY(page.SelectPump(QStringLiteral("12345")));
        QCOMPARE(page.Visits().size(), 4);
        QCOMPARE(page.CurrentVisit(), page.Visits().first().id);
        QCOMPARE(page.Visits().first().technician.name, QStringLiteral("bruno"));

        QCOMPARE(page.CurrentCheck(), QStringLiteral("leak"));
        const TCheckTrend leak = MakeCheckTrend(page.TrendPoints(), QStringLiteral("leak"));
        QList<double> values, limits;
        for (const TCheckTrend::TPoint& p : leak.points) {
            values << p.value;
            limits << p.limitMax;
            QVERIFY(std::isnan(p.limitMin));
        }
        QCOMPARE(values, (QList<double>{4, 8, 12, 16}));
        QCOMPARE(limits, (QList<double>{15, 15, 15, 15}));
        QCOMPARE(leak.points.last().conform, false);
        QCOMPARE(leak.unit, QStringLiteral("mbar"));

        // The chart draws what the curve holds.
        QChart* chart = chartOf(page.TrendChart());
        QVERIFY2(chart, qPrintable(page.ChartsUnavailable()));
        QLineSeries* measured = lineNamed(chart, QStringLiteral("Mesure"));
        QLineSeries* upper = lineNamed(chart, QStringLiteral("Limite haute"));
        QVERIFY(measured && upper);
        QCOMPARE(measured->count(), 4);
        QCOMPARE(measured->at(3).y(), 16.0);
        QCOMPARE(upper->at(0).y(), 15.0);
        QVERIFY(!lineNamed(chart, QStringLiteral("Limite basse")));
        // Another check: both limits, each value inside.
        auto* checks = page.findChild<QComboBox*>(QStringLiteral("cbPumpCheck"));
        QVERIFY(checks->findData(QStringLiteral("distributor")) >= 0);
        checks->setCurrentIndex(checks->findData(QStringLiteral("distributor")));
        QCOMPARE(page.CurrentCheck(), QStringLiteral("distributor"));
        QVERIFY(lineNamed(chartOf(page.TrendChart()), QStringLiteral("Limite basse")));
        QCOMPARE(lineNamed(chartOf(page.TrendChart()), QStringLiteral("Limite basse"))->at(0).y(), 33.0);

        // Alarms per week: four weeks in a row would be wrong, the nights of
        // one week and the last night fall in two weeks that follow each other.
        const TWeekTable& weeks = page.AlarmWeeks();
        QCOMPARE(weeks.kinds, (QList<int>{int(TAlarm::OverPressure)}));
        QCOMPARE(weeks.weeks, (QList<QDate>{QDate(2026, 11, 23), QDate(2026, 11, 30)}));
        QCOMPARE(weeks.counts.at(0), (QList<int>{3, 1}));
        QVERIFY(chartOf(page.AlarmsChart()));
        auto* bars = qobject_cast<QStackedBarSeries*>(chartOf(page.AlarmsChart())->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);

        // The visit table picks the visit of the sheet.
        auto* table = page.findChild<QTableWidget*>(QStringLiteral("twPumpVisits"));
        QCOMPARE(table->rowCount(), 4);
        table->setCurrentCell(3, 0);
        QCOMPARE(page.CurrentVisit(), page.Visits().at(3).id);
        QSignalSpy sheet(&page, &TPumpsPage::visitSheetRequested);
        page.VisitSheetButton()->click();
        QCOMPARE(sheet.count(), 1);
        QCOMPARE(sheet.at(0).at(0).toLongLong(), page.Visits().at(3).id);
        QCOMPARE(sheet.at(0).at(1).toString(), QStringLiteral("12345"));
    }

    // Weeks without alarms between two with some are shown empty; a long
    // history keeps its latest weeks.
    void weekTable()
    {
        const QList<TRecordWeekCount> counts{
            {QDate(2026, 11, 2), 7, 2}, {QDate(2026, 11, 23), 7, 1}, {QDate(2026, 11, 23), 12, 4}};
        TWeekTable t = MakeWeekTable(counts);
        QCOMPARE(t.weeks.size(), 4);
        QCOMPARE(t.kinds, (QList<int>{7, 12}));
        QCOMPARE(t.counts.at(0), (QList<int>{2, 0, 0, 1}));
        QCOMPARE(t.counts.at(1), (QList<int>{0, 0, 0, 4}));
        t = MakeWeekTable(counts, 2);
        QCOMPARE(t.weeks, (QList<QDate>{QDate(2026, 11, 16), QDate(2026, 11, 23)}));
        QCOMPARE(t.counts.at(0), (QList<int>{0, 1}));
        QVERIFY(MakeWeekTable({}).weeks.isEmpty());
    }

    // Without a record the page says why; a new row appears on reload, the
    // pump shown staying shown.
    void unavailableAndReload()
    {
        TPumpsPage page;
        page.setRecord(nullptr, QStringLiteral("schéma 9 inconnu"));
        QCOMPARE(page.ShownPumps()->rowCount(), 0);
        auto* empty = page.findChild<QLabel*>(QStringLiteral("lblPumpsEmpty"));
        QVERIFY(empty->text().contains(QStringLiteral("schéma 9 inconnu")));

        page.setRecord(FRecord.get());
        QVERIFY(page.SelectPump(QStringLiteral("2300")));
        QVERIFY(FRecord->recordTestResult(kSound, resultWithLeak(3), {}, at(12, 2)));
        page.Reload();
        QCOMPARE(page.CurrentSerial(), QStringLiteral("2300"));
        QCOMPARE(page.Visits().size(), 2);
        QCOMPARE(page.ShownPumps()->index(0, TPumpListModel::ColSerial).data().toString(), QStringLiteral("2300"));
    }
};

QTEST_MAIN(TestPumpsPage)
#include "tst_pumpspage.moc"
