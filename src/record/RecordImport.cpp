// Taking in the history and test files the data folder already holds: the
// record of the visits made before it existed, and its rebuilding after a
// damaged file was set aside.
#include "FileIo.h"
#include "Log.h"
#include "Paths.h"
#include "ServiceRecord.h"
#include "ServiceRecordPrivate.h"
#include "TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "History-" or "Test-", the device name, the date digits (a year, then the
// month and day without leading zeros), the time digits, an optional "-N" when
// the name was taken, ".csv". The device name is the shortest that leaves a
// date: its own digits ("KELMOR-12345") are never taken for one.
const QRegularExpression
    kSourceName(QStringLiteral("^(History|Test)-(.+?)-((?:19|20)\\d{4,6})-(\\d{1,6})(?:-\\d+)?\\.csv$"));
// Any other digits where the date stands (a file renamed by hand).
const QRegularExpression kLooseSourceName(QStringLiteral("^(History|Test)-(.+)-\\d+-\\d+\\.csv$"));

QRegularExpressionMatch matchSource(const QString& fileName)
{
    const QRegularExpressionMatch match = kSourceName.match(fileName);
    return match.hasMatch() ? match : kLooseSourceName.match(fileName);
}

// The pump a file belongs to: the device name is "KELMOR-" and the pump's
// serial; any other name stands for the pump as it is.
QString serialOfDevice(const QString& device)
{
    static const QString prefix = QStringLiteral("KELMOR-");
    return device.startsWith(prefix, Qt::CaseInsensitive) ? device.mid(prefix.size()) : device;
}

bool readTestFile(const QString& fileName, TKelmorTestFileStructure& result, QString& reason)
{
    QStringList lines;
    try {
        lines = TextCodec::splitLines(TextCodec::fromAnsi(ReadWholeFile(fileName)));
    } catch (const TFileError& e) {
        reason = e.message();
        return false;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList& names = TKelmorTestFileStructure::fieldNames();
    if (lines.size() != 2 || lines[0].split(u';') != names) {
        reason = QStringLiteral("pas un fichier de test");
        return false;
    }
    const QStringList values = lines[1].split(u';');
    if (values.size() != names.size()) {
        reason = QStringLiteral("%1 valeurs au lieu de %2").arg(values.size()).arg(names.size());
        return false;
    }
    for (int i = 0; i < names.size(); ++i)
        *result.field(names[i]) = values[i];
    return true;
}

} // namespace

QString TServiceRecord::serialOfDataFile(const QString& fileName)
{
    const QRegularExpressionMatch match = matchSource(QFileInfo(fileName).fileName());
    return match.hasMatch() ? serialOfDevice(match.captured(2)) : QString();
}

QString TServiceRecord::reportKeyOfQueuedFile(const QString& queuedFile)
{
    return QStringLiteral("queued:") + QFileInfo(queuedFile).fileName();
}

TRecordImportResult TServiceRecord::importDataFolder(const QString& folder)
{
    TRecordImportResult result;
    const QDir dir(folder.isEmpty() ? GetDataAppDataDirectory() : folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("History-*.csv"), QStringLiteral("Test-*.csv")}, QDir::Files, QDir::Name);
    // Files from before the record have no technician: their visits are the
    // pump's and the day's only.
    const TRecordTechnician nobody;
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = matchSource(file.fileName());
        if (!match.hasMatch())
            continue;
        const bool history = match.captured(1) == QLatin1String("History");
        const TRecordPump pump{serialOfDevice(match.captured(2)), {}, {}, {}};
        // The name's date has no leading zeros and can be read two ways; the
        // file's own time cannot.
        const QDateTime when = file.lastModified();
        THistoryList events;
        THistoryHeader header{};
        TKelmorTestFileStructure test;
        QString reason;
        bool readable = true;
        if (history) {
            try {
                LoadHistory(file.filePath(), events, header);
            } catch (const TFileError& e) {
                reason = e.message();
                readable = false;
            }
        } else {
            readable = readTestFile(file.filePath(), test, reason);
        }
        if (!readable) {
            ++result.unreadable;
            WriteLog(
                QStringLiteral("Registre des interventions : %1 n'est pas repris (%2)").arg(file.filePath(), reason));
            continue;
        }
        bool skipped = false;
        const qint64 visit = d->write([&](Db::TQuery& q) -> qint64 {
            if (d->knownSource(q, file.fileName(), true)) {
                skipped = true;
                return -1;
            }
            const qint64 v = d->visitFor(q, pump, nobody, when);
            if (v == 0)
                return 0;
            return history ? d->addHistory(q, v, file.filePath(), events, header, when)
                           : d->addTest(q, v, test, file.filePath(), when);
        });
        if (skipped)
            ++result.skipped;
        else if (visit == 0)
            ++result.unreadable;
        else if (history)
            ++result.historyFiles;
        else
            ++result.testFiles;
    }
    if (result.historyFiles + result.testFiles > 0)
        WriteLog(QStringLiteral("Registre des interventions : %1 historique(s) et %2 test(s) repris de %3")
                     .arg(result.historyFiles)
                     .arg(result.testFiles)
                     .arg(dir.path()));
    return result;
}
