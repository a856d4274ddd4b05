#include "ColorPanel.h"

#include <QPainter>

TColorPanel::TColorPanel(QWidget* parent) : TPanel(parent) {}

void TColorPanel::setBorderColor(const QColor& value)
{
    FBorderColor = value;
    repaint();
}

void TColorPanel::setBorderWidth(int value)
{
    FBorderWidth = value;
    repaint();
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    if (FBorderWidth <= 0)
        return;
    QPainter painter(this);
    // A pen centred on the control's edge: half of it falls outside, as the
    // frame is drawn from (0, 0) to (width, height).
    QPen pen(FBorderColor, FBorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, width(), height()));
}
