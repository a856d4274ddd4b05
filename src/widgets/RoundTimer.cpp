/*
 * Paints a circular countdown: an outlined circle, an arc from the top in proportion to Position
 * over Max, and the time as large minutes followed by smaller ":ss" seconds. ArcDegrees turns the
 * position into whole degrees, and paintEvent normalises them to one turn and draws either a full
 * circle or an arc. The static Text formats the seconds, and paintEvent stores the two halves of
 * that text in FMinText and FSecondsText for MinText and SecondsText.
 */
#include "RoundTimer.h"

#include "DialGeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

const QColor kBackground(0x18, 0xA8, 0xC8);
const QColor kDigits(0x26, 0xDE, 0xFB);

QFont digitsFont(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

} // namespace

TRoundTimer::TRoundTimer(QWidget* parent) : TGauge(parent) {}

void TRoundTimer::setInnerCircleColor(const QColor& value)
{
    assign(FInnerCircleColor, value);
}

void TRoundTimer::setTickColor(const QColor& value)
{
    assign(FTickColor, value);
}

void TRoundTimer::setInnerCircle(int value)
{
    // Only the layout is notified; unlike the round gauge, the control is not resized.
    FInnerCircle = value;
    updateGeometry();
    repaint();
}

void TRoundTimer::setTextSize(int value)
{
    assign(FTextSize, value);
}

void TRoundTimer::setMax(int value)
{
    assign(FMax, value);
}

int TRoundTimer::ArcDegrees() const
{
    // A maximum of 0 would divide by zero; it draws the complete circle instead.
    if (FMax == 0)
        return 0;
    // Rounded to the nearest degree: 125 of 300 seconds gives 150, and 299 gives 359.
    return int(std::lround(double(FPosition) * 360.0 / double(FMax)));
}

QSize TRoundTimer::sizeHint() const
{
    // Leaves 5 pixels of margin on each side of the circle, or suggests a 110 square when no
    // diameter is set.
    return FInnerCircle > 0 ? QSize(FInnerCircle + 10, FInnerCircle + 10) : QSize(110, 110);
}

void TRoundTimer::paintEvent(QPaintEvent*)
{
    const int inner = FInnerCircle;
    const int x0 = width() / 2 - inner / 2;
    const int y0 = height() / 2 - inner / 2;
    const QPoint centre(width() / 2, height() / 2);
    const QRect circle(x0, y0, inner, inner);

    QPainter painter(this);
    // The control and the inside of the circle get the same colour, so the circle shows only as
    // its 5-pixel outline under the arc.
    painter.fillRect(rect(), kBackground);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(FInnerCircleColor, 5));
    painter.setBrush(kBackground);
    painter.drawEllipse(circle);

    const int degrees = ArcDegrees();
    // The arc starts at the top of the circle.
    const QPoint start(x0 + inner / 2, y0);
    const QPoint end = DialGeometry::Rotate(start, centre, degrees);
    painter.setPen(QPen(FTickColor, 6, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Normalised into 0..359, so -30 becomes 330 and a whole turn of 360 becomes 0, which is drawn
    // as a full circle; 150 degrees becomes drawArc(circle, 1440, -2400), in sixteenths of a
    // degree.
    const int span = ((degrees % 360) + 360) % 360;
    if (end == start || span == 0)
        painter.drawEllipse(circle);
    else // Qt counts angles counter-clockwise from three o'clock; the arc turns clockwise from the top.
        painter.drawArc(circle, 90 * 16, -span * 16);

    // Minutes and seconds truncate toward zero, as the pump's countdown does.
    const QString text = Text(FPosition);
    // Text always holds one colon, so the split gives "4" and ":59" for 299, or "-1" and ":05" for
    // -65.
    const qsizetype colon = text.indexOf(u':');
    FMinText = text.left(colon);
    FSecondsText = text.mid(colon);
    const QString& seconds = FSecondsText;
    // Minutes and seconds together centred in the circle, so that "4:59" stays inside it.
    const QFont minutesFont = digitsFont(FTextSize);
    const QFontMetrics minutesMetrics(minutesFont);
    const int minutesWidth = minutesMetrics.horizontalAdvance(FMinText);
    // Half the minutes' size; qMax in digitsFont keeps a TextSize of 1 at 1 pixel instead of 0.
    const QFont secondsFont = digitsFont(FTextSize / 2);
    const QFontMetrics secondsMetrics(secondsFont);
    const int secondsWidth = secondsMetrics.horizontalAdvance(seconds);
    // Both parts are measured first, so their combined width is centred rather than the minutes
    // alone.
    const int left = centre.x() - (minutesWidth + secondsWidth) / 2;
    painter.setPen(kDigits);
    painter.setFont(minutesFont);
    painter.drawText(QPoint(left, centre.y() - minutesMetrics.height() / 2 + minutesMetrics.ascent()), FMinText);
    painter.setFont(secondsFont);
    painter.drawText(QPoint(left + minutesWidth, centre.y() - secondsMetrics.height() / 2 + secondsMetrics.ascent()),
                     seconds);
}

QString TRoundTimer::Text(int seconds)
{
    // Truncated toward zero, as the pump's countdown does; a negative time shows its sign once.
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    // Minutes and seconds come from the magnitude, so -65 gives 1 and 5, and the sign is added
    // once in front.
    const int magnitude = seconds < 0 ? -seconds : seconds;
    // Seconds are padded to two digits, so 5 seconds reads "0:05".
    return sign + QString::number(magnitude / 60) + u':' + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QChar(u'0'));
}
