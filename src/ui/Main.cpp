#include "Main.h"

#include "BTConnection.h"
#include "BTPlatform.h"
#include "Clock.h"
#include "ColorPanel.h"
#include "FileIo.h"
#include "FlatGauge.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "KelmorStat.h"
#include "KelmorTest.h"
#include "LanguageBar.h"
#include "Log.h"
#include "Panel.h"
#include "Picture.h"
#include "PressureTrend.h"
#include "PumpLink.h"
#include "ReportPage.h"
#include "RoundGauge.h"
#include "RoundTimer.h"
#include "SendModeInstance.h"
#include "Settings.h"
#include "StateImage.h"
#include "TestPage.h"
#include "UsageStats.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

const QColor kBlue(0x18, 0xA8, 0xC8);
const QColor kGrey(0x62, 0x62, 0x62);
const QColor kLight(0xDE, 0xDE, 0xDE);
const QColor kGreen(0x00, 0xA0, 0x93);
const QColor kOrange(0xF2, 0x9A, 0x52);

constexpr QPoint kWelcomeTarget(560, 250);
constexpr QPoint kWaitTarget(536, 190);

void log(const QString& line)
{
    if (gLog)
        gLog->LogD(line);
}

qreal pixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A header value as a whole number of hours or events, safe for any value the
// frame may carry (NaN and out-of-range values are pinned).
int TruncHeader(long double value)
{
    if (!std::isfinite(double(value)))
        return 0;
    const long double t = std::trunc(value);
    if (t > INT_MAX)
        return INT_MAX;
    if (t < INT_MIN)
        return INT_MIN;
    return int(t);
}

// The mattress pictures of the device header: a mattress of air cells seen from
// the side, full width for the large models and half width for type 4.
QPixmap MattressPicture(bool small)
{
    const qreal ratio = pixelRatio();
    const QSize size = small ? QSize(70, 44) : QSize(130, 44);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int cells = small ? 4 : 8;
    const qreal cellWidth = (size.width() - 8.0) / cells;
    for (int i = 0; i < cells; ++i) {
        const QRectF cell(4 + i * cellWidth, 8, cellWidth - 2, 22);
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(i % 2 ? kBlue : QColor(0x26, 0xDC, 0xF9));
        p.drawRoundedRect(cell, 8, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(2, 32, size.width() - 4, 6), 3, 3);
    return pixmap;
}

// The pump-to-mattress link: a tube with its two connectors.
QPixmap LinkPicture()
{
    const qreal ratio = pixelRatio();
    const QSize size(48, 44);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey, 4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tube;
    tube.moveTo(6, 22);
    tube.cubicTo(18, 6, 30, 38, 42, 22);
    p.drawPath(tube);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(6, 22), 5, 5);
    p.drawEllipse(QPointF(42, 22), 5, 5);
    return pixmap;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold,
                  const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

TImage* MakeImage(QWidget* parent, const QString& name, const QString& resource, bool stretch)
{
    auto* image = new TImage(parent);
    image->setObjectName(name);
    if (!resource.isEmpty())
        image->setPicture(Picture::load(resource, pixelRatio()));
    image->setStretch(stretch);
    image->setProportional(stretch);
    return image;
}

TStateImage* MakeStateImage(QWidget* parent, const QString& name, int index, int side)
{
    auto* image = new TStateImage(parent);
    image->setObjectName(name);
    image->setStretch(true);
    image->setProportional(true);
    image->setFixedSize(side, side);
    image->SetImage(index);
    return image;
}

TImageButton* MakeImageButton(QWidget* parent, const QString& name)
{
    auto* button = new TImageButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A white card with a blue title, holding one area of the monitoring page.
QFrame* MakeCard(QWidget* parent, const QString& titleName, const QString& title, QVBoxLayout*& body)
{
    auto* card = new QFrame(parent);
    card->setObjectName(titleName + QStringLiteral("Card"));
    card->setStyleSheet(QStringLiteral("QFrame#%1Card { background: white; border: 1px solid #DEDEDE; "
                                       "border-radius: 6px; }")
                            .arg(titleName));
    body = new QVBoxLayout(card);
    body->setContentsMargins(12, 8, 12, 10);
    body->setSpacing(6);
    auto* caption = MakeLabel(card, titleName, title, 15, true, kBlue);
    body->addWidget(caption);
    return card;
}

QIcon AppIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("B"));
    return QIcon(pixmap);
}

} // namespace

// ------------------------------------------------------------------ hands

QPoint THandGeometry::StartPoint(const QPoint& target, const QSize& pictureSize, const QSize& limit)
{
    const int maxX = pictureSize.width() - limit.width();
    const int maxY = pictureSize.height() - limit.height();
    QPoint p = target;
    // Bounded: each step moves both coordinates toward their limits.
    while (p.x() < maxX || p.y() < maxY)
        p += QPoint(2, 2);
    return p;
}

void THandGeometry::init(const QSize& pictureSize, const QPoint& target, const QSize& limit)
{
    orgImgSize = pictureSize;
    imgSize = pictureSize;
    orgHotPoint = target;
    hotPoint = target;
    handLimit = limit;
    handStartPos = StartPoint(target, pictureSize, limit);
}

void THandGeometry::resize(const QSize& pictureSize)
{
    if (orgImgSize.isEmpty())
        return;
    imgSize = pictureSize;
    const double sx = double(pictureSize.width()) / orgImgSize.width();
    const double sy = double(pictureSize.height()) / orgImgSize.height();
    hotPoint = QPoint(int(orgHotPoint.x() * sx), int(orgHotPoint.y() * sy));
    handStartPos = StartPoint(hotPoint, pictureSize, handLimit);
}

QPoint THandGeometry::Step(const QPoint& pos) const
{
    const QPoint next = pos - QPoint(2, 2);
    if (next.x() <= hotPoint.x() || next.y() <= hotPoint.y())
        return handStartPos;
    return next;
}

// ------------------------------------------------------------------ creation

TFormMain::TFormMain(bool backgroundMode, QWidget* parent, TBTPlatform* platform)
    : TfBase(parent), FBackgroundMode(backgroundMode)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    OnAskExportFileName = [this]() { return QFileDialog::getSaveFileName(this, QStringLiteral("Export")); };
    OnMessage = [this](bool error, const QString& text) {
        if (error)
            QMessageBox::critical(this, windowTitle(), text);
        else
            QMessageBox::warning(this, windowTitle(), text);
    };
    FConnection = new TBTConnection(FKelmor, platform ? *platform : BTPlatform(), this);
    BuildWindow();
    BindTestPage();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // The engine's workers write through the link: stop them before it goes.
    FConnection->setKelmorTest(nullptr);
    delete FTestPage;
    FTestPage = nullptr;
}

TPumpLink* TFormMain::BTClient() const
{
    return FConnection->BTClient();
}

