// The history as a picture: which bands and marks an uploaded history gives,
// what the painter draws of them, and the table below following the picture's
// selection, sorted and filtered by type, with its estimated dates.
#include "HistoryPage.h"
#include "HistoryTimeline.h"
#include "HistoryView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

#include <set>

namespace {

struct TEv
{
    int time;
    int type;
    int value;
};

THistoryList history(const std::vector<TEv>& events)
{
    THistoryList list;
    // Entry 0 is never listed: a leading entry stands for it.
    THistoryTrame first;
    first.EventTime = 1;
    first.EventType = int(TEventType::support1);
    list.append(first);
    for (const TEv& e : events) {
        THistoryTrame t;
        t.EventTime = e.time;
        t.EventType = e.type;
        t.EventValue = e.value;
        list.append(t);
    }
    return list;
}

THistoryHeader header(int total, int sinceReset, int count)
{
    THistoryHeader h{};
    h[0] = total;
    h[1] = 0;
    h[2] = sinceReset;
    h[9] = count;
    return h;
}

using TBands = std::vector<TTimelineBand>;
using TMarks = std::vector<TTimelineMark>;

constexpr int A = int(TEventType::Alarm);
constexpr int M = int(TEventType::Mode);
constexpr int G = int(TEventType::angle);
constexpr int R = int(TEventType::regulation);
constexpr int S = int(TEventType::ref_support);

// A page showing `events` (header: total 1000 h, 500 h since the reset, so
// hours since the reset are EventTime - 500).
void load(THistoryPage& page, const std::vector<TEv>& events)
{
    const THistoryList list = history(events);
    page.BeginDownload(header(1000, 500, int(list.size())));
    page.Events() = list;
    page.UpdateHistory();
}

std::set<int> selectedHours(const THistoryPage& page)
{
    std::set<int> hours;
    const QModelIndexList rows = page.Tree()->selectionModel()->selectedRows();
    for (const QModelIndex& i : rows)
        hours.insert(i.data(THistoryModel::HoursRole).toInt());
    return hours;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<TEv>)
Q_DECLARE_METATYPE(TBands)
Q_DECLARE_METATYPE(TMarks)
Q_DECLARE_METATYPE(std::set<int>)

class TestHistoryTimeline : public QObject
{
    Q_OBJECT

private slots:
    void bandsAndMarks_data()
    {
        QTest::addColumn<std::vector<TEv>>("events");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("sinceReset");
        QTest::addColumn<TBands>("modes");
        QTest::addColumn<TBands>("angles");
        QTest::addColumn<TBands>("firmness");
        QTest::addColumn<TMarks>("alarms");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        // Each change closes the band before it; the last lasts to the upload.
        QTest::newRow("modes to the upload")
            << std::vector<TEv>{{10, M, 1}, {20, M, 2}, {35, M, 3}} << 100 << 100
            << TBands{{10, 20, 1}, {20, 35, 2}, {35, 100, 3}} << TBands{} << TBands{} << TMarks{} << 10 << 100;
        QTest::newRow("angle and firmness lanes apart")
            << std::vector<TEv>{{5, G, 0}, {6, R, 3}, {9, G, 2}, {12, R, 7}, {12, M, 1}} << 50 << 50
            << TBands{{12, 50, 1}} << TBands{{5, 9, 0}, {9, 50, 2}} << TBands{{6, 12, 3}, {12, 50, 7}} << TMarks{} << 5
            << 50;
        // A new mattress leaves mode and angle unknown, as the table shows them.
        QTest::newRow("mattress change ends mode and angle")
            << std::vector<TEv>{{10, M, 1}, {11, G, 1}, {13, R, 2}, {30, S, 4}, {40, M, 2}} << 60 << 60
            << TBands{{10, 30, 1}, {40, 60, 2}} << TBands{{11, 30, 1}} << TBands{{13, 60, 2}} << TMarks{} << 10 << 60;
        // Code 0 clears and marks nothing; codes beyond 13 are one kind.
        QTest::newRow("alarm kinds") << std::vector<TEv>{{3, A, 7}, {4, A, 0}, {8, A, 7}, {9, A, 13}, {9, A, 99}} << 20
                                     << 20 << TBands{} << TBands{} << TBands{}
                                     << TMarks{{3, 7}, {8, 7}, {9, 13}, {9, TTimelineData::OtherAlarm}} << 3 << 20;
        // Total 1000, 100 since the reset: EventTime 900 is the reset. 899 and
        // everything listed before it are older than the reset and left out.
        QTest::newRow("only since the reset")
            << std::vector<TEv>{{850, M, 2}, {899, A, 5}, {950, M, 1}, {990, A, 8}} << 1000 << 100
            << TBands{{50, 100, 1}} << TBands{} << TBands{} << TMarks{{90, 8}} << 50 << 100;
        // A time-0 entry after a dated one is a glitch the table skips.
        QTest::newRow("glitch skipped") << std::vector<TEv>{{10, M, 1}, {0, M, 3}, {12, A, 4}} << 20 << 20
                                        << TBands{{10, 20, 1}} << TBands{} << TBands{} << TMarks{{12, 4}} << 10 << 20;
    }

