/*
 * A widget that paints one pixmap, either centred at its logical size or stretched over the
 * control, and emits clicked() after a left press and release inside it. setPicture and
 * setAnimation both go through showPicture, which asks for a new layout only when the logical size
 * changes. A repeating QTimer steps through FFrames by calling showPicture, and stopAnimation both
 * stops that timer and empties the list. FClickArmed carries the press over to the release
 * handler.
 */
#include "Image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    FAnimationTimer.setSingleShot(false);
    // Each tick advances the frame cyclically: with three frames, index 2 goes back to 0. The
    // empty check keeps the modulo from dividing by zero.
    connect(&FAnimationTimer, &QTimer::timeout, this, [this] {
        if (FFrames.isEmpty())
            return;
        FFrameIndex = (FFrameIndex + 1) % int(FFrames.size());
        showPicture(FFrames.at(FFrameIndex));
    });
}

void TImage::setPicture(const QPixmap& picture)
{
    stopAnimation();
    showPicture(picture);
}

void TImage::showPicture(const QPixmap& picture)
{
    // Compared in logical size, so a 360x96 pixmap at ratio 2 and a 180x48 one at ratio 1 count as
    // the same size and need no relayout.
    const bool resized = picture.deviceIndependentSize() != FPicture.deviceIndependentSize();
    FPicture = picture;
    if (resized)
        updateGeometry();
    update();
}

void TImage::setStretch(bool value)
{
    FStretch = value;
    update();
}

void TImage::setProportional(bool value)
{
    FProportional = value;
    update();
}

void TImage::setAnimation(const QList<QPixmap>& frames, int intervalMs)
{
    FFrames = frames;
    FFrameIndex = 0;
    if (FFrames.isEmpty()) {
        FAnimationTimer.stop();
        return;
    }
    showPicture(FFrames.first());
    // qMax turns a zero or negative interval into 1 ms before the timer gets it.
    FAnimationTimer.start(qMax(1, intervalMs));
}

void TImage::stopAnimation()
{
    FAnimationTimer.stop();
    FFrames.clear();
}

QSize TImage::sizeHint() const
{
    if (FPicture.isNull())
        return QWidget::sizeHint();
    return FPicture.deviceIndependentSize().toSize();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF own = FPicture.deviceIndependentSize();
    QRectF target;
    if (FStretch) {
        QSizeF size = this->size();
        if (FProportional)
            size = own.scaled(size, Qt::KeepAspectRatio);
        target = QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    } else {
        // Unstretched, the offset is rounded to whole pixels: a 33-wide picture in a 100-wide
        // control starts at x 34 (33.5 rounded).
        target = QRectF(QPointF(qRound((width() - own.width()) / 2.0), qRound((height() - own.height()) / 2.0)), own);
    }
    painter.drawPixmap(target, FPicture, QRectF(FPicture.rect()));
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    FClickArmed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button on both press and release, with the release point still inside
    // the control; clicked() comes after the base handler and after disarming.
    const bool click = FClickArmed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FClickArmed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
