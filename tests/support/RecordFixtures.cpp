/*
 * Fills one service-test result for tests. Every conformity flag is "1" except the leak flag,
 * which follows the caller. Versions, distributor times and pressures are fixed, and the measured
 * leak pressure is the given value.
 */
#include "RecordFixtures.h"

namespace TestSupport {

TKelmorTestFileStructure resultWithLeak(double leak, bool leakConform)
{
    TKelmorTestFileStructure r;
    for (QString* f : {&r.softVersionTestConformity, &r.compParamVersionTestConformity, &r.matComTestConformity,
                       &r.matParamVersionTestConformity, &r.distributorTestConformity, &r.pumpTestConformity,
                       &r.inflateTestConformity, &r.deflateTestConformity})
        *f = QStringLiteral("1");
    r.leakTestConformity = leakConform ? QStringLiteral("1") : QStringLiteral("0");
    r.actualSoftVersion = r.newestSoftVersion = QStringLiteral("106");
    r.distributorTime = QStringLiteral("34");
    r.minDistributorTime = QStringLiteral("33");
    r.maxDistributorTime = QStringLiteral("35");
    // QString::number writes a decimal point, e.g. 12.5 gives "12.5".
    r.leakPressure = QString::number(leak);
    r.maxLeakPressure = QStringLiteral("15");
    // Unlike the leak pressure, the delta pressure carries a decimal comma.
    r.deltaPressure = QStringLiteral("4,5");
    r.minDeltaPressure = QStringLiteral("2");
    return r;
}

} // namespace TestSupport