    void bandsAndMarks()
    {
        QFETCH(std::vector<TEv>, events);
        QFETCH(int, total);
        QFETCH(int, sinceReset);
        const TTimelineData data = BuildTimeline(history(events), header(total, sinceReset, int(events.size()) + 1));
        QTEST(data.bands[TTimelineData::LaneMode], "modes");
        QTEST(data.bands[TTimelineData::LaneAngle], "angles");
        QTEST(data.bands[TTimelineData::LaneFirmness], "firmness");
        QTEST(data.alarms, "alarms");
        QTEST(int(data.start), "start");
        QTEST(int(data.end), "end");
        QFETCH(TMarks, alarms);
        int counted = 0;
        for (int k : data.alarmKinds())
            counted += data.alarmCount[std::size_t(k)];
        QCOMPARE(counted, int(alarms.size()));
    }

    // What is painted: each band in its lane's colour for its value, a mark in
    // the row of its kind, nothing where no alarm was.
    void paintsBandsAndMarks()
    {
        THistoryTimeline timeline;
        timeline.setData(BuildTimeline(history({{1, M, 1}, {50, M, 2}, {60, A, 7}, {80, A, 3}}), header(100, 100, 5)));
        // Room for the three lanes and the two alarm rows.
        timeline.resize(150 + 404, timeline.sizeHint().height());
        QCOMPARE(timeline.data().alarmKinds(), (std::vector<int>{3, 7}));
        QImage image(timeline.size(), QImage::Format_RGB32);
        timeline.render(&image);

        const QRect plot = timeline.plotRect();
        const int modeY = plot.top() + 8;
        const auto colourAt = [&](double hours, int y) { return image.pixelColor(int(timeline.xOfTime(hours)), y); };
        QCOMPARE(colourAt(10, modeY), colourAt(40, modeY));
        QCOMPARE(colourAt(55, modeY), colourAt(95, modeY));
        QVERIFY(colourAt(10, modeY) != colourAt(55, modeY));
        QVERIFY(colourAt(10, modeY) != QColor(Qt::white));

        // The alarm rows lie below the three lanes: kind 3 first, then 7.
        const int firstAlarmY = plot.top() + 3 * 19 + 4;
        const int secondAlarmY = firstAlarmY + 10;
        const QColor none = colourAt(30, firstAlarmY);
        QVERIFY(colourAt(80.5, firstAlarmY) != none);
        QCOMPARE(colourAt(60.5, firstAlarmY), none);
        QVERIFY(colourAt(60.5, secondAlarmY) != none);
        QCOMPARE(colourAt(80.5, secondAlarmY), none);
    }

