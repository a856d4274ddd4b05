#pragma once

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// A control that shows one picture and raises a click. The picture is drawn at
// its own logical size, centred in the control, unless `Stretch` is set (then it
// fills the control, keeping its aspect ratio when `Proportional` is set). The
// picture's device pixel ratio is respected, so a picture loaded for a high-DPI
// screen (Picture::load) stays sharp. UI thread only.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture shown. Setting it repaints and stops any animation.
    const QPixmap& Picture() const { return FPicture; }
    void setPicture(const QPixmap& picture);

    bool Stretch() const { return FStretch; }
    void setStretch(bool value);
    bool Proportional() const { return FProportional; }
    void setProportional(bool value);

    // Free number carried by the control (the language bar keeps the language index here).
    int Tag() const { return FTag; }
    void setTag(int value) { FTag = value; }

    // Shows `frames` one after the other, looping, every `intervalMs` milliseconds
    // (used as given: callers scale it through TClock), until a picture is set or
    // the animation is stopped. An empty list stops it.
    void setAnimation(const QList<QPixmap>& frames, int intervalMs);
    void stopAnimation();
    bool isAnimated() const { return FAnimationTimer.isActive(); }

    QSize sizeHint() const override;

signals:
    // Left button pressed and released over the control.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Replaces the displayed picture without touching the animation.
    void showPicture(const QPixmap& picture);

private:
    QPixmap FPicture;
    bool FStretch = false;
    bool FProportional = false;
    int FTag = 0;
    bool FClickArmed = false;
    QList<QPixmap> FFrames;
    int FFrameIndex = 0;
    QTimer FAnimationTimer;
};
