#include "FlatGauge.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kLabelGrey(0x62, 0x62, 0x62);

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

} // namespace

TFlatGauge::TFlatGauge(QWidget* parent) : TGauge(parent) {}

QRect TFlatGauge::InnerRect() const
{
    const int margin = 2 * FBorderWidth;
    return QRect(QPoint(margin, margin), QPoint(width() - margin - 1, height() - margin - 1));
}

QRect TFlatGauge::WhiteRect() const
{
    const QRect inner = InnerRect();
    const int innerHeight = inner.height();
    // The product is taken as a 32-bit integer (wrapping, never undefined), then
    // divided as a real and truncated toward zero.
    const auto product = static_cast<qint32>(static_cast<quint32>(qint64(innerHeight) * qint64(FPosition)));
    const int white = int(double(product) / 100.0);
    if (white <= 0)
        return QRect(inner.left(), inner.top() + innerHeight, inner.width(), 0);
    return QRect(inner.left(), inner.top() + innerHeight - white, inner.width(), white);
}

void TFlatGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBorderColor);

    const QRect inner = InnerRect();
    const QRect white = WhiteRect();
    if (!white.isEmpty() && inner.width() > 0)
        painter.fillRect(white.intersected(rect()), Qt::white);

    const QString label = QString::number(FPosition);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int labelWidth = metrics.horizontalAdvance(label);
    const int labelHeight = metrics.height();
    const int x = inner.left() + (inner.width() - labelWidth) / 2;
    const int y = height() - labelHeight - 3 * FBorderWidth;
    painter.setFont(font);
    painter.setPen(y >= white.top() ? FBorderColor : kLabelGrey);
    painter.drawText(QPoint(x, y + metrics.ascent()), label);
}
