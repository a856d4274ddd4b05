/*
 * Builds the main window and drives it from first show to close: a fixed title bar, a scroll area
 * holding a stack of two areas (the welcome page, and a work area made of the device header, a
 * hand-placed bar of section buttons and a stack of pages), and a status line. The constructor
 * creates the pump session and history download first, because the test and maintenance pages take
 * its pump client. It then builds the widgets, wires the pages to the window and runs FormCreate,
 * which loads the texts and restores the saved geometry. The first show fits the window to its
 * screen and queues FormShow, which runs the device search dialogs and then connects to the stored
 * pump or shows the welcome page. FClosing, set by the search or by the close query, stops
 * FormShow from going on. Every close passes through FormCloseQuery, which refuses while a
 * maintenance operation runs.
 */
#include "Main.h"

#include "BTPlatform.h"
#include "Clock.h"
#include "Confirm.h"
#include "DeviceHeader.h"
#include "FileIo.h"
#include "HandPage.h"
#include "HistoryDownload.h"
#include "HistoryPage.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "KelmorStat.h"
#include "KelmorTest.h"
#include "LanguageBar.h"
#include "Log.h"
#include "MaintenancePage.h"
#include "MonitoringPage.h"
#include "Panel.h"
#include "Picture.h"
#include "PressureTrend.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "PumpsPage.h"
#include "ReportPage.h"
#include "RoundTimer.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "TestPage.h"
#include "Theme.h"
#include "UsageStats.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace Theme;

namespace {

constexpr QPoint kWelcomeTarget(560, 250);
constexpr QPoint kWaitTarget(536, 190);
// The smallest window the pages are laid out for; a smaller screen scrolls them.
constexpr QSize kMinimumSize(710, 567);

// Runs `action` after each resize of the widget it watches.
class TResizeWatch : public QObject
{
public:
    // The watcher is made a child of the widget it watches, so it is deleted with that widget, and
    // the filter is installed here: creating it with new is all a caller has to do.
    TResizeWatch(QWidget* watched, std::function<void()> action) : QObject(watched), FAction(std::move(action))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            FAction();
        // Returning false passes the resize on to the widget as usual; the filter only observes
        // it.
        return false;
    }

private:
    std::function<void()> FAction;
};

} // namespace

QString ProductTitle()
{
    // Recomputed after each language change, so the window title keeps the short application
    // version.
    return QStringLiteral("Brevion® Connect ") + ApplicationVersion(QStringLiteral("short"));
}

// ------------------------------------------------------------------ creation

TMainWindow::TMainWindow(QWidget* parent, TBTPlatform* platform) : TfBase(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(Theme::AppIcon());
    // Default message handler: error texts get a critical box and other texts a warning box, both
    // titled with the window's current title.
    OnMessage = [this](bool error, const QString& text) {
        if (error)
            QMessageBox::critical(this, windowTitle(), text);
        else
            QMessageBox::warning(this, windowTitle(), text);
    };
    OnConfirm = [this](const QString& question, const QString& action, const QString& cancel) {
        return ConfirmAction(this, windowTitle(), question, action, cancel);
    };
    // Without a platform argument the session is built on the one BTPlatform() returns. The
    // session must exist before BuildWindow, which passes its BTClient to the test and maintenance
    // pages.
    FConnection = new TPumpSession(platform ? *platform : BTPlatform(), this);
    FDownload = new THistoryDownload(*FConnection, this);
    // The Bind* calls below wire signals and callbacks of the widgets built here, so they must
    // follow it. FormCreate comes last because it loads the language file into those widgets.
    BuildWindow();
    // The small icon is drawn once the pages are built, just before the language
    // file loads their pictures: FreeType renders the text of those pictures a
    // shade differently depending on the glyph sizes drawn just before.
    QIcon icon = windowIcon();
    icon.addPixmap(Theme::SmallAppIcon().pixmap(32, 32));
    setWindowIcon(icon);
    BindPages();
    BindTestPage();
    BindMaintenancePage();
    BindRecord();
    FormCreate();
}

TMainWindow::~TMainWindow()
{
    // The engine's workers write through the link: stop them before it goes.
    FConnection->setKelmorTest(nullptr);
    // Deleted here, just after the link drops the test engine, and the pointer is cleared so
    // nothing later in destruction reaches the deleted page.
    delete FTestPage;
    FTestPage = nullptr;
}

