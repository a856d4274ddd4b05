#pragma once

#include "FormBase.h"
#include "HistoryView.h"
#include "KelmorClass.h"
#include "KelmorHistory.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QTreeView;
class TColorPanel;
class TFlatGauge;
class TImage;
class TImageButton;
class TBTConnection;
class TBTPlatform;
class TKelmorTest;
class TPanel;
class TPressureTrend;
class TPumpLink;
class TRoundGauge;
class TReportPage;
class TRoundTimer;
class TSendModeInstance;
class TStateImage;
class TTestPage;
struct TBTRadio;

// What the main window needs of the device selection dialog: shown modally in
// automatic mode at first display, its error state, whether a radio was
// selected, and the release of the pairings at close. UI thread.
class TDeviceDialogPort
{
public:
    virtual ~TDeviceDialogPort() = default;
    virtual void setAutomaticMode(bool value) = 0;
    // Shows the dialog modally; true when it closed with OK.
    virtual bool execModal() = 0;
    // 1 when the machine has no Bluetooth (the dialog then asked the program to end).
    virtual int Ferr() const = 0;
    // The radio the dialog searched with, for the connection; null when none.
    virtual const TBTRadio* Radio() const = 0;
    virtual void ReleaseBTPeripheral() = 0;
};

// The hand of an animated page: it slides from outside the bottom-right corner
// of the page picture toward a target point of the picture, 2 pixels left and
// up per tick, and starts again. Sizes and points in pixels of the picture.
struct THandGeometry
{
    QSize orgImgSize;   // picture size when the window was created
    QSize imgSize;      // picture size the points below are computed for
    QPoint orgHotPoint; // target at that size
    QPoint hotPoint;    // target at the current size
    QPoint handStartPos;
    QSize handLimit{0, 0}; // 0 x 0 on the welcome page, the hand's size on the wait page

    // Remembers `pictureSize` as the design size and computes the start point.
    void init(const QSize& pictureSize, const QPoint& target, const QSize& limit);
    // Scales the target to `pictureSize` and recomputes the start point.
    void resize(const QSize& pictureSize);
    // The start point for `target` within `pictureSize`: from the target, 2
    // pixels right and down at a time until both coordinates reach the limits.
    static QPoint StartPoint(const QPoint& target, const QSize& pictureSize, const QSize& limit);
    // One tick from `pos`: the next position, back at the start point once the
    // hand reached the target's column or row.
    QPoint Step(const QPoint& pos) const;
};

// The main window: the welcome page, then the working area with the device
// header, the two section buttons and the monitoring, history, test, report
// and wait pages. It owns the link to the pump and the frame decoder, and
// routes every received block to the decoder (or to the test engine during a
// test). In the background instance it stays hidden behind a notification-area
// icon and runs the deferred sending every five minutes. UI thread only.
class TFormMain : public TfBase
{
    Q_OBJECT

public:
    // `backgroundMode`: the "sendmode" instance. `platform` (the process's
    // Bluetooth platform when null) turns the stored device address into a link.
    explicit TFormMain(bool backgroundMode = false, QWidget* parent = nullptr, TBTPlatform* platform = nullptr);
    ~TFormMain() override;

    // The device selection dialog (not owned; may be null).
    void setDeviceDialog(TDeviceDialogPort* dialog) { FDeviceDialog = dialog; }

    bool BackgroundMode() const { return FBackgroundMode; }
    TKelmor& Kelmor() { return FKelmor; }
    TPumpLink* BTClient() const;
    // The link with its routing of received bytes (decoder or test engine).
    TBTConnection* Connection() const { return FConnection; }

    // ---- start-up and shell
    void InitKelmor();
    void ConnectToBT();
    void BTClientData(const QByteArray& bytes);
    // The start button: reconnects and starts the guided test (not during a
    // history download or a running test).
    void ImageButtonStartTestClick();
    // The result page and the guided test's sequence.
    TTestPage* TestPage() const { return FTestPage; }
    void FormResize();
    void Timer1Timer(QTimer* timer);
    void cxPageControl1Change();
    void Quitter1Click();
    void Panel6Resize();
    void SendTimerTimer();

    // ---- monitoring
    void OnMonitorTrameReceived(const TMonitorTrame& iTrame);
    void UpdateModeGUI(int nMode);
    void MastressLinkVisibility(bool Visibility, int nMastressType);
    void MonitorTimerTimer();
    void Panel25Resize();
    void btnMonitoringClick(QPushButton* Sender);

    // ---- history
    void OnHistoryHeaderReceive(const THistoryHeader& HistoryHeader);
    void OnHistoryTrameReceive(const THistoryTrame& iTrame);
    void UpdateHistory(int nUserCounterValue);
    QString vstGetText(int row, int column) const { return FHistoryModel->vstGetText(row, column); }
    void ImageButton2Click();
    // Asks for a file name (the dialog hook below, a file dialog by default) and
    // saves the history there. False when cancelled or the save failed (told).
    bool ImgButtonHistoricExportClick();
    void ImgBtnHistoricRefreshClick();
    void ImgBtnTestRefreshClick();
    // The report section button: shows the report page.
    void btnReportClick();
    TReportPage* ReportPage() const { return FReportPage; }
    // The file dialog of "Export": answers the chosen name, empty when cancelled.
    std::function<QString()> OnAskExportFileName;
    // Message boxes: kind error/warning, text. Replaceable by tests.
    std::function<void(bool error, const QString& text)> OnMessage;

