/*
 * Builds the look the window's pages share: colours, fonts, the program icon, style sheets, and
 * factories that create labels, pictures, buttons and cards already named and styled. It also
 * provides the grey wash for stale widgets. Each factory creates its widget with the given parent,
 * so the parent's object tree owns it, and sets the object name that the card style sheet selects
 * on. DateTimeText picks a locale from the window's language. TBusyCursor pushes the application's
 * override cursor when it is created and pops it when it is destroyed.
 */
#include "Theme.h"

#include "DateTimeText.h"
#include "Image.h"
#include "ImageButton.h"
#include "Picture.h"
#include "StateImage.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsColorizeEffect>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace Theme {

qreal PixelRatio()
{
    // qGuiApp is null until a QGuiApplication exists, so pictures are then drawn at ratio 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

namespace {

// The letter on its square, `side` pixels wide, the letter `letterSize` high.
QPixmap IconPicture(int side, qreal margin, qreal radius, int letterSize)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // The margin keeps the antialiased edge inside the pixmap: with side 64 and margin 2, the
    // square is 60 pixels wide and starts at (2, 2).
    p.drawRoundedRect(QRectF(margin, margin, side - 2 * margin, side - 2 * margin), radius, radius);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(letterSize);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("B"));
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    // A 64-pixel side, margins of 2, a corner radius of 14 and a 40-pixel letter; the small icon
    // halves every figure.
    return QIcon(IconPicture(64, 2, 14, 40));
}

QIcon SmallAppIcon()
{
    return QIcon(IconPicture(32, 1, 7, 20));
}

QFont BoldFont(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QLabel* MakeWaitLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(BoldFont(QStringLiteral("Arial Black"), pixelSize));
    // This is the colour of Theme::Blue, written as a style sheet.
    label->setStyleSheet(QStringLiteral("color: #18A8C8;"));
    return label;
}

QString CardStyle(const QString& objectName)
{
    // The selector names a single frame because QLabel derives from QFrame; a bare QFrame rule
    // would also frame every label on the card.
    return QStringLiteral("QFrame#%1 { background: white; border: 1px solid #DEDEDE; border-radius: 6px; }")
        .arg(objectName);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Starting from the label's own font keeps the family inherited from the parent; only the size
    // and weight change.
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold,
                  const QColor& colour)
{
    QLabel* label = MakeLabel(parent, name, text, pixelSize, bold);
    QPalette pal = label->palette();
    // The colour goes through the WindowText role, the role in which a QLabel draws its text.
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

TImage* MakeImage(QWidget* parent, const QString& name, const QString& resource, bool stretch)
{
    auto* image = new TImage(parent);
    image->setObjectName(name);
    // An empty resource leaves the image without a picture; a named one is loaded for the current
    // pixel ratio.
    if (!resource.isEmpty())
        image->setPicture(Picture::load(resource, PixelRatio()));
    image->setStretch(stretch);
    // Proportional follows stretch, so a stretched picture keeps its aspect ratio.
    image->setProportional(stretch);
    return image;
}

TStateImage* MakeStateImage(QWidget* parent, const QString& name, int index, int side)
{
    auto* image = new TStateImage(parent);
    image->setObjectName(name);
    image->setStretch(true);
    image->setProportional(true);
    image->setFixedSize(side, side);
    image->SetImage(index);
    return image;
}

TImageButton* MakeImageButton(QWidget* parent, const QString& name)
{
    auto* button = new TImageButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* MakeCard(QWidget* parent, const QString& titleName, const QString& title, QVBoxLayout*& body)
{
    auto* card = new QFrame(parent);
    // The frame is named after the title plus "Card", so the title label and the frame have
    // different names and CardStyle's rule reaches only the frame.
    card->setObjectName(titleName + QStringLiteral("Card"));
    card->setStyleSheet(CardStyle(card->objectName()));
    // The layout is created on the card and handed back through `body`; the caller's rows go below
    // the title added next.
    body = new QVBoxLayout(card);
    body->setContentsMargins(12, 8, 12, 10);
    body->setSpacing(6);
    body->addWidget(MakeLabel(card, titleName, title, 15, true, Blue));
    return card;
}

void WashGrey(QWidget* widget, bool grey)
{
    if (!grey) {
        // Turning the wash off removes whatever graphics effect the widget has, and Qt deletes it,
        // even if it is not this wash.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // An effect is already present, so repeated calls keep it rather than replace it.
    if (widget->graphicsEffect())
        return;
    auto* wash = new QGraphicsColorizeEffect(widget);
    wash->setColor(QColor(0x9A, 0xA0, 0xA6));
    wash->setStrength(1.0);
    widget->setGraphicsEffect(wash);
}

} // namespace Theme

TBusyCursor::TBusyCursor()
{
    // Qt stacks override cursors: each object pushes one and its destructor pops one, so nested
    // objects unwind in order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

QString Theme::DateTimeText(const QDateTime& when, int language)
{
    static const QLocale byLanguage[] = {
        QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Spanish, QLocale::Spain)};
    // Languages outside 0 to 3 fall back to French.
    const QLocale window = byLanguage[language >= 0 && language < 4 ? language : 0];
    const QLocale system = QLocale::system();
    // The workstation's locale is used only when it speaks the window's language, so its regional
    // date order applies: an English window on a US system uses the US locale, on a French system
    // the UK one.
    const QLocale locale = system.language() == window.language() ? system : window;
    return ShortDateLongTime(when, locale);
}

QString Theme::PageStyle()
{
    // One sheet set on a page reaches all its standard controls; the colours repeat Theme's
    // palette in hex.
    return QStringLiteral(
        "QPushButton { background: #18A8C8; color: white; border: 2px solid #18A8C8; border-radius: 3px;"
        " padding: 4px 14px; font: bold 13px; }"
        "QPushButton:hover { background: #1FB6D6; border-color: #1FB6D6; }"
        "QPushButton:pressed { background: #00A093; border-color: #00A093; }"
        "QPushButton:disabled { background: #DEDEDE; border-color: #DEDEDE; color: #9AA0A6; }"
        "QPushButton:focus { border: 2px dashed #626262; }"
        "QTabWidget::pane { border: 2px solid #DEDEDE; background: white; top: -2px; }"
        "QTabBar::tab { background: #DEDEDE; color: #626262; padding: 6px 18px; font: bold 13px; margin-right: 2px; }"
        "QTabBar::tab:selected { background: #18A8C8; color: white; }"
        "QTabBar::tab:focus { text-decoration: underline; }"
        "QHeaderView::section { background: #DEDEDE; color: #626262; font: bold 12px; border: none;"
        " border-right: 1px solid white; padding: 4px; }"
        "QTableWidget { gridline-color: #DEDEDE; color: #626262; background: white; }"
        "QComboBox, QSpinBox { color: #626262; font: 13px; padding: 2px 6px; }");
}