void TMainWindow::FormCreate()
{
    // Named before the base FormCreate runs, because the base setup works through this window's
    // language file.
    setLanguageFile(QStringLiteral("main.ini"));
    TfBase::FormCreate();
    InitForm();
    setViewLanguageBar(true);
    setWindowTitle(ProductTitle());

    BindPumpLink();
    FHeader->setBorderColor(Blue);
    FHeader->setColor(Light);
    FLastMonitorTimerValue = -1;

    // The pictures are those the language file chose: their sizes are the design sizes.
    FWelcomePage->InitGeometry(QSize(890, 624));
    FWaitPage->InitGeometry(QSize(890, 450));

    // After each language change the texts are redone. The section buttons are laid out again
    // because their widths come from their text, and the hands are placed again last, once the
    // pictures and texts are in place.
    connect(this, &TfBase::languageChanged, this, [this]() {
        setWindowTitle(ProductTitle());
        FHistoryPage->Retranslate();
        FReportPage->Retranslate();
        FMaintenancePage->Retranslate();
        FTestPage->Retranslate();
        RetranslateKeyboard();
        LayOutSectionButtons();
        RetranslateStatus();
        FMonitoringPage->UpdateTrendLegend();
        PlaceHands();
    });
    // The first pass of the same retranslations, run for the language loaded at creation.
    FMonitoringPage->UpdateTrendLegend();
    FHistoryPage->Retranslate();
    FMaintenancePage->Retranslate();
    RetranslateRecord();
    // The folder saved by the export handler in BindPages, so the next export dialog starts where
    // the last one wrote.
    FHistoryPage->setExportFolder(ReadExportFolder());
    FTestPage->Retranslate();
    RetranslateKeyboard();

    // The default size. RestoreGeometryFromSettings replaces it when a saved geometry restores,
    // and otherwise centres this size clipped to the screen.
    resize(898, 681);
    RestoreGeometryFromSettings();
    // A change of primary screen only clips and moves the window; it does not centre it again.
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this]() { FitToScreen(false); });
    SetStatusLink(Message(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")), false);
    // The activity is left as opening the record set it (unavailable, rebuilt,
    // created from the data folder's files); otherwise it is empty.
    RetranslateStatus();
}

void TMainWindow::BuildWindow()
{
    // The design minimum. FitToScreen lowers it later when the screen's free room is smaller.
    setMinimumSize(kMinimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);

    // Top to bottom: the title bar, the scrolling areas (which take all the extra height), then
    // the status line.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar());

    // Below the title bar everything scrolls when the screen is smaller than the
    // pages' own minimum (a high scale on a small screen); otherwise it reflows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrAreas"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The stack follows the viewport's size until its own minimum is larger; only then do scroll
    // bars appear.
    scroll->setWidgetResizable(true);
    // The viewport does not paint its own background, so the window's Background colour shows
    // through it.
    scroll->viewport()->setAutoFillBackground(false);
    FAreas = new QStackedWidget(scroll);
    FAreas->setObjectName(QStringLiteral("stkAreas"));
    scroll->setWidget(FAreas);
    root->addWidget(scroll, 1);

    FWelcomePage =
        new THandPage(QStringLiteral("tsWelcome"), QStringLiteral("imgMain"), QStringLiteral(":/pages/welcome.svg"),
                      QStringLiteral("imgHand"), kWelcomeTarget, false, FAreas);
    FAreas->addWidget(FWelcomePage);
    // After a search closed or failed, the way to start it again.
    FSearchAgainButton = new QPushButton(FWelcomePage);
    FSearchAgainButton->setObjectName(QStringLiteral("btnSearchAgain"));
    FSearchAgainButton->setDefault(true);
    FSearchAgainButton->hide();
    FWelcomePage->layout()->addWidget(FSearchAgainButton);
    FWelcomePage->layout()->setAlignment(FSearchAgainButton, Qt::AlignHCenter);
    connect(FSearchAgainButton, &QPushButton::clicked, this, &TMainWindow::SearchAgainClick);

    // Working area: device header, section buttons, pages.
    FWorkArea = new QWidget(FAreas);
    FWorkArea->setObjectName(QStringLiteral("tsMonitor"));
    auto* workLayout = new QVBoxLayout(FWorkArea);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(0);
    FHeader = new TDeviceHeader(FWorkArea);
    workLayout->addWidget(FHeader);
    workLayout->addWidget(BuildSectionButtons(FWorkArea));

    FPages = new QStackedWidget(FWorkArea);
    FPages->setObjectName(QStringLiteral("stkPages"));
    // Created without a parent; addWidget reparents it to the page stack, as it does the test
    // instruction page.
    FMonitoringPage = new TMonitoringPage;
    FPages->addWidget(FMonitoringPage);
    FReportPage = new TReportPage(FPages);
    FPages->addWidget(FReportPage);
    FTestInstructionPage = new TTestInstructionPage;
    FPages->addWidget(FTestInstructionPage);
    FHistoryPage = new THistoryPage(this);
    // The history object supplies two pages, instructions and results, which take two separate
    // slots in the stack.
    FPages->addWidget(FHistoryPage->InstructionPage());
    FPages->addWidget(FHistoryPage->ResultPage());
    FWaitPage =
        new THandPage(QStringLiteral("tsMonitoringWait"), QStringLiteral("imgMonitoringWait"),
                      QStringLiteral(":/pages/monitoring_wait.svg"), QStringLiteral("imgHand2"), kWaitTarget, true);
    FPages->addWidget(FWaitPage);
    FTestResultPage = new QWidget(FPages);
    FTestResultPage->setObjectName(QStringLiteral("tsTestResult"));
    // The result page is a plain container. TTestPage builds into it and shares the session's pump
    // client with the maintenance page.
    FTestPage = new TTestPage(FTestResultPage, FConnection->BTClient(), this);
    FPages->addWidget(FTestResultPage);
    FMaintenancePage = new TMaintenancePage(FConnection->BTClient(), FPages);
    FPages->addWidget(FMaintenancePage);
    // The page stack starts on monitoring, but the window opens on the welcome area until a pump
    // is connected.
    FPages->setCurrentWidget(FMonitoringPage);
    workLayout->addWidget(FPages, 1);
    FAreas->addWidget(FWorkArea);
    FAreas->setCurrentWidget(FWelcomePage);

    root->addWidget(BuildStatusLine());

    FCountdownTimer = new QTimer(this);
    FCountdownTimer->setObjectName(QStringLiteral("CountdownTimer"));
    // Ticks once per 1000 ms as converted by TClock::realInterval. Nothing here starts it.
    FCountdownTimer->setInterval(TClock::realInterval(1000));
    connect(FCountdownTimer, &QTimer::timeout, this, &TMainWindow::CountdownTick);
    // Both stacks report changes, so the welcome hand's timer follows whichever one changed.
    connect(FAreas, &QStackedWidget::currentChanged, this, &TMainWindow::PageChanged);
    connect(FPages, &QStackedWidget::currentChanged, this, &TMainWindow::PageChanged);
    // The report and maintenance buttons stay checked while their page shows, whether a click or
    // code changed the page.
    connect(FPages, &QStackedWidget::currentChanged, this, [this]() {
        FReportButton->setChecked(FPages->currentWidget() == FReportPage);
        FMaintenanceButton->setChecked(FPages->currentWidget() == FMaintenancePage);
    });
}

QWidget* TMainWindow::BuildTitleBar()
{
    auto* bar = new TPanel(this);
    bar->setObjectName(QStringLiteral("pnlTitle"));
    bar->setColor(Grey);
    bar->setFixedHeight(47);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 0, 12, 0);
    auto* logo = MakeImage(bar, QStringLiteral("imgLogo"), QStringLiteral(":/logo.svg"), false);
    logo->setFixedSize(250, 36);
    layout->addWidget(logo);
    layout->addStretch(1);
    // Used only when the base has created a language bar; it is moved into the title bar between
    // the logo and the caption.
    if (LanguageBar()) {
        LanguageBar()->setParent(bar);
        layout->addWidget(LanguageBar());
    }
    // Fixed at 260×36; resizeEvent hides it when the window is too narrow for it beside the logo
    // and the flags.
    auto* caption = MakeImage(bar, QStringLiteral("imgCaption"), QString(), false);
    caption->setFixedSize(260, 36);
    layout->addWidget(caption);
    return bar;
}

