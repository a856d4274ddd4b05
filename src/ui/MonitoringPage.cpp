/*
 * Builds the monitoring page as three cards side by side above a pressure trend, and redraws them
 * from each frame. The builders create the child widgets and keep pointers to the ones a frame
 * changes. ShowFrame passes the frame and the stored memory to MonitoringView, keeps the memory it
 * returns, applies the view to those widgets and adds a trend sample. The angle dial is in no
 * layout, so an event filter on its area places and sizes it.
 */
#include "MonitoringPage.h"

#include "Clock.h"
#include "FlatGauge.h"
#include "FormBase.h"
#include "Image.h"
#include "Panel.h"
#include "PressureTrend.h"
#include "RoundGauge.h"
#include "StateImage.h"
#include "Theme.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Theme;

TMonitoringPage::TMonitoringPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsMonitoring"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    // Stretch 1 gives the cards all the height the trend leaves, and the trend is held between 96
    // and 130 pixels; the cards split the width 3, 4 and 4.
    layout->addLayout(cards, 1);
    cards->addWidget(BuildModeAndAlarm(), 3);
    cards->addWidget(BuildRegulation(), 4);
    cards->addWidget(BuildComponents(), 4);

    FTrend = new TPressureTrend(this);
    FTrend->setObjectName(QStringLiteral("PressureTrend"));
    FTrend->setMinimumHeight(96);
    FTrend->setMaximumHeight(130);
    layout->addWidget(FTrend);
    // Must come last: it reads the captions stored by BuildRegulation and writes to FTrend, which
    // is created just above.
    UpdateTrendLegend();
}

QWidget* TMonitoringPage::BuildModeAndAlarm()
{
    QVBoxLayout* body = nullptr;
    // MakeCard sets body to the card's inner layout, so every row below is added to that layout.
    QFrame* card = MakeCard(this, QStringLiteral("lblTitleMode"), QStringLiteral("Mode"), body);
    // The mode name pictures always come from the fr folder under the language root, whatever the
    // language.
    const QString lang = TfBase::LanguageRoot() + QStringLiteral("fr/");
    // Adds one mode row: the state icon, written back through the reference so ShowFrame can reach
    // it, then the fixed-size name picture and a stretch that keeps both to the left.
    const auto modeRow = [&](TStateImage*& icon, const QString& iconName, const QString& pictureName,
                             const QString& resource) {
        auto* row = new QHBoxLayout;
        icon = MakeStateImage(card, iconName, 0, 34);
        auto* name = MakeImage(card, pictureName, lang + resource, true);
        name->setFixedSize(120, 34);
        row->addWidget(icon);
        row->addWidget(name);
        row->addStretch(1);
        body->addLayout(row);
    };
    modeRow(FDynamicIcon, QStringLiteral("imgDynamic"), QStringLiteral("imgDynamicName"),
            QStringLiteral("mode_dynamic.svg"));
    modeRow(FCareIcon, QStringLiteral("imgCare"), QStringLiteral("imgCareName"), QStringLiteral("mode_care.svg"));
    modeRow(FStaticIcon, QStringLiteral("imgStatic"), QStringLiteral("imgStaticName"),
            QStringLiteral("mode_static.svg"));
    body->addSpacing(6);
    body->addWidget(MakeLabel(card, QStringLiteral("lblTitleAlarm"), QStringLiteral("Alarme"), 15, true, Blue));

    const auto panel = [&](const QString& name, const QColor& background, const QColor& text, int pixelSize,
                           const QString& caption) {
        auto* p = new TPanel(card);
        p->setObjectName(name);
        p->setColor(background);
        p->setFontColor(text);
        QFont f = p->font();
        f.setPixelSize(pixelSize);
        f.setBold(true);
        p->setFont(f);
        p->setCaption(caption);
        return p;
    };
    auto* alarmRow = new QHBoxLayout;
    // The square starts at code 0, the same code MonitoringView writes whenever a frame carries
    // alarm 0.
    FAlarmCode = panel(QStringLiteral("pnlAlarm"), Blue, Qt::white, 31, QStringLiteral("0"));
    FAlarmCode->setFixedSize(52, 52);
    FAlarmText = panel(QStringLiteral("pnlAlarmType"), Qt::white, Grey, 14, QStringLiteral("Aucune"));
    FAlarmText->setMinimumSize(120, 52);
    alarmRow->addWidget(FAlarmCode);
    alarmRow->addWidget(FAlarmText, 1);
    body->addLayout(alarmRow);
    body->addStretch(1);
    return card;
}

