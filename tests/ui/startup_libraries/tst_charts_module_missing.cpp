// When the charts module cannot be loaded (a file missing or damaged), the
// pumps section still lists the pumps and their visits, and says in place of
// each chart, and in the log, why there is none.
#include "ChartsModule.h"
#include "Log.h"
#include "PumpsPage.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

class TestChartsModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateLogs();
        CreateKelmorSettings();
        // Not a library at all: the loader must say so, not crash.
        FDamaged = QDir(TestSupport::dataDir()).filePath(QStringLiteral("brevion-charts.so"));
        TestSupport::writeText(FDamaged, "not a library\n");
        Charts::SetModuleFile(FDamaged);
    }

    void pumpShownWithoutCharts()
    {
        QTemporaryDir folder;
        TServiceRecord record(folder.filePath(QStringLiteral("record.sqlite")));
        QVERIFY2(record.open(), qPrintable(record.errorString()));
        const TRecordPump pump{QStringLiteral("12345"), QStringLiteral("VKLM6/POMPE/AUTO"), {}, {}};
        QVERIFY(record.recordPump(pump, QDateTime(QDate(2026, 11, 2), QTime(9, 0))));
        QVERIFY(record.recordPump(pump, QDateTime(QDate(2026, 12, 1), QTime(10, 0))));
        TPumpsPage page;
        page.setRecord(&record);
        page.show();
        QVERIFY(page.SelectPump(QStringLiteral("12345")));
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QString reason = QStringLiteral("the charts module cannot be loaded from ") + FDamaged + u':';
        QVERIFY2(page.ChartsUnavailable().startsWith(reason), qPrintable(page.ChartsUnavailable()));
        QVERIFY(!Charts::ModuleLoaded());
        QVERIFY(!page.VisitsChart() && !page.TrendChart() && !page.AlarmsChart());
        // The visits are listed all the same.
        QCOMPARE(page.Visits().size(), 2);
        QCOMPARE(page.findChild<QTableWidget*>(QStringLiteral("twPumpVisits"))->rowCount(), 2);
        // Each chart's place says why, once; choosing another visit changes nothing.
        const QList<QLabel*> why = page.findChildren<QLabel*>(QStringLiteral("lblPumpsNoCharts"));
        QCOMPARE(why.size(), 3);
        for (QLabel* label : why)
            QCOMPARE(label->text(), QStringLiteral("Graphiques indisponibles : ") + page.ChartsUnavailable());
        page.SelectVisit(page.Visits().last().id);
        QCOMPARE(page.findChildren<QLabel*>(QStringLiteral("lblPumpsNoCharts")).size(), 3);
        const QString log = QString::fromUtf8(TestSupport::readText(gLog->FileName()));
        QCOMPARE(log.count(QStringLiteral("Graphiques des pompes indisponibles : ") + reason), 1);
    }

private:
    QString FDamaged;
};

QTEST_MAIN(TestChartsModuleMissing)
#include "tst_charts_module_missing.moc"