void TFormMain::FormCreate()
{
    setLanguageFile(QStringLiteral("main.ini"));
    TfBase::FormCreate();
    InitForm();
    setViewLanguageBar(!FBackgroundMode);
    setWindowTitle(QStringLiteral("Brevion® Connect -") + ApplicationVersion(QStringLiteral("short")));

    FConnection->setModeTest(false);

    TPumpLink* link = FConnection->BTClient();
    connect(link, &TPumpLink::connected, this, [this]() {
        SetStatusLink(Message(QStringLiteral("StrStatusConnected"), QStringLiteral("Compresseur %1 connecté"))
                          .arg(FConnectedName),
                      true);
        SetStatusActivity(
            Message(QStringLiteral("StrStatusWaitingData"), QStringLiteral("En attente des données du compresseur")));
    });
    connect(link, &TPumpLink::errorOccurred, this, [this](const QString& message) {
        log(QStringLiteral("Connexion impossible : ") + message);
        SetStatusLink(Message(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
    });
    connect(link, &TPumpLink::disconnected, this, [this]() {
        SetStatusLink(Message(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
    });

    if (FBackgroundMode) {
        FSendMode->Start();
    } else {
        ColorPanel1->setBorderColor(kBlue);
        ColorPanel1->setColor(kLight);
        FLastMonitorTimerValue = -1;
        FDownloading = false;
        FDownloaded = false;
        FHistoryList.clear();
        FLastAlarm = 0;
    }

    const QSize welcome = imgMain->Picture().deviceIndependentSize().toSize();
    const QSize wait = imgMonitoringWait->Picture().deviceIndependentSize().toSize();
    const QSize hand = imgHand2->Picture().deviceIndependentSize().toSize();
    FWelcomeHand.init(welcome.isEmpty() ? QSize(890, 624) : welcome, kWelcomeTarget, QSize(0, 0));
    FWaitHand.init(wait.isEmpty() ? QSize(890, 450) : wait, kWaitTarget, hand);
    imgHand->move(FWelcomeHand.handStartPos);
    imgHand2->move(FWaitHand.handStartPos);

    connect(this, &TfBase::languageChanged, this, [this]() {
        setWindowTitle(QStringLiteral("Brevion® Connect -") + ApplicationVersion(QStringLiteral("short")));
        PressureTrend->setLegend(findChild<QLabel*>(QStringLiteral("lblTitleConsigne"))->text(),
                                 findChild<QLabel*>(QStringLiteral("lblTitleMesure"))->text());
        PlaceHands();
    });
    PressureTrend->setLegend(findChild<QLabel*>(QStringLiteral("lblTitleConsigne"))->text(),
                             findChild<QLabel*>(QStringLiteral("lblTitleMesure"))->text());

    resize(898, 681);
    if (!FBackgroundMode)
        RestoreGeometryFromSettings();
    SetStatusLink(Message(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")), false);
    SetStatusActivity(QString());
}

void TFormMain::BuildWindow()
{
    setMinimumSize(710, 567);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF7));
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar());

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);

    // Welcome page: the picture and its hand.
    tsWelcome = new QWidget(PageControl1);
    tsWelcome->setObjectName(QStringLiteral("tsWelcome"));
    auto* welcomeLayout = new QVBoxLayout(tsWelcome);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);
    imgMain = MakeImage(tsWelcome, QStringLiteral("imgMain"), QStringLiteral(":/pages/welcome.svg"), true);
    welcomeLayout->addWidget(imgMain);
    imgHand = MakeImage(imgMain, QStringLiteral("imgHand"), QStringLiteral(":/hand.svg"), false);
    imgHand->setFixedSize(96, 96);
    imgHand->setAttribute(Qt::WA_TransparentForMouseEvents);
    PageControl1->addWidget(tsWelcome);

    // Working area: device header, section buttons, inner pages.
    tsMonitor = new QWidget(PageControl1);
    tsMonitor->setObjectName(QStringLiteral("tsMonitor"));
    auto* monitorLayout = new QVBoxLayout(tsMonitor);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    monitorLayout->setSpacing(0);
    monitorLayout->addWidget(BuildHeader());

    auto* buttonBar = new QWidget(tsMonitor);
    buttonBar->setObjectName(QStringLiteral("pnlSections"));
    buttonBar->setFixedHeight(46);
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: #18A8C8; color: #26DCF9; border: none; font: bold 16px; text-align: center; }"
        "QPushButton:checked { background: #DEDEDE; color: #626262; }"
        "QPushButton:hover:!checked { background: #1FB6D6; }");
    btnMonitoring = new QPushButton(QStringLiteral("    MONITORING"), buttonBar);
    btnMonitoring->setObjectName(QStringLiteral("btnMonitoring"));
    btnHistoric = new QPushButton(QStringLiteral("    HISTORIQUE"), buttonBar);
    btnHistoric->setObjectName(QStringLiteral("btnHistoric"));
    int tag = 0;
    for (QPushButton* button : {btnMonitoring, btnHistoric}) {
        button->setProperty("Tag", tag++);
        button->setCheckable(true);
        button->setStyleSheet(buttonStyle);
        button->setIconSize(QSize(28, 28));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, button]() { btnMonitoringClick(button); });
    }
    SetSectionPicture(btnMonitoring, true);
    SetSectionPicture(btnHistoric, false);
    // The report page's section: checked while that page shows, whoever showed it.
    btnReport = new QPushButton(QStringLiteral("RAPPORT"), buttonBar);
    btnReport->setObjectName(QStringLiteral("btnReport"));
    btnReport->setCheckable(true);
    btnReport->setStyleSheet(buttonStyle);
    btnReport->setCursor(Qt::PointingHandCursor);
    btnReport->setFocusPolicy(Qt::NoFocus);
    connect(btnReport, &QPushButton::clicked, this, &TFormMain::btnReportClick);
    monitorLayout->addWidget(buttonBar);

    cxPageControl1 = new QStackedWidget(tsMonitor);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    tsMonitoring = BuildMonitoringPage();
    cxPageControl1->addWidget(tsMonitoring);

    FReportPage = new TReportPage(cxPageControl1);
    tsReport = FReportPage;
    FReportPage->OnReferences = [this]() {
        return TReportReferences{lblKelmorRef->text(), lblKelmorSN->text(), lblMastressRef->text(),
                                 lblMastressSN->text()};
    };
    connect(FReportPage, &TReportPage::historicRefreshRequested, this, [this]() { btnMonitoringClick(btnHistoric); });
    connect(FReportPage, &TReportPage::testRefreshRequested, this, [this]() { ShowMonitorPage(tsTest); });
    cxPageControl1->addWidget(tsReport);

    tsTest = BuildTestPage();
    cxPageControl1->addWidget(tsTest);
    tsHistoric = BuildHistoricPage();
    cxPageControl1->addWidget(tsHistoric);
    tsHistoricResult = BuildHistoricResultPage();
    cxPageControl1->addWidget(tsHistoricResult);
    tsMonitoringWait = BuildWaitPage();
    cxPageControl1->addWidget(tsMonitoringWait);

    tsTestResult = new QWidget(cxPageControl1);
    tsTestResult->setObjectName(QStringLiteral("tsTestResult"));
    FTestPage = new TTestPage(tsTestResult, FConnection->BTClient(), this);
    cxPageControl1->addWidget(tsTestResult);
    cxPageControl1->setCurrentWidget(tsMonitoring);
    monitorLayout->addWidget(cxPageControl1, 1);
    PageControl1->addWidget(tsMonitor);
    PageControl1->setCurrentWidget(tsWelcome);

    // Status line.
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("pnlStatus"));
    status->setFixedHeight(26);
    status->setAutoFillBackground(true);
    QPalette statusPal = status->palette();
    statusPal.setColor(QPalette::Window, kLight);
    status->setPalette(statusPal);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(10, 0, 10, 0);
    lblStatusLink = MakeLabel(status, QStringLiteral("lblStatusLink"), QString(), 12, true, kGrey);
    lblStatusActivity = MakeLabel(status, QStringLiteral("lblStatusActivity"), QString(), 12, false, kGrey);
    statusLayout->addWidget(lblStatusLink);
    statusLayout->addStretch(1);
    statusLayout->addWidget(lblStatusActivity);
    root->addWidget(status);

    // Timers, all stopped.
    const auto makeTimer = [this](const QString& name, int64_t virtualMs) {
        auto* timer = new QTimer(this);
        timer->setObjectName(name);
        timer->setInterval(TClock::realInterval(virtualMs));
        return timer;
    };
    Timer1 = makeTimer(QStringLiteral("Timer1"), 15);
    HandTimer = makeTimer(QStringLiteral("HandTimer"), 15);
    MonitorTimer = makeTimer(QStringLiteral("MonitorTimer"), 1000);
    connect(Timer1, &QTimer::timeout, this, [this]() { Timer1Timer(Timer1); });
    connect(HandTimer, &QTimer::timeout, this, [this]() { Timer1Timer(HandTimer); });
    connect(MonitorTimer, &QTimer::timeout, this, &TFormMain::MonitorTimerTimer);
    connect(PageControl1, &QStackedWidget::currentChanged, this, &TFormMain::cxPageControl1Change);
    connect(cxPageControl1, &QStackedWidget::currentChanged, this, &TFormMain::cxPageControl1Change);
    connect(cxPageControl1, &QStackedWidget::currentChanged, this,
            [this]() { btnReport->setChecked(cxPageControl1->currentWidget() == tsReport); });
    connect(cxPageControl2, &QStackedWidget::currentChanged, this, &TFormMain::cxPageControl1Change);

    // The deferred sending: its timer (started only in the background instance),
    // notification-area icon and "Quitter" menu. When it finishes (at once, or
    // after the pass in progress) the program ends.
    FSendMode = new TSendModeInstance(this);
    SendTimer = FSendMode->SendTimer;
    TrayIcon1 = FSendMode->TrayIcon1;
    PopupMenu1 = FSendMode->PopupMenu1;
    connect(FSendMode, &TSendModeInstance::finished, this, [this]() {
        close();
        QCoreApplication::quit();
    });
}

