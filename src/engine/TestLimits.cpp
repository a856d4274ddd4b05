/*
 * Holds the pass limits of the pump test. These are the accepted software and parameter versions,
 * with the newest of each, and the numeric bounds for link errors, distributor cycle, pump rise,
 * leak and deflation. The module also reads pressures from record text with the system locale and
 * formats numbers for display, so that a difference is judged at the precision the record keeps.
 */
#include "TestLimits.h"

#include "KelmorTestFileStructure.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace TestLimits {

const QStringList& acceptedSoftVersions()
{
    // The lists are function-local statics, built on the first call and then shared by every later
    // one.
    static const QStringList versions{QStringLiteral("32564"), QStringLiteral("61"),    QStringLiteral("29797"),
                                      QStringLiteral("13096"), QStringLiteral("53866"), QStringLiteral("3314"),
                                      QStringLiteral("41387")};
    return versions;
}

QString newestSoftVersion()
{
    return QStringLiteral("41387");
}

const QStringList& acceptedCompParamVersions()
{
    static const QStringList versions{QStringLiteral("69"),  QStringLiteral("150"), QStringLiteral("199"),
                                      QStringLiteral("106"), QStringLiteral("203"), QStringLiteral("168")};
    return versions;
}

QString newestCompParamVersion()
{
    return QStringLiteral("168");
}

QStringList acceptedMatParamVersions(const QString& matType)
{
    // The keys are mattress types as text; a type not listed gets an empty list.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("1"), {QStringLiteral("9"), QStringLiteral("163"), QStringLiteral("222")}},
        {QStringLiteral("2"),
         {QStringLiteral("226"), QStringLiteral("69"), QStringLiteral("6"), QStringLiteral("124")}},
        {QStringLiteral("3"), {QStringLiteral("22"), QStringLiteral("177"), QStringLiteral("132")}},
        {QStringLiteral("4"), {QStringLiteral("124"), QStringLiteral("182"), QStringLiteral("132")}},
        {QStringLiteral("6"), {QStringLiteral("104"), QStringLiteral("145"), QStringLiteral("34")}},
        {QStringLiteral("7"), {QStringLiteral("127"), QStringLiteral("60"), QStringLiteral("70")}},
        {QStringLiteral("8"), {QStringLiteral("110"), QStringLiteral("45"), QStringLiteral("87")}},
        {QStringLiteral("9"), {QStringLiteral("217")}},
        {QStringLiteral("10"), {QStringLiteral("181"), QStringLiteral("234")}},
        {QStringLiteral("12"), {QStringLiteral("224")}},
        {QStringLiteral("13"), {QStringLiteral("214")}},
    };
    // An unknown type yields an empty list, so matParamConform is false for it whatever the
    // version.
    return table.value(matType);
}

QString newestMatParamVersion(const QString& matType)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("1"), QStringLiteral("9")},   {QStringLiteral("2"), QStringLiteral("226")},
        {QStringLiteral("3"), QStringLiteral("22")},  {QStringLiteral("4"), QStringLiteral("182")},
        {QStringLiteral("6"), QStringLiteral("128")}, {QStringLiteral("7"), QStringLiteral("177")},
        {QStringLiteral("8"), QStringLiteral("110")}, {QStringLiteral("9"), QStringLiteral("154")},
    };
    // A type missing from this table gives "-1".
    return table.value(matType, QStringLiteral("-1"));
}

bool softwareConform(const QString& version)
{
    return acceptedSoftVersions().contains(version);
}

bool compParamConform(const QString& version)
{
    return acceptedCompParamVersions().contains(version);
}

bool mattressLinkConform(int errors)
{
    // The bound is inclusive: exactly maxComErrors errors still passes.
    return errors <= maxComErrors;
}

bool matParamConform(const QString& matType, const QString& version)
{
    return acceptedMatParamVersions(matType).contains(version);
}

bool distributorConform(int64_t cycleMs)
{
    // Both bounds are strict, so a cycle equal to either limit fails.
    return cycleMs > minDistributorMs && cycleMs < maxDistributorMs;
}

bool pumpConform(double delta)
{
    return delta >= minDeltaPressure;
}

bool leakConform(double drop)
{
    return drop <= maxLeakPressure;
}

bool deflateConform(double drop)
{
    return drop >= minPressureDeflate;
}

double readPressure(const QString& text)
{
    bool ok = false;
    // Text that the system locale cannot parse, an empty field included, counts as a pressure of
    // 0.
    const double value = QLocale::system().toDouble(text, &ok);
    return ok ? value : 0.0;
}

double pressureDifference(const QString& after, const QString& before)
{
    // Rounded to the 15 digits the record keeps: 40.2 - 25.2 is a drop of 15 on
    // the result page and in the file, and must be judged as 15.
    return readPressure(TKelmorTestFileStructure::pressureText(readPressure(after) - readPressure(before)));
}

QString shownNumber(double value, int decimals, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const double scale = std::pow(10.0, decimals);
    // For example, 15.04 with 1 decimal gives round(150.4) = 150, then 15.0. A value of -0.04
    // rounds to -0.0, which the next test turns into 0.0.
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.0"
    // With group separators omitted, 1234.5 shows as "1234.5", not with a thousands separator.
    return plain.toString(rounded, 'f', decimals);
}

QString shownPressure(const QString& recordText)
{
    // The record text goes through the same locale reading as the limits use, then is shown with
    // pressureDecimals and the default locale argument.
    return shownNumber(readPressure(recordText), pressureDecimals);
}

} // namespace TestLimits