QWidget* TMainWindow::BuildSectionButtons(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pnlSections"));
    bar->setFixedHeight(46);
    // One style sheet for every section button: the checked look marks the current section and the
    // dashed border marks keyboard focus.
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: #18A8C8; color: #26DCF9; border: none; font: bold 16px; text-align: center; }"
        "QPushButton:checked { background: #DEDEDE; color: #626262; }"
        "QPushButton:hover:!checked { background: #1FB6D6; }"
        "QPushButton:focus { border: 2px dashed #626262; }");
    FMonitoringButton = new QPushButton(QStringLiteral("    MONITORING"), bar);
    FMonitoringButton->setObjectName(QStringLiteral("btnMonitoring"));
    FHistoryButton = new QPushButton(QStringLiteral("    HISTORIQUE"), bar);
    FHistoryButton->setObjectName(QStringLiteral("btnHistoric"));
    int tag = 0;
    for (QPushButton* button : {FMonitoringButton, FHistoryButton}) {
        // The Tag values are not positions in the bar: monitoring is 0 and history is 1, report is
        // 2 but laid out fourth, and maintenance is 3 but laid out third.
        button->setProperty("Tag", tag++);
        button->setCheckable(true);
        button->setStyleSheet(buttonStyle);
        button->setIconSize(QSize(28, 28));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QPushButton::clicked, this, [this, button]() { SectionButtonClick(button); });
    }
    SetSectionPicture(FMonitoringButton, true);
    SetSectionPicture(FHistoryButton, false);
    // The report page's section: checked while that page shows, whoever showed it.
    FReportButton = new QPushButton(QStringLiteral("RAPPORT"), bar);
    FReportButton->setObjectName(QStringLiteral("btnReport"));
    FReportButton->setCheckable(true);
    FReportButton->setStyleSheet(buttonStyle);
    FReportButton->setCursor(Qt::PointingHandCursor);
    FReportButton->setFocusPolicy(Qt::StrongFocus);
    connect(FReportButton, &QPushButton::clicked, this, &TMainWindow::ReportButtonClick);
    FMaintenanceButton = new QPushButton(QStringLiteral("MAINTENANCE"), bar);
    FMaintenanceButton->setObjectName(QStringLiteral("btnMaintenance"));
    FMaintenanceButton->setCheckable(true);
    FMaintenanceButton->setStyleSheet(buttonStyle);
    FMaintenanceButton->setCursor(Qt::PointingHandCursor);
    FMaintenanceButton->setFocusPolicy(Qt::StrongFocus);
    connect(FMaintenanceButton, &QPushButton::clicked, this, &TMainWindow::MaintenanceButtonClick);
    // Tab follows the bar from left to right.
    setTabOrder(FMonitoringButton, FHistoryButton);
    setTabOrder(FHistoryButton, FMaintenanceButton);
    setTabOrder(FMaintenanceButton, FReportButton);
    // Every section has its picture; the bar lays them out in this order.
    FReportButton->setProperty("Tag", 2);
    FMaintenanceButton->setProperty("Tag", 3);
    FSectionButtons = {FMonitoringButton, FHistoryButton, FMaintenanceButton, FReportButton};
    // Only these two buttons change picture on toggled, because the page-stack handler in
    // BuildWindow checks and unchecks them without any click.
    for (QPushButton* button : {FReportButton, FMaintenanceButton}) {
        button->setIconSize(QSize(28, 28));
        SetSectionPicture(button, false);
        connect(button, &QPushButton::toggled, this, [this, button](bool on) { SetSectionPicture(button, on); });
    }
    // The bar has no layout; the buttons are placed by hand each time the bar's size changes.
    new TResizeWatch(bar, [this]() { LayOutSectionButtons(); });
    return bar;
}