QWidget* TMonitoringPage::BuildRegulation()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = MakeCard(this, QStringLiteral("lblTitleRegulation"), QStringLiteral("Régulation"), body);
    auto* gauges = new QHBoxLayout;
    // Adds one bar gauge column: caption, an mBar unit label named after the gauge (for instance
    // ConsigneGaugeUnit), then the gauge. The caption is kept through the reference because
    // UpdateTrendLegend reads its text.
    const auto gaugeColumn = [&](TFlatGauge*& gauge, QLabel*& caption, const QString& name, const QString& titleName,
                                 const QString& title, const QColor& border) {
        auto* column = new QVBoxLayout;
        caption = MakeLabel(card, titleName, title, 12, true, Grey);
        column->addWidget(caption, 0, Qt::AlignHCenter);
        column->addWidget(MakeLabel(card, name + QStringLiteral("Unit"), QStringLiteral("mBar"), 11, false, Grey), 0,
                          Qt::AlignHCenter);
        gauge = new TFlatGauge(card);
        gauge->setObjectName(name);
        gauge->setBorderColor(border);
        gauge->setBorderWidth(3);
        gauge->setPosition(0);
        gauge->setMinimumSize(46, 110);
        gauge->setMaximumWidth(56);
        column->addWidget(gauge, 1, Qt::AlignHCenter);
        gauges->addLayout(column);
    };
    gaugeColumn(FSetPointGauge, FSetPointCaption, QStringLiteral("ConsigneGauge"), QStringLiteral("lblTitleConsigne"),
                QStringLiteral("Consigne"), Green);
    gaugeColumn(FMeasuredGauge, FMeasuredCaption, QStringLiteral("MesureGauge"), QStringLiteral("lblTitleMesure"),
                QStringLiteral("Mesure"), Orange);

    auto* angleColumn = new QVBoxLayout;
    angleColumn->addWidget(MakeLabel(card, QStringLiteral("lblTitleAngle"), QStringLiteral("Angle"), 12, true, Grey), 0,
                           Qt::AlignHCenter);
    FAngleArea = new QWidget(card);
    FAngleArea->setObjectName(QStringLiteral("pnlAngle"));
    FAngleArea->setMinimumSize(150, 110);
    // The dial is a child of this area but in no layout, so the page watches the area's resize
    // events to place it.
    FAngleArea->installEventFilter(this);
    FAngleGauge = new TRoundGauge(FAngleArea);
    FAngleGauge->setObjectName(QStringLiteral("AngleGauge"));
    FAngleGauge->setBorderColor(Green);
    FAngleGauge->setInnerCircleColor(Grey);
    FAngleGauge->setOuterCircleColor(Blue);
    FAngleGauge->setTickColor(Qt::white);
    FAngleGauge->setBorderWidth(3);
    FAngleGauge->setOuterCircle(45);
    // This inner circle holds only until the area is resized, when AngleAreaResized sets it to at
    // least 110.
    FAngleGauge->setInnerCircle(100);
    FAngleGauge->setText(QStringLiteral("0°"));
    FAngleGauge->setTextSize(50);
    FAngleGauge->setPosition(0);
    angleColumn->addWidget(FAngleArea, 1);
    gauges->addLayout(angleColumn, 1);
    body->addLayout(gauges, 1);
    return card;
}