QWidget* TFormMain::BuildTitleBar()
{
    auto* bar = new TPanel(this);
    bar->setObjectName(QStringLiteral("pnlTitle"));
    bar->setColor(kGrey);
    bar->setFixedHeight(47);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 0, 12, 0);
    auto* logo = MakeImage(bar, QStringLiteral("imgLogo"), QStringLiteral(":/logo.svg"), false);
    logo->setFixedSize(250, 36);
    layout->addWidget(logo);
    layout->addStretch(1);
    if (LanguageBar()) {
        LanguageBar()->setParent(bar);
        layout->addWidget(LanguageBar());
    }
    auto* caption = MakeImage(bar, QStringLiteral("imgCaption"), QString(), false);
    caption->setFixedSize(260, 36);
    layout->addWidget(caption);
    return bar;
}

QWidget* TFormMain::BuildHeader()
{
    ColorPanel1 = new TColorPanel(tsMonitor);
    ColorPanel1->setObjectName(QStringLiteral("ColorPanel1"));
    ColorPanel1->setBorderWidth(5);
    ColorPanel1->setFixedHeight(118);
    auto* layout = new QHBoxLayout(ColorPanel1);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(14);

    const auto pair = [this](QGridLayout* grid, int row, QLabel*& caption, const QString& captionName,
                             const QString& captionText, QLabel*& value, const QString& valueName,
                             const QString& valueText) {
        caption = MakeLabel(ColorPanel1, captionName, captionText, 13, true, kGrey);
        value = MakeLabel(ColorPanel1, valueName, valueText, 20, true, kBlue);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto* pump = new QGridLayout;
    pump->setHorizontalSpacing(10);
    pair(pump, 0, lblRefPump, QStringLiteral("lblRefPump"), QStringLiteral("REF"), lblKelmorRef,
         QStringLiteral("lblKelmorRef"), QStringLiteral("VKLM6/POMPE/AUTO"));
    pair(pump, 1, lblSNPump, QStringLiteral("lblSNPump"), QStringLiteral("SN"), lblKelmorSN,
         QStringLiteral("lblKelmorSN"), QStringLiteral("-"));
    layout->addLayout(pump);

    imgLinkCom = new TImage(ColorPanel1);
    imgLinkCom->setObjectName(QStringLiteral("imgLinkCom"));
    imgLinkCom->setPicture(LinkPicture());
    imgLinkCom->setFixedSize(48, 44);
    layout->addWidget(imgLinkCom);
    imgMastress = new TImage(ColorPanel1);
    imgMastress->setObjectName(QStringLiteral("imgMastress"));
    imgMastress->setPicture(MattressPicture(false));
    imgMastress->setFixedSize(130, 44);
    layout->addWidget(imgMastress);
    imgMastressSmall = new TImage(ColorPanel1);
    imgMastressSmall->setObjectName(QStringLiteral("imgMastressSmall"));
    imgMastressSmall->setPicture(MattressPicture(true));
    imgMastressSmall->setFixedSize(70, 44);
    imgMastressSmall->hide();
    layout->addWidget(imgMastressSmall);

    auto* mattress = new QGridLayout;
    mattress->setHorizontalSpacing(10);
    pair(mattress, 0, lblRefMastress, QStringLiteral("lblRefMastress"), QStringLiteral("REF"), lblMastressRef,
         QStringLiteral("lblMastressRef"), QStringLiteral("-"));
    pair(mattress, 1, lblSNMastress, QStringLiteral("lblSNMastress"), QStringLiteral("SN"), lblMastressSN,
         QStringLiteral("lblMastressSN"), QStringLiteral("-"));
    layout->addLayout(mattress);
    layout->addStretch(1);

    RoundTimer1 = new TRoundTimer(ColorPanel1);
    RoundTimer1->setObjectName(QStringLiteral("RoundTimer1"));
    RoundTimer1->setMax(300);
    RoundTimer1->setBorderColor(kGreen);
    RoundTimer1->setInnerCircleColor(Qt::white);
    RoundTimer1->setTickColor(Qt::red);
    RoundTimer1->setBorderWidth(3);
    RoundTimer1->setInnerCircle(92);
    RoundTimer1->setTextSize(50);
    RoundTimer1->setPosition(0);
    RoundTimer1->setFixedSize(98, 98);
    layout->addWidget(RoundTimer1);
    return ColorPanel1;
}

QWidget* TFormMain::BuildMonitoringPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsMonitoring"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    layout->addLayout(cards, 1);

    // Mode and alarm.
    QVBoxLayout* body = nullptr;
    QFrame* left = MakeCard(page, QStringLiteral("lblTitleMode"), QStringLiteral("Mode"), body);
    const auto modeRow = [&](TStateImage*& icon, const QString& iconName, const QString& pictureName,
                             const QString& resource) {
        auto* row = new QHBoxLayout;
        icon = MakeStateImage(left, iconName, 0, 34);
        auto* name = MakeImage(left, pictureName, resource, true);
        name->setFixedSize(120, 34);
        row->addWidget(icon);
        row->addWidget(name);
        row->addStretch(1);
        body->addLayout(row);
    };
    const QString lang = LanguageRoot() + QStringLiteral("fr/");
    modeRow(imgDynamic, QStringLiteral("imgDynamic"), QStringLiteral("imgDynamicName"),
            lang + QStringLiteral("mode_dynamic.svg"));
    modeRow(imgCare, QStringLiteral("imgCare"), QStringLiteral("imgCareName"), lang + QStringLiteral("mode_care.svg"));
    modeRow(imgStatic, QStringLiteral("imgStatic"), QStringLiteral("imgStaticName"),
            lang + QStringLiteral("mode_static.svg"));
    body->addSpacing(6);
    body->addWidget(MakeLabel(left, QStringLiteral("lblTitleAlarm"), QStringLiteral("Alarme"), 15, true, kBlue));
    auto* alarmRow = new QHBoxLayout;
    pnlAlarm = new TPanel(left);
    pnlAlarm->setObjectName(QStringLiteral("pnlAlarm"));
    pnlAlarm->setColor(kBlue);
    pnlAlarm->setFontColor(Qt::white);
    QFont alarmFont = pnlAlarm->font();
    alarmFont.setPixelSize(31);
    alarmFont.setBold(true);
    pnlAlarm->setFont(alarmFont);
    pnlAlarm->setCaption(QStringLiteral("0"));
    pnlAlarm->setFixedSize(52, 52);
    pnlAlarmType = new TPanel(left);
    pnlAlarmType->setObjectName(QStringLiteral("pnlAlarmType"));
    pnlAlarmType->setColor(Qt::white);
    pnlAlarmType->setFontColor(kGrey);
    QFont typeFont = pnlAlarmType->font();
    typeFont.setPixelSize(14);
    typeFont.setBold(true);
    pnlAlarmType->setFont(typeFont);
    pnlAlarmType->setCaption(QStringLiteral("Aucune"));
    pnlAlarmType->setMinimumSize(120, 52);
    alarmRow->addWidget(pnlAlarm);
    alarmRow->addWidget(pnlAlarmType, 1);
    body->addLayout(alarmRow);
    body->addStretch(1);
    cards->addWidget(left, 3);

    // Regulation: two bar gauges and the angle dial.
    QFrame* centre = MakeCard(page, QStringLiteral("lblTitleRegulation"), QStringLiteral("Régulation"), body);
    auto* gauges = new QHBoxLayout;
    const auto gaugeColumn = [&](TFlatGauge*& gauge, const QString& name, const QString& titleName,
                                 const QString& title, const QColor& border) {
        auto* column = new QVBoxLayout;
        column->addWidget(MakeLabel(centre, titleName, title, 12, true, kGrey), 0, Qt::AlignHCenter);
        column->addWidget(MakeLabel(centre, name + QStringLiteral("Unit"), QStringLiteral("mBar"), 11, false, kGrey), 0,
                          Qt::AlignHCenter);
        gauge = new TFlatGauge(centre);
        gauge->setObjectName(name);
        gauge->setBorderColor(border);
        gauge->setBorderWidth(3);
        gauge->setPosition(0);
        gauge->setMinimumSize(46, 110);
        gauge->setMaximumWidth(56);
        column->addWidget(gauge, 1, Qt::AlignHCenter);
        gauges->addLayout(column);
    };
    gaugeColumn(ConsigneGauge, QStringLiteral("ConsigneGauge"), QStringLiteral("lblTitleConsigne"),
                QStringLiteral("Consigne"), kGreen);
    gaugeColumn(MesureGauge, QStringLiteral("MesureGauge"), QStringLiteral("lblTitleMesure"), QStringLiteral("Mesure"),
                kOrange);
    auto* angleColumn = new QVBoxLayout;
    angleColumn->addWidget(MakeLabel(centre, QStringLiteral("lblTitleAngle"), QStringLiteral("Angle"), 12, true, kGrey),
                           0, Qt::AlignHCenter);
    Panel25 = new QWidget(centre);
    Panel25->setObjectName(QStringLiteral("Panel25"));
    Panel25->setMinimumSize(150, 110);
    Panel25->installEventFilter(this);
    AngleGauge = new TRoundGauge(Panel25);
    AngleGauge->setObjectName(QStringLiteral("AngleGauge"));
    AngleGauge->setBorderColor(kGreen);
    AngleGauge->setInnerCircleColor(kGrey);
    AngleGauge->setOuterCircleColor(kBlue);
    AngleGauge->setTickColor(Qt::white);
    AngleGauge->setBorderWidth(3);
    AngleGauge->setOuterCircle(45);
    AngleGauge->setInnerCircle(100);
    AngleGauge->setText(QStringLiteral("0°"));
    AngleGauge->setTextSize(50);
    AngleGauge->setPosition(0);
    angleColumn->addWidget(Panel25, 1);
    gauges->addLayout(angleColumn, 1);
    body->addLayout(gauges, 1);
    cards->addWidget(centre, 4);

    // Components: pump, distributor, position, cells.
    QFrame* right = MakeCard(page, QStringLiteral("lblTitleComponents"), QStringLiteral("Composants"), body);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const auto component = [&](int row, int col, const QString& titleName, const QString& title,
                               const QList<QWidget*>& widgets) {
        auto* box = new QVBoxLayout;
        auto* pictures = new QHBoxLayout;
        pictures->setSpacing(2);
        for (QWidget* w : widgets)
            pictures->addWidget(w);
        pictures->addStretch(1);
        box->addLayout(pictures);
        box->addWidget(MakeLabel(right, titleName, title, 12, true, kGrey));
        grid->addLayout(box, row, col);
    };
    imgPump = MakeStateImage(right, QStringLiteral("imgPump"), 0, 44);
    imgDistributeur = MakeStateImage(right, QStringLiteral("imgDistributeur"), 0, 44);
    imgPositionState = MakeStateImage(right, QStringLiteral("imgPositionState"), 8, 44);
    imgPosition = MakeStateImage(right, QStringLiteral("imgPosition"), 9, 44);
    lblA = MakeLabel(right, QStringLiteral("lblA"), QStringLiteral("A"), 14, true, kBlue);
    lblB = MakeLabel(right, QStringLiteral("lblB"), QStringLiteral("B"), 14, true, kBlue);
    lblA->hide();
    lblB->hide();
    imgCelluleState = MakeStateImage(right, QStringLiteral("imgCelluleState"), 8, 44);
    imgCellule = MakeStateImage(right, QStringLiteral("imgCellule"), 9, 44);
    component(0, 0, QStringLiteral("lblTitlePump"), QStringLiteral("Pompe"), {imgPump});
    component(0, 1, QStringLiteral("lblTitleDistributor"), QStringLiteral("Distributeur"), {imgDistributeur});
    component(1, 0, QStringLiteral("lblTitlePosition"), QStringLiteral("Position"),
              {imgPositionState, lblA, imgPosition, lblB});
    component(1, 1, QStringLiteral("lblTitleCells"), QStringLiteral("Cellules"), {imgCelluleState, imgCellule});
    body->addLayout(grid);
    body->addStretch(1);
    cards->addWidget(right, 4);

    PressureTrend = new TPressureTrend(page);
    PressureTrend->setObjectName(QStringLiteral("PressureTrend"));
    PressureTrend->setMinimumHeight(96);
    PressureTrend->setMaximumHeight(130);
    layout->addWidget(PressureTrend);
    return page;
}

