#pragma once

#include "FormBase.h"
#include "KelmorClass.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The product's name and version as every title writes it: "Brevion® Connect 1.0".
QString ProductTitle();

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class TPumpSession;
class THistoryDownload;
class TBTPlatform;
class TDeviceHeader;
class THandPage;
class THistoryPage;
class TMaintenancePage;
class TMonitoringPage;
class TPumpLink;
class TPumpsPage;
class TReportPage;
class TServiceRecord;
struct TRecordPump;
class TTestInstructionPage;
class TTestPage;
struct TBTRadio;

// How one showing of the device selection dialog ended. Only NoneFound says
// that no authorised pump is around; a failed search or a closed dialog says
// nothing about the pumps.
enum class TDeviceSearchOutcome
{
    Found,     // a pump was stored as the default device
    NoneFound, // the search completed without an authorised pump
    Failed,    // the search itself failed or was refused (the dialog said so)
    Closed     // the technician closed the dialog
};

// What the main window needs of the device selection dialog: shown modally in
// automatic mode at first display, its error state, whether a radio was
// selected, and the release of the pairings at close. UI thread.
class TDeviceDialogPort
{
public:
    virtual ~TDeviceDialogPort() = default;
    virtual void setAutomaticMode(bool value) = 0;
    // Shows the dialog modally and answers how it ended.
    virtual TDeviceSearchOutcome execModal() = 0;
    // 1 when the machine has no Bluetooth (the dialog then asked the program to end).
    virtual int Ferr() const = 0;
    // The radio the dialog searched with, for the connection; null when none.
    virtual const TBTRadio* Radio() const = 0;
    virtual void ReleaseBTPeripheral() = 0;
};

// The main window: the title bar with the language bar, the welcome page, then
// the working area with the device header, the section buttons (monitoring,
// history, report, maintenance) and one page per section, and a status line. It connects to
// the pump and hands what the pump sends to the pages; everything that talks
// to the pump is in one place (the "pump" members below). UI thread only.
class TMainWindow : public TfBase
{
    Q_OBJECT

public:
    // The pages: the two of the window, then those of the working area.
    enum class TPage
    {
        Welcome,
        WorkArea,
        Monitoring,
        Report,
        Test,
        History,
        HistoryResult,
        MonitoringWait,
        TestResult,
        Maintenance,
        Pumps
    };

    // `platform` (the process's Bluetooth platform when null) turns the stored
    // device address into a link.
    explicit TMainWindow(QWidget* parent = nullptr, TBTPlatform* platform = nullptr);
    ~TMainWindow() override;

    // The device selection dialog (not owned; may be null).
    void setDeviceDialog(TDeviceDialogPort* dialog) { FDeviceDialog = dialog; }

    // ---- pages and sections
    QWidget* Page(TPage page) const;
    // The window's page shown (welcome or working area) and the working area's.
    QWidget* ShownArea() const;
    QWidget* ShownPage() const;
    TDeviceHeader* Header() const { return FHeader; }
    TMonitoringPage* MonitoringPage() const { return FMonitoringPage; }
    THistoryPage* HistoryPage() const { return FHistoryPage; }
    TReportPage* ReportPage() const { return FReportPage; }
    TTestPage* TestPage() const { return FTestPage; }
    TMaintenancePage* MaintenancePage() const { return FMaintenancePage; }
    TPumpsPage* PumpsPage() const { return FPumpsPage; }
    // The monitoring and history section buttons (the same handler for both).
    void SectionButtonClick(QPushButton* button);
    // The report section button: shows the report page.
    void ReportButtonClick();
    // The maintenance section button: shows the maintenance page, changes of
    // the pump offered when MaintenanceAllowed.
    void MaintenanceButtonClick();
    // Whether the technician may change this pump: a power user, or the pump
    // (the stored default device) is among the technician's authorised pumps.
    static bool MaintenanceAllowed();
    // "Actualiser" of the history result page: back to the instruction page.
    void HistoryRefreshClick();
    // The start button: reconnects and starts the guided test (not during a
    // history download or a running test).
    void StartTestClick();
    // The stop button or Escape during a test: asks first once the pump is in
    // test mode, then ends the run as the technician's stop (pump off, out of
    // test mode, no result file).
    void StopTestClick();
    // The stop button or Escape during a history upload: the events received so
    // far are dropped and nothing is saved.
    void StopHistoryClick();
    // Gives the section buttons their share of the window's width.
    void LayOutSectionButtons();

