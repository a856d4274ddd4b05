#include "FlatGauge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

constexpr int kLabelPadding = 3;

} // namespace

TFlatGauge::TFlatGauge(QWidget* parent) : TGauge(parent) {}

QSize TFlatGauge::minimumSizeHint() const
{
    // Room for the widest usual label ("100") and a readable column.
    const QFontMetrics metrics(labelFont());
    const int margin = 4 * FBorderWidth;
    return {metrics.horizontalAdvance(QStringLiteral("100")) + margin + 4, metrics.height() * 3 + margin};
}

QRect TFlatGauge::InnerRect() const
{
    const int margin = 2 * FBorderWidth;
    return QRect(QPoint(margin, margin), QPoint(width() - margin - 1, height() - margin - 1));
}

QRect TFlatGauge::FillRect() const
{
    const QRect inner = InnerRect();
    const int innerHeight = std::max(0, inner.height());
    // The product is taken as a 32-bit integer (wrapping, never undefined), then
    // divided as a real and truncated toward zero; the column stays in the bar.
    const auto product = static_cast<qint32>(static_cast<quint32>(qint64(innerHeight) * qint64(FPosition)));
    const int filled = std::clamp(int(double(product) / 100.0), 0, innerHeight);
    return QRect(inner.left(), inner.top() + innerHeight - filled, inner.width(), filled);
}

bool TFlatGauge::LabelInsideFill() const
{
    const QFontMetrics metrics(labelFont());
    return FillRect().height() >= metrics.height() + 2 * kLabelPadding;
}

QRect TFlatGauge::LabelRect() const
{
    const QFontMetrics metrics(labelFont());
    const QString label = QString::number(FPosition);
    const QRect inner = InnerRect();
    const QRect fill = FillRect();
    const int w = std::min(metrics.horizontalAdvance(label), inner.width());
    const int h = std::min(metrics.height(), inner.height());
    const int x = inner.left() + (inner.width() - w) / 2;
    // Inside the column near its top, or standing on it; always in the bar.
    int y = LabelInsideFill() ? fill.top() + kLabelPadding : fill.top() - kLabelPadding - h;
    y = std::clamp(y, inner.top(), std::max(inner.top(), inner.bottom() + 1 - h));
    return QRect(x, y, w, h);
}

void TFlatGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBorderColor);
    // The track: white inside the frame.
    painter.fillRect(rect().adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth), Qt::white);
    const QRect fill = FillRect();
    if (!fill.isEmpty())
        painter.fillRect(fill, FBorderColor);

    painter.setFont(labelFont());
    painter.setPen(LabelInsideFill() ? QColor(Qt::white) : FBorderColor);
    painter.setClipRect(InnerRect());
    painter.drawText(LabelRect(), Qt::AlignCenter, QString::number(FPosition));
}
