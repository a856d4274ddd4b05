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

namespace {

void log(const QString& line)
{
    if (gLog)
        gLog->LogD(line);
}

void removeIfThere(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        log(QStringLiteral("Suppression impossible : %1").arg(path));
}

} // namespace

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
    QDir wait(GetDataWaitAppDataDirectory());
    // Queued reports are named by a tick count; anything else (a file being
    // written, a lock) is not one.
    static const QRegularExpression tick(QStringLiteral("^[0-9]+$"));
    QStringList queue;
    for (const QString& name : wait.entryList(QDir::Files, QDir::Name))
        if (tick.match(name).hasMatch())
            queue << wait.absoluteFilePath(name);

    while (!queue.isEmpty() && !closing()) {
        const QString queued = queue.takeFirst();
        TKelmorReport& report = *igKelmorReport;
        if (!report.ReadFromFile(queued)) {
            ++ReportsKept;
            continue;
        }
        const QString history = report.HistoricFilename.isEmpty() ? QString() : data + report.HistoricFilename;
        const QString test = report.TestFilename.isEmpty() ? QString() : data + report.TestFilename;
        if (!history.isEmpty() && !test.isEmpty() && QFileInfo(history).isFile() && QFileInfo(test).isFile()) {
            if (report.GenerateReport()) {
                log(QStringLiteral("Rapport en attente produit : %1").arg(report.ReportDownloadUrl));
                removeIfThere(history);
                removeIfThere(test);
                removeIfThere(queued);
                ++ReportsSent;
            } else {
                ++ReportsKept;
            }
        } else {
            log(QStringLiteral("Rapport en attente abandonné (fichier manquant) : %1").arg(queued));
            if (!history.isEmpty())
                removeIfThere(history);
            if (!test.isEmpty())
                removeIfThere(test);
            removeIfThere(queued);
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
    return statsSent && ReportsKept == 0 && queue.isEmpty();
}
