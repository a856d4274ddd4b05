/*
 * Paints a half-dial gauge: a clipped upper half disc, a needle running to the dial centre, an
 * inner disc over the needle's root, and centred text. Its size follows InnerCircle + OuterCircle.
 * DialCentre and NeedleTip compute the same top-left corner as paintEvent, so the points they
 * report match what is drawn.
 */
#include "RoundGauge.h"

#include "DialGeometry.h"

#include <QFontMetrics>
#include <QPainter>

TRoundGauge::TRoundGauge(QWidget* parent) : TGauge(parent) {}

void TRoundGauge::setInnerCircleColor(const QColor& value)
{
    assign(FInnerCircleColor, value);
}

void TRoundGauge::setOuterCircleColor(const QColor& value)
{
    assign(FOuterCircleColor, value);
}

void TRoundGauge::setTickColor(const QColor& value)
{
    assign(FTickColor, value);
}

void TRoundGauge::setInnerCircle(int value)
{
    FInnerCircle = value;
    // The control becomes a square of the full dial diameter; a resize made after this call
    // replaces that size.
    resize(FInnerCircle + FOuterCircle, FInnerCircle + FOuterCircle);
    updateGeometry();
    repaint();
}

void TRoundGauge::setOuterCircle(int value)
{
    FOuterCircle = value;
    resize(FInnerCircle + FOuterCircle, FInnerCircle + FOuterCircle);
    updateGeometry();
    repaint();
}

void TRoundGauge::setText(const QString& value)
{
    assign(FText, value);
}

void TRoundGauge::setTextSize(int value)
{
    assign(FTextSize, value);
}

QSize TRoundGauge::sizeHint() const
{
    const int d = FInnerCircle + FOuterCircle;
    // With both diameters at 0, a 145 square is suggested.
    return d > 0 ? QSize(d, d) : QSize(145, 145);
}

QPoint TRoundGauge::DialCentre() const
{
    const int d = FInnerCircle + FOuterCircle;
    // Integer halves: in a 200-wide control with a 145 diameter, x0 = 100 - 72 = 28, and the
    // centre x is 28 + 72 = 100.
    const int x0 = width() / 2 - d / 2;
    const int y0 = height() / 2 - d / 2;
    return QPoint(x0 + d / 2, y0 + d / 2);
}

QPoint TRoundGauge::NeedleTip() const
{
    const int d = FInnerCircle + FOuterCircle;
    const int x0 = width() / 2 - d / 2;
    const int y0 = height() / 2 - d / 2;
    // The start point lies 3 pixels in from the left end of the horizontal diameter and is handed,
    // with the centre and FPosition, to DialGeometry::Rotate.
    return DialGeometry::Rotate(QPoint(x0 + 3, y0 + d / 2), DialCentre(), FPosition);
}

void TRoundGauge::paintEvent(QPaintEvent*)
{
    const int inner = FInnerCircle;
    const int outer = FOuterCircle;
    const int d = inner + outer;
    const int x0 = width() / 2 - d / 2;
    const int y0 = height() / 2 - d / 2;
    const QPoint centre = DialCentre();

    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);

    // Upper half of the outer disc only.
    painter.save();
    // The clip keeps only the rows from y0 down to half the diameter, so only the upper half of
    // the ellipse is filled.
    painter.setClipRect(QRect(0, y0, width(), d / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(FOuterCircleColor);
    painter.drawEllipse(QRect(x0, y0, d, d));
    painter.restore();

    QPen needle(FTickColor, 3, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(needle);
    // The needle is drawn before the inner disc, which then covers its root around the centre.
    painter.drawLine(NeedleTip(), centre);

    painter.setPen(QPen(FInnerCircleColor, 1));
    painter.setBrush(FInnerCircleColor);
    // Offset by half the ring width: with outer 45 and inner 100, the disc sits 22 pixels in from
    // the dial's left and top.
    painter.drawEllipse(QRect(x0 + outer / 2, y0 + outer / 2, inner, inner));

    if (!FText.isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qMax(1, FTextSize));
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(FText);
        const int textHeight = metrics.height();
        painter.setFont(font);
        painter.setPen(FTickColor);
        // The baseline is placed so that the text's line box is centred vertically on the dial
        // centre.
        painter.drawText(QPoint(centre.x() - textWidth / 2, centre.y() - textHeight / 2 + metrics.ascent()), FText);
    }
}
