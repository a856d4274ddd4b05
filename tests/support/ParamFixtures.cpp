/*
 * Builds parameter-file texts for tests. A list of TParam entries is filled, then written as
 * semicolon-separated lines under a fixed header with CRLF endings. In the full file, the last
 * entry is replaced by a checksum from TParamFile::crc_Table.
 */
#include "ParamFixtures.h"

#include "ParamFile.h"

#include <QList>
#include <QString>

namespace TestSupport {

namespace {

QByteArray fileText(const QList<TParam>& params)
{
    QByteArray text = "Nom;Adresse;Valeur\r\n";
    // Names are M0, M1, … by position, and addresses equal positions, so entry i reads
    // "Mi;i;value".
    for (qsizetype i = 0; i < params.size(); ++i)
        text += QStringLiteral("M%1;%2;%3\r\n").arg(i).arg(params[i].Address).arg(params[i].Default).toLatin1();
    return text;
}

} // namespace

QByteArray mattressFileText(const std::function<int(int)>& pumpValue, const QMap<int, int>& changed)
{
    QList<TParam> params(55);
    for (int i = 0; i < 55; ++i) {
        params[i].Address = i;
        params[i].Default = changed.value(i, pumpValue(i));
    }
    // The checksum is computed after every other value is set, so an entry changed through
    // `changed` also changes the checksum.
    params[54].Default = TParamFile::crc_Table(params, 3, 54);
    return fileText(params);
}

QByteArray mattressEntriesWithoutChecksum()
{
    QList<TParam> params(54);
    for (int i = 0; i < 54; ++i)
        params[i].Address = i;
    return fileText(params);
}

} // namespace TestSupport