QWidget* TMonitoringPage::BuildComponents()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = MakeCard(this, QStringLiteral("lblTitleComponents"), QStringLiteral("Composants"), body);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Places one component in the 2 by 2 grid: its pictures in a row pushed left, with the title
    // below.
    const auto component = [&](int row, int col, const QString& titleName, const QString& title,
                               const QList<QWidget*>& widgets) {
        auto* box = new QVBoxLayout;
        auto* pictures = new QHBoxLayout;
        pictures->setSpacing(2);
        for (QWidget* w : widgets)
            pictures->addWidget(w);
        pictures->addStretch(1);
        box->addLayout(pictures);
        box->addWidget(MakeLabel(card, titleName, title, 12, true, Grey));
        grid->addLayout(box, row, col);
    };
    FPumpPicture = MakeStateImage(card, QStringLiteral("imgPump"), 0, 44);
    FDistributorPicture = MakeStateImage(card, QStringLiteral("imgDistributeur"), 0, 44);
    // The 8 and 9 here are the same numbers MonitoringView gives the position and cell pictures
    // when the distributor is 0.
    FPositionState = MakeStateImage(card, QStringLiteral("imgPositionState"), 8, 44);
    FPositionPicture = MakeStateImage(card, QStringLiteral("imgPosition"), 9, 44);
    FLetterA = MakeLabel(card, QStringLiteral("lblA"), QStringLiteral("A"), 14, true, Blue);
    FLetterB = MakeLabel(card, QStringLiteral("lblB"), QStringLiteral("B"), 14, true, Blue);
    // The letters stay hidden until a view sets positionLetters, which happens for distributor 1
    // or 2.
    FLetterA->hide();
    FLetterB->hide();
    FCellState = MakeStateImage(card, QStringLiteral("imgCelluleState"), 8, 44);
    FCellPicture = MakeStateImage(card, QStringLiteral("imgCellule"), 9, 44);
    component(0, 0, QStringLiteral("lblTitlePump"), QStringLiteral("Pompe"), {FPumpPicture});
    component(0, 1, QStringLiteral("lblTitleDistributor"), QStringLiteral("Distributeur"), {FDistributorPicture});
    component(1, 0, QStringLiteral("lblTitlePosition"), QStringLiteral("Position"),
              {FPositionState, FLetterA, FPositionPicture, FLetterB});
    component(1, 1, QStringLiteral("lblTitleCells"), QStringLiteral("Cellules"), {FCellState, FCellPicture});
    body->addLayout(grid);
    body->addStretch(1);
    return card;
}

TMonitoringView TMonitoringPage::ShowFrame(const TMonitorTrame& frame)
{
    // The new memory is stored at once, so the next frame compares its mode and alarm with this
    // one's.
    const TMonitoringView view = MonitoringView(frame, FMemory);
    FMemory = view.memory;

    FSetPointGauge->setPosition(view.setPoint);
    FMeasuredGauge->setPosition(view.measured);
    FAngleGauge->setPosition(view.angle);
    FAngleGauge->setText(view.angleText);

    // Empty when the mode is unchanged or lights no icon; the icons then keep what they show.
    if (view.modeIcons) {
        FDynamicIcon->SetImage(view.modeIcons->dynamic);
        FCareIcon->SetImage(view.modeIcons->care);
        FStaticIcon->SetImage(view.modeIcons->statik);
    }

    FPumpPicture->SetImage(view.pumpPicture);
    FDistributorPicture->SetImage(view.distributorPicture);
    FLetterA->setVisible(view.positionLetters);
    FLetterB->setVisible(view.positionLetters);
    // These four keep their picture when the view leaves them empty, as for a distributor value
    // other than 0, 1 or 2.
    if (view.positionStatePicture)
        FPositionState->SetImage(*view.positionStatePicture);
    if (view.positionPicture)
        FPositionPicture->SetImage(*view.positionPicture);
    if (view.cellPicture)
        FCellPicture->SetImage(*view.cellPicture);
    if (view.cellStatePicture)
        FCellState->SetImage(*view.cellStatePicture);

    // An empty code leaves the square as it is, so a repeated nonzero alarm is not rewritten; the
    // text is set on every frame.
    if (view.alarmCode)
        FAlarmCode->setCaption(*view.alarmCode);
    FAlarmText->setCaption(view.alarmText);

    // The trend gets the raw millibar values, not the truncated gauge positions.
    FTrend->addSample(TClock::now(), frame.dpressureSet, frame.dPression);
    return view;
}

void TMonitoringPage::setLive(bool live)
{
    setEnabled(live);
    // The gauges and pictures paint their own colours and ignore the disabled
    // state: the whole page is washed grey, so old values never pass for live.
    Theme::WashGrey(this, !live);
}

void TMonitoringPage::UpdateTrendLegend()
{
    FTrend->setLegend(FSetPointCaption->text(), FMeasuredCaption->text());
}

bool TMonitoringPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the angle area are handled here; every event still goes on to the base
    // filter.
    if (watched == FAngleArea && event->type() == QEvent::Resize)
        AngleAreaResized();
    return QWidget::eventFilter(watched, event);
}

void TMonitoringPage::AngleAreaResized()
{
    const int m = std::min(FAngleArea->width(), FAngleArea->height());
    // The inner circle is the smaller side less 250, but never below 110: a 150 by 110 area gives
    // 110, a 400 by 380 area gives 130.
    FAngleGauge->setInnerCircle(m - 250 > 110 ? m - 250 : 110);
    // Centres the dial from its current size, since no layout places it.
    FAngleGauge->move((FAngleArea->width() - FAngleGauge->width()) / 2,
                      (FAngleArea->height() - FAngleGauge->height()) / 2);
}
