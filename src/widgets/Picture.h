#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Loading of the pictures that buttons, images and pages show.
namespace Picture {

// Loads a picture file for display at `devicePixelRatio` physical pixels per
// logical pixel. An SVG file is rendered at its own size (its width and height,
// in logical pixels) times the ratio, so it stays sharp on high-DPI screens; a
// raster file (PNG, JPEG, BMP, GIF first frame) is loaded as it stands, with an
// "@2x" sibling preferred when the ratio is above 1. Answers a null pixmap when
// the file is missing or cannot be decoded. UI thread.
QPixmap load(const QString& fileName, qreal devicePixelRatio = 1.0);

// An SVG file rendered as load() renders it, as an image (null when it cannot
// be read): the build draws with it the pictures it compiles in ready-made.
QImage renderSvg(const QString& fileName, qreal devicePixelRatio);

// A drawn picture kept as its pixels: width and height, then the premultiplied
// ARGB pixels as this machine stores them. Read back without any image codec
// (nor the image-format plugins a codec looks for), for the pictures the build
// draws for the program it builds. A null image when the file is missing or
// not of this form.
bool saveDrawn(const QImage& image, const QString& fileName);
QImage loadDrawn(const QString& fileName, qreal devicePixelRatio);

} // namespace Picture