QWidget* TFormMain::BuildHistoricPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsHistoric"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 12, 24, 24);
    imgHistoric = MakeImage(page, QStringLiteral("imgHistoric"), QStringLiteral(":/pages/historic.svg"), true);
    layout->addWidget(imgHistoric, 1);
    layout->addStretch(0);
    lblWaitHistoric = new QLabel(QStringLiteral("Veuillez patienter, téléchargement de l'historique en cours"), page);
    lblWaitHistoric->setObjectName(QStringLiteral("lblWaitHistoric"));
    lblWaitHistoric->setAlignment(Qt::AlignCenter);
    QFont waitFont(QStringLiteral("Arial Black"));
    waitFont.setPixelSize(16);
    waitFont.setBold(true);
    lblWaitHistoric->setFont(waitFont);
    lblWaitHistoric->setStyleSheet(QStringLiteral("color: #18A8C8;"));
    lblWaitHistoric->hide();
    layout->addWidget(lblWaitHistoric);
    pbHistoric = new QProgressBar(page);
    pbHistoric->setObjectName(QStringLiteral("pbHistoric"));
    pbHistoric->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #DEDEDE; border-radius: 4px; "
                                             "background: white; height: 22px; text-align: center; color: #626262; }"
                                             "QProgressBar::chunk { background: #18A8C8; border-radius: 3px; }"));
    pbHistoric->hide();
    layout->addWidget(pbHistoric);
    return page;
}

