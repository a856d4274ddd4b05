/*
 * Builds the four language flags inside the bar and reports which one is chosen, either by a click
 * or by Space or Enter on the focused flag. Each flag is a TImage tagged with its language index;
 * both its clicked signal and the bar's event filter emit languageClicked with that tag.
 * paintEvent draws a dashed frame around a focused flag and a white rounded frame around the
 * current language. Focus changes caught by the filter trigger the repaint.
 */
#include "LanguageBar.h"

#include "Image.h"
#include "Picture.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kFlagWidth = 32;
constexpr int kFlagHeight = 26;
constexpr int kGap = 10;
constexpr int kBarWidth = 180;
constexpr int kBarHeight = 34;

struct FlagInfo
{
    const char* code;
    const char* name; // the language's own name, shown as a tool tip
};

// The array order gives the language index, 0 to 3, that each flag carries as its tag.
const FlagInfo kFlags[4] = {
    {"fr", "Français"},
    {"gb", "English"},
    {"de", "Deutsch"},
    {"es", "Español"},
};

// The flag of `code` at `ratio`: up to twice its size, as the build drew it from
// its SVG; larger, drawn now.
QPixmap FlagPicture(QLatin1String code, qreal ratio)
{
    // Up to ratio 2 the pre-drawn double-size bitmap is used when its resource loads. If it does
    // not load, or the ratio is higher, the SVG is drawn at the requested ratio.
    if (ratio <= 2.0) {
        QImage drawn = Picture::loadDrawn(QStringLiteral(":/flags/%1@2x.pixels").arg(code), 2.0);
        if (!drawn.isNull())
            return QPixmap::fromImage(std::move(drawn));
    }
    return Picture::load(QStringLiteral(":/flags/%1.svg").arg(code), ratio);
}

} // namespace

TLanguageBar::TLanguageBar(QWidget* parent) : TPanel(parent)
{
    setObjectName(QStringLiteral("pnlLanguage"));
    setColor(QColor(0xC0, 0xC0, 0xC0));
    setFixedSize(kBarWidth, kBarHeight);
    // Centres the row of flags. 4*32 + 3*10 = 158 pixels leaves 22 of the 180, so the first flag
    // starts 11 pixels in, and top is (34 - 26) / 2 = 4.
    const int left = (kBarWidth - (4 * kFlagWidth + 3 * kGap)) / 2;
    const int top = (kBarHeight - kFlagHeight) / 2;
    for (int i = 0; i < 4; ++i) {
        auto* flag = new TImage(this);
        flag->setObjectName(QStringLiteral("imgLanguage") + QString::fromLatin1(kFlags[i].code).toUpper());
        flag->setTag(i);
        flag->setGeometry(left + i * (kFlagWidth + kGap), top, kFlagWidth, kFlagHeight);
        flag->setStretch(true);
        flag->setCursor(Qt::PointingHandCursor);
        flag->setToolTip(QString::fromUtf8(kFlags[i].name));
        flag->setAccessibleName(QString::fromUtf8(kFlags[i].name));
        flag->setFocusPolicy(Qt::StrongFocus);
        flag->installEventFilter(this);
        // Never asks for less than twice the size, so ordinary screens also get the pre-drawn
        // picture.
        flag->setPicture(FlagPicture(QLatin1String(kFlags[i].code), qMax<qreal>(2.0, devicePixelRatioF())));
        connect(flag, &TImage::clicked, this, [this, flag] { emit languageClicked(flag->Tag()); });
        FFlags[std::size_t(i)] = flag;
    }
}

void TLanguageBar::setCurrent(int index)
{
    FCurrent = index;
    update();
}

void TLanguageBar::paintEvent(QPaintEvent* event)
{
    TPanel::paintEvent(event);
    for (TImage* flag : FFlags) {
        if (!flag->hasFocus())
            continue;
        // The keyboard focus: a dashed frame around the flag, outside the current one's.
        QPainter focus(this);
        QPen pen(QColor(0x26, 0x26, 0x26));
        pen.setStyle(Qt::DashLine);
        focus.setPen(pen);
        // The half-pixel offsets put the one-pixel pen on pixel centres, and the frame sits
        // outside the current flag's 3-pixel margin.
        focus.drawRect(QRectF(flag->geometry()).adjusted(-4.5, -3.5, 4.5, 3.5));
    }
    // An index outside 0..3 draws no current frame and never indexes FFlags.
    if (FCurrent < 0 || FCurrent > 3)
        return;
    const QRect flag = FFlags[std::size_t(FCurrent)]->geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(flag).adjusted(-3, -3, 3, 3), 3, 3);
}

bool TLanguageBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* flag = qobject_cast<TImage*>(watched);
    // A focus change moves the dashed frame, so the bar must repaint.
    if (flag && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    } else if (flag && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit languageClicked(flag->Tag());
            // The key is consumed, so the flag gets no further handling of it.
            return true;
        }
    }
    return TPanel::eventFilter(watched, event);
}
