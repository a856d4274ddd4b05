/*
 * Draws the product name into an image at a given pixel ratio. The bold first word and the plain
 * remainder are measured, an image is sized to hold both on one baseline, and then each part is
 * drawn in its own colour.
 */
#include "Brand.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace Brand {

QImage draw(qreal devicePixelRatio)
{
    // A zero or negative ratio would give an empty image, so it falls back to 1.
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    QFont plain = QGuiApplication::font();
    plain.setPixelSize(17);
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    const QString first = QStringLiteral("Brevion");
    const QString rest = QStringLiteral("® Connect");
    const QFontMetricsF boldMetrics(bold);
    const QFontMetricsF plainMetrics(plain);
    const qreal firstWidth = boldMetrics.horizontalAdvance(first);
    const qreal ascent = std::max(boldMetrics.ascent(), plainMetrics.ascent());
    const qreal descent = std::max(boldMetrics.descent(), plainMetrics.descent());
    // The width is both advances rounded up plus one pixel. The height covers the taller ascent
    // and the deeper descent, so both fonts share one baseline.
    const QSize logical(int(std::ceil(firstWidth + plainMetrics.horizontalAdvance(rest))) + 1,
                        int(std::ceil(ascent + descent)));
    QImage image(
        QSize(int(std::ceil(logical.width() * devicePixelRatio)), int(std::ceil(logical.height() * devicePixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The image is sized in device pixels and then given the ratio, which keeps the logical size:
    // 120 by 22 logical at ratio 1.5 is 180 by 33 pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(bold);
    painter.setPen(QColor(0x18, 0xA8, 0xC8));
    painter.drawText(QPointF(0, ascent), first);
    painter.setFont(plain);
    painter.setPen(QColor(0x62, 0x62, 0x62));
    painter.drawText(QPointF(firstWidth, ascent), rest);
    painter.end();
    return image;
}

} // namespace Brand
