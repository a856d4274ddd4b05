/*
 * Turns each conformity-test check, as the sequence decided it, into translated words for the
 * summary: a name, the measured value with its unit, and the limit in words. Describe builds one
 * TTestCheckText from the raw measured string. It asks the text callback for every phrase and
 * TestLimits for the accepted versions and numeric limits. FailedFirst then orders a list of these
 * for display. Numbers are written in the caller's locale, and a measured string that does not
 * parse is shown as given.
 */
#include "TestSummary.h"

#include <algorithm>

namespace TestSummary {

namespace {

// The string is parsed by TestLimits::readPressure and written with one decimal, so 12.34 in a
// French locale gives "12,3 mbar".
QString pressureValue(const QString& measured, const QLocale& locale)
{
    // A pressure to a tenth of a millibar, the precision of the pump's gauge.
    return locale.toString(TestLimits::readPressure(measured), 'f', 1) + QStringLiteral(" mbar");
}

QString number(double value, const QLocale& locale)
{
    // The 'g' format with six significant digits drops trailing zeros, so a limit of 1.5 prints as
    // "1,5" in French and 20 as "20", not "20,0".
    return locale.toString(value, 'g', 6);
}

QString acceptedVersions(const QStringList& versions, const TTextFn& text)
{
    // An empty list means no version is known for this support, so the limit says that instead of
    // showing an empty "acceptées : ".
    if (versions.isEmpty())
        return text(QStringLiteral("StrSumNoVersionAccepted"), QStringLiteral("aucune version connue pour ce support"));
    return text(QStringLiteral("StrSumAccepted"), QStringLiteral("acceptées : %1"))
        .arg(versions.join(QStringLiteral(", ")));
}

} // namespace

TTestCheckText Describe(TTestCheck check, const QString& measured, const QString& matType, bool conform,
                        const TTextFn& text, const QLocale& locale)
{
    TTestCheckText out;
    out.check = check;
    out.conform = conform;
    // The shared phrases are fetched once, before the switch, whether or not this check uses them;
    // each keeps its %1 for the case that fills it.
    const QString atMost = text(QStringLiteral("StrSumAtMost"), QStringLiteral("au plus %1"));
    const QString atLeast = text(QStringLiteral("StrSumAtLeast"), QStringLiteral("au moins %1"));
    const QString read = text(QStringLiteral("StrSumVersionRead"), QStringLiteral("version %1 lue"));
    // A check value outside these cases leaves name, value and limit empty, but the check and its
    // verdict are still returned.
    switch (check) {
    case TTestCheck::Software:
        out.name = text(QStringLiteral("StrCheckSoftware"), QStringLiteral("Version du logiciel"));
        out.value = read.arg(measured);
        out.limit = acceptedVersions(TestLimits::acceptedSoftVersions(), text);
        break;
    case TTestCheck::CompressorSettings:
        out.name = text(QStringLiteral("StrCheckCompressorSettings"), QStringLiteral("Paramétrage du compresseur"));
        out.value = read.arg(measured);
        out.limit = acceptedVersions(TestLimits::acceptedCompParamVersions(), text);
        break;
    case TTestCheck::MattressLink: {
        out.name = text(QStringLiteral("StrCheckMattressLink"), QStringLiteral("Liaison avec le support"));
        const QString errors = text(QStringLiteral("StrSumErrors"), QStringLiteral("%1 erreurs de liaison"));
        bool isNumber = false;
        // toInt gives 0 on failure, so the flag keeps a non-numeric record from reading as "0
        // erreurs"; such a record is shown verbatim.
        const int count = measured.toInt(&isNumber);
        out.value = isNumber ? errors.arg(count) : measured;
        out.limit = atMost.arg(errors.arg(TestLimits::maxComErrors));
        break;
    }
    case TTestCheck::MattressSettings: {
        out.name = text(QStringLiteral("StrCheckMattressSettings"), QStringLiteral("Paramétrage du support"));
        const QStringList accepted = TestLimits::acceptedMatParamVersions(matType);
        // A mattress type without a known version: the sequence gives the type itself.
        out.value = accepted.isEmpty() && measured == matType
                        ? text(QStringLiteral("StrSumMattressType"), QStringLiteral("support de type %1")).arg(matType)
                        : read.arg(measured);
        out.limit = acceptedVersions(accepted, text);
        break;
    }
    case TTestCheck::Distributor: {
        out.name = text(QStringLiteral("StrCheckDistributor"), QStringLiteral("Cycle du distributeur"));
        QString ms = measured;
        // The record comes as "N ms". Stripping the unit and the spaces leaves the number, so
        // "2500 ms" becomes "2500", then 2.5, then "2,5 s" in French.
        ms.remove(QStringLiteral("ms")).remove(u' ');
        bool isNumber = false;
        const double cycle = ms.toDouble(&isNumber);
        // A cycle to a tenth of a second: the limits are whole seconds.
        out.value = isNumber ? locale.toString(cycle / 1000.0, 'f', 1) + QStringLiteral(" s") : measured;
        // Both ends are converted from milliseconds and printed with at most six significant
        // digits, so whole seconds show without decimals.
        out.limit = text(QStringLiteral("StrSumBetween"), QStringLiteral("entre %1 et %2"))
                        .arg(number(TestLimits::minDistributorMs / 1000.0, locale) + QStringLiteral(" s"),
                             number(TestLimits::maxDistributorMs / 1000.0, locale) + QStringLiteral(" s"));
        break;
    }
    case TTestCheck::Pump:
        out.name = text(QStringLiteral("StrCheckPump"), QStringLiteral("Montée en pression de la pompe"));
        out.value = pressureValue(measured, locale);
        out.limit = atLeast.arg(number(TestLimits::minDeltaPressure, locale) + QStringLiteral(" mbar"));
        break;
    case TTestCheck::Inflate: {
        out.name = text(QStringLiteral("StrCheckInflate"), QStringLiteral("Durée du gonflage"));
        QString seconds = measured;
        // Removing every 's' and space turns "42 s" into "42"; any other text fails toLongLong and
        // is shown unchanged.
        seconds.remove(u's').remove(u' ');
        bool isNumber = false;
        const qlonglong value = seconds.toLongLong(&isNumber);
        out.value = isNumber ? locale.toString(value) + QStringLiteral(" s") : measured;
        // The maximum is in milliseconds and is divided by 1000 to match the seconds shown for the
        // value.
        out.limit = atMost.arg(locale.toString(TestLimits::maxInflateMs / 1000) + QStringLiteral(" s"));
        break;
    }
    case TTestCheck::Leak:
        out.name = text(QStringLiteral("StrCheckLeak"), QStringLiteral("Perte de pression (fuite)"));
        out.value = pressureValue(measured, locale);
        out.limit = atMost.arg(number(TestLimits::maxLeakPressure, locale) + QStringLiteral(" mbar"));
        break;
    case TTestCheck::Deflate:
        out.name = text(QStringLiteral("StrCheckDeflate"), QStringLiteral("Baisse de pression au dégonflage"));
        out.value = pressureValue(measured, locale);
        out.limit = atLeast.arg(number(TestLimits::minPressureDeflate, locale) + QStringLiteral(" mbar"));
        break;
    }
    return out;
}

// The list is taken by value, so the sort works on the function's own copy and the caller's list
// is untouched.
QList<TTestCheckText> FailedFirst(QList<TTestCheckText> checks)
{
    // Non-conforming checks come before conforming ones, then the checks are ordered by enum
    // value. The stable sort keeps any duplicate checks in their input order.
    std::stable_sort(checks.begin(), checks.end(), [](const TTestCheckText& a, const TTestCheckText& b) {
        if (a.conform != b.conform)
            return !a.conform;
        return int(a.check) < int(b.check);
    });
    return checks;
}

} // namespace TestSummary