QWidget* TMainWindow::BuildStatusLine()
{
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("pnlStatus"));
    status->setFixedHeight(26);
    status->setAutoFillBackground(true);
    QPalette statusPal = status->palette();
    statusPal.setColor(QPalette::Window, Light);
    status->setPalette(statusPal);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(10, 0, 10, 0);
    // The connection text sits on the left with the hidden reconnect button beside it; the stretch
    // pushes the activity text to the right edge.
    FStatusLink = MakeLabel(status, QStringLiteral("lblStatusLink"), QString(), 12, true, Grey);
    FStatusActivity = MakeLabel(status, QStringLiteral("lblStatusActivity"), QString(), 12, false, Grey);
    statusLayout->addWidget(FStatusLink);
    FReconnectButton = new QPushButton(QStringLiteral("Reconnecter maintenant"), status);
    FReconnectButton->setObjectName(QStringLiteral("btnReconnectNow"));
    FReconnectButton->setCursor(Qt::PointingHandCursor);
    FReconnectButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #18A8C8; color: white; border: none; padding: 1px 10px; font: bold 12px; }"
        "QPushButton:hover { background: #1FB6D6; } QPushButton:focus { outline: 2px solid #626262; }"));
    FReconnectButton->hide();
    connect(FReconnectButton, &QPushButton::clicked, this, &TMainWindow::ReconnectNowClick);
    statusLayout->addWidget(FReconnectButton);
    statusLayout->addStretch(1);
    statusLayout->addWidget(FStatusActivity);
    return status;
}

