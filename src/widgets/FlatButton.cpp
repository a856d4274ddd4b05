/*
 * Draws a push button by hand. sizeHint fits the text plus fixed padding. paintEvent fills a
 * rounded rectangle whose colour follows the button's state, adds a focus frame, and writes the
 * text with its mnemonic.
 */
#include "FlatButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kPaddingX = 18;
constexpr int kPaddingY = 6;
constexpr qreal kRadius = 4;

} // namespace

TFlatButton::TFlatButton(const QString& text, const TColors& colors, QWidget* parent)
    : QPushButton(text, parent), FColors(colors)
{
    // WA_Hover repaints the button when the mouse enters and leaves, so the hover colour follows
    // the mouse.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QSize TFlatButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The mnemonic's '&' is not drawn, so it is dropped before measuring: "&Login" is measured as
    // "Login", plus 36 pixels.
    return {metrics.horizontalAdvance(QString(text()).remove(QLatin1Char('&'))) + 2 * kPaddingX,
            metrics.height() + 2 * kPaddingY};
}

QSize TFlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void TFlatButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = FColors.background;
    // Disabled takes precedence over pressed, and pressed over hover; the pressed colour is the
    // hover colour 15% darker.
    if (!isEnabled())
        fill = FColors.disabled;
    else if (isDown())
        fill = FColors.hover.darker(115);
    else if (underMouse())
        fill = FColors.hover;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, kRadius, kRadius);
    if (hasFocus()) {
        // The keyboard's place: a thin frame inside the edge, in the text's colour.
        QColor frame = FColors.text;
        frame.setAlpha(170);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), kRadius - 1, kRadius - 1);
    }
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    // The mnemonic is underlined only when the style's hint asks for it.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    QColor ink = FColors.text;
    if (!isEnabled())
        ink.setAlpha(200);
    painter.setPen(ink);
    painter.drawText(rect(), flags, text());
}