QWidget* TFormMain::BuildHistoricResultPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsHistoricResult"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* band = new QFrame(page);
    band->setObjectName(QStringLiteral("pnlHistoricBand"));
    band->setStyleSheet(QStringLiteral("QFrame#pnlHistoricBand { background: white; border: 1px solid #DEDEDE; "
                                       "border-radius: 6px; }"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(14, 8, 14, 8);
    bandLayout->setSpacing(18);
    const auto duration = [&](QLabel*& value, const QString& valueName, const QString& captionName,
                              const QString& caption) {
        auto* box = new QVBoxLayout;
        auto* title = MakeLabel(band, captionName, caption, 12, true, kBlue);
        title->setWordWrap(true);
        box->addWidget(title);
        value = new QLabel(QStringLiteral("43 h"), band);
        value->setObjectName(valueName);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(23);
        f.setBold(true);
        value->setFont(f);
        value->setStyleSheet(QStringLiteral("color: #626262;"));
        box->addWidget(value);
        bandLayout->addLayout(box, 1);
    };
    duration(lblDureeTotalDeFonctionnement, QStringLiteral("lblDureeTotalDeFonctionnement"),
             QStringLiteral("lblCaptionTotalTime"), QStringLiteral("Durée totale de fonctionnement"));
    duration(lblDureeDepuisMaintenance, QStringLiteral("lblDureeDepuisMaintenance"),
             QStringLiteral("lblCaptionSinceMaintenance"), QStringLiteral("Durée depuis maintenance"));
    duration(lblTimeSinceReset, QStringLiteral("lblTimeSinceReset"), QStringLiteral("lblCaptionSinceReset"),
             QStringLiteral("Durée depuis reset"));
    const auto button = [&](TImageButton*& b, const QString& name, const QString& captionName, const QString& caption) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        b = MakeImageButton(band, name);
        b->setFixedSize(56, 56);
        box->addWidget(b, 0, Qt::AlignHCenter);
        box->addWidget(MakeLabel(band, captionName, caption, 11, true, kGrey), 0, Qt::AlignHCenter);
        bandLayout->addLayout(box);
    };
    button(ImageButton2, QStringLiteral("ImageButton2"), QStringLiteral("lblCaptionRefresh"),
           QStringLiteral("Actualiser"));
    button(ImgButtonHistoricExport, QStringLiteral("ImgButtonHistoricExport"), QStringLiteral("lblCaptionExport"),
           QStringLiteral("Export"));
    button(ImgButtonHistoricReset, QStringLiteral("ImgButtonHistoricReset"), QStringLiteral("lblCaptionReset"),
           QStringLiteral("Reset"));
    ImageButton2->setToolTip(QStringLiteral("Relance le téléchargement de l'historique"));
    connect(ImageButton2, &TImage::clicked, this, &TFormMain::ImageButton2Click);
    connect(ImgButtonHistoricExport, &TImage::clicked, this, [this]() { ImgButtonHistoricExportClick(); });
    layout->addWidget(band);

    FHistoryModel = new THistoryModel(this);
    vst = new QTreeView(page);
    vst->setObjectName(QStringLiteral("vst"));
    vst->setModel(FHistoryModel);
    vst->setRootIsDecorated(false);
    vst->setUniformRowHeights(true);
    vst->setAlternatingRowColors(true);
    vst->setSelectionBehavior(QAbstractItemView::SelectRows);
    vst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vst->setStyleSheet(
        QStringLiteral("QTreeView { border: 1px solid #DEDEDE; alternate-background-color: #F4F9FB; color: #404040; }"
                       "QHeaderView::section { background: #626262; color: white; font-weight: bold; border: none; "
                       "border-right: 1px solid #7A7A7A; padding-left: 6px; }"));
    QHeaderView* header = vst->header();
    header->setFixedHeight(25);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(THistoryModel::ColAlarm, QHeaderView::Stretch);
    const int widths[] = {60, 150, 394, 180, 80, 80};
    for (int c = 0; c < THistoryModel::ColumnCount; ++c)
        header->resizeSection(c, widths[c]);
    layout->addWidget(vst, 1);
    return page;
}

QWidget* TFormMain::BuildTestPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTest"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    cxPageControl2 = new QStackedWidget(page);
    cxPageControl2->setObjectName(QStringLiteral("cxPageControl2"));
    tsTestTest = new QWidget(cxPageControl2);
    tsTestTest->setObjectName(QStringLiteral("tsTestTest"));
    auto* testLayout = new QVBoxLayout(tsTestTest);
    testLayout->addWidget(MakeImage(tsTestTest, QStringLiteral("imgTestInstruction"),
                                    QStringLiteral(":/pages/test_instruction.svg"), true),
                          1);
    Panel6 = new QWidget(tsTestTest);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(64);
    Panel6->installEventFilter(this);
    ImageButtonStartTest = MakeImageButton(Panel6, QStringLiteral("ImageButtonStartTest"));
    ImageButtonStartTest->setFixedSize(220, 52);
    testLayout->addWidget(Panel6);
    cxPageControl2->addWidget(tsTestTest);
    layout->addWidget(cxPageControl2);
    return page;
}

QWidget* TFormMain::BuildWaitPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsMonitoringWait"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    imgMonitoringWait =
        MakeImage(page, QStringLiteral("imgMonitoringWait"), QStringLiteral(":/pages/monitoring_wait.svg"), true);
    layout->addWidget(imgMonitoringWait);
    imgHand2 = MakeImage(imgMonitoringWait, QStringLiteral("imgHand2"), QStringLiteral(":/hand.svg"), false);
    imgHand2->setFixedSize(96, 96);
    imgHand2->setAttribute(Qt::WA_TransparentForMouseEvents);
    return page;
}

// ------------------------------------------------------------------ shell

void TFormMain::showEvent(QShowEvent* event)
{
    TfBase::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The dialogs run modally once the window is on the screen.
    QMetaObject::invokeMethod(this, &TFormMain::FormShow, Qt::QueuedConnection);
}

void TFormMain::FormShow()
{
    if (FBackgroundMode)
        return;
    if (FDeviceDialog) {
        SetStatusActivity(Message(QStringLiteral("StrStatusSearching"), QStringLiteral("Recherche du compresseur...")));
        ShowDeviceDialogs();
        SetStatusActivity(QString());
        if (FClosing)
            return;
    }
    FLastMode = -1;
    const QString name = KelmorSettings ? KelmorSettings->getDefaultName() : QString();
    if (!name.isEmpty() && TKelmor::IsSerialOk(name)) {
        InitKelmor();
        if (BTClient()->state() != TPumpLink::State::Disconnected)
            BTClient()->disconnectFromPump();
        ConnectToBT();
    } else {
        PageControl1->setCurrentWidget(tsWelcome);
        Timer1->start();
    }
}