void TMainWindow::BindPages()
{
    // The report takes the connected device's references from the header each time it asks.
    FReportPage->OnReferences = [this]() { return FHeader->References(); };
    connect(FReportPage, &TReportPage::historicRefreshRequested, this,
            [this]() { SectionButtonClick(FHistoryButton); });
    connect(FReportPage, &TReportPage::testRefreshRequested, this, [this]() { ShowMonitorPage(FTestInstructionPage); });

    FHistoryPage->OnAskExportFileName = [this](const QString& proposal) {
        // Uses the proposal as the default file name; the standard dialog returns an empty string
        // when it is cancelled.
        return QFileDialog::getSaveFileName(
            this, Message(QStringLiteral("StrExportHistoryTitle"), QStringLiteral("Exporter l'historique")), proposal);
    };
    FHistoryPage->OnMessage = [this](const QString& text) { ShowMessage(true, text); };
    FHistoryPage->OnText = [this](const QString& key, const QString& french) { return Message(key, french); };
    connect(FHistoryPage, &THistoryPage::refreshRequested, this, &TMainWindow::HistoryRefreshClick);
    connect(FHistoryPage, &THistoryPage::stopRequested, this, &TMainWindow::StopHistoryClick);
    connect(FHistoryPage, &THistoryPage::exported, this, [this](const QString& fileName) {
        // The stored folder becomes the exported file's folder, and the status line shows only the
        // file name.
        WriteExportFolder(QFileInfo(fileName).absolutePath());
        SetStatusActivity(Message(QStringLiteral("StrStatusHistoryExported"), QStringLiteral("Historique exporté : %1"))
                              .arg(QFileInfo(fileName).fileName()));
    });
}

// ------------------------------------------------------------------ shell

void TMainWindow::showEvent(QShowEvent* event)
{
    TfBase::showEvent(event);
    // Everything below runs on the first show only, not again when the window is restored or shown
    // later.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The frame is known now, and the screen the window landed on.
    FitToScreen(false);
    // The native window exists only once shown, so the screen-change refit is connected here
    // rather than in the constructor.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this]() { FitToScreen(false); });
    // The dialogs run modally once the window is on the screen.
    QMetaObject::invokeMethod(this, &TMainWindow::FormShow, Qt::QueuedConnection);
}

void TMainWindow::FormShow()
{
    // Without a device dialog the search is skipped and only the stored pump is tried.
    if (FDeviceDialog) {
        SetStatusActivity(Message(QStringLiteral("StrStatusSearching"), QStringLiteral("Recherche du compresseur...")));
        const TDeviceSearchOutcome outcome = ShowDeviceDialogs();
        if (outcome == TDeviceSearchOutcome::Failed)
            SetStatusActivity(Message(QStringLiteral("StrStatusSearchFailed"),
                                      QStringLiteral("La recherche du compresseur a échoué")));
        else if (outcome == TDeviceSearchOutcome::Closed)
            SetStatusActivity(Message(QStringLiteral("StrStatusSearchClosed"),
                                      QStringLiteral("Recherche du compresseur interrompue")));
        else
            SetStatusActivity(QString());
        // The search has ended the program (see ShowDeviceDialogs), so no pump is connected and
        // the welcome page is not shown.
        if (FClosing)
            return;
        // Shown for every outcome but Found, and focused, so Enter starts a new search.
        FSearchAgainButton->setVisible(outcome != TDeviceSearchOutcome::Found);
        if (FSearchAgainButton->isVisible())
            FSearchAgainButton->setFocus(Qt::OtherFocusReason);
    }
    FMonitoringPage->ForgetMode();
    const QString name = KelmorSettings ? KelmorSettings->getDefaultName() : QString();
    // A connection is tried only for a stored name that TKelmor::IsSerialOk accepts. Any link
    // still open is dropped first, so ConnectToBT starts from Disconnected.
    if (!name.isEmpty() && TKelmor::IsSerialOk(name)) {
        InitKelmor();
        if (BTClient()->state() != TPumpLink::State::Disconnected)
            BTClient()->disconnectFromPump();
        ConnectToBT();
    } else {
        ShowWelcome();
    }
}