    // ---- state, read by the other pages and by tests
    int FLastMode = -1;
    int FLastAlarm = 0;
    int FLastMonitorTimerValue = -1;
    // The announced monitoring time ran out and no frame has restarted it.
    bool FMonitoringEnded = false;
    bool FDownloading = false;
    bool FDownloaded = false;
    int FHistoryTotal = 0;
    THistoryHeader FHeaderTrame{};
    THistoryList FHistoryList;
    QString FLastHistoryFileName;
    THandGeometry FWelcomeHand;
    THandGeometry FWaitHand;

    // Controls the tests and the other pages address by name.
    QStackedWidget* PageControl1 = nullptr;
    QWidget* tsWelcome = nullptr;
    QWidget* tsMonitor = nullptr;
    QStackedWidget* cxPageControl1 = nullptr;
    QWidget* tsMonitoring = nullptr;
    QWidget* tsReport = nullptr;
    QWidget* tsTest = nullptr;
    QStackedWidget* cxPageControl2 = nullptr;
    QWidget* tsTestTest = nullptr;
    QWidget* tsHistoric = nullptr;
    QWidget* tsHistoricResult = nullptr;
    QWidget* tsMonitoringWait = nullptr;
    QWidget* tsTestResult = nullptr;
    TImage* imgMain = nullptr;
    TImage* imgHand = nullptr;
    TImage* imgMonitoringWait = nullptr;
    TImage* imgHand2 = nullptr;
    TColorPanel* ColorPanel1 = nullptr;
    QLabel* lblKelmorRef = nullptr;
    QLabel* lblKelmorSN = nullptr;
    QLabel* lblRefPump = nullptr;
    QLabel* lblSNPump = nullptr;
    QLabel* lblRefMastress = nullptr;
    QLabel* lblSNMastress = nullptr;
    QLabel* lblMastressRef = nullptr;
    QLabel* lblMastressSN = nullptr;
    TImage* imgMastress = nullptr;
    TImage* imgMastressSmall = nullptr;
    TImage* imgLinkCom = nullptr;
    TRoundTimer* RoundTimer1 = nullptr;
    QPushButton* btnMonitoring = nullptr;
    QPushButton* btnHistoric = nullptr;
    QPushButton* btnReport = nullptr;
    TStateImage* imgDynamic = nullptr;
    TStateImage* imgCare = nullptr;
    TStateImage* imgStatic = nullptr;
    TPanel* pnlAlarm = nullptr;
    TPanel* pnlAlarmType = nullptr;
    TFlatGauge* ConsigneGauge = nullptr;
    TFlatGauge* MesureGauge = nullptr;
    QWidget* Panel25 = nullptr;
    TRoundGauge* AngleGauge = nullptr;
    TStateImage* imgPump = nullptr;
    TStateImage* imgDistributeur = nullptr;
    TStateImage* imgPositionState = nullptr;
    TStateImage* imgPosition = nullptr;
    QLabel* lblA = nullptr;
    QLabel* lblB = nullptr;
    TStateImage* imgCelluleState = nullptr;
    TStateImage* imgCellule = nullptr;
    TPressureTrend* PressureTrend = nullptr;
    TImage* imgHistoric = nullptr;
    QLabel* lblWaitHistoric = nullptr;
    QProgressBar* pbHistoric = nullptr;
    QLabel* lblDureeTotalDeFonctionnement = nullptr;
    QLabel* lblDureeDepuisMaintenance = nullptr;
    QLabel* lblTimeSinceReset = nullptr;
    TImageButton* ImageButton2 = nullptr;
    TImageButton* ImgButtonHistoricExport = nullptr;
    TImageButton* ImgButtonHistoricReset = nullptr;
    QTreeView* vst = nullptr;
    THistoryModel* FHistoryModel = nullptr;
    TImageButton* ImageButtonStartTest = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* lblStatusLink = nullptr;
    QLabel* lblStatusActivity = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* HandTimer = nullptr;
    QTimer* MonitorTimer = nullptr;
    QTimer* SendTimer = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

signals:
    // The history was saved to `fileName` after a complete download.
    void historySaved(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildTitleBar();
    QWidget* BuildHeader();
    QWidget* BuildMonitoringPage();
    QWidget* BuildHistoricPage();
    QWidget* BuildHistoricResultPage();
    QWidget* BuildTestPage();
    QWidget* BuildWaitPage();
    void BindTestPage();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void ShowDeviceDialogs();
    void CompleteHistoryDownload();
    void ShowMonitorPage(QWidget* page);
    void SetSectionPicture(QPushButton* button, bool active);
    void PlaceHands();
    QRect PictureRect(const TImage* image) const;
    void SetStatusLink(const QString& text, bool connected);
    void SetStatusActivity(const QString& text);
    QString Message(const QString& key, const QString& french);
    void ShowMessage(bool error, const QString& text);
    void RestoreGeometryFromSettings();
    void SaveGeometryToSettings();

    bool FBackgroundMode = false;
    TReportPage* FReportPage = nullptr;
    TTestPage* FTestPage = nullptr;
    TSendModeInstance* FSendMode = nullptr;
    bool FShownOnce = false;
    bool FClosing = false;
    QString FConnectedName;
    TKelmor FKelmor;
    TBTConnection* FConnection = nullptr;
    TDeviceDialogPort* FDeviceDialog = nullptr;
};
