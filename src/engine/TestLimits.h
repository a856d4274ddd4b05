#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

// The limits of the conformity test's checks and the versions it accepts, in
// one place: the test sequence judges by them, the recogniser takes the newest
// mattress version from them, and the virtual pump reports versions from them.
namespace TestLimits {

// Software versions the compressor may run, and the newest.
const QStringList& acceptedSoftVersions();
QString newestSoftVersion();
const QStringList& acceptedCompParamVersions();
QString newestCompParamVersion();
// Accepted mattress parameter-set versions for a mattress type (empty: the type
// is unknown, so no version is accepted).
QStringList acceptedMatParamVersions(const QString& matType);
// The newest mattress parameter-set version for a mattress type, as the result
// record keeps it; "-1" for a type without one.
QString newestMatParamVersion(const QString& matType);

constexpr int maxComErrors = 3;
constexpr int64_t minDistributorMs = 33000; // exclusive
constexpr int64_t maxDistributorMs = 35000; // exclusive
constexpr int64_t distributorCheckMs = 80000;
constexpr double minDeltaPressure = 2.0;
constexpr double inflateStopPressure = 70.0; // the pump stops above it
constexpr int64_t maxInflateMs = 300000;
constexpr int64_t inflateFailMs = 90000000;
constexpr double maxLeakPressure = 15.0;
constexpr double minPressureDeflate = 5.0;
constexpr int64_t watchdogMs = 80000;
// How long the leak and deflate checks let the pressure settle.
constexpr int64_t leakPauseMs = 29800;
constexpr int64_t deflateRunMs = 35000;

bool softwareConform(const QString& version);
bool compParamConform(const QString& version);
bool mattressLinkConform(int errors);
bool matParamConform(const QString& matType, const QString& version);
bool distributorConform(int64_t cycleMs);
bool pumpConform(double delta);
bool leakConform(double drop);
bool deflateConform(double drop);
// A pressure text of the record read back as a number (the workstation's
// format); 0 when it is no number.
double readPressure(const QString& text);
// The difference after - before of two pressure texts, rounded as the record
// stores it, so a limit is compared with the value the file shows.
double pressureDifference(const QString& after, const QString& before);

// Pressures are known to a tenth: the form shown to people, rounded to that
// precision in the workstation's form ("3.1", not "3.09999999999999"). The result
// file keeps its own form.
inline constexpr int pressureDecimals = 1;
QString shownNumber(double value, int decimals, const QLocale& locale = QLocale::system());
// A pressure as the record writes it, shown to people.
QString shownPressure(const QString& recordText);

} // namespace TestLimits