    // ---- monitoring countdown
    // One second of the dial; at 0 the wait page replaces the live values.
    void CountdownTick();
    QTimer* CountdownTimer() const { return FCountdownTimer; }
    // The last monitoring time announced, in seconds; -1 when none runs.
    int LastAnnouncedTime() const { return FLastMonitorTimerValue; }

    // ---- the pump: connection and what it sends
    TPumpLink* BTClient() const;
    // The link with its routing of received bytes (decoder or test engine).
    TPumpSession* Connection() const { return FConnection; }
    // Hands the decoder's monitoring and history frames to the window.
    void InitKelmor();
    // Connects to the stored default device.
    void ConnectToBT();
    // "Reconnect now" of the status line, shown while the pump is lost: tries
    // it at once instead of after the pause.
    void ReconnectNowClick();
    QPushButton* ReconnectButton() const { return FReconnectButton; }
    // Bytes received from the pump.
    void BTClientData(const QByteArray& bytes);
    void OnMonitorTrameReceived(const TMonitorTrame& iTrame);
    void OnHistoryHeaderReceive(const THistoryHeader& HistoryHeader);
    void OnHistoryTrameReceive(const THistoryTrame& iTrame);

    // Message boxes: kind error/warning, text. Replaceable by tests.
    std::function<void(bool error, const QString& text)> OnMessage;
    // A question before an action: true for the action. The buttons name the
    // action and the way out, which is the default. Replaceable by tests.
    std::function<bool(const QString& question, const QString& action, const QString& cancel)> OnConfirm;
    // F1: a short help for the page shown, in the window's language.
    void ShowHelp();
    // The help text of the page shown.
    QString HelpText();

