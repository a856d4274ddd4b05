#include "Picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace Picture {

QPixmap load(const QString& fileName, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};

    if (info.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QImage image = renderSvg(fileName, devicePixelRatio);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
    }

    if (devicePixelRatio > 1.0) {
        const QString twice =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String("@2x.") + info.suffix();
        if (QFileInfo::exists(twice)) {
            QImageReader reader(twice);
            QImage image = reader.read();
            if (!image.isNull()) {
                image.setDevicePixelRatio(2.0);
                return QPixmap::fromImage(std::move(image));
            }
        }
    }
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

QImage renderSvg(const QString& fileName, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    QSvgRenderer renderer(fileName);
    if (!renderer.isValid())
        return {};
    QSize logical = renderer.defaultSize();
    if (logical.isEmpty())
        logical = renderer.viewBox().size();
    if (logical.isEmpty())
        return {};
    const QSize physical(int(std::ceil(logical.width() * devicePixelRatio)),
                         int(std::ceil(logical.height() * devicePixelRatio)));
    QImage image(physical, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(physical)));
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace Picture