TDeviceSearchOutcome TMainWindow::ShowDeviceDialogs()
{
    // A second search when the first found no authorised pump or failed; the
    // program ends only when that second one completed without one. A failed search or a
    // closed dialog says nothing about the pumps around: the window stays, on
    // the stored pump if there is one.
    TDeviceSearchOutcome outcome = TDeviceSearchOutcome::Closed;
    // At most two showings. Traced: NoneFound then NoneFound shows the message and queues the
    // close; Failed then Failed leaves the loop and returns Failed with the window open; Closed at
    // either showing stops at once; Found at either showing returns Found on the welcome page.
    for (int showing = 0; showing < 2; ++showing) {
        FDeviceDialog->setAutomaticMode(true);
        outcome = FDeviceDialog->execModal();
        if (outcome == TDeviceSearchOutcome::Found) {
            ShowWelcome();
            return outcome;
        }
        // A non-zero Ferr ends everything at once, whatever the outcome, with FClosing set so
        // FormShow goes no further.
        if (FDeviceDialog->Ferr() != 0) {
            FClosing = true; // the dialog has told the technician and asked the program to end
            return outcome;
        }
        if (outcome == TDeviceSearchOutcome::Closed)
            break;
        if (showing == 1 && outcome == TDeviceSearchOutcome::NoneFound) {
            ShowMessage(true, Message(QStringLiteral("StrNoDeviceFound"),
                                      QStringLiteral("Aucun compresseur autorisé n'a été trouvé.")));
            FClosing = true;
            // Queued so the close runs after FormShow has returned, and it still goes through
            // closeEvent and FormCloseQuery.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return outcome;
        }
    }
    return outcome;
}

void TMainWindow::ShowWelcome()
{
    FAreas->setCurrentWidget(FWelcomePage);
    // Started here as well as in PageChanged, because setCurrentWidget on the page already shown
    // emits no currentChanged.
    FWelcomePage->Timer()->start();
}

QWidget* TMainWindow::Page(TPage page) const
{
    switch (page) {
    case TPage::Welcome:
        return FWelcomePage;
    case TPage::WorkArea:
        return FWorkArea;
    case TPage::Monitoring:
        return FMonitoringPage;
    case TPage::Report:
        return FReportPage;
    case TPage::Test:
        return FTestInstructionPage;
    case TPage::History:
        return FHistoryPage->InstructionPage();
    case TPage::HistoryResult:
        return FHistoryPage->ResultPage();
    case TPage::MonitoringWait:
        return FWaitPage;
    case TPage::TestResult:
        return FTestResultPage;
    case TPage::Maintenance:
        return FMaintenancePage;
    case TPage::Pumps:
        return FPumpsPage;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

QWidget* TMainWindow::ShownArea() const
{
    return FAreas->currentWidget();
}

QWidget* TMainWindow::ShownPage() const
{
    return FPages->currentWidget();
}

void TMainWindow::PageChanged()
{
    // The welcome hand moves only while its page shows.
    QTimer* timer = FWelcomePage->Timer();
    const bool welcome = FAreas->currentWidget() == FWelcomePage;
    // Started only when idle, since QTimer::start on a running timer starts its interval again.
    if (welcome && !timer->isActive())
        timer->start();
    else if (!welcome)
        timer->stop();
}

void TMainWindow::PlaceHands()
{
    FWelcomePage->PlaceHand();
    FWaitPage->PlaceHand();
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    // On a narrow window the caption picture gives way to the logo and the flags.
    if (auto* caption = findChild<QWidget*>(QStringLiteral("imgCaption"))) {
        // Their fixed sizes: before the first layout their widths are not yet set.
        const auto* logo = findChild<QWidget*>(QStringLiteral("imgLogo"));
        const int flags = LanguageBar() ? LanguageBar()->minimumWidth() : 0;
        // Each width is the widget's fixed minimum. For example, with a 250-wide logo, no language
        // bar and the 260-wide caption: 24 + 250 + 0 + 260 + 36 = 570, so a window 560 wide hides
        // the caption.
        const int needed = 24 + (logo ? logo->minimumWidth() : 0) + flags + caption->minimumWidth() + 3 * 12;
        caption->setVisible(event->size().width() >= needed);
    }
    TfBase::resizeEvent(event);
    // Runs after the base has resized, so the section buttons use the new widths.
    LayOutSectionButtons();
}

void TMainWindow::LayOutSectionButtons()
{
    if (FSectionButtons.isEmpty())
        return;
    const auto needed = [](QPushButton* button) {
        button->ensurePolished(); // the style sheet's font
        // An icon takes its width plus 4 pixels; every button also gets 24 pixels of padding.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        QString shown = button->text();
        // Each lone & is dropped; in "&&" only the second one is removed, which leaves the single
        // & that is drawn.
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)"))); // a mnemonic's mark is not drawn
        return QFontMetrics(button->font()).horizontalAdvance(shown) + icon + 24;
    };
    // Each section gets the same room when the bar has it; on a narrower bar each
    // gets what its text needs and an equal part of what is left, so the window's
    // usual width holds the five sections without scrolling. The bar is never
    // narrower than the sections need together: the layouts above it scroll then.
    QList<int> needs;
    int widest = 0;
    int total = 0;
    for (QPushButton* button : std::as_const(FSectionButtons)) {
        needs.append(needed(button));
        widest = std::max(widest, needs.last());
        total += needs.last();
    }
    QWidget* bar = FSectionButtons.first()->parentWidget();
    const int count = int(FSectionButtons.size());
    // The bar never becomes narrower than all the buttons together, so below that width the scroll
    // area scrolls instead of squeezing them.
    bar->setMinimumWidth(total);
    const int width = bar->width();
    const bool equal = width >= widest * count;
    const int spare = std::max(0, width - total);
    int x = 0;
    int given = 0;
    for (int i = 0; i < count; ++i) {
        given += needs.at(i);
        // For example, with needs 150, 140, 160 and 130: a bar 800 wide is at least 4×160, so the
        // right edges are 200, 400, 600 and 800. At 600, spare is 20 and the edges are 155, 300,
        // 465 and 600. The last edge always lands on the bar's width, or on the total when the bar
        // is narrower.
        const int right = equal ? width * (i + 1) / count : given + spare * (i + 1) / count;
        FSectionButtons.at(i)->setGeometry(x, 0, right - x, bar->height());
        x = right;
    }
    // The pages get their final sizes once the layouts ran.
    QMetaObject::invokeMethod(this, &TMainWindow::PlaceHands, Qt::QueuedConnection);
}

void TMainWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Escape stops the first of these that runs: a test, then a history download, then a
    // maintenance operation. It is accepted even when nothing runs, so it never reaches
    // TfBase::keyPressEvent.
    if (key == Qt::Key_Escape) {
        // Escape stops the running operation; the window itself never closes on it.
        if (FTestPage->Sequence()->ModeTest())
            StopTestClick();
        else if (FHistoryPage->Downloading())
            StopHistoryClick();
        else if (FMaintenancePage->Busy())
            FMaintenancePage->Stop();
        event->accept();
        return;
    }
    if (key == Qt::Key_F1) {
        event->accept();
        ShowHelp();
        return;
    }
    // The keypad flag is removed, so the keypad's Enter counts as an unmodified Enter.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Enter is consumed only when a default action ran; otherwise it goes on to the base handler.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier && RunDefaultAction()) {
        event->accept();
        return;
    }
    TfBase::keyPressEvent(event);
}

