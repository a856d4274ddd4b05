#include "UsageStats.h"

#include "AppendFile.h"
#include "DateTimeText.h"
#include "FileIo.h"
#include "Paths.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <memory>

namespace {

constexpr int kLockTimeoutMs = 5000;

// One appender per file name, so the pending lines survive from one call to the
// next and follow the data folder when a test changes it.
TAppendFile& appender(const QString& fileName)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<TAppendFile>> files;
    QMutexLocker locker(&mutex);
    auto& slot = files[fileName];
    if (!slot)
        slot = std::make_shared<TAppendFile>(fileName);
    return *slot;
}

} // namespace

QString StatFileName()
{
    return GetStatsAppDataDirectory() + QStringLiteral("stats.csv");
}

QString FormatStatLine(const QString& id, const QString& sAction, const QString& sAdd, const QDateTime& when,
                       const QLocale& locale)
{
    // The local wall-clock time only: no time zone, nor what framed it.
    QString line = id.trimmed() + u';' + sAction + u';' + ShortDateLongTime(when, locale);
    if (!sAdd.isEmpty())
        line += u';' + sAdd;
    // Details can come from outside (a Bluetooth device name): a line break in
    // them must not forge another statistics line.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

void AddStat(int nId, const QString& sAction, const QString& sAdd)
{
    AddStat(QString::number(nId), sAction, sAdd);
}

void AddStat(const QString& id, const QString& action, const QString& detail)
{
    const QString fileName = StatFileName();
    const QByteArray bytes =
        TextCodec::toAnsi(FormatStatLine(id, action, detail, QDateTime::currentDateTime()) + QLatin1String("\r\n"));
    QString error;
    if (!appender(fileName).append(bytes, kLockTimeoutMs, &error))
        throw TFileError(QStringLiteral("Statistique non écrite : %1").arg(error), fileName);
}

QString TakeStatFileForUpload()
{
    const QString fileName = StatFileName();
    QString taken;
    appender(fileName).withFileLock(kLockTimeoutMs, [&] {
        const QFileInfo info(fileName);
        if (!info.exists() || info.size() == 0)
            return;
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        for (int n = 0; n < 1000 && taken.isEmpty(); ++n) {
            const QString candidate = info.absolutePath() + QStringLiteral("/stats-upload-") + stamp +
                                      (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".csv");
            if (!QFileInfo::exists(candidate) && QFile::rename(fileName, candidate))
                taken = candidate;
        }
    });
    return taken;
}

QStringList StatFilesAwaitingUpload()
{
    QDir dir(GetStatsAppDataDirectory());
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("stats-upload-*.csv")}, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
}
