/*
 * Shows the brand name as an image. The constructor loads the drawings made at scales 1 and 2, and
 * Drawing picks the one that suits the screen's scale or draws one and keeps it. paintEvent draws
 * the result at its logical size, centred vertically.
 */
#include "BrandMark.h"

#include "Brand.h"
#include "Picture.h"

#include <QPainter>

TBrandMark::TBrandMark(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QString::fromUtf8(Brand::kText));
    FDrawn[0] = Picture::loadDrawn(QStringLiteral(":/brand/name@1x.pixels"), 1.0);
    FDrawn[1] = Picture::loadDrawn(QStringLiteral(":/brand/name@2x.pixels"), 2.0);
    const QImage& any = FDrawn[0].isNull() ? Drawing(devicePixelRatioF()) : FDrawn[0];
    // The fixed size is in logical pixels: the image's size divided by its ratio, so a 240×40
    // drawing at ratio 2 gives 120×20.
    FSize = (QSizeF(any.size()) / any.devicePixelRatio()).toSize();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TBrandMark::sizeHint() const
{
    return FSize;
}

QSize TBrandMark::minimumSizeHint() const
{
    return FSize;
}

const QImage& TBrandMark::Drawing(qreal ratio)
{
    if (ratio <= 1.0 && !FDrawn[0].isNull())
        return FDrawn[0];
    if (ratio <= 2.0 && !FDrawn[1].isNull())
        return FDrawn[1];
    // A drawing made here is kept until the ratio changes, so repaints at scale 3 reuse it.
    if (FDrawnHere.isNull() || !qFuzzyCompare(FDrawnHere.devicePixelRatio(), ratio))
        FDrawnHere = Brand::draw(ratio);
    return FDrawnHere;
}

void TBrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& drawing = Drawing(devicePixelRatioF());
    const QSizeF size = QSizeF(drawing.size()) / drawing.devicePixelRatio();
    painter.drawImage(QRectF(QPointF(0, (height() - size.height()) / 2), size), drawing);
}

#include "moc_BrandMark.cpp"
