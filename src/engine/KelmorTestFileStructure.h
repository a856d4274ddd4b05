#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The result record of one conformity test: 35 text fields, every one "0" until
// the recognisers and the test sequence fill it ("1"/"0" in the conformity
// fields mean conform / not conform). Written as a two-line CSV file (names, then
// values, ";" between, CR LF, ANSI code page) that the back office and the
// intervention report read unchanged. A plain value: copy it freely.
class TKelmorTestFileStructure
{
public:
    QString softVersionTestConformity = QStringLiteral("0");
    QString actualSoftVersion = QStringLiteral("0");
    QString newestSoftVersion = QStringLiteral("0");
    QString compParamVersionTestConformity = QStringLiteral("0");
    QString actualCompParamVersion = QStringLiteral("0");
    QString newestCompParamVersion = QStringLiteral("0");
    QString matComTestConformity = QStringLiteral("0");
    QString comErrorNb = QStringLiteral("0");
    QString maxComErrorNb = QStringLiteral("0");
    QString matParamVersionTestConformity = QStringLiteral("0");
    QString matType = QStringLiteral("0");
    QString actualMatParamVersion = QStringLiteral("0");
    QString newestMatParamVersion = QStringLiteral("0");
    QString distributorTestConformity = QStringLiteral("0");
    QString distributorTime = QStringLiteral("0");
    QString minDistributorTime = QStringLiteral("0");
    QString maxDistributorTime = QStringLiteral("0");
    QString pumpTestConformity = QStringLiteral("0");
    QString pressureBeforePump = QStringLiteral("0");
    QString pressureAfterPump = QStringLiteral("0");
    QString deltaPressure = QStringLiteral("0");
    QString minDeltaPressure = QStringLiteral("0");
    QString inflateTestConformity = QStringLiteral("0");
    QString inflateTime = QStringLiteral("0");
    QString maxInflateTime = QStringLiteral("0");
    QString leakTestConformity = QStringLiteral("0");
    QString initialLeakPressure = QStringLiteral("0");
    QString finalLeakPressure = QStringLiteral("0");
    QString leakPressure = QStringLiteral("0");
    QString maxLeakPressure = QStringLiteral("0");
    QString deflateTestConformity = QStringLiteral("0");
    QString pressureBeforeDeflate = QStringLiteral("0");
    QString pressureAfterDeflate = QStringLiteral("0");
    QString pressureDeflate = QStringLiteral("0");
    QString minPressureDeflate = QStringLiteral("0");

    static constexpr int FieldCount = 35;

    // The 35 field names in column order.
    static const QStringList& fieldNames();
    // The 35 values in column order.
    QStringList values() const;
    // The value of the field named `name` (exact name), or null when no such field.
    QString* field(const QString& name);

    // The file's two lines, each followed by CR LF.
    QString fileText() const;

    // Writes the file to `sFilename`, replacing any file of that name (through a
    // temporary file, so a crash leaves the old file or the new one whole), and
    // returns true. Throws TFileError when it cannot be written. Any thread.
    bool writeFile(const QString& sFilename) const;

    // A pressure (or difference) as the pressure fields hold it: general form, up
    // to 15 significant digits, the locale's decimal separator, no grouping
    // (23.5 gives "23,5" in French; 2.0000000000000018 gives "2").
    static QString pressureText(double value, const QLocale& locale = QLocale::system());

    friend bool operator==(const TKelmorTestFileStructure&, const TKelmorTestFileStructure&) = default;
};

// "Test-" + the default device name of the settings store + "-" (the device name
// is empty while no settings store exists).
QString getPrefixeTestFilename();
// ".csv"
QString getExtensionTestFilename();

// The full name of a new test file in the data folder for the local time `when`:
// prefix + year month day + "-" + hour minute second (no leading zeros) +
// extension; "-2", "-3", ... before the extension when that name is taken, so no
// earlier result is ever replaced.
QString MakeTestFilename(const QDateTime& when = QDateTime::currentDateTime());
