// brevion-widget-gallery --out DIR [--scale 1|2] [--pictures DIR]
//
// Renders every widget of brevion_widgets in its edge-case states to PNG files,
// for review and for the documentation. Runs with the offscreen platform.

#include "ColorPanel.h"
#include "FlatGauge.h"
#include "ImageButton.h"
#include "Picture.h"
#include "RoundGauge.h"
#include "RoundTimer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

// Holds the output folder and the device pixel ratio for every render, plus a count and a failure
// flag that main turns into its report and exit code.
struct Gallery
{
    QDir out;
    qreal scale = 1.0;
    int written = 0;
    bool failed = false;

    void save(QWidget& widget, const QString& name)
    {
        // The image has the physical size and carries the scale as its ratio, so widgets paint in
        // logical coordinates: a 60x240 gauge at scale 2 gives a 120x480 PNG.
        QImage image(QSize(qRound(widget.width() * scale), qRound(widget.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // Filled transparent first, because a newly created QImage holds uninitialised pixels and
        // render touches only what the widget paints.
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString file = out.filePath(name + QStringLiteral(".png"));
        // A failed save is reported and remembered, and rendering goes on with the remaining
        // states.
        if (image.save(file)) {
            ++written;
        } else {
            failed = true;
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        }
    }
};

// A stand-in picture for a button state when no picture folder is given.
QPixmap paintedButton(const QString& text, const QColor& fill, const QColor& ink, qreal scale)
{
    const QSize logical(180, 48);
    // The pixmap holds scale times the logical pixels and carries the ratio, so the drawing below
    // uses logical coordinates.
    QPixmap pixmap(logical * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1, 1, logical.width() - 2, logical.height() - 2), 8, 8);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(17);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(QPoint(0, 0), logical), Qt::AlignCenter, text);
    return pixmap;
}

void sendEnter(QWidget& widget, const QPoint& local)
{
    // The cursor is moved first because TImageButton picks its picture from the global cursor
    // position, not from the event.
    QCursor::setPos(widget.mapToGlobal(local));
    QEnterEvent enter(local, widget.mapToGlobal(QPointF(local)), widget.mapToGlobal(QPointF(local)));
    QApplication::sendEvent(&widget, &enter);
}

void sendPress(QWidget& widget, const QPoint& local)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), widget.mapToGlobal(QPointF(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

void sendLeave(QWidget& widget)
{
    // Parks the cursor outside the widget before the leave event, so later cursor-based updates
    // count it as not hovered.
    QCursor::setPos(widget.mapToGlobal(QPoint(-50, -50)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

void renderFlatGauges(Gallery& g)
{
    // Includes a negative position; its file name uses m in place of the minus sign, so -10 gives
    // flatgauge_set_m10.
    for (const int position : {0, 35, 100, 120, -10}) {
        TFlatGauge gauge;
        gauge.resize(60, 240);
        gauge.setPosition(position);
        g.save(gauge, QStringLiteral("flatgauge_set_%1")
                          .arg(position < 0 ? QStringLiteral("m%1").arg(-position) : QString::number(position)));
        // The same gauge is saved a second time with BorderColor set, under a measured_ name.
        gauge.setBorderColor(QColor(0xF2, 0x9A, 0x52));
        g.save(gauge, QStringLiteral("flatgauge_measured_%1")
                          .arg(position < 0 ? QStringLiteral("m%1").arg(-position) : QString::number(position)));
    }
}

void renderRoundGauges(Gallery& g)
{
    for (const int position : {0, 45, 90, 135, 180, 200}) {
        TRoundGauge gauge;
        gauge.setInnerCircle(100);
        gauge.setOuterCircle(45);
        // Resized after the circle setters, which each resize the control to the 145-pixel
        // diameter, so the dial ends up centred in a 200 square.
        gauge.resize(200, 200);
        gauge.setTextSize(40);
        gauge.setPosition(position);
        // The text is the position followed by a degree sign, as in 135°.
        gauge.setText(QString::number(position) + QChar(0x00B0));
        g.save(gauge, QStringLiteral("roundgauge_%1").arg(position));
    }
}

void renderRoundTimers(Gallery& g)
{
    // 0 and 300 are both drawn as full circles, 59 reads 0:59 and 299 reads 4:59.
    for (const int position : {0, 59, 125, 299, 300}) {
        TRoundTimer timer;
        timer.resize(140, 140);
        timer.setInnerCircle(100);
        timer.setMax(300);
        timer.setPosition(position);
        g.save(timer, QStringLiteral("roundtimer_%1").arg(position));
    }
}

void renderColorPanel(Gallery& g)
{
    TColorPanel panel;
    panel.resize(320, 90);
    panel.setColor(QColor(0xDE, 0xDE, 0xDE));
    panel.setBorderColor(QColor(0x18, 0xA8, 0xC8));
    panel.setBorderWidth(5);
    g.save(panel, QStringLiteral("colorpanel"));
    // A second panel keeps every default, showing the look with nothing set.
    TColorPanel defaults;
    defaults.resize(320, 90);
    g.save(defaults, QStringLiteral("colorpanel_defaults"));
}

void renderImageButton(Gallery& g, const QString& pictures)
{
    const QStringList names = {QStringLiteral("btn_start_test_normal.svg"), QStringLiteral("btn_start_test_down.svg"),
                               QStringLiteral("btn_start_test_hover.svg"),
                               QStringLiteral("btn_start_test_disabled.svg")};
    QList<QPixmap> loaded;
    if (!pictures.isEmpty()) {
        for (const QString& name : names) {
            const QPixmap p = Picture::load(QDir(pictures).filePath(name), g.scale);
            if (p.isNull()) {
                std::fprintf(stderr, "cannot load %s, drawing stand-ins\n", qPrintable(QDir(pictures).filePath(name)));
                loaded.clear();
                break;
            }
            loaded.append(p);
        }
    }
    if (loaded.isEmpty()) {
        // Kept in the order of names (normal, pressed, hover, disabled), which matches the indices
        // the setters use below.
        loaded = {
            paintedButton(QStringLiteral("Normal"), QColor(0x18, 0xA8, 0xC8), Qt::white, g.scale),
            paintedButton(QStringLiteral("Pressed"), QColor(0x0E, 0x6F, 0x86), Qt::white, g.scale),
            paintedButton(QStringLiteral("Hover"), QColor(0x26, 0xDC, 0xF9), QColor(0x62, 0x62, 0x62), g.scale),
            paintedButton(QStringLiteral("Disabled"), QColor(0xDE, 0xDE, 0xDE), QColor(0x9A, 0x9A, 0x9A), g.scale)};
    }

    TImageButton button;
    button.setPicNormal(loaded[0]);
    button.setPicDown(loaded[1]);
    button.setPicEnter(loaded[2]);
    button.setPicDisable(loaded[3]);
    // The button takes the logical size of the normal picture.
    button.resize(loaded[0].deviceIndependentSize().toSize());
    button.move(100, 100);
    button.show();
    // Each state is reached through the events a user would cause and saved before moving on;
    // leaving first makes the normal picture show.
    sendLeave(button);
    g.save(button, QStringLiteral("imagebutton_normal"));
    sendEnter(button, button.rect().center());
    g.save(button, QStringLiteral("imagebutton_hover"));
    // The press comes at the point where the enter left the cursor, so it lands in the hot area
    // and the pressed picture is chosen.
    sendPress(button, button.rect().center());
    g.save(button, QStringLiteral("imagebutton_pressed"));
    // A release with no buttons still held clears the pressed state and emits clicked before the
    // checked state is tried.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(button.rect().center()),
                        button.mapToGlobal(QPointF(button.rect().center())), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    // Leaving first means setChecked decides as not hovered, so the latched pressed picture shows.
    sendLeave(button);
    button.setChecked(true);
    g.save(button, QStringLiteral("imagebutton_checked"));
    // Unchecked first, so the button is left in a plain disabled state.
    button.setChecked(false);
    button.setEnabled(false);
    g.save(button, QStringLiteral("imagebutton_disabled"));
}

} // namespace

int main(int argc, char* argv[])
{
    // An explicit QT_QPA_PLATFORM is kept; otherwise rendering runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevion-widget-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every widget in its edge-case states to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("Device pixel ratio, 1 or 2."),
                                         QStringLiteral("1|2"), QStringLiteral("1"));
    const QCommandLineOption picturesOption(
        QStringLiteral("pictures"),
        QStringLiteral("Folder holding the start-test button pictures (default: lang/fr beside the program)."),
        QStringLiteral("DIR"));
    parser.addOption(outOption);
    parser.addOption(scaleOption);
    parser.addOption(picturesOption);
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(outOption)) {
        err << "brevion-widget-gallery: --out DIR is required\n";
        // Exit code 2 marks a usage or setup error; 1 at the end means some PNG could not be
        // written.
        return 2;
    }
    const QString scaleText = parser.value(scaleOption);
    // Only the exact strings 1 and 2 are accepted, so 2.0 or 3 is rejected.
    if (scaleText != QLatin1String("1") && scaleText != QLatin1String("2")) {
        err << "brevion-widget-gallery: --scale must be 1 or 2\n";
        return 2;
    }
    Gallery gallery;
    gallery.scale = scaleText.toInt();
    const QString outPath = parser.value(outOption);
    // mkpath also answers true when the folder already exists.
    if (!QDir().mkpath(outPath)) {
        err << "brevion-widget-gallery: cannot create " << outPath << "\n";
        return 2;
    }
    gallery.out = QDir(outPath);

    QString pictures = parser.value(picturesOption);
    if (pictures.isEmpty()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/lang/fr");
        if (QDir(beside).exists())
            pictures = beside;
    }

    // Each function builds its own widgets on the stack and writes its PNGs through the shared
    // gallery.
    renderFlatGauges(gallery);
    renderRoundGauges(gallery);
    renderRoundTimers(gallery);
    renderColorPanel(gallery);
    renderImageButton(gallery, pictures);

    // The count covers only the files that were actually written.
    QTextStream(stdout) << gallery.written << " pictures written to " << gallery.out.absolutePath() << "\n";
    return gallery.failed ? 1 : 0;
}
