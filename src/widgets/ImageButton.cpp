/*
 * A TImage that switches among four stored pixmaps by hover, press, latch and enabled state, and
 * adds keyboard activation and a focus frame. Each mouse, enter, leave and enable-change event
 * works out whether the point lies in the hot area and passes that to UpdatePicture. UpdatePicture
 * picks a pixmap and shows it through showPicture only when the choice differs from FPicActive.
 * ReplacePicture clears FPicActive when the slot on display is overwritten, which forces the new
 * pixmap onto the screen. The click itself comes from TImage's press and release handling, which
 * each override calls.
 */
#include "ImageButton.h"

#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TImageButton::TImageButton(QWidget* parent) : TImage(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TImageButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Only a fresh, unmodified Space or Enter on an enabled button clicks; every other key goes to
    // the base handler.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() &&
        event->modifiers() == Qt::NoModifier && isEnabled()) {
        event->accept();
        emit clicked();
        return;
    }
    TImage::keyPressEvent(event);
}

void TImageButton::focusInEvent(QFocusEvent* event)
{
    TImage::focusInEvent(event);
    // Repaints so the focus frame is drawn or removed.
    update();
}

void TImageButton::focusOutEvent(QFocusEvent* event)
{
    TImage::focusOutEvent(event);
    update();
}

void TImageButton::paintEvent(QPaintEvent* event)
{
    TImage::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard focus: a dashed frame in the window's text colour, visible on
    // the light and the coloured pictures alike.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by 1.5 so the 2-pixel pen, centred on the outline, spans 0.5 to 2.5 and stays inside
    // the control.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}

bool TImageButton::InHotArea(const QPoint& p) const
{
    if (!isEnabled())
        return false;
    // An empty or inverted hot rectangle falls back to the whole client area.
    if (FHotRect.width() < 1 || FHotRect.height() < 1)
        return rect().contains(p);
    return FHotRect.contains(p);
}

void TImageButton::UpdatePicture(bool inHot)
{
    const QPixmap* chosen;
    // Disabled overrides everything. When hovered, the pressed picture shows only while the left
    // button that went down in the hot area is held. When not hovered, a latched button shows the
    // pressed picture.
    if (!isEnabled())
        chosen = &FPicDisable;
    else if (inHot)
        chosen = FBtnDown ? &FPicDown : &FPicEnter;
    else
        chosen = FChecked ? &FPicDown : &FPicNormal;
    // Pointer comparison: choosing the same slot again skips showPicture and its repaint, so mouse
    // moves within one state cost nothing.
    if (chosen == FPicActive)
        return;
    showPicture(*chosen);
    FPicActive = chosen;
}

void TImageButton::UpdatePictureAtCursor()
{
    // Reads the global cursor rather than an event position, so it also serves setters and state
    // changes that carry no point.
    UpdatePicture(InHotArea(mapFromGlobal(QCursor::pos())));
}

void TImageButton::setChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    UpdatePictureAtCursor();
}

void TImageButton::ReplacePicture(QPixmap& slot, const QPixmap& picture)
{
    slot = picture;
    // Forgets the active slot so the choice below shows the new pixmap, even though the slot
    // pointer is unchanged.
    if (FPicActive == &slot)
        FPicActive = nullptr;
    UpdatePictureAtCursor();
}

void TImageButton::setPicNormal(const QPixmap& picture)
{
    ReplacePicture(FPicNormal, picture);
}

void TImageButton::setPicDisable(const QPixmap& picture)
{
    ReplacePicture(FPicDisable, picture);
}

void TImageButton::setPicDown(const QPixmap& picture)
{
    ReplacePicture(FPicDown, picture);
}

void TImageButton::setPicEnter(const QPixmap& picture)
{
    ReplacePicture(FPicEnter, picture);
}

void TImageButton::enterEvent(QEnterEvent* event)
{
    TImage::enterEvent(event);
    UpdatePictureAtCursor();
    if (OnMouseEnter)
        OnMouseEnter(event);
}

void TImageButton::leaveEvent(QEvent* event)
{
    TImage::leaveEvent(event);
    // The cursor has left, so the picture is chosen as not hovered without asking where the cursor
    // is.
    UpdatePicture(false);
    if (OnMouseLeave)
        OnMouseLeave(event);
}

void TImageButton::changeEvent(QEvent* event)
{
    TImage::changeEvent(event);
    // Switches to or away from the disabled picture as soon as the enabled state flips.
    if (event->type() == QEvent::EnabledChange)
        UpdatePictureAtCursor();
}

void TImageButton::mousePressEvent(QMouseEvent* event)
{
    // FBtnDown must be set before the picture update so the pressed picture is chosen; a press
    // outside the hot area leaves it false.
    FBtnDown = event->button() == Qt::LeftButton && InHotArea(event->position().toPoint());
    UpdatePictureAtCursor();
    TImage::mousePressEvent(event);
}

void TImageButton::mouseMoveEvent(QMouseEvent* event)
{
    UpdatePicture(InHotArea(event->position().toPoint()));
    TImage::mouseMoveEvent(event);
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the choice, so a release over the hot area goes back to the hover picture.
    FBtnDown = false;
    UpdatePicture(InHotArea(event->position().toPoint()));
    TImage::mouseReleaseEvent(event);
}