void TFormMain::ShowDeviceDialogs()
{
    FDeviceDialog->setAutomaticMode(true);
    if (FDeviceDialog->execModal()) {
        PageControl1->setCurrentWidget(tsWelcome);
        Timer1->start();
        return;
    }
    if (FDeviceDialog->Ferr() != 0) {
        FClosing = true; // the dialog has told the technician and asked the program to end
        return;
    }
    FDeviceDialog->setAutomaticMode(true);
    if (FDeviceDialog->execModal()) {
        PageControl1->setCurrentWidget(tsWelcome);
        Timer1->start();
        return;
    }
    if (FDeviceDialog->Ferr() == 0)
        ShowMessage(true, Message(QStringLiteral("StrNoDeviceFound"),
                                  QStringLiteral("Aucun compresseur autorisé n'a été trouvé.")));
    FClosing = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFormMain::InitKelmor()
{
    FKelmor.OnMonitorTrameReceived = [this](const TMonitorTrame& t) { OnMonitorTrameReceived(t); };
    FKelmor.OnHistoryHeaderReceived = [this](const THistoryHeader& h) { OnHistoryHeaderReceive(h); };
    FKelmor.OnHistoryTrameReceived = [this](const THistoryTrame& t) { OnHistoryTrameReceive(t); };
}

void TFormMain::ConnectToBT()
{
    FConnectedName = KelmorSettings ? KelmorSettings->getDefaultName() : QString();
    SetStatusLink(Message(QStringLiteral("StrStatusConnecting"), QStringLiteral("Connexion au compresseur %1..."))
                      .arg(FConnectedName),
                  false);
    if (!FConnection->ConnectToBT(FDeviceDialog ? FDeviceDialog->Radio() : nullptr))
        SetStatusLink(Message(QStringLiteral("StrStatusDisconnected"), QStringLiteral("Compresseur non connecté")),
                      false);
}

void TFormMain::BTClientData(const QByteArray& bytes)
{
    FConnection->BTClientData(bytes);
}

void TFormMain::ImageButtonStartTestClick()
{
    TTestSequence* sequence = FTestPage->Sequence();
    if (FDownloading || FConnection->ModeTest() || sequence->ModeTest())
        return;
    // The sequence watches the link during the test; the window's own watch
    // would only log the drop a second time.
    FConnection->UnbindDisconnect();
    sequence->Start();
    FConnection->setKelmorTest(sequence->Engine());
    FConnection->setModeTest(sequence->ModeTest());
}

void TFormMain::BindTestPage()
{
    TTestSequence* sequence = FTestPage->Sequence();
    sequence->ConnectToBT = [this]() { ConnectToBT(); };
    connect(ImageButtonStartTest, &TImage::clicked, this, [this]() { ImageButtonStartTestClick(); });
    FTestPage->OnText = [this](const QString& key, const QString& french) { return Message(key, french); };
    FTestPage->OnShowResultPage = [this]() { ShowMonitorPage(tsTestResult); };
    FTestPage->OnMessageKey = [this](const QString& key) { ShowMessage(true, Message(key, key)); };
    FTestPage->OnPlainMessage = [this](const QString& text) { ShowMessage(true, text); };
    FTestPage->OnStartEnabled = [this](bool enabled) {
        ImageButtonStartTest->setEnabled(enabled);
        ImageButtonStartTest->setToolTip(
            enabled ? QString()
                    : Message(QStringLiteral("StrTestRunningTip"), QStringLiteral("Un test est en cours.")));
    };
    FTestPage->OnSaved = [this](const QString& fileName) {
        TKelmorReport& report = FReportPage->EnsureReport();
        report.SetTestFilename(fileName);
        if (report.TestFromReport) {
            report.TestFromReport = false;
            ShowMonitorPage(tsReport);
            btnReport->setChecked(true);
        }
    };
    FTestPage->OnFinished = [this](TTestOutcome outcome) {
        FConnection->setModeTest(false);
        FConnection->setKelmorTest(nullptr);
        // After an abort the button stays disabled until a section button is used.
        const QString aborted =
            Message(QStringLiteral("StrTestAbortedTip"),
                    QStringLiteral("Test interrompu : choisissez Monitoring ou Historique pour en lancer un nouveau."));
        if (!ImageButtonStartTest->isEnabled())
            ImageButtonStartTest->setToolTip(outcome == TTestOutcome::Completed ? QString() : aborted);
    };
}

void TFormMain::cxPageControl1Change()
{
    const bool welcome = PageControl1->currentWidget() == tsWelcome;
    if (welcome && !Timer1->isActive())
        Timer1->start();
    else if (!welcome)
        Timer1->stop();
}

void TFormMain::Timer1Timer(QTimer* timer)
{
    const bool welcome = timer == Timer1;
    THandGeometry& geometry = welcome ? FWelcomeHand : FWaitHand;
    TImage* hand = welcome ? imgHand : imgHand2;
    const QRect picture = PictureRect(welcome ? imgMain : imgMonitoringWait);
    // A page laid out since the last tick (shown for the first time, or the
    // window resized meanwhile): start again from the new geometry.
    if (picture.size() != geometry.imgSize) {
        geometry.resize(picture.size());
        hand->move(picture.topLeft() + geometry.handStartPos);
        return;
    }
    hand->move(picture.topLeft() + geometry.Step(hand->pos() - picture.topLeft()));
}

QRect TFormMain::PictureRect(const TImage* image) const
{
    const QSize picture = image->Picture().deviceIndependentSize().toSize();
    if (picture.isEmpty() || image->width() <= 0 || image->height() <= 0)
        return QRect(QPoint(0, 0), picture);
    const QSize scaled = picture.scaled(image->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((image->width() - scaled.width()) / 2, (image->height() - scaled.height()) / 2), scaled);
}

void TFormMain::PlaceHands()
{
    const QRect welcome = PictureRect(imgMain);
    FWelcomeHand.resize(welcome.size());
    imgHand->move(welcome.topLeft() + FWelcomeHand.handStartPos);
    const QRect wait = PictureRect(imgMonitoringWait);
    FWaitHand.resize(wait.size());
    imgHand2->move(wait.topLeft() + FWaitHand.handStartPos);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    TfBase::resizeEvent(event);
    FormResize();
}

void TFormMain::FormResize()
{
    const int half = width() / 2;
    btnMonitoring->setGeometry(0, 0, half, 46);
    // The report section takes the last third of the history half.
    const int report = (width() - half) / 3;
    btnHistoric->setGeometry(half, 0, width() - half - report, 46);
    btnReport->setGeometry(width() - report, 0, report, 46);
    // The pages get their final sizes once the layouts ran.
    QMetaObject::invokeMethod(this, &TFormMain::PlaceHands, Qt::QueuedConnection);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == Panel25)
            Panel25Resize();
        else if (watched == Panel6)
            Panel6Resize();
    }
    return TfBase::eventFilter(watched, event);
}

void TFormMain::Panel6Resize()
{
    ImageButtonStartTest->move((Panel6->width() - ImageButtonStartTest->width()) / 2,
                               (Panel6->height() - ImageButtonStartTest->height()) / 2);
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Escape; the main window does not.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TfBase::keyPressEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

bool TFormMain::FormCloseQuery()
{
    FClosing = true;
    SendTimer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FTestPage->Sequence()->TestMode()) {
        FTestPage->Sequence()->StopTest();
        FConnection->setModeTest(false);
        FConnection->setKelmorTest(nullptr);
    }
    if (FDeviceDialog)
        FDeviceDialog->ReleaseBTPeripheral();
    if (!FBackgroundMode)
        SaveGeometryToSettings();
    QApplication::restoreOverrideCursor();
    return true;
}

void TFormMain::Quitter1Click()
{
    FSendMode->Quitter1Click();
}

void TFormMain::SendTimerTimer()
{
    FSendMode->SendTimerTimer();
}