    // ---- the service record (MainRecord.cpp)
    // The record the window writes each visit's work to; null when it could
    // not be opened (the pumps section then says why).
    TServiceRecord* Record() const { return FRecord.get(); }
    // The pumps section button: the pumps of the record, read again.
    void PumpsButtonClick();
    // Writes the visit sheet of `visitId` in the window's language to a file
    // the technician chooses (OnAskVisitSheetFileName); false when cancelled or
    // failed (told).
    bool WriteVisitSheet(qint64 visitId, const QString& serial);
    // The file dialog of the visit sheet, offered `proposal`; empty when cancelled.
    std::function<QString(const QString& proposal)> OnAskVisitSheetFileName;
    // The visit the last record write of this window went to (0: none yet).
    qint64 LastVisit() const { return FLastVisit; }

signals:
    // The history was saved to `fileName` after a complete download.
    void historySaved(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildTitleBar();
    QWidget* BuildSectionButtons(QWidget* parent);
    QWidget* BuildStatusLine();
    void BindPages();
    void BindTestPage();
    void BindMaintenancePage();
    void BindRecord();
    void RetranslateRecord();
    void OpenRecord();
    TRecordPump RecordPump() const;
    void RecordWritten(qint64 visit);
    void RecordMaintenance(const QString& action, const QString& detail);
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    TDeviceSearchOutcome ShowDeviceDialogs();
    void ShowWelcome();
    // Enter: the page's main action (search again, request the report, start
    // the test, on to the report after a test); false when the page has none.
    bool RunDefaultAction();
    void SearchAgainClick();
    void RetranslateKeyboard();
    void CompleteHistoryDownload();
    void ShowMonitorPage(QWidget* page);
    void SetSectionPicture(QPushButton* button, bool active);
    void PlaceHands();
    void PageChanged();
    void SetStatusLink(const QString& text, bool connected);
    void SetStatusActivity(const QString& text);
    QString Message(const QString& key, const QString& french);
    // A status text with what it was made of (a translation key and the
    // values put in), so that it can be written again in another language.
    struct TStatusText
    {
        QString key;
        QString french;
        QStringList args;
        QString shown; // the text itself when it came from no known key
    };
    struct TRecentMessage
    {
        QString key;
        QString french;
        QString text;
    };
    TStatusText StatusTextOf(const QString& text) const;
    QString StatusTextNow(const TStatusText& status);
    void RetranslateStatus();
    // A status text by its key, its French text and the values put in: a
    // change of language writes it again from the key. (Texts given whole are
    // traced back to their key by the recent messages.)
    static TStatusText Status(const QString& key, const QString& french, const QStringList& args = {})
    {
        return {key, french, args, QString()};
    }
    void SetStatusLink(const TStatusText& status, bool connected);
    void SetStatusActivity(const TStatusText& status);
    void DrawStatusLink(const QString& text, bool connected);
    // The last export folder: one per technician in the settings store.
    static QString ExportFolderSection();
    QString ReadExportFolder() const;
    void WriteExportFolder(const QString& folder);
    void ShowMessage(bool error, const QString& text);
    void RestoreGeometryFromSettings();
    // Keeps the window on its screen's available area, never larger than it,
    // its minimum bounded by it; `centre` places it in the middle.
    void FitToScreen(bool centre);
    void SaveGeometryToSettings();

    // The pump: what the rest of the window asks of the connection.
    void BindPumpLink();
    bool PumpTestRunning() const;
    void PumpTestStarted();
    void PumpTestEnded();
    void PumpStopWatchingDisconnect();
    void PumpLost();
    void PumpLiveChanged(bool live);
    void HistoryStarted(int total);
    void HistoryProgress(const THistoryTrame& event, int received, int total);
    void HistoryFailed(const QString& reason);
    void PumpReconnecting(int attempt, qint64 delayMs);

    QStackedWidget* FAreas = nullptr; // welcome page, working area
    THandPage* FWelcomePage = nullptr;
    QPushButton* FSearchAgainButton = nullptr;
    QWidget* FWorkArea = nullptr;
    TDeviceHeader* FHeader = nullptr;
    QPushButton* FMonitoringButton = nullptr;
    QPushButton* FHistoryButton = nullptr;
    QPushButton* FReportButton = nullptr;
    QPushButton* FMaintenanceButton = nullptr;
    // The section buttons from left to right; each takes the same share of the bar.
    QList<QPushButton*> FSectionButtons;
    QPushButton* FPumpsButton = nullptr;
    QStackedWidget* FPages = nullptr; // the pages of the working area
    TMonitoringPage* FMonitoringPage = nullptr;
    TReportPage* FReportPage = nullptr;
    TTestInstructionPage* FTestInstructionPage = nullptr;
    THistoryPage* FHistoryPage = nullptr;
    THandPage* FWaitPage = nullptr;
    QWidget* FTestResultPage = nullptr;
    TTestPage* FTestPage = nullptr;
    TMaintenancePage* FMaintenancePage = nullptr;
    TPumpsPage* FPumpsPage = nullptr;
    QLabel* FStatusLink = nullptr;
    QLabel* FStatusActivity = nullptr;
    QPushButton* FReconnectButton = nullptr;
    QTimer* FCountdownTimer = nullptr;

    QList<TRecentMessage> FRecentMessages;
    TStatusText FStatusLinkText;
    TStatusText FStatusActivityText;

    int FLastMonitorTimerValue = -1;
    // The announced monitoring time ran out and no frame has restarted it.
    bool FMonitoringEnded = false;
    bool FShownOnce = false;
    bool FClosing = false;
    // The technician stopped the history upload (its failure is no lost link).
    bool FHistoryStopped = false;
    qint64 FHistoryStartMs = 0; // virtual clock when the upload began

    // The pump.
    TPumpSession* FConnection = nullptr;
    THistoryDownload* FDownload = nullptr;
    QString FConnectedName;
    TDeviceDialogPort* FDeviceDialog = nullptr;

    // The service record.
    std::unique_ptr<TServiceRecord> FRecord;
    qint64 FLastVisit = 0;
    QString FMaintenanceWhat; // the last maintenance operation's log text and verdict
    QString FMaintenanceVerdict;
};