    // A full history draws whole: every one of thousands of alarms an hour
    // apart leaves its mark, none is lost to merging.
    void paintsAFullHistory()
    {
        std::vector<TEv> events;
        for (int i = 0; i < 65534; ++i)
            events.push_back(i % 2 ? TEv{1 + i / 2, M, i % 4} : TEv{1 + i / 2, A, 5});
        THistoryTimeline timeline;
        timeline.setData(BuildTimeline(history(events), header(40000, 40000, 65535)));
        timeline.resize(150 + 1000, timeline.sizeHint().height());
        QCOMPARE(timeline.data().alarmCount[5], 32767);
        QImage image(timeline.size(), QImage::Format_RGB32);
        timeline.render(&image);
        const int alarmY = timeline.plotRect().top() + 3 * 19 + 4;
        // 32,767 alarms over 1,000 pixels: the whole stretch they cover is marked.
        const QRect plot = timeline.plotRect();
        const QColor background = image.pixelColor(plot.right() - 1, alarmY);
        for (int x = plot.left() + 1; x < int(timeline.xOfTime(32000)); x += 7)
            QVERIFY2(image.pixelColor(x, alarmY) != background, qPrintable(QString::number(x)));
    }

    // The table follows the picture: a stretch of hours selects its rows.
    void selectionSelectsRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("filter");
        QTest::addColumn<std::set<int>>("hours");
        QTest::newRow("one hour") << 20 << 20 << -1 << std::set<int>{20};
        QTest::newRow("a stretch") << 15 << 42 << -1 << std::set<int>{20, 30, 40};
        QTest::newRow("nothing there") << 41 << 49 << -1 << std::set<int>{};
        QTest::newRow("among the alarms only") << 0 << 100 << A << std::set<int>{30, 60};
        QTest::newRow("among the modes only") << 25 << 100 << M << std::set<int>{40};
    }

