/*
 * Maps each field of the test result record to a column name through one table of member pointers.
 * The field names, the values in the same order, and lookup of a field by name all walk that
 * table. The record is written as a header row and a value row, both separated by semicolons and
 * ending in CRLF, converted to ANSI. Free functions build the result file's name in the
 * application data directory from a prefix holding the default name, a date and ".csv".
 */
#include "KelmorTestFileStructure.h"

#include "FileIo.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"

#include <array>

namespace {

using Member = QString TKelmorTestFileStructure::*;

struct Column
{
    const char* name;
    Member member;
};

// Stringifies the member name, so each column name is spelled exactly like its field.
#define BREVION_COLUMN(f)                                                                                              \
    Column                                                                                                             \
    {                                                                                                                  \
#f, &TKelmorTestFileStructure::f                                                                               \
    }
// The order here is the column order of both rows in the file.
constexpr std::array<Column, TKelmorTestFileStructure::FieldCount> kColumns = {
    BREVION_COLUMN(softVersionTestConformity),
    BREVION_COLUMN(actualSoftVersion),
    BREVION_COLUMN(newestSoftVersion),
    BREVION_COLUMN(compParamVersionTestConformity),
    BREVION_COLUMN(actualCompParamVersion),
    BREVION_COLUMN(newestCompParamVersion),
    BREVION_COLUMN(matComTestConformity),
    BREVION_COLUMN(comErrorNb),
    BREVION_COLUMN(maxComErrorNb),
    BREVION_COLUMN(matParamVersionTestConformity),
    BREVION_COLUMN(matType),
    BREVION_COLUMN(actualMatParamVersion),
    BREVION_COLUMN(newestMatParamVersion),
    BREVION_COLUMN(distributorTestConformity),
    BREVION_COLUMN(distributorTime),
    BREVION_COLUMN(minDistributorTime),
    BREVION_COLUMN(maxDistributorTime),
    BREVION_COLUMN(pumpTestConformity),
    BREVION_COLUMN(pressureBeforePump),
    BREVION_COLUMN(pressureAfterPump),
    BREVION_COLUMN(deltaPressure),
    BREVION_COLUMN(minDeltaPressure),
    BREVION_COLUMN(inflateTestConformity),
    BREVION_COLUMN(inflateTime),
    BREVION_COLUMN(maxInflateTime),
    BREVION_COLUMN(leakTestConformity),
    BREVION_COLUMN(initialLeakPressure),
    BREVION_COLUMN(finalLeakPressure),
    BREVION_COLUMN(leakPressure),
    BREVION_COLUMN(maxLeakPressure),
    BREVION_COLUMN(deflateTestConformity),
    BREVION_COLUMN(pressureBeforeDeflate),
    BREVION_COLUMN(pressureAfterDeflate),
    BREVION_COLUMN(pressureDeflate),
    BREVION_COLUMN(minPressureDeflate),
};
#undef BREVION_COLUMN

} // namespace

const QStringList& TKelmorTestFileStructure::fieldNames()
{
    // Built once, on the first call, from the table's names.
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : kColumns)
            list << QString::fromLatin1(c.name);
        return list;
    }();
    return names;
}

QStringList TKelmorTestFileStructure::values() const
{
    QStringList list;
    list.reserve(FieldCount);
    // Reads each field through its member pointer, in table order, so values line up with
    // fieldNames.
    for (const Column& c : kColumns)
        list << this->*c.member;
    return list;
}

// Linear search by exact name. It returns a pointer into this record, which the caller can write
// through, or null for an unknown name.
QString* TKelmorTestFileStructure::field(const QString& name)
{
    for (const Column& c : kColumns)
        if (name == QLatin1String(c.name))
            return &(this->*c.member);
    return nullptr;
}

QString TKelmorTestFileStructure::fileText() const
{
    return fieldNames().join(u';') + QLatin1String(TextCodec::CrLf) + values().join(u';') +
           QLatin1String(TextCodec::CrLf);
}

bool TKelmorTestFileStructure::writeFile(const QString& sFilename) const
{
    // The text is converted to ANSI before it is written.
    WriteWholeFile(sFilename, TextCodec::toAnsi(fileText()));
    return true;
}

QString TKelmorTestFileStructure::pressureText(double value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Group separators are omitted and up to 15 significant digits are kept: 1234.5 in a French
    // locale gives "1234,5" rather than "1 234,5".
    return plain.toString(value, 'g', 15);
}

QString getPrefixeTestFilename()
{
    // Without a settings object the name is empty, giving the prefix "Test--".
    const QString name = KelmorSettings != nullptr ? KelmorSettings->getDefaultName() : QString();
    return QStringLiteral("Test-") + name + u'-';
}

QString getExtensionTestFilename()
{
    return QStringLiteral(".csv");
}

QString MakeTestFilename(const QDateTime& when)
{
    return DatedFileName(GetDataAppDataDirectory(), getPrefixeTestFilename(), getExtensionTestFilename(), when);
}
