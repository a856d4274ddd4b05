#include "Theme.h"

#include "Image.h"
#include "ImageButton.h"
#include "Picture.h"
#include "StateImage.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Theme {

qreal PixelRatio()
{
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
    label->setStyleSheet(QStringLiteral("color: #18A8C8;"));
    return label;
}

QString CardStyle(const QString& objectName)
{
    return QStringLiteral("QFrame#%1 { background: white; border: 1px solid #DEDEDE; border-radius: 6px; }")
        .arg(objectName);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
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
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

TImage* MakeImage(QWidget* parent, const QString& name, const QString& resource, bool stretch)
{
    auto* image = new TImage(parent);
    image->setObjectName(name);
    if (!resource.isEmpty())
        image->setPicture(Picture::load(resource, PixelRatio()));
    image->setStretch(stretch);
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
    card->setObjectName(titleName + QStringLiteral("Card"));
    card->setStyleSheet(CardStyle(card->objectName()));
    body = new QVBoxLayout(card);
    body->setContentsMargins(12, 8, 12, 10);
    body->setSpacing(6);
    body->addWidget(MakeLabel(card, titleName, title, 15, true, Blue));
    return card;
}

} // namespace Theme

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
