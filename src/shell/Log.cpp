#include "Log.h"

#include "FileIo.h"
#include "Installation.h"
#include "Paths.h"

#include <QDate>
#include <QTime>

TLog* gLog = nullptr;
TLog* gLogTrame = nullptr;

namespace {
// Long enough for the other process to finish a line on a loaded machine, short
// enough that a worker thread is never held up noticeably by a stuck lock.
constexpr int kLockTimeoutMs = 2000;
} // namespace

TLog::TLog(const QString& prefix)
    : FFile(GetLogsDirectory() + prefix + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral(".log"))
{
}

QString TLog::formatLine(const QTime& time, const QString& sMsg)
{
    return time.toString(QStringLiteral("HH:mm:ss:zzz")) + u'\t' + sMsg;
}

void TLog::LogD(const QString& sMsg)
{
    QString error;
    if (!FFile.appendWith(
            kLockTimeoutMs,
            [&sMsg] { return (formatLine(QTime::currentTime(), sMsg) + QStringLiteral("\r\n")).toUtf8(); }, &error) &&
        error.endsWith(LinkRefusedReason()) && !FLinkReported.exchange(true))
        // The log cannot say it about itself.
        qWarning("%s", qUtf8Printable(error));
}

void WriteLog(const QString& sMsg)
{
    if (gLog)
        gLog->LogD(sMsg);
}

void CreateLogs()
{
    if (gLog == nullptr) {
        gLog = new TLog(QString());
        // What the installation file lacks explains later refusals; the values
        // themselves are never written.
        const TInstallation& installation = Installation();
        if (!installation.isLoaded())
            gLog->LogD(QStringLiteral("Fichier d'installation absent : %1").arg(installation.fileName()));
        for (const QString& problem : installation.problems())
            gLog->LogD(QStringLiteral("Fichier d'installation : %1").arg(problem));
    }
    if (gLogTrame == nullptr)
        gLogTrame = new TLog(QStringLiteral("trame"));
}
