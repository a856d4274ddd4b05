#include "KelmorStat.h"

#include "BackOfficeConfig.h"
#include "FileIo.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"
#include "UsageStats.h"
#include "kelmorWS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>

namespace {

void removeIfThere(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        WriteLog(QStringLiteral("Suppression impossible : %1").arg(path));
}

// The queued requests of the waiting folder (tick-count names), in name order.
QStringList queuedRequests()
{
    // Anything else (a file being written, a lock) is not one.
    static const QRegularExpression tick(QStringLiteral("^[0-9]+$"));
    QDir wait(GetDataWaitAppDataDirectory());
    QStringList queue;
    for (const QString& name : wait.entryList(QDir::Files, QDir::Name))
        if (tick.match(name).hasMatch())
            queue << wait.absoluteFilePath(name);
    return queue;
}

// The history and test file names (bare) of a queued request: lines 7 and 5 of
// its sixteen. False when it cannot be read.
bool queuedFiles(const QString& queued, QString* history, QString* test)
{
    try {
        const QStringList l = TextCodec::splitLines(TextCodec::fromAnsi(ReadWholeFile(queued)));
        if (l.size() < 16)
            return false;
        *test = BareFileName(l[4]);
        *history = BareFileName(l[6]);
        return true;
    } catch (const TFileError&) {
        return false;
    }
}

// The history and test files (bare names) that a queued request still needs.
// An unreadable queued file counts as needing everything: nothing is deleted.
QSet<QString> filesNeededByQueue(bool* everything)
{
    QSet<QString> needed;
    *everything = false;
    for (const QString& queued : queuedRequests()) {
        QString history, test;
        if (queuedFiles(queued, &history, &test)) {
            needed.insert(history);
            needed.insert(test);
        } else if (QFileInfo::exists(queued)) {
            *everything = true;
        }
    }
    return needed;
}

} // namespace

int RemoveQueuedTwins(const QString& historicFilename, const QString& testFilename)
{
    int removed = 0;
    for (const QString& queued : queuedRequests()) {
        QString history, test;
        if (queuedFiles(queued, &history, &test) && history == BareFileName(historicFilename) &&
            test == BareFileName(testFilename)) {
            if (QFile::remove(queued)) {
                WriteLog(QStringLiteral("Rapport en attente retiré (produit entre-temps) : %1").arg(queued));
                ++removed;
            }
        }
    }
    return removed;
}

bool SendStatFile(const QString& sFile)
{
    QStringList lines;
    if (QFileInfo::exists(sFile))
        lines = TextCodec::splitLines(TextCodec::fromAnsi(ReadWholeFile(sFile)));
    if (lines.join(QString()).trimmed().isEmpty())
        return true;
    CreateKelmorSettings();
    return WS_SetStats(lines, KelmorSettings->UserID()) == 200;
}

bool TSendingPass::Run()
{
    ReportsSent = ReportsDropped = ReportsKept = StatFilesSent = 0;
    Dropped.clear();
    Offline = Busy = false;
    const auto closing = [this]() { return IsClosing && IsClosing(); };
    if (!isConnectToNetwork()) {
        Offline = true;
        return false;
    }
    // The interactive program's menu, the command-line tool and the background
    // instance may each start a pass: only one runs at a time.
    QLockFile passLock(GetDataAppDataDirectory() + QStringLiteral("sending.lock"));
    if (!passLock.tryLock(0)) {
        Busy = true;
        return false;
    }

    KelmorReportInitialization();
    const QString data = GetDataAppDataDirectory();
    QStringList queue = queuedRequests();

    while (!queue.isEmpty() && !closing()) {
        const QString queued = queue.takeFirst();
        // A request produced meanwhile by the program removed its queued twin.
        if (!QFileInfo::exists(queued))
            continue;
        TKelmorReport& report = *igKelmorReport;
        if (!report.ReadFromFile(queued)) {
            ++ReportsKept;
            continue;
        }
        const QString history = report.HistoricFilename.isEmpty() ? QString() : data + report.HistoricFilename;
        const QString test = report.TestFilename.isEmpty() ? QString() : data + report.TestFilename;
        if (!history.isEmpty() && !test.isEmpty() && QFileInfo(history).isFile() && QFileInfo(test).isFile()) {
            if (report.GenerateReport()) {
                WriteLog(QStringLiteral("Rapport en attente produit : %1").arg(report.ReportDownloadUrl));
                if (OnRequestDone)
                    OnRequestDone(queued, true, report.HistoricId, report.TestId, report.ReportDownloadUrl);
                removeIfThere(queued);
                // A file goes only once no other queued request needs it.
                bool keepAll = false;
                const QSet<QString> needed = filesNeededByQueue(&keepAll);
                if (!keepAll && !needed.contains(report.HistoricFilename))
                    removeIfThere(history);
                if (!keepAll && !needed.contains(report.TestFilename))
                    removeIfThere(test);
                ++ReportsSent;
            } else {
                ++ReportsKept;
            }
        } else {
            // It can never be produced; the file still there was not produced
            // either, so it stays (another request or the technician may use it).
            WriteLog(QStringLiteral("Rapport en attente abandonné (%1 manquant) : %2")
                         .arg(QFileInfo(history).isFile() ? report.TestFilename : report.HistoricFilename, queued));
            removeIfThere(queued);
            Dropped << QFileInfo(queued).fileName();
            if (OnRequestDone)
                OnRequestDone(queued, false, -1, -1, QString());
            ++ReportsDropped;
        }
    }

    // A closing program stops before the statistics too: they wait, whole, for
    // the next pass.
    if (closing())
        return false;
    // Statistics: files left by an earlier pass first, then the current file,
    // renamed under the appenders' lock before it is read.
    QStringList statFiles = StatFilesAwaitingUpload();
    const QString taken = TakeStatFileForUpload();
    if (!taken.isEmpty() && !statFiles.contains(taken))
        statFiles << taken;
    bool statsSent = true;
    for (const QString& file : statFiles) {
        if (closing() || !SendStatFile(file)) {
            statsSent = false;
            break;
        }
        removeIfThere(file);
        ++StatFilesSent;
    }
    if (QFileInfo(StatFileName()).size() > 0 && taken.isEmpty())
        statsSent = false;
    return statsSent && ReportsKept == 0 && ReportsDropped == 0 && queue.isEmpty();
}