void TFormMain::RestoreGeometryFromSettings()
{
    if (!KelmorSettings)
        return;
    const QByteArray saved = QByteArray::fromBase64(
        KelmorSettings->ReadString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"), QString()).toLatin1());
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TFormMain::SaveGeometryToSettings()
{
    if (!KelmorSettings)
        return;
    try {
        KelmorSettings->WriteString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"),
                                    QString::fromLatin1(saveGeometry().toBase64()));
        KelmorSettings->UpdateFile();
    } catch (const TFileError& e) {
        log(QStringLiteral("Position de la fenêtre non enregistrée : ") + QString::fromUtf8(e.what()));
    }
}

QString TFormMain::Message(const QString& key, const QString& french)
{
    const QString text = Translate(key);
    return text.isEmpty() ? french : text;
}

void TFormMain::ShowMessage(bool error, const QString& text)
{
    if (OnMessage)
        OnMessage(error, text);
}

void TFormMain::SetStatusLink(const QString& text, bool connected)
{
    lblStatusLink->setText(
        QStringLiteral("<span style='color:%1'>&#9679;</span>&nbsp;%2")
            .arg(connected ? QStringLiteral("#00A093") : QStringLiteral("#C0392B"), text.toHtmlEscaped()));
    lblStatusLink->setProperty("connected", connected);
    lblStatusLink->setProperty("plainText", text);
}

void TFormMain::SetStatusActivity(const QString& text)
{
    lblStatusActivity->setText(text);
}

// ------------------------------------------------------------------ monitoring

void TFormMain::ShowMonitorPage(QWidget* page)
{
    PageControl1->setCurrentWidget(tsMonitor);
    cxPageControl1->setCurrentWidget(page);
}

void TFormMain::OnMonitorTrameReceived(const TMonitorTrame& iTrame)
{
    if (cxPageControl1->currentWidget() == tsMonitoring) {
        if (PageControl1->currentWidget() != tsMonitor)
            PageControl1->setCurrentWidget(tsMonitor);
    } else if (btnMonitoring->isChecked()) {
        ShowMonitorPage(tsMonitoring);
    }

    lblKelmorSN->setText(QString::number(iTrame.nSN));
    lblMastressRef->setText(MastressLabelStr(iTrame.nMastressType));
    lblMastressSN->setText(QString::number(iTrame.nMastressSN));

    ConsigneGauge->setPosition(int(iTrame.dpressureSet));
    MesureGauge->setPosition(int(iTrame.dPression));
    AngleGauge->setPosition(iTrame.nAngle);
    AngleGauge->setText(QString::number(iTrame.nAngle));

    UpdateModeGUI(int(iTrame.nMode));

    imgPump->SetImage(iTrame.nPompe == 1 ? 1 : 0);
    imgDistributeur->SetImage(iTrame.nDistributeur == 0 ? 1 : 0);

    lblA->hide();
    lblB->hide();
    switch (iTrame.nDistributeur) {
    case 0:
        imgPositionState->SetImage(8);
        imgPosition->SetImage(9);
        break;
    case 1:
        lblA->show();
        lblB->show();
        imgPositionState->SetImage(1);
        imgPosition->SetImage(3);
        break;
    case 2:
        lblA->show();
        lblB->show();
        imgPositionState->SetImage(1);
        imgPosition->SetImage(2);
        break;
    default:
        break;
    }

    const int pompe = iTrame.nPompe;
    const int dist = iTrame.nDistributeur;
    if (pompe == 1 && dist == 1) {
        imgCellule->SetImage(4);
        imgCelluleState->SetImage(1);
    } else if (pompe == 1 && dist == 2) {
        imgCellule->SetImage(5);
        imgCelluleState->SetImage(1);
    } else if (pompe == 0 && dist == 1) {
        imgCellule->SetImage(6);
        imgCelluleState->SetImage(1);
    } else if (pompe == 0 && dist == 2) {
        imgCellule->SetImage(7);
        imgCelluleState->SetImage(1);
    } else if (pompe == 0 && dist == 0) {
        imgCellule->SetImage(9);
        imgCelluleState->SetImage(8);
    }

    const int alarm = int(iTrame.nAlarm);
    if (alarm == 0) {
        FLastAlarm = 0;
        pnlAlarm->setCaption(QStringLiteral("0"));
        MastressLinkVisibility(true, iTrame.nMastressType);
    }
    if (alarm != FLastAlarm) {
        FLastAlarm = alarm;
        pnlAlarm->setCaption(QString::number(alarm));
        if (alarm == int(TAlarm::Com)) {
            for (QWidget* w : std::initializer_list<QWidget*>{imgMastress, imgMastressSmall, imgLinkCom, lblRefMastress,
                                                              lblSNMastress, lblMastressRef, lblMastressSN})
                w->hide();
        }
    }
    pnlAlarmType->setCaption(AlarmStr(iTrame.nAlarm));

    if (iTrame.nTimer > FLastMonitorTimerValue) {
        FMonitoringEnded = false;
        if (!MonitorTimer->isActive())
            MonitorTimer->start();
        FLastMonitorTimerValue = iTrame.nTimer;
        RoundTimer1->setPosition(iTrame.nTimer);
    } else {
        FLastMonitorTimerValue = iTrame.nTimer;
    }

    PressureTrend->addSample(TClock::now(), iTrame.dpressureSet, iTrame.dPression);
    if (!FDownloading)
        SetStatusActivity(Message(QStringLiteral("StrStatusMonitoring"), QStringLiteral("Surveillance en direct")));
}

void TFormMain::UpdateModeGUI(int nMode)
{
    if (nMode == FLastMode)
        return;
    FLastMode = nMode;
    switch (nMode) {
    case int(TMode::Dynamic):
        imgDynamic->SetImage(1);
        imgCare->SetImage(0);
        imgStatic->SetImage(0);
        break;
    case int(TMode::Static):
        imgDynamic->SetImage(0);
        imgCare->SetImage(0);
        imgStatic->SetImage(1);
        break;
    case int(TMode::Care):
        imgDynamic->SetImage(0);
        imgCare->SetImage(1);
        imgStatic->SetImage(0);
        break;
    default:
        break;
    }
}

void TFormMain::MastressLinkVisibility(bool Visibility, int nMastressType)
{
    if (!Visibility)
        return;
    TImage* picture = nMastressType == 4 ? imgMastressSmall : imgMastress;
    TImage* other = nMastressType == 4 ? imgMastress : imgMastressSmall;
    if (picture->isVisibleTo(ColorPanel1))
        return;
    picture->show();
    other->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgLinkCom, lblRefMastress, lblSNMastress, lblMastressRef, lblMastressSN})
        w->show();
}

void TFormMain::MonitorTimerTimer()
{
    RoundTimer1->setPosition(RoundTimer1->Position() - 1);
    if (RoundTimer1->Position() > 0)
        return;
    RoundTimer1->setPosition(0);
    MonitorTimer->stop();
    // The waiting page replaces the live values only: a technician busy on
    // another page (report, history, test result) stays there, and the
    // monitoring button leads to the waiting page until frames come back.
    FMonitoringEnded = true;
    if (cxPageControl1->currentWidget() == tsMonitoring || PageControl1->currentWidget() != tsMonitor) {
        ShowMonitorPage(tsMonitoringWait);
        HandTimer->start();
    }
    FLastMonitorTimerValue = -1;
    PressureTrend->clear();
    if (!FDownloading)
        SetStatusActivity(Message(QStringLiteral("StrStatusMonitoringEnded"),
                                  QStringLiteral("Surveillance terminée : relancez-la sur le compresseur")));
}

void TFormMain::Panel25Resize()
{
    const int m = std::min(Panel25->width(), Panel25->height());
    AngleGauge->setInnerCircle(m - 250 > 110 ? m - 250 : 110);
    AngleGauge->move((Panel25->width() - AngleGauge->width()) / 2, (Panel25->height() - AngleGauge->height()) / 2);
}

