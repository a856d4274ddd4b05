#pragma once

#include "Image.h"

#include <QRect>
#include <QString>

#include <functional>

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

// A picture that behaves as a button: it shows one of its own four pictures
// according to the mouse and the enabled state (normal, hovered, pressed,
// disabled), can stay latched pressed (`Checked`), and reacts only inside its
// hot rectangle. Its click is the `clicked()` signal of TImage. It takes the
// keyboard focus (Tab), shows it with a frame, and Space or Enter click it. The
// button owns copies of its pictures. UI thread only.
class TImageButton : public TImage
{
    Q_OBJECT
public:
    explicit TImageButton(QWidget* parent = nullptr);

    // Free identifier.
    const QString& ButtonID() const { return FButtonID; }
    void setButtonID(const QString& value) { FButtonID = value; }

    // Latched pressed look: while checked and not hovered the pressed picture shows.
    bool Checked() const { return FChecked; }
    void setChecked(bool value);

    // The four pictures. Setting one copies it and shows the picture that fits
    // the current cursor position (again, if the replaced one was on display).
    const QPixmap& PicNormal() const { return FPicNormal; }
    void setPicNormal(const QPixmap& picture);
    const QPixmap& PicDisable() const { return FPicDisable; }
    void setPicDisable(const QPixmap& picture);
    const QPixmap& PicDown() const { return FPicDown; }
    void setPicDown(const QPixmap& picture);
    const QPixmap& PicEnter() const { return FPicEnter; }
    void setPicEnter(const QPixmap& picture);

    // Hot area in client coordinates (QRect(x, y, width, height)). A rectangle
    // narrower or lower than 1 pixel means the whole client area.
    const QRect& HotRect() const { return FHotRect; }
    void setHotRect(const QRect& value) { FHotRect = value; }
    // Back to the whole client area.
    void ResetHotRect() { FHotRect = QRect(); }

    // Whether client point `p` is in the hot area; never for a disabled button.
    bool InHotArea(const QPoint& p) const;

    // Optional notifications, passed the enter or leave event.
    std::function<void(QEvent*)> OnMouseEnter;
    std::function<void(QEvent*)> OnMouseLeave;

    // Which of the four pictures is on display; nullptr before the first choice
    // and after the displayed one was replaced.
    const QPixmap* ActivePicture() const { return FPicActive; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdatePicture(bool inHot);
    void UpdatePictureAtCursor();
    void ReplacePicture(QPixmap& slot, const QPixmap& picture);

    QString FButtonID;
    QRect FHotRect;
    QPixmap FPicNormal;
    QPixmap FPicDisable;
    QPixmap FPicDown;
    QPixmap FPicEnter;
    const QPixmap* FPicActive = nullptr;
    bool FChecked = false;
    bool FBtnDown = false;
};