    void selectionSelectsRows()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, filter);
        THistoryPage page;
        load(page, {{510, M, 1}, {520, G, 2}, {530, A, 7}, {540, M, 2}, {560, A, 3}});
        page.setTypeFilter(filter);
        page.Timeline()->setSelection(from, to);
        QTEST(selectedHours(page), "hours");
        QCOMPARE(page.Timeline()->selectionFrom(), from);
        // A new filter keeps the stretch selected among the rows shown.
        page.setTypeFilter(-1);
        const std::set<int> all = selectedHours(page);
        for (int h : all)
            QVERIFY(h >= from && h <= to);
    }

    // A click selects the hours under the pointer; the keyboard moves the
    // selection; Escape clears it; the table's current row shows on the picture.
    void mouseAndKeyboard()
    {
        THistoryPage page;
        load(page, {{510, M, 1}, {520, G, 2}, {530, A, 7}, {540, M, 2}, {560, A, 3}});
        QWidget* result = page.ResultPage();
        result->resize(1000, 600);
        result->show();
        QVERIFY(QTest::qWaitForWindowExposed(result));
        THistoryTimeline* timeline = page.Timeline();
        QCOMPARE(timeline->viewFrom(), 10);
        QCOMPARE(timeline->viewTo(), 500);

        const int y = timeline->plotRect().top() + 5;
        const QPoint at(int(timeline->xOfTime(30.5)), y);
        QTest::mouseClick(timeline, Qt::LeftButton, {}, at);
        QVERIFY(timeline->hasSelection());
        QVERIFY(timeline->selectionFrom() <= 30 && timeline->selectionTo() >= 30);
        QCOMPARE(selectedHours(page), (std::set<int>{30}));
        // The first selected row became the current one, shown on the picture.
        QCOMPARE(page.Tree()->currentIndex().data(THistoryModel::HoursRole).toInt(), 30);

        // A drag selects a stretch.
        QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(int(timeline->xOfTime(15)), y));
        QTest::mouseMove(timeline, QPoint(int(timeline->xOfTime(45)), y));
        QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(int(timeline->xOfTime(45)), y));
        QCOMPARE(selectedHours(page), (std::set<int>{20, 30, 40}));

        timeline->setFocus();
        QTest::keyClick(timeline, Qt::Key_Escape);
        QVERIFY(!timeline->hasSelection());
        QVERIFY(page.Tree()->selectionModel()->selectedRows().isEmpty());
        QTest::keyClick(timeline, Qt::Key_Right);
        QVERIFY(timeline->hasSelection());
        QCOMPARE(timeline->selectionFrom(), 10);
        QCOMPARE(selectedHours(page), (std::set<int>{10}));
        const qint32 width = timeline->selectionTo() - timeline->selectionFrom();
        QTest::keyClick(timeline, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(timeline->selectionTo() - timeline->selectionFrom() > width);
        QTest::keyClick(timeline, Qt::Key_Plus);
        QVERIFY(timeline->viewTo() - timeline->viewFrom() < 490);
        QTest::keyClick(timeline, Qt::Key_Home);
        QCOMPARE(timeline->viewTo() - timeline->viewFrom(), 490);
    }

    // Sorted by a column's value (numbers as numbers), filtered by type
    // through the list above the table.
    void sortAndFilter()
    {
        THistoryPage page;
        load(page, {{509, M, 1}, {520, G, 2}, {600, A, 7}, {1000, M, 2}, {560, A, 3}});
        QSortFilterProxyModel* shown = page.ShownRows();
        // As built: newest first.
        QCOMPARE(shown->rowCount(), 5);
        QCOMPARE(shown->index(0, THistoryModel::ColTime).data().toString(), QStringLiteral("60"));

        page.Tree()->sortByColumn(THistoryModel::ColTime, Qt::AscendingOrder);
        QStringList times;
        for (int r = 0; r < shown->rowCount(); ++r)
            times << shown->index(r, THistoryModel::ColTime).data().toString();
        QCOMPARE(times, (QStringList{"9", "20", "60", "100", "500"}));
        page.Tree()->sortByColumn(THistoryModel::ColNumber, Qt::DescendingOrder);
        QCOMPARE(shown->index(0, THistoryModel::ColNumber).data().toString(), QStringLiteral("5"));

        auto* combo = page.ResultPage()->findChild<QComboBox*>(QStringLiteral("cbHistoryFilter"));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findData(A));
        QCOMPARE(shown->rowCount(), 2);
        for (int r = 0; r < shown->rowCount(); ++r)
            QCOMPARE(shown->index(r, 0).data(THistoryModel::TypeRole).toInt(), A);
        page.setTypeFilter(G);
        QCOMPARE(combo->currentData().toInt(), G);
        QCOMPARE(shown->rowCount(), 1);
        page.setTypeFilter(-1);
        QCOMPARE(shown->rowCount(), 5);
    }

    // Dates only where the pump's hour counter places the event: within its
    // total hours, for an upload whose moment is known.
    void estimatedDates()
    {
        THistoryPage page;
        load(page, {{990, M, 1}, {1000, A, 3}, {1200, M, 2}});
        // The rows, newest first: 1200 (beyond the counter), 1000, 990.
        QCOMPARE(page.CellText(0, THistoryModel::ColDate), QString());
        page.setUploadTime(QDateTime(QDate(2026, 12, 1), QTime(12, 30)));
        QCOMPARE(page.CellText(0, THistoryModel::ColDate), QString());
        QCOMPARE(page.CellText(1, THistoryModel::ColDate), QStringLiteral("2026-12-01 12:30"));
        QCOMPARE(page.CellText(2, THistoryModel::ColDate), QStringLiteral("2026-12-01 02:30"));
        QVERIFY(!page.ShownRows()->index(1, THistoryModel::ColDate).data(Qt::ToolTipRole).toString().isEmpty());
    }
};

QTEST_MAIN(TestHistoryTimeline)
#include "tst_historytimeline.moc"
