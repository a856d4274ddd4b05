/*
 * Builds the header panel as one row: the pump's reference and serial grid, a link picture and two
 * mattress pictures drawn at the screen's pixel ratio, the mattress grid, a stretch and the
 * countdown dial. ShowFrame writes a frame's texts and, through ShowMattress or HideMattress,
 * shows at most one mattress picture with the link and mattress captions. References reads the
 * labels back for the report, and setLive greys the panel.
 */
#include "DeviceHeader.h"

#include "Image.h"
#include "ReportPage.h"
#include "RoundTimer.h"
#include "Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Theme;

namespace {

// The mattress pictures: a mattress of air cells seen from the side, full
// width for the large models and half width for type 4.
QPixmap MattressPicture(bool small)
{
    const qreal ratio = PixelRatio();
    const QSize size = small ? QSize(70, 44) : QSize(130, 44);
    // The pixmap holds size×ratio physical pixels and carries the ratio, so it is drawn at its
    // logical size and stays sharp: 260×88 pixels for the large picture at scale 2. It is filled
    // transparent first because a new pixmap's content is undefined.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int cells = small ? 4 : 8;
    // The cells share the width less 4 pixels on each side: (130−8)/8 = 15.25 for the large
    // picture and (70−8)/4 = 15.5 for the small. Each cell is drawn 2 narrower to leave a gap.
    const qreal cellWidth = (size.width() - 8.0) / cells;
    for (int i = 0; i < cells; ++i) {
        const QRectF cell(4 + i * cellWidth, 8, cellWidth - 2, 22);
        p.setPen(QPen(Grey, 1.5));
        // Even cells are Cyan, odd cells Blue.
        p.setBrush(i % 2 ? Blue : Cyan);
        p.drawRoundedRect(cell, 8, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    // The base under the cells, 2 pixels in from each side.
    p.drawRoundedRect(QRectF(2, 32, size.width() - 4, 6), 3, 3);
    return pixmap;
}

// The pump-to-mattress link: a tube with its two connectors.
QPixmap LinkPicture()
{
    const qreal ratio = PixelRatio();
    const QSize size(48, 44);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Grey, 4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tube;
    tube.moveTo(6, 22);
    // An S-shaped curve between the connector centres at (6,22) and (42,22), with one control
    // point above and one below.
    tube.cubicTo(18, 6, 30, 38, 42, 22);
    p.drawPath(tube);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    // The connectors are drawn after the tube so they cover its ends.
    p.drawEllipse(QPointF(6, 22), 5, 5);
    p.drawEllipse(QPointF(42, 22), 5, 5);
    return pixmap;
}

TImage* MakePicture(QWidget* parent, const QString& name, const QPixmap& pixmap, const QSize& size)
{
    auto* image = new TImage(parent);
    image->setObjectName(name);
    image->setPicture(pixmap);
    image->setFixedSize(size);
    return image;
}

} // namespace

TDeviceHeader::TDeviceHeader(QWidget* parent) : TColorPanel(parent)
{
    setObjectName(QStringLiteral("pnlDeviceHeader"));
    setBorderWidth(5);
    // The 98-pixel dial plus margins of 10 above and 10 below make 118.
    setFixedHeight(118);
    auto* layout = new QHBoxLayout(this);
    // Tight enough that the references fit at the window's smallest width in every language.
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(10);

    // A caption ("REF", "SN") and its value on one row of a two-column grid.
    const auto pair = [this](QGridLayout* grid, int row, QLabel*& caption, const QString& captionName,
                             const QString& captionText, QLabel*& value, const QString& valueName,
                             const QString& valueText) {
        caption = MakeLabel(this, captionName, captionText, 13, true, Grey);
        value = MakeLabel(this, valueName, valueText, 20, true, Blue);
        // Values can be selected so the technician can copy a reference or serial.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto* pump = new QGridLayout;
    pump->setHorizontalSpacing(10);
    // ShowFrame never rewrites FPumpRef, so this text stays and References reports it.
    pair(pump, 0, FPumpRefCaption, QStringLiteral("lblRefPump"), QStringLiteral("REF"), FPumpRef,
         QStringLiteral("lblKelmorRef"), QStringLiteral("VKLM6/POMPE/AUTO"));
    pair(pump, 1, FPumpSerialCaption, QStringLiteral("lblSNPump"), QStringLiteral("SN"), FPumpSerial,
         QStringLiteral("lblKelmorSN"), QStringLiteral("-"));
    layout->addLayout(pump);

    FLinkPicture = MakePicture(this, QStringLiteral("imgLinkCom"), LinkPicture(), QSize(48, 44));
    layout->addWidget(FLinkPicture);
    FMattressPicture = MakePicture(this, QStringLiteral("imgMastress"), MattressPicture(false), QSize(130, 44));
    layout->addWidget(FMattressPicture);
    FSmallMattressPicture = MakePicture(this, QStringLiteral("imgMastressSmall"), MattressPicture(true), QSize(70, 44));
    // The header opens with the large picture; ShowMattress swaps the two.
    FSmallMattressPicture->hide();
    layout->addWidget(FSmallMattressPicture);

    auto* mattress = new QGridLayout;
    mattress->setHorizontalSpacing(10);
    pair(mattress, 0, FMattressRefCaption, QStringLiteral("lblRefMastress"), QStringLiteral("REF"), FMattressRef,
         QStringLiteral("lblMastressRef"), QStringLiteral("-"));
    pair(mattress, 1, FMattressSerialCaption, QStringLiteral("lblSNMastress"), QStringLiteral("SN"), FMattressSerial,
         QStringLiteral("lblMastressSN"), QStringLiteral("-"));
    layout->addLayout(mattress);
    // The stretch pushes the countdown dial to the right edge.
    layout->addStretch(1);

    FCountdown = new TRoundTimer(this);
    FCountdown->setObjectName(QStringLiteral("CountdownDial"));
    // The dial runs from 0 up to 300 seconds.
    FCountdown->setMax(300);
    FCountdown->setBorderColor(Green);
    FCountdown->setInnerCircleColor(Qt::white);
    FCountdown->setTickColor(Qt::red);
    FCountdown->setBorderWidth(3);
    FCountdown->setInnerCircle(92);
    FCountdown->setTextSize(50);
    FCountdown->setPosition(0);
    FCountdown->setFixedSize(98, 98);
    layout->addWidget(FCountdown);
}

void TDeviceHeader::ShowFrame(const TMonitoringView& view)
{
    FPumpSerial->setText(view.pumpSerial);
    FMattressRef->setText(view.mattressRef);
    FMattressSerial->setText(view.mattressSerial);
    // The texts are written in every case; Unchanged leaves the mattress elements as they were.
    switch (view.mattress) {
    case TMonitoringView::TMattress::ShowLarge:
        ShowMattress(false);
        break;
    case TMonitoringView::TMattress::ShowSmall:
        ShowMattress(true);
        break;
    case TMonitoringView::TMattress::Hide:
        HideMattress();
        break;
    case TMonitoringView::TMattress::Unchanged:
        break;
    }
}

void TDeviceHeader::ShowMattress(bool small)
{
    TImage* picture = small ? FSmallMattressPicture : FMattressPicture;
    TImage* other = small ? FMattressPicture : FSmallMattressPicture;
    // isVisibleTo checks the picture's own state within the header, so the check works even while
    // the header itself is hidden.
    if (picture->isVisibleTo(this))
        return;
    picture->show();
    other->hide();
    // The link and the four mattress labels come back with either picture, after HideMattress hid
    // them.
    for (QWidget* w : {static_cast<QWidget*>(FLinkPicture), static_cast<QWidget*>(FMattressRefCaption),
                       static_cast<QWidget*>(FMattressSerialCaption), static_cast<QWidget*>(FMattressRef),
                       static_cast<QWidget*>(FMattressSerial)})
        w->show();
}

void TDeviceHeader::HideMattress()
{
    for (QWidget* w : {static_cast<QWidget*>(FMattressPicture), static_cast<QWidget*>(FSmallMattressPicture),
                       static_cast<QWidget*>(FLinkPicture), static_cast<QWidget*>(FMattressRefCaption),
                       static_cast<QWidget*>(FMattressSerialCaption), static_cast<QWidget*>(FMattressRef),
                       static_cast<QWidget*>(FMattressSerial)})
        w->hide();
}

TReportReferences TDeviceHeader::References() const
{
    // The texts as displayed, so after HideMattress the mattress values are still the last ones
    // written.
    return TReportReferences{FPumpRef->text(), FPumpSerial->text(), FMattressRef->text(), FMattressSerial->text()};
}

void TDeviceHeader::setLive(bool live)
{
    FLive = live;
    // The panel is washed grey exactly when it is not live.
    Theme::WashGrey(this, !live);
}
