// What one monitoring frame shows, without a window: texts, gauge positions,
// pictures and the memory carried to the next frame.
#include "MonitoringView.h"

#include <QTest>

#include <optional>

// Registers std::optional<int> with the meta-type system so it can serve as a QTest data column
// and be read back by QFETCH and QTEST; empty values mean the view sets nothing.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(TMonitoringView::TMattress)

namespace {

// The defaults give no alarm, mode 1 and mattress type 2. The pressure 0.9 and set point 32.7 have
// fractions so the truncation to 0 and 32 shows in the results.
TMonitorTrame frame(int pompe, int dist, int alarm = 0, int mode = 1, int mattressType = 2)
{
    TMonitorTrame t;
    t.nTimer = 300;
    t.nSN = 12345;
    t.nMastressType = mattressType;
    t.nMastressSN = -7001;
    t.dPression = 0.9;
    t.dpressureSet = 32.7;
    t.nAngle = 30;
    t.nMode = TMode(mode);
    t.nAlarm = TAlarm(alarm);
    t.nPompe = pompe;
    t.nDistributeur = dist;
    return t;
}

// An empty optional, expected in rows where the view sets no picture for that component.
const std::optional<int> kKeep;

} // namespace

class TestMonitoringView : public QObject
{
    Q_OBJECT

private slots:
    void textsAndGauges()
    {
        // Pump on, distributor 2, alarm 0, mode 3 and mattress type 11, so the reference text
        // reads "11".
        TMonitorTrame t = frame(1, 2, 0, 3, 11);
        t.dpressureSet = -3.9; // truncated toward zero, not down
        // An empty memory: no previous mode or alarm influences this frame.
        const TMonitoringView v = MonitoringView(t, {});
        QCOMPARE(v.pumpSerial, QStringLiteral("12345"));
        QCOMPARE(v.mattressSerial, QStringLiteral("-7001"));
        QCOMPARE(v.mattressRef, QStringLiteral("11"));
        QCOMPARE(v.setPoint, -3);
        // dPression 0.9 becomes 0, the same truncation as the negative set point.
        QCOMPARE(v.measured, 0);
        QCOMPARE(v.angle, 30);
        QCOMPARE(v.angleText, QStringLiteral("30"));
        QCOMPARE(v.alarmText, AlarmStr(TAlarm::Ok));
        // With the default set point, 32.7 gives 32.
        QCOMPARE(MonitoringView(frame(1, 1), {}).setPoint, 32);
    }

    void components_data()
    {
        QTest::addColumn<int>("pompe");
        QTest::addColumn<int>("dist");
        QTest::addColumn<int>("pump");
        QTest::addColumn<int>("distributor");
        QTest::addColumn<std::optional<int>>("positionState");
        QTest::addColumn<std::optional<int>>("position");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<std::optional<int>>("cell");
        QTest::addColumn<std::optional<int>>("cellState");
        // Among the rows with a pump state of 0 or 1 and a distributor of 1 or 2, the cell picture
        // runs 4 to 7: pump on A, on B, off A, off B. Distributor 1 gives position picture 3 and
        // distributor 2 gives picture 2.
        QTest::newRow("pump on, A") << 1 << 1 << 1 << 0 << std::optional(1) << std::optional(3) << true
                                    << std::optional(4) << std::optional(1);
        QTest::newRow("pump on, B") << 1 << 2 << 1 << 0 << std::optional(1) << std::optional(2) << true
                                    << std::optional(5) << std::optional(1);
        QTest::newRow("pump off, A") << 0 << 1 << 0 << 0 << std::optional(1) << std::optional(3) << true
                                     << std::optional(6) << std::optional(1);
        QTest::newRow("pump off, B") << 0 << 2 << 0 << 0 << std::optional(1) << std::optional(2) << true
                                     << std::optional(7) << std::optional(1);
        // With distributor 0, pictures 8 and 9 appear without letters, but a cell is drawn only
        // when the pump is off as well.
        QTest::newRow("all off") << 0 << 0 << 0 << 1 << std::optional(8) << std::optional(9) << false
                                 << std::optional(9) << std::optional(8);
        QTest::newRow("pump on, no distributor")
            << 1 << 0 << 1 << 1 << std::optional(8) << std::optional(9) << false << kKeep << kKeep;
        // Distributor 7 matches no case, so no position or cell picture is set.
        QTest::newRow("unknown position") << 0 << 7 << 0 << 0 << kKeep << kKeep << false << kKeep << kKeep;
        // Pump state 2 still gives pump picture 0 and the position pictures, but no cell picture.
        QTest::newRow("unknown pump state")
            << 2 << 1 << 0 << 0 << std::optional(1) << std::optional(3) << true << kKeep << kKeep;
    }

    void components()
    {
        QFETCH(int, pompe);
        QFETCH(int, dist);
        const TMonitoringView v = MonitoringView(frame(pompe, dist), {});
        QTEST(v.pumpPicture, "pump");
        QTEST(v.distributorPicture, "distributor");
        QTEST(v.positionStatePicture, "positionState");
        QTEST(v.positionPicture, "position");
        QTEST(v.positionLetters, "letters");
        QTEST(v.cellPicture, "cell");
        QTEST(v.cellStatePicture, "cellState");
    }