bool TMainWindow::RunDefaultAction()
{
    // On the welcome area only the search-again button counts; the page checks below apply only to
    // the work area.
    if (FAreas->currentWidget() == FWelcomePage) {
        if (FSearchAgainButton->isHidden())
            return false;
        FSearchAgainButton->click();
        return true;
    }
    QWidget* page = FPages->currentWidget();
    if (page == FReportPage) {
        if (!FReportPage->ImageButtonGenerate->isEnabled())
            return false;
        FReportPage->ImageButtonGenerateClick();
        return true;
    }
    if (page == FTestInstructionPage) {
        if (!FTestInstructionPage->StartButton()->isEnabled())
            return false;
        StartTestClick();
        return true;
    }
    // On the test result page Enter works only while the report button shows.
    if (page == FTestResultPage && !FTestPage->ReportButton()->isHidden()) {
        FTestPage->ReportButton()->click();
        return true;
    }
    return false;
}

void TMainWindow::SearchAgainClick()
{
    if (!FDeviceDialog)
        return;
    // Hidden first; FormShow shows it again if this search also fails.
    FSearchAgainButton->hide();
    FormShow();
}

void TMainWindow::RetranslateKeyboard()
{
    // The & makes the letter after it the button's keyboard shortcut.
    FSearchAgainButton->setText(
        Message(QStringLiteral("StrSearchAgain"), QStringLiteral("&Rechercher à nouveau le compresseur")));
}

