/*
 * Animates a pointing hand over a page picture. THandGeometry does the arithmetic in picture
 * pixels: init fixes the design size and target, resize scales the target to a new size,
 * StartPoint finds where each pass begins, and Step moves one tick. THandPage owns the picture,
 * the hand placed on it and a timer. On each tick it converts between picture and control pixels
 * using the offset of the centred, scaled picture, and restarts the pass whenever that size
 * changes.
 */
#include "HandPage.h"

#include "Clock.h"
#include "Image.h"
#include "Theme.h"

#include <QTimer>
#include <QVBoxLayout>

QPoint THandGeometry::StartPoint(const QPoint& target, const QSize& pictureSize, const QSize& limit)
{
    // For example, an 800x600 picture with limit 96x96 gives maxX 704 and maxY 504. Target
    // (300,100) then needs 202 steps for both coordinates and starts at (704,504). With limit 0x0
    // the same target starts at the corner (800,600).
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
    // Before init the design size is empty; returning avoids dividing by a zero width or height.
    if (orgImgSize.isEmpty())
        return;
    imgSize = pictureSize;
    const double sx = double(pictureSize.width()) / orgImgSize.width();
    const double sy = double(pictureSize.height()) / orgImgSize.height();
    // Truncates toward zero: target (300,100) at 800x600 becomes (150,50) at 400x300.
    hotPoint = QPoint(int(orgHotPoint.x() * sx), int(orgHotPoint.y() * sy));
    handStartPos = StartPoint(hotPoint, pictureSize, handLimit);
}

QPoint THandGeometry::Step(const QPoint& pos) const
{
    const QPoint next = pos - QPoint(2, 2);
    // Restarts as soon as either coordinate would reach the target's, so the hand never stops on
    // or past the hot point.
    if (next.x() <= hotPoint.x() || next.y() <= hotPoint.y())
        return handStartPos;
    return next;
}

THandPage::THandPage(const QString& pageName, const QString& pictureName, const QString& resource,
                     const QString& handName, const QPoint& target, bool handInside, QWidget* parent)
    : QWidget(parent), FTarget(target), FHandInside(handInside)
{
    setObjectName(pageName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPicture = Theme::MakeImage(this, pictureName, resource, true);
    layout->addWidget(FPicture);
    FHand = Theme::MakeImage(FPicture, handName, QStringLiteral(":/hand.svg"), false);
    FHand->setFixedSize(96, 96);
    // Clicks pass through the hand to the picture beneath it.
    FHand->setAttribute(Qt::WA_TransparentForMouseEvents);

    FTimer = new QTimer(this);
    FTimer->setObjectName(pageName + QStringLiteral("HandTimer"));
    FTimer->setInterval(TClock::realInterval(15));
    connect(FTimer, &QTimer::timeout, this, &THandPage::Tick);
}

void THandPage::InitGeometry(const QSize& fallback)
{
    const QSize picture = FPicture->Picture().deviceIndependentSize().toSize();
    const QSize hand = FHand->Picture().deviceIndependentSize().toSize();
    // Without handInside the limit is 0x0, so the start lies at or beyond the picture's
    // bottom-right corner.
    FGeometry.init(picture.isEmpty() ? fallback : picture, FTarget, FHandInside ? hand : QSize(0, 0));
    FHand->move(FGeometry.handStartPos);
}

QRect THandPage::PictureRect() const
{
    const QSize picture = FPicture->Picture().deviceIndependentSize().toSize();
    if (picture.isEmpty() || FPicture->width() <= 0 || FPicture->height() <= 0)
        return QRect(QPoint(0, 0), picture);
    const QSize scaled = picture.scaled(FPicture->size(), Qt::KeepAspectRatio);
    // An 800x600 picture in a 1000x600 control stays 800x600 and is offset by (100,0).
    return QRect(QPoint((FPicture->width() - scaled.width()) / 2, (FPicture->height() - scaled.height()) / 2), scaled);
}

void THandPage::PlaceHand()
{
    const QRect picture = PictureRect();
    FGeometry.resize(picture.size());
    FHand->move(picture.topLeft() + FGeometry.handStartPos);
}

void THandPage::Tick()
{
    const QRect picture = PictureRect();
    // A page laid out since the last tick (shown for the first time, or the
    // window resized meanwhile): start again from the new geometry.
    if (picture.size() != FGeometry.imgSize) {
        FGeometry.resize(picture.size());
        FHand->move(picture.topLeft() + FGeometry.handStartPos);
        return;
    }
    // Step works in picture pixels, so the hand's position is taken relative to the picture and
    // the offset is added back.
    FHand->move(picture.topLeft() + FGeometry.Step(FHand->pos() - picture.topLeft()));
}