void TFormMain::SetSectionPicture(QPushButton* button, bool active)
{
    static const char* const names[] = {"monitoring_off", "monitoring_on", "history_off", "history_on"};
    const int index = button->property("Tag").toInt() * 2 + (active ? 1 : 0);
    button->setIcon(
        QIcon(Picture::load(QStringLiteral(":/sections/%1.svg").arg(QLatin1String(names[index])), pixelRatio())));
    button->setProperty("ImageIndex", index);
    button->setChecked(active);
}

void TFormMain::btnMonitoringClick(QPushButton* Sender)
{
    FConnection->UnbindDisconnect();
    SetSectionPicture(btnMonitoring, false);
    SetSectionPicture(btnHistoric, false);
    if (FDownloading) {
        SetSectionPicture(btnHistoric, true);
        return;
    }
    if (FConnection->ModeTest())
        return;
    ImageButtonStartTest->setEnabled(true);
    ImageButtonStartTest->setToolTip(QString());
    if (Sender == btnMonitoring) {
        const bool waiting = FDownloaded || FMonitoringEnded;
        ShowMonitorPage(waiting ? tsMonitoringWait : tsMonitoring);
        if (waiting)
            HandTimer->start();
        SetSectionPicture(btnMonitoring, true);
    } else {
        SetSectionPicture(btnHistoric, true);
        if (FDownloaded) {
            ShowMonitorPage(tsHistoricResult);
        } else {
            ShowMonitorPage(tsHistoric);
            imgHistoric->show();
            lblWaitHistoric->hide();
            pbHistoric->hide();
        }
    }
}

// ------------------------------------------------------------------ history

void TFormMain::OnHistoryHeaderReceive(const THistoryHeader& HistoryHeader)
{
    try {
        AddStat(KelmorSettings ? KelmorSettings->UserID() : 0, QStringLiteral("HISTORIC"), QString());
    } catch (const TFileError& e) {
        log(QStringLiteral("Statistique non enregistrée : ") + QString::fromUtf8(e.what()));
    }
    MonitorTimer->stop();
    RoundTimer1->setPosition(0);
    FDownloading = true;
    FDownloaded = false;
    FLastMonitorTimerValue = -1;

    FHistoryTotal = std::max(0, TruncHeader(HistoryHeader[9]));
    FHeaderTrame = HistoryHeader;

    pbHistoric->setRange(0, std::max(FHistoryTotal, 1));
    pbHistoric->setValue(0);
    imgHistoric->hide();
    pbHistoric->show();
    lblWaitHistoric->show();

    lblDureeTotalDeFonctionnement->setText(QString::number(TruncHeader(HistoryHeader[0])) + QStringLiteral(" h"));
    lblDureeDepuisMaintenance->setText(QString::number(TruncHeader(HistoryHeader[1])) + QStringLiteral(" h"));
    lblTimeSinceReset->setText(QString::number(TruncHeader(HistoryHeader[2])) + QStringLiteral(" h"));
    log(QStringLiteral("Historique annoncé : %1 événements").arg(FHistoryTotal));
    SetStatusActivity(
        Message(QStringLiteral("StrStatusHistoryDownload"), QStringLiteral("Téléchargement de l'historique : %1 / %2"))
            .arg(0)
            .arg(FHistoryTotal));

    // No event will come to complete an empty history: complete it now.
    if (FHistoryTotal == 0) {
        FHistoryList.clear();
        pbHistoric->setValue(pbHistoric->maximum());
        CompleteHistoryDownload();
    }
}

void TFormMain::OnHistoryTrameReceive(const THistoryTrame& iTrame)
{
    if (FKelmor.HistoryLogCounter() == 1)
        FHistoryList.clear();
    pbHistoric->setValue(std::min(pbHistoric->value() + 1, pbHistoric->maximum()));
    FHistoryList.append(iTrame);
    if (FDownloading)
        SetStatusActivity(Message(QStringLiteral("StrStatusHistoryDownload"),
                                  QStringLiteral("Téléchargement de l'historique : %1 / %2"))
                              .arg(FKelmor.HistoryLogCounter())
                              .arg(FHistoryTotal));
    if (FKelmor.HistoryLogCounter() != FHistoryTotal)
        return;
    CompleteHistoryDownload();
}

void TFormMain::CompleteHistoryDownload()
{
    FLastHistoryFileName = MakeHistoricFilename(QDateTime::currentDateTime());
    UpdateHistory(-1);
    bool saved = true;
    try {
        SaveHistory(FLastHistoryFileName, FHistoryList, FHeaderTrame);
        log(QStringLiteral("Historique enregistré : ") + FLastHistoryFileName);
    } catch (const TFileError& e) {
        saved = false;
        log(QStringLiteral("Historique non enregistré : ") + QString::fromUtf8(e.what()));
        ShowMessage(true, Message(QStringLiteral("StrHistorySaveFailed"),
                                  QStringLiteral("L'historique n'a pas pu être enregistré : %1"))
                              .arg(QString::fromUtf8(e.what())));
        FLastHistoryFileName.clear();
    }
    FDownloaded = true;
    KelmorReportInitialization();
    if (saved)
        igKelmorReport->SetHistoricFilename(FLastHistoryFileName);
    SetSectionPicture(btnMonitoring, false);
    SetSectionPicture(btnHistoric, true);
    if (igKelmorReport->HistoricFromReport) {
        ShowMonitorPage(tsReport);
        igKelmorReport->HistoricFromReport = false;
    } else {
        ShowMonitorPage(tsHistoricResult);
    }
    FDownloading = false;
    if (saved) {
        SetStatusActivity(Message(QStringLiteral("StrStatusHistorySaved"), QStringLiteral("Historique enregistré : %1"))
                              .arg(QFileInfo(FLastHistoryFileName).fileName()));
        emit historySaved(FLastHistoryFileName);
    }
}

void TFormMain::UpdateHistory(int nUserCounterValue)
{
    Q_UNUSED(nUserCounterValue);
    vst->setUpdatesEnabled(false);
    FHistoryModel->setRows(BuildHistoryRows(FHistoryList, FHeaderTrame));
    vst->setUpdatesEnabled(true);
}

void TFormMain::ImageButton2Click()
{
    ShowMonitorPage(tsHistoric);
    imgHistoric->show();
    lblWaitHistoric->hide();
    pbHistoric->hide();
}

bool TFormMain::ImgButtonHistoricExportClick()
{
    const QString fileName = OnAskExportFileName ? OnAskExportFileName() : QString();
    if (fileName.isEmpty())
        return false;
    try {
        SaveHistory(fileName, FHistoryList, FHeaderTrame);
    } catch (const TFileError& e) {
        ShowMessage(true, Message(QStringLiteral("StrHistorySaveFailed"),
                                  QStringLiteral("L'historique n'a pas pu être enregistré : %1"))
                              .arg(QString::fromUtf8(e.what())));
        return false;
    }
    log(QStringLiteral("Historique exporté : ") + fileName);
    SetStatusActivity(Message(QStringLiteral("StrStatusHistoryExported"), QStringLiteral("Historique exporté : %1"))
                          .arg(QFileInfo(fileName).fileName()));
    return true;
}

void TFormMain::ImgBtnHistoricRefreshClick()
{
    FReportPage->ImgBtnHistoricRefreshClick();
}

void TFormMain::ImgBtnTestRefreshClick()
{
    FReportPage->ImgBtnTestRefreshClick();
}

void TFormMain::btnReportClick()
{
    // Like the two other sections: not while a history downloads or a test runs.
    if (FDownloading || FConnection->ModeTest()) {
        btnReport->setChecked(cxPageControl1->currentWidget() == tsReport);
        return;
    }
    SetSectionPicture(btnMonitoring, false);
    SetSectionPicture(btnHistoric, false);
    ShowMonitorPage(tsReport);
    btnReport->setChecked(true);
}
