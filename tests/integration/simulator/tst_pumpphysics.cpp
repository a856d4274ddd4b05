#include "Clock.h"
#include "VirtualPump.h"

#include <QTest>

// The conformity test's limits, checked on the virtual pump's physics with
// explicit virtual times: a conform pump passes every check, and each
// non-conform knob fails its own check and leaves the others passing.
class TstPumpPhysics : public QObject
{
    Q_OBJECT
private:
    struct Measures
    {
        int64_t distributorZeroMs = 0; // the index-0 phase the distributor check measures
        double pumpRise = 0;           // over 1.1 s of pumping (0.8 s pause plus the order round trips)
        bool inflateStops = false;     // reaches 70.1 within 300 s
        double leak = 0;               // over 30 s, pump and distributor off
        double deflate = 0;            // over 35 s of distributor run
    };

    static Measures measure(const TPumpFaults& faults)
    {
        TVirtualPumpSettings settings;
        settings.faults = faults;
        TVirtualPump pump(settings);
        TPumpPhysics& p = pump.physics();
        int64_t t = TClock::now() + 1000000;
        Measures m;
        // Distributor: index 1 first, then 0 for the measured phase.
        p.setDistributor(true, t);
        while (p.distributorIndex() == 1)
            p.advance(t += 100);
        const int64_t zeroStart = t;
        while (p.distributorIndex() == 0)
            p.advance(t += 100);
        m.distributorZeroMs = t - zeroStart;
        p.setDistributor(false, t);
        // Pump.
        const double before = p.pressure();
        p.setPump(true, t);
        p.advance(t += 1100);
        m.pumpRise = p.pressure() - before;
        // Inflate.
        const int64_t inflateStart = t;
        while (p.pressure() <= 70.0 && t - inflateStart < 300000)
            p.advance(t += 500);
        m.inflateStops = p.pressure() > 70.0;
        p.setPump(false, t);
        // Leak.
        const double leakStart = p.pressure();
        p.advance(t += 30000);
        m.leak = leakStart - p.pressure();
        // Deflate.
        const double deflateStart = p.pressure();
        p.setDistributor(true, t);
        p.advance(t += 35000);
        m.deflate = deflateStart - p.pressure();
        return m;
    }

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("knob");
        QTest::addColumn<QString>("failing");
        QTest::newRow("conform") << ""
                                 << "";
        QTest::newRow("bad distributor") << "badDistributor"
                                         << "distributor";
        QTest::newRow("weak pump") << "weakPump"
                                   << "pump";
        QTest::newRow("leak") << "leak"
                              << "leak";
        QTest::newRow("no deflate") << "noDeflate"
                                    << "deflate";
    }
    void checks()
    {
        QFETCH(QString, knob);
        QFETCH(QString, failing);
        TPumpFaults faults;
        faults.badDistributor = knob == QLatin1String("badDistributor");
        faults.weakPump = knob == QLatin1String("weakPump");
        faults.leak = knob == QLatin1String("leak");
        faults.noDeflate = knob == QLatin1String("noDeflate");
        const Measures m = measure(faults);
        QStringList failed;
        if (!(m.distributorZeroMs > 33000 && m.distributorZeroMs < 35000))
            failed << QStringLiteral("distributor");
        if (!(m.pumpRise >= 2.0))
            failed << QStringLiteral("pump");
        if (!m.inflateStops)
            failed << QStringLiteral("inflate");
        if (!(m.leak <= 15.0))
            failed << QStringLiteral("leak");
        if (!(m.deflate >= 5.0))
            failed << QStringLiteral("deflate");
        QCOMPARE(failed.join(u','), failing);
    }
};

QTEST_GUILESS_MAIN(TstPumpPhysics)
#include "tst_pumpphysics.moc"
