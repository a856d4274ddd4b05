/*
 * A widget that fills itself with its palette's Window colour and paints an optional caption,
 * word-wrapped and centred, in FFontColor and the widget font.
 */
#include "Panel.h"

#include <QPainter>
#include <QPalette>

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    // Makes Qt fill the background with the palette's Window colour, which Color and setColor read
    // and write.
    setAutoFillBackground(true);
}

void TPanel::setCaption(const QString& value)
{
    FCaption = value;
    update();
}

QColor TPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TPanel::setColor(const QColor& value)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, value);
    setPalette(p);
    update();
}

void TPanel::setFontColor(const QColor& value)
{
    FFontColor = value;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    // A subclass that overrides showsCaption to answer false paints no caption at all.
    if (!showsCaption() || FCaption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(FFontColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}