    // Only a new mode among dynamic, static and care lights the icons; every
    // mode is remembered, so mode 0 between two mode 2 frames redraws.
    void modeIcons_data()
    {
        QTest::addColumn<int>("lastMode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<int>("dynamic");
        QTest::addColumn<int>("care");
        QTest::addColumn<int>("statik");
        // -1 stands in as a last mode that matches no real mode, so the first dynamic or static
        // frame draws.
        QTest::newRow("dynamic") << -1 << 1 << true << 1 << 0 << 0;
        QTest::newRow("static") << -1 << 2 << true << 0 << 0 << 1;
        QTest::newRow("care") << 1 << 3 << true << 0 << 1 << 0;
        QTest::newRow("same mode") << 2 << 2 << false << 0 << 0 << 0;
        // Modes 0 and 4 never light icons, yet they are stored, which the last row relies on.
        QTest::newRow("start mode") << 2 << 0 << false << 0 << 0 << 0;
        QTest::newRow("mode 4") << 2 << 4 << false << 0 << 0 << 0;
        QTest::newRow("static after start") << 0 << 2 << true << 0 << 0 << 1;
    }

    void modeIcons()
    {
        QFETCH(int, lastMode);
        QFETCH(int, mode);
        QFETCH(bool, drawn);
        // The memory is built as last mode, then last alarm, the same order as in the alarm test
        // and the final comparison.
        const TMonitoringView v = MonitoringView(frame(1, 1, 0, mode), {lastMode, 0});
        // The new mode is remembered even when no icons are drawn.
        QCOMPARE(v.memory.lastMode, mode);
        QCOMPARE(v.modeIcons.has_value(), drawn);
        if (drawn) {
            QTEST(v.modeIcons->dynamic, "dynamic");
            QTEST(v.modeIcons->care, "care");
            QTEST(v.modeIcons->statik, "statik");
        }
    }

    // The square follows alarm changes; alarm 0 brings the mattress back (small
    // for type 4), a change to 1 hides it.
    void alarmSquareAndMattress_data()
    {
        QTest::addColumn<int>("lastAlarm");
        QTest::addColumn<int>("alarm");
        QTest::addColumn<int>("mattressType");
        QTest::addColumn<QString>("square"); // "" when unchanged
        QTest::addColumn<TMonitoringView::TMattress>("mattress");
        QTest::addColumn<int>("remembered");
        using M = TMonitoringView::TMattress;
        // Alarm 0 always yields square "0" and a large mattress, even when the last alarm was also
        // 0.
        QTest::newRow("no alarm") << 0 << 0 << 2 << "0" << M::ShowLarge << 0;
        QTest::newRow("alarm gone") << 5 << 0 << 2 << "0" << M::ShowLarge << 0;
        // Mattress type 4 turns the restored mattress into the small one.
        QTest::newRow("no alarm, type 4") << 1 << 0 << 4 << "0" << M::ShowSmall << 0;
        QTest::newRow("new alarm") << 0 << 5 << 2 << "5" << M::Unchanged << 5;
        QTest::newRow("same alarm") << 5 << 5 << 2 << "" << M::Unchanged << 5;
        QTest::newRow("mattress link lost") << 0 << 1 << 2 << "1" << M::Hide << 1;
        // A repeated alarm 1 gives no square and leaves the mattress alone; Hide comes only with
        // the change to 1.
        QTest::newRow("still lost") << 1 << 1 << 4 << "" << M::Unchanged << 1;
        QTest::newRow("another alarm") << 1 << 13 << 2 << "13" << M::Unchanged << 13;
    }

    void alarmSquareAndMattress()
    {
        QFETCH(int, lastAlarm);
        QFETCH(int, alarm);
        QFETCH(int, mattressType);
        QFETCH(QString, square);
        // Mode 1 with last mode 1 keeps the mode icons out of the way; only the alarm varies.
        const TMonitoringView v = MonitoringView(frame(1, 1, alarm, 1, mattressType), {1, lastAlarm});
        // value_or maps "no square" to an empty string, matching the "" column value.
        QCOMPARE(v.alarmCode.value_or(QString()), square);
        QTEST(v.mattress, "mattress");
        QTEST(v.memory.lastAlarm, "remembered");
        // The alarm text is filled on every frame, whether or not the square changes.
        QCOMPARE(v.alarmText, AlarmStr(TAlarm(alarm)));
    }

    // A run of frames through the memory: alarm 0, 5, 5, 0 gives 0, 5, -, 0.
    void memoryCarriesOver()
    {
        TMonitoringMemory memory;
        QStringList squares;
        for (int alarm : {0, 5, 5, 0}) {
            const TMonitoringView v = MonitoringView(frame(1, 1, alarm), memory);
            squares << v.alarmCode.value_or(QStringLiteral("-"));
            // Feeding each frame's memory into the next is what makes the second alarm 5 show no
            // square.
            memory = v.memory;
        }
        QCOMPARE(squares, QStringList({"0", "5", "-", "0"}));
        // After the run, the memory holds the frames' mode 1 and the last alarm, 0.
        QCOMPARE(memory, (TMonitoringMemory{1, 0}));
    }
};

// The view needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMonitoringView)
#include "tst_monitoringview.moc"
