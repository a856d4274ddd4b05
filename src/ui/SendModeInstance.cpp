/*
 * Runs the deferred-sending mode as a tray icon with a Quit entry and a single-shot timer that
 * triggers sending passes. Start shows the icon when a tray exists, creates the report object and
 * arms the timer. Each timeout runs one TSendingPass, writes each request's outcome into a service
 * record opened on first need, and rearms the timer. Quitting stops the timer and emits finished
 * once, either at once or when the running pass returns.
 */
#include "SendModeInstance.h"

#include "Clock.h"
#include "KelmorReport.h"
#include "KelmorStat.h"
#include "Log.h"
#include "ServiceRecord.h"
#include "Theme.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

TSendModeInstance::TSendModeInstance(QObject* parent) : QObject(parent)
{
    SendTimer = new QTimer(this);
    SendTimer->setObjectName(QStringLiteral("SendTimer"));
    // Single-shot: the next pass is armed only after the current one ends, so the timer itself
    // never overlaps passes.
    SendTimer->setSingleShot(true);
    SendTimer->setInterval(TClock::realInterval(kSendIntervalMs));
    connect(SendTimer, &QTimer::timeout, this, &TSendModeInstance::SendTimerTimer);

    // The menu has no parent; the destructor deletes it.
    TrayMenu = new QMenu;
    QAction* quit = TrayMenu->addAction(QStringLiteral("Quitter"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    connect(quit, &QAction::triggered, this, &TSendModeInstance::Quitter1Click);

    TrayIcon = new QSystemTrayIcon(Theme::SmallAppIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Brevion® Connect"));
    TrayIcon->setContextMenu(TrayMenu);
}

TSendModeInstance::~TSendModeInstance()
{
    delete TrayMenu;
}

void TSendModeInstance::Start()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    else
        WriteLog(QStringLiteral("Envoi différé : pas de zone de notification, l'instance tourne sans icône"));
    KelmorReportInitialization();
    SendTimer->setInterval(TClock::realInterval(kSendIntervalMs));
    SendTimer->start();
    WriteLog(QStringLiteral("Envoi différé : premier passage dans %1 ms").arg(kSendIntervalMs));
}

void TSendModeInstance::SendTimerTimer()
{
    SendTimer->stop();
    // A pass makes blocking calls that run nested event loops: a timer event
    // arriving meanwhile must not start a second pass.
    if (FPassRunning || FClosing)
        return;
    FPassRunning = true;
    ++FPassCount;
    emit passStarted();

    bool complete = false;
    TSendingPass pass;
    // The pass polls this so it can stop before its next report once Quit has been chosen.
    pass.IsClosing = [this]() { return FClosing; };
    // The request stays in the visit that queued it; its end goes to the record.
    std::unique_ptr<TServiceRecord> record;
    // The record is opened on the first finished request and reused for the rest of the pass. If
    // opening fails, the object stays closed and later results of this pass are skipped as well.
    pass.OnRequestDone = [&record](const QString& queued, bool produced, qint32 historyId, qint32 testId,
                                   const QString& url) {
        if (!record) {
            record = std::make_unique<TServiceRecord>();
            if (!record->open())
                return; // the record logged why; the sending goes on
        }
        if (record->isOpen())
            record->updateReportState(TServiceRecord::reportKeyOfQueuedFile(queued),
                                      produced ? TReportState::Produced : TReportState::Failed, historyId, testId, url);
    };
    try {
        complete = pass.Run();
        WriteLog(QStringLiteral("Envoi différé : %1 rapport(s) envoyé(s), %2 abandonné(s), %3 en attente, "
                                "%4 fichier(s) de statistiques envoyé(s)%5")
                     .arg(pass.ReportsSent)
                     .arg(pass.ReportsDropped)
                     .arg(pass.ReportsKept)
                     .arg(pass.StatFilesSent)
                     .arg(pass.Offline ? QStringLiteral(", pas de réseau")
                          : pass.Busy  ? QStringLiteral(", un autre envoi est en cours")
                                       : QString()));
    } catch (const std::exception& e) {
        // After an exception, complete stays false and the timer is still rearmed unless the
        // instance is closing.
        WriteLog(QStringLiteral("Envoi différé interrompu : %1").arg(QString::fromUtf8(e.what())));
    }

    FPassRunning = false;
    emit passFinished(complete);
    if (FClosing) {
        // FFinishedSent ensures finished is emitted only once, whether Quit came during a pass or
        // after it.
        if (!FFinishedSent) {
            FFinishedSent = true;
            emit finished();
        }
        return;
    }
    SendTimer->start(TClock::realInterval(kSendIntervalMs));
}

void TSendModeInstance::Quitter1Click()
{
    FClosing = true;
    SendTimer->stop();
    TrayIcon->hide();
    // During a pass, the pass ends first (before its next queued report).
    if (!FPassRunning && !FFinishedSent) {
        FFinishedSent = true;
        emit finished();
    }
}
