// The main window's side of the pump, in one place: the connection and its
// state on the status line, the decoder's frames handed to the pages, the
// monitoring countdown, the history download, the guided test's and the
// maintenance page's use of the link. Nothing else in the window touches the
// connection.
#include "Clock.h"
#include "DeviceHeader.h"
#include "FileIo.h"
#include "HandPage.h"
#include "HistoryDownload.h"
#include "HistoryPage.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "KelmorStat.h"
#include "KelmorTest.h"
#include "Log.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "MonitoringPage.h"
#include "Paths.h"
#include "PressureTrend.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "ReportPage.h"
#include "RoundTimer.h"
#include "Settings.h"
#include "TestPage.h"
#include "UsageStats.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

// ------------------------------------------------------------------ connection

TPumpLink* TMainWindow::BTClient() const
{
    return FConnection->BTClient();
}

void TMainWindow::BindPumpLink()
{
    FConnection->setModeTest(false);
    TPumpLink* link = FConnection->BTClient();
    // The monitoring page turns live again with the first frame, not with the
    // link: until then it would show the values from before the drop.
    // An open link is not yet a pump that talks: "connected" waits for its frames.
    connect(FConnection, &TPumpSession::connected, this, [this]() {
        FReconnectButton->hide();
        FStatusActivity->show();
        if (FConnection->ModeTest()) {
            // The test's own exchanges prove the pump; it sends no monitoring frames meanwhile.
            SetStatusLink(Status(QStringLiteral("StrStatusTestLink"),
                                 QStringLiteral("Compresseur %1 : liaison ouverte pour le test"), {FConnectedName}),
                          true);
            SetStatusActivity(QString()); // the test page tells its progress
            return;
        }
        SetStatusLink(Status(QStringLiteral("StrStatusLinkOpen"),
                             QStringLiteral("Compresseur %1 : liaison ouverte, pas encore de données"),
                             {FConnectedName}),
                      false);
        SetStatusActivity(
            Status(QStringLiteral("StrStatusWaitingData"), QStringLiteral("En attente des données du compresseur")));
    });
    connect(FConnection, &TPumpSession::liveChanged, this, &TMainWindow::PumpLiveChanged);
    connect(link, &TPumpLink::errorOccurred, this, [this](const QString& message) {
        if (gLog)
            gLog->LogD(QStringLiteral("Connexion impossible : ") + message);
        if (FConnection->Lost())
            return; // the next attempt is on the status line already
        SetStatusLink(Status(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
    });
    connect(link, &TPumpLink::disconnected, this, [this]() {
        if (FConnection->Lost())
            return; // the reconnection attempts tell their own story
        SetStatusLink(Status(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
    });
    connect(FConnection, &TPumpSession::lost, this, &TMainWindow::PumpLost);
    connect(FDownload, &THistoryDownload::started, this, &TMainWindow::HistoryStarted);
    connect(FDownload, &THistoryDownload::progress, this, &TMainWindow::HistoryProgress);
    connect(FDownload, &THistoryDownload::completed, this, &TMainWindow::CompleteHistoryDownload);
    connect(FDownload, &THistoryDownload::failed, this, &TMainWindow::HistoryFailed);
    connect(FConnection, &TPumpSession::reconnecting, this, &TMainWindow::PumpReconnecting);
}

void TMainWindow::PumpLiveChanged(bool live)
{
    FHeader->setLive(live);
    if (live) {
        SetStatusLink(
            Status(QStringLiteral("StrStatusConnected"), QStringLiteral("Compresseur %1 connecté"), {FConnectedName}),
            true);
        return;
    }
    // Frames stopped: the values on screen are the last ones, no longer the pump's.
    FMonitoringPage->setLive(false);
    FCountdownTimer->stop();
    FLastMonitorTimerValue = -1;
    if (FConnection->Lost() || !BTClient()->isConnected())
        return; // the loss tells its own story
    SetStatusLink(Status(QStringLiteral("StrStatusNoData"),
                         QStringLiteral("Compresseur %1 : liaison ouverte, aucune donnée reçue"), {FConnectedName}),
                  false);
}

void TMainWindow::ReconnectNowClick()
{
    if (!FConnection->Lost())
        return;
    SetStatusLink(Status(QStringLiteral("StrStatusConnecting"), QStringLiteral("Connexion au compresseur %1..."),
                         {FConnectedName}),
                  false);
    FConnection->ReconnectNow();
}

void TMainWindow::PumpLost()
{
    // Nothing shown may look live while the pump is away.
    FMonitoringPage->setLive(false);
    FHeader->setLive(false);
    FCountdownTimer->stop();
    FLastMonitorTimerValue = -1;
    // The button takes the activity's place: the link's text already says the pump is lost.
    FReconnectButton->show();
    FStatusActivity->hide();
    FMaintenancePage->PumpLost();
    SetStatusActivity(
        Status(QStringLiteral("StrStatusLinkLost"), QStringLiteral("Liaison perdue avec le compresseur")));
}

void TMainWindow::PumpReconnecting(int attempt, qint64 delayMs)
{
    SetStatusLink(Status(QStringLiteral("StrStatusReconnecting"),
                         QStringLiteral("Compresseur %1 perdu : tentative de reconnexion %2 dans %3 s"),
                         {FConnectedName, QString::number(attempt), QString::number(delayMs / 1000)}),
                  false);
}

void TMainWindow::InitKelmor()
{
    connect(FConnection, &TPumpSession::monitorFrame, this, &TMainWindow::OnMonitorTrameReceived, Qt::UniqueConnection);
}

void TMainWindow::ConnectToBT()
{
    FConnectedName = KelmorSettings ? KelmorSettings->getDefaultName() : QString();
    SetStatusLink(Status(QStringLiteral("StrStatusConnecting"), QStringLiteral("Connexion au compresseur %1..."),
                         {FConnectedName}),
                  false);
    if (!FConnection->ConnectToBT(FDeviceDialog ? FDeviceDialog->Radio() : nullptr))
        SetStatusLink(Status(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
}

void TMainWindow::BTClientData(const QByteArray& bytes)
{
    FConnection->BTClientData(bytes);
}

bool TMainWindow::PumpTestRunning() const
{
    return FConnection->ModeTest();
}

void TMainWindow::PumpTestStarted()
{
    TTestSequence* sequence = FTestPage->Sequence();
    FConnection->setKelmorTest(sequence->Engine());
    FConnection->setModeTest(sequence->ModeTest());
}

void TMainWindow::PumpTestEnded()
{
    FConnection->setModeTest(false);
    FConnection->setKelmorTest(nullptr);
}

void TMainWindow::PumpStopWatchingDisconnect()
{
    FConnection->UnbindDisconnect();
}

// ------------------------------------------------------------------ monitoring

void TMainWindow::OnMonitorTrameReceived(const TMonitorTrame& iTrame)
{
    if (FPages->currentWidget() == FMonitoringPage) {
        if (FAreas->currentWidget() != FWorkArea)
            FAreas->setCurrentWidget(FWorkArea);
    } else if (FMonitoringButton->isChecked()) {
        ShowMonitorPage(FMonitoringPage);
    }

    if (!FMonitoringPage->Live())
        FMonitoringPage->setLive(true);
    FHeader->ShowFrame(FMonitoringPage->ShowFrame(iTrame));

    TRoundTimer* dial = FHeader->Countdown();
    if (iTrame.nTimer > FLastMonitorTimerValue) {
        FMonitoringEnded = false;
        if (!FCountdownTimer->isActive())
            FCountdownTimer->start();
        FLastMonitorTimerValue = iTrame.nTimer;
        dial->setPosition(iTrame.nTimer);
    } else {
        FLastMonitorTimerValue = iTrame.nTimer;
    }

    if (!FHistoryPage->Downloading())
        SetStatusActivity(Status(QStringLiteral("StrStatusMonitoring"), QStringLiteral("Surveillance en direct")));
}

void TMainWindow::CountdownTick()
{
    TRoundTimer* dial = FHeader->Countdown();
    dial->setPosition(dial->Position() - 1);
    if (dial->Position() > 0)
        return;
    dial->setPosition(0);
    FCountdownTimer->stop();
    // The waiting page replaces the live values only: a technician busy on
    // another page (report, history, test result) stays there, and the
    // monitoring button leads to the waiting page until frames come back.
    FMonitoringEnded = true;
    if (FPages->currentWidget() == FMonitoringPage || FAreas->currentWidget() != FWorkArea) {
        ShowMonitorPage(FWaitPage);
        FWaitPage->Timer()->start();
    }
    FLastMonitorTimerValue = -1;
    FMonitoringPage->Trend()->clear();
    if (!FHistoryPage->Downloading())
        SetStatusActivity(Status(QStringLiteral("StrStatusMonitoringEnded"),
                                 QStringLiteral("Surveillance terminée : relancez-la sur le compresseur")));
}

// ------------------------------------------------------------------ history

void TMainWindow::OnHistoryHeaderReceive(const THistoryHeader& HistoryHeader)
{
    FDownload->Begin(HistoryHeader);
}

void TMainWindow::OnHistoryTrameReceive(const THistoryTrame& iTrame)
{
    FDownload->Add(iTrame);
}

void TMainWindow::HistoryStarted(int total)
{
    try {
        AddStat(KelmorSettings ? KelmorSettings->UserID() : 0, QStringLiteral("HISTORIC"), QString());
    } catch (const TFileError& e) {
        if (gLog)
            gLog->LogD(QStringLiteral("Statistique non enregistrée : ") + QString::fromUtf8(e.what()));
    }
    FCountdownTimer->stop();
    FHeader->Countdown()->setPosition(0);
    FLastMonitorTimerValue = -1;

    FHistoryPage->BeginDownload(FDownload->Header());
    // The new upload's progress replaces whatever showed; the old table is gone.
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, true);
    ShowMonitorPage(FHistoryPage->InstructionPage());
    FHistoryStopped = false;
    FHistoryStartMs = TClock::now();
    SetStatusActivity(Status(QStringLiteral("StrStatusHistoryElapsed"),
                             QStringLiteral("Téléchargement de l'historique : %1 / %2 (depuis %3 s)"),
                             {QString::number(0), QString::number(total), QString::number(0)}));
    // An empty history completes at once: the download says so right after.
}

void TMainWindow::HistoryProgress(const THistoryTrame& event, int received, int total)
{
    FHistoryPage->AddEvent(event, received);
    SetStatusActivity(Status(QStringLiteral("StrStatusHistoryElapsed"),
                             QStringLiteral("Téléchargement de l'historique : %1 / %2 (depuis %3 s)"),
                             {QString::number(received), QString::number(total),
                              QString::number((TClock::now() - FHistoryStartMs) / 1000)}));
}

void TMainWindow::StopHistoryClick()
{
    if (!FHistoryPage->Downloading())
        return;
    FHistoryStopped = true;
    // The events that still come are outside an upload: the decoder drops them.
    FDownload->Fail(QStringLiteral("arrêté par le technicien"));
}

void TMainWindow::HistoryFailed(const QString& reason)
{
    if (gLog)
        gLog->LogD(QStringLiteral("Historique non enregistré : ") + reason);
    // An upload cut in the middle is a failed upload: the pump sends it again from the start.
    FHistoryPage->AbortDownload();
    if (FHistoryStopped) {
        FHistoryStopped = false;
        SetStatusActivity(Status(QStringLiteral("StrStatusHistoryStopped"),
                                 QStringLiteral("Téléchargement de l'historique arrêté : rien n'est enregistré")));
        return;
    }
    ShowMessage(true,
                Message(QStringLiteral("StrHistoryLinkLost"),
                        QStringLiteral("Liaison perdue : historique incomplet, relancez l'envoi sur le compresseur")));
}

void TMainWindow::CompleteHistoryDownload()
{
    const QString fileName = FHistoryPage->CompleteDownload();
    KelmorReportInitialization();
    if (!fileName.isEmpty())
        igKelmorReport->SetHistoricFilename(fileName);
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, true);
    if (igKelmorReport->HistoricFromReport) {
        ShowMonitorPage(FReportPage);
        igKelmorReport->HistoricFromReport = false;
    } else {
        ShowMonitorPage(FHistoryPage->ResultPage());
    }
    if (!fileName.isEmpty()) {
        SetStatusActivity(Status(QStringLiteral("StrStatusHistorySaved"), QStringLiteral("Historique enregistré : %1"),
                                 {QFileInfo(fileName).fileName()}));
        emit historySaved(fileName);
    }
}

// ------------------------------------------------------------------ guided test

void TMainWindow::StartTestClick()
{
    TTestSequence* sequence = FTestPage->Sequence();
    if (FHistoryPage->Downloading() || PumpTestRunning() || sequence->ModeTest())
        return;
    // The sequence watches the link during the test; the window's own watch
    // would only log the drop a second time.
    PumpStopWatchingDisconnect();
    FTestPage->RunStarted();
    sequence->Start();
    PumpTestStarted();
}

void TMainWindow::StopTestClick()
{
    TTestSequence* sequence = FTestPage->Sequence();
    if (!sequence->ModeTest())
        return;
    // A pump in test mode is switched off and leaves it: the technician says so first.
    if (sequence->TestMode() &&
        !(OnConfirm ? OnConfirm(Message(QStringLiteral("StrTestStopQuestion"),
                                        QStringLiteral("Arrêter le test ? Le compresseur est éteint et quitte le mode "
                                                       "test ; aucun résultat n'est enregistré.")),
                                Message(QStringLiteral("StrTestStopAction"), QStringLiteral("Arrêter le test")),
                                Message(QStringLiteral("StrTestContinue"), QStringLiteral("Continuer le test")))
                    : true))
        return;
    // From the top of the event loop: the stop runs the pump's last orders.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            TTestSequence* s = FTestPage->Sequence();
            if (s->ModeTest())
                s->Interrupt();
        },
        Qt::QueuedConnection);
}

void TMainWindow::BindTestPage()
{
    TTestSequence* sequence = FTestPage->Sequence();
    TImageButton* start = FTestInstructionPage->StartButton();
    sequence->ConnectToBT = [this]() { ConnectToBT(); };
    connect(start, &TImage::clicked, this, [this]() { StartTestClick(); });
    FTestPage->OnText = [this](const QString& key, const QString& french) { return Message(key, french); };
    FTestPage->OnShowResultPage = [this]() { ShowMonitorPage(FTestResultPage); };
    FTestPage->OnMessageKey = [this](const QString& key) {
        // The summary on the page tells a failed test check by check.
        if (key == QLatin1String("StrTestFailed"))
            return;
        ShowMessage(true, Message(key, key));
    };
    FTestPage->OnStopRequested = [this]() { StopTestClick(); };
    FTestPage->OnGoToReport = [this]() {
        SetSectionPicture(FMonitoringButton, false);
        SetSectionPicture(FHistoryButton, false);
        ShowMonitorPage(FReportPage);
        FReportButton->setChecked(true);
    };
    FTestPage->OnPlainMessage = [this](const QString& text) { ShowMessage(true, text); };
    FTestPage->OnStartEnabled = [this, start](bool enabled) {
        start->setEnabled(enabled);
        start->setToolTip(enabled
                              ? QString()
                              : Message(QStringLiteral("StrTestRunningTip"), QStringLiteral("Un test est en cours.")));
    };
    FTestPage->OnSaved = [this](const QString& fileName) {
        // The results stay on screen; the summary's button leads on to the report.
        TKelmorReport& report = FReportPage->EnsureReport();
        report.SetTestFilename(fileName);
        report.TestFromReport = false;
    };
    FTestPage->OnFinished = [this, start](TTestOutcome outcome) {
        PumpTestEnded();
        if (outcome == TTestOutcome::Interrupted)
            SetStatusActivity(Status(QStringLiteral("StrStatusTestStopped"),
                                     QStringLiteral("Test arrêté par le technicien : aucun résultat enregistré")));
        else if (outcome == TTestOutcome::Completed && FPages->currentWidget() == FTestResultPage)
            FTestPage->ReportButton()->setFocus(Qt::OtherFocusReason);
        // After an abort the button stays disabled until a section button is used.
        const QString aborted =
            Message(QStringLiteral("StrTestAbortedTip"),
                    QStringLiteral("Test interrompu : choisissez Monitoring ou Historique pour en lancer un nouveau."));
        if (!start->isEnabled())
            start->setToolTip(outcome == TTestOutcome::Completed ? QString() : aborted);
    };
}

// ------------------------------------------------------------------ maintenance

bool TMainWindow::MaintenanceAllowed()
{
    if (!KelmorSettings)
        return false;
    if (KelmorSettings->IsPowerUser(KelmorSettings->CurrentUser(), KelmorSettings->CurrentPassword()))
        return true;
    // The authorised pumps are stored by serial, as the device search compares them.
    QString pump = KelmorSettings->getDefaultName().trimmed().toUpper();
    pump.remove(QStringLiteral("KELMOR-"));
    if (pump.isEmpty())
        return false;
    const QString technician = KelmorSettings->getLastTechnician().trimmed();
    if (technician.isEmpty())
        return false;
    const QStringList authorised = KelmorSettings->getTechnicianAuthorizedDevices(technician).split(u';');
    for (const QString& entry : authorised)
        if (entry.trimmed().toUpper() == pump)
            return true;
    return false;
}

void TMainWindow::MaintenanceButtonClick()
{
    // Like the other sections: not while a history downloads or an operation runs.
    if (FHistoryPage->Downloading() || PumpTestRunning()) {
        FMaintenanceButton->setChecked(FPages->currentWidget() == FMaintenancePage);
        return;
    }
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, false);
    FMaintenancePage->setWritesAllowed(MaintenanceAllowed());
    FMaintenancePage->setUpdateFolder(GetUpdateAppDataDirectory());
    ShowMonitorPage(FMaintenancePage);
    FMaintenanceButton->setChecked(true);
}

void TMainWindow::BindMaintenancePage()
{
    TMaintenancePage* page = FMaintenancePage;
    // Translate, not Message: the page's many texts must not push the status
    // line's keys out of the recent messages it is written again from.
    page->OnText = [this](const QString& key, const QString& french) {
        const QString text = Translate(key);
        return text.isEmpty() ? french : text;
    };
    // The session routes the pump's bytes to the page's engine while it works,
    // as during the guided test.
    page->OnBegin = [this](TKelmorTest* engine) {
        FConnection->setKelmorTest(engine);
        FConnection->setModeTest(true);
        SetStatusActivity(
            Status(QStringLiteral("StrStatusMaintenance"), QStringLiteral("Maintenance du compresseur en cours")));
    };
    page->OnEnd = [this]() {
        FConnection->setModeTest(false);
        FConnection->setKelmorTest(nullptr);
        SetStatusActivity(QString()); // monitoring frames, if the pump sends any, say so again
    };
    page->OnStat = [](const QString& action, const QString& detail) {
        try {
            AddStat(KelmorSettings ? KelmorSettings->UserID() : 0, action, detail);
        } catch (const TFileError& e) {
            if (gLog)
                gLog->LogD(QStringLiteral("Statistique non enregistrée : ") + QString::fromUtf8(e.what()));
        }
    };
    page->OnLog = [this](const QString& what, const QString& verdict) {
        if (!gLog)
            return;
        const QString technician = KelmorSettings ? KelmorSettings->getLastTechnician().trimmed() : QString();
        const int serial = FConnection->Serial();
        const QString pump = serial > 0 ? QStringLiteral("KELMOR-") + QString::number(serial)
                                        : (KelmorSettings ? KelmorSettings->getDefaultName() : QString());
        gLog->LogD(QStringLiteral("Maintenance - opérateur : %1 - pompe : %2 - %3 : %4")
                       .arg(technician.isEmpty() ? QStringLiteral("-") : technician, pump, what, verdict));
    };
}