QString TMainWindow::HelpText()
{
    QString key;
    if (FAreas->currentWidget() == FWelcomePage) {
        key = QStringLiteral("StrHelpWelcome");
    } else {
        QWidget* page = FPages->currentWidget();
        if (page == FMonitoringPage || page == FWaitPage)
            key = QStringLiteral("StrHelpMonitoring");
        else if (page == FHistoryPage->InstructionPage())
            key = QStringLiteral("StrHelpHistory");
        else if (page == FHistoryPage->ResultPage())
            key = QStringLiteral("StrHistoryResultHelp");
        else if (page == FReportPage)
            key = QStringLiteral("StrHelpReport");
        else if (page == FTestInstructionPage)
            key = QStringLiteral("StrHelpTest");
        else if (page == FTestResultPage)
            key = QStringLiteral("StrHelpTestResult");
        else if (page == FMaintenancePage)
            key = QStringLiteral("StrHelpMaintenance");
    }
    // Translate, not Message: help texts are no status texts to write again.
    const QString page = key.isEmpty() ? QString() : Translate(key);
    const QString keys = Translate(QStringLiteral("StrHelpKeys"));
    // The page's help, a blank line, then the key list; the key list alone when the shown page has
    // no help key or its translation is empty.
    return page.isEmpty() ? keys : page + QStringLiteral("\n\n") + keys;
}

void TMainWindow::ShowHelp()
{
    QString title = Translate(QStringLiteral("StrHelpTitle"));
    // The fallback title when the language file gives no text.
    if (title.isEmpty())
        title = QStringLiteral("Aide");
    QMessageBox box(QMessageBox::Information, windowTitle() + QStringLiteral(" - ") + title, HelpText(),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("boxHelp"));
    box.exec();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // A refused close leaves the window open; the close has to be asked for again.
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

bool TMainWindow::FormCloseQuery()
{
    // A maintenance operation is stopped at its next safe point (never a table
    // half written); the window closes once it has ended.
    if (FMaintenancePage->Busy()) {
        // Only asks the operation to stop. This close is refused, and the rest of the close work
        // is not done yet.
        FMaintenancePage->Stop();
        return false;
    }
    // Set before the test is stopped, so a FormShow still running sees that the window is closing.
    FClosing = true;
    // Shows the busy cursor for the rest of this method, while the test stops and the settings are
    // written.
    const TBusyCursor busy;
    if (FTestPage->Sequence()->TestMode()) {
        FTestPage->Sequence()->StopTest();
        // Stopping the sequence is followed by the same end-of-test handling a finished test gets.
        PumpTestEnded();
    }
    // Lets the device dialog release the Bluetooth peripheral it holds before the window goes.
    if (FDeviceDialog)
        FDeviceDialog->ReleaseBTPeripheral();
    SaveGeometryToSettings();
    return true;
}

void TMainWindow::RestoreGeometryFromSettings()
{
    bool restored = false;
    if (KelmorSettings) {
        const QByteArray saved = QByteArray::fromBase64(
            KelmorSettings->ReadString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"), QString()).toLatin1());
        // An empty or unreadable value counts as not restored, so the window is centred instead.
        restored = !saved.isEmpty() && restoreGeometry(saved);
    }
    // A restored geometry is only clipped to the screen it is on; the default size is also
    // centred.
    FitToScreen(!restored);
}

void TMainWindow::FitToScreen(bool centre)
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window manager's frame, once the window has one.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Before the window has a frame, the outer and inner geometries are the same and every margin
    // is zero.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // For example, a screen with 1366×728 available and margins of 8, 31, 8 and 8 leaves a room
    // 1350×689 at (8, 31). A saved 1400×800 shrinks to that, while 898×681 keeps its size.
    const QRect room = available.marginsRemoved(frame);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    // Never larger than the screen; the design minimum only where it fits.
    setMinimumSize(kMinimumSize.boundedTo(room.size()));
    QRect g = inner;
    // The minimum never exceeds the room, so expanding to it keeps the size within the room and
    // the moves below bring the whole window onto the screen.
    g.setSize(g.size().boundedTo(room.size()).expandedTo(minimumSize()));
    if (centre)
        g.moveCenter(room.center());
    if (g.right() > room.right())
        g.moveRight(room.right());
    if (g.bottom() > room.bottom())
        g.moveBottom(room.bottom());
    if (g.left() < room.left())
        g.moveLeft(room.left());
    if (g.top() < room.top())
        g.moveTop(room.top());
    // The geometry is set only when it changed, which avoids a needless resize and move.
    if (g != inner)
        setGeometry(g);
}

void TMainWindow::SaveGeometryToSettings()
{
    if (!KelmorSettings)
        return;
    try {
        KelmorSettings->WriteString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"),
                                    QString::fromLatin1(saveGeometry().toBase64()));
        KelmorSettings->UpdateFile();
    } catch (const TFileError& e) {
        if (gLog)
            gLog->LogD(QStringLiteral("Position de la fenêtre non enregistrée : ") + QString::fromUtf8(e.what()));
    }
}
