/*
 * Turns picture files into pixmaps or images at a given device pixel ratio, and stores drawn
 * images in a raw pixel format that can be read back without any image codec. load sends SVG files
 * to renderSvg, which asks the SVG reader for the logical size times the ratio. Raster files are
 * read through QImageReader, with an @2x sibling preferred and tagged with ratio 2. saveDrawn and
 * loadDrawn share one layout: two 32-bit dimensions followed by rows of four-byte pixels with no
 * padding.
 */
#include "Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>
#include <cmath>
#include <cstring>

namespace Picture {

QPixmap load(const QString& fileName, qreal devicePixelRatio)
{
    // A zero or negative ratio is treated as 1.
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};

    // SVG is recognised by the file suffix alone, in any letter case.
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
    // Reached at ratio 1, when no @2x file exists, or when that file failed to decode; the result
    // keeps ratio 1.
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
    // Drawn by Qt's SVG image plugin, loaded on the first SVG rather than with
    // the program: nothing drawn before the login window needs it. The plugin
    // antialiases and smooths pictures as a QPainter set for it would.
    QImageReader reader(fileName, QByteArrayLiteral("svg"));
    const QSize logical = reader.size();
    if (logical.isEmpty()) {
        // Without the plugin every SVG comes out empty: said once, where the
        // installation can be put right.
        static std::atomic_bool told{false};
        if (reader.error() == QImageReader::UnsupportedFormatError && QFileInfo::exists(fileName) &&
            !told.exchange(true))
            qWarning("SVG pictures cannot be drawn: Qt's SVG image plugin (imageformats/libqsvg) is missing");
        return {};
    }
    // Rounded up: a 45x30 logical SVG at ratio 1.5 becomes 68x45 pixels.
    const QSize physical(int(std::ceil(logical.width() * devicePixelRatio)),
                         int(std::ceil(logical.height() * devicePixelRatio)));
    reader.setScaledSize(physical);
    reader.setBackgroundColor(Qt::transparent);
    QImage image = reader.read();
    // A result whose size differs from the size asked for is rejected as well.
    if (image.isNull() || image.size() != physical)
        return {};
    // Callers get this one premultiplied format whatever the plugin produced.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

bool saveDrawn(const QImage& image, const QString& fileName)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile file(fileName);
    if (pixels.isNull() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The dimensions come first, in native byte order.
    const quint32 dims[2] = {quint32(pixels.width()), quint32(pixels.height())};
    if (file.write(reinterpret_cast<const char*>(dims), sizeof dims) != qint64(sizeof dims))
        return false;
    for (int y = 0; y < pixels.height(); ++y)
        if (file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), qint64(pixels.width()) * 4) !=
            qint64(pixels.width()) * 4)
            return false;
    return file.flush();
}

QImage loadDrawn(const QString& fileName, qreal devicePixelRatio)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    quint32 dims[2] = {0, 0};
    if (bytes.size() < qsizetype(sizeof dims))
        return {};
    std::memcpy(dims, bytes.constData(), sizeof dims);
    // Each row is width*4 bytes, so a 4x3 image file must be exactly 8 + 16*3 = 56 bytes long.
    const qint64 row = qint64(dims[0]) * 4;
    // Zero dimensions, dimensions above 4096 and any length mismatch all give a null image, which
    // keeps the copy below within the bytes read.
    if (dims[0] == 0 || dims[1] == 0 || dims[0] > 4096 || dims[1] > 4096 ||
        bytes.size() != qsizetype(sizeof dims) + row * dims[1])
        return {};
    const int width = int(dims[0]);
    const int height = int(dims[1]);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + sizeof dims + row * y, size_t(row));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace Picture
