// The monitoring page as drawn: while the pump is lost its values must not
// look live.
#include "MonitoringPage.h"

#include <QImage>
#include <QTest>
#include <QVBoxLayout>

namespace {

TMonitorTrame frame()
{
    TMonitorTrame t;
    t.nTimer = 300;
    t.nSN = 12345;
    t.nMastressType = 2;
    t.nMastressSN = -7001;
    t.dPression = 17;
    t.dpressureSet = 25;
    t.nAngle = 15;
    t.nMode = TMode(1);
    t.nAlarm = TAlarm(0);
    t.nPompe = 1;
    t.nDistributeur = 1;
    return t;
}

// Pixels of clear colour (the gauges, the mode and state pictures).
int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).hsvSaturation() > 60)
                ++count;
    return count;
}

} // namespace

class TestMonitoringPage : public QObject
{
    Q_OBJECT

private slots:
    void lostPumpGreysTheValues()
    {
        // The page inside a window, as in the program: drawn through its parent.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* page = new TMonitoringPage(&window);
        layout->addWidget(page);
        window.resize(900, 470);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->ShowFrame(frame());

        QVERIFY(page->Live());
        const int live = colouredPixels(window.grab().toImage());
        QVERIFY2(live > 2000, qPrintable(QString::number(live)));

        page->setLive(false);
        QVERIFY(!page->Live());
        const int lost = colouredPixels(window.grab().toImage());
        QVERIFY2(lost < live / 50, qPrintable(QStringLiteral("%1 of %2").arg(lost).arg(live)));
        // Losing it again (every failed attempt) keeps the page grey.
        page->setLive(false);
        QCOMPARE(colouredPixels(window.grab().toImage()), lost);

        // The pump is back: its colours with it.
        page->setLive(true);
        page->ShowFrame(frame());
        QVERIFY(page->Live());
        QCOMPARE(colouredPixels(window.grab().toImage()), live);
    }
};

QTEST_MAIN(TestMonitoringPage)
#include "tst_monitoringpage.moc"
