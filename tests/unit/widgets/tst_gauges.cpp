/*
 * Tests for four custom widgets: TFlatGauge, a vertical bar filled from the bottom with its value
 * as a label; TRoundGauge, a dial with a needle; TRoundTimer, a circle with an arc and a
 * minutes:seconds text; and TColorPanel. Most tests either read the geometry accessors (FillRect,
 * LabelRect, DialCentre, NeedleTip, ArcDegrees) or render the widget into a QImage and sample
 * pixels, some at device pixel ratio 2 as well as 1. settersRepaintAtOnce shows each widget and
 * counts paint events, to prove that each setter repaints before it returns.
 */
#include "ColorPanel.h"
#include "FlatGauge.h"
#include "RoundGauge.h"
#include "RoundTimer.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The flat gauge's default border colour and its fill colour, compared exactly against rendered
// pixels.
const QColor kTeal(0x00, 0xA0, 0x93);
// The timer's background colour, expected in its top-left corner.
const QColor kTimerBackground(0x18, 0xA8, 0xC8);

// Renders into an image scale times the widget's size, with that device pixel ratio, so pixel
// coordinates are physical: logical row 136 at scale 2 is image row 272. The black fill makes any
// unpainted pixel stand out.
QImage renderAt(QWidget& widget, qreal scale = 1.0)
{
    QImage image(QSize(qRound(widget.width() * scale), qRound(widget.height() * scale)), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// Colours match when the summed channel differences are within the tolerance, which absorbs
// antialiasing: (250,10,0) against (255,0,0) differs by 15 and matches.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// True if any pixel in the rectangle, edges included, has exactly this colour; it finds glyph
// pixels without relying on the font's shape.
bool regionHolds(const QImage& image, const QRect& region, const QColor& colour)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Point at `radius` from `centre`, `degrees` clockwise from the top.
QPoint onCircleFromTop(const QPointF& centre, double radius, double degrees)
{
    // Screen y grows downward, so x follows the sine and y subtracts the cosine: 90 degrees at
    // radius 10 from (100,100) gives (110,100).
    const double r = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(centre.x() + radius * std::sin(r))),
                  int(std::lround(centre.y() - radius * std::cos(r))));
}

// Counts the paint events that reach the watched widget; returning false lets every event through
// to the widget unchanged.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// Registering these std::function types lets them be data-table columns for settersRepaintAtOnce.
Q_DECLARE_METATYPE(std::function<QWidget*()>)
Q_DECLARE_METATYPE(std::function<void(QWidget*)>)

class TstGauges : public QObject
{
    Q_OBJECT

private slots:
    void flatGaugeDefaults()
    {
        TFlatGauge gauge;
        QCOMPARE(gauge.BorderColor(), kTeal);
        QCOMPARE(gauge.BorderWidth(), 3);
        QCOMPARE(gauge.Position(), 50);
    }

    void flatGaugeFilledRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("firstFilled"); // logical row; -1 for none
        QTest::addColumn<int>("lastFilled");

        // 60 x 212 with border 3: the inner area is rows 6..205, 200 rows high.
        QTest::newRow("35 of 200: the bottom 70 rows") << 35 << 1.0 << 136 << 205;
        QTest::newRow("35 at double scale") << 35 << 2.0 << 136 << 205;
        QTest::newRow("0: an empty track") << 0 << 1.0 << -1 << -1;
        QTest::newRow("negative: an empty track") << -5 << 1.0 << -1 << -1;
        // Worked from the 200 inner rows: position p fills 2p rows up from row 205, so 35 gives
        // rows 136..205 and 100 gives all of 6..205.
        QTest::newRow("100: the whole inner area") << 100 << 1.0 << 6 << 205;
        // Positions above 100 are clamped to a full column, and negative ones to an empty column.
        QTest::newRow("120: the whole inner area, no further") << 120 << 1.0 << 6 << 205;
        // One unit is still 2 rows, 204..205, so small positions are not rounded away.
        QTest::newRow("1 of 200: two rows") << 1 << 1.0 << 204 << 205;
    }

    // The coloured column rises from the bottom up to the value; above it the track is white.
    void flatGaugeFilledRows()
    {
        QFETCH(int, position);
        QFETCH(qreal, scale);
        QFETCH(int, firstFilled);
        QFETCH(int, lastFilled);

        TFlatGauge gauge;
        gauge.resize(60, 212);
        gauge.setPosition(position);
        const QImage image = renderAt(gauge, scale);
        // Column 7 is inside the inner area, which starts at 6, but left of the centred label, so
        // digits never disturb the fill check.
        const int column = int(7 * scale); // left of the centred label
        QList<int> filled;
        // Only the inner rows, scaled to physical rows, are scanned; every pixel there must be the
        // fill colour or the white track.
        for (int y = int(6 * scale); y < int(206 * scale); ++y) {
            const QColor c = image.pixelColor(column, y);
            if (c == kTeal)
                filled.append(y);
            else
                QVERIFY2(c == QColor(Qt::white), qPrintable(QStringLiteral("row %1").arg(y)));
        }
        if (firstFilled < 0) {
            QVERIFY(filled.isEmpty());
            QVERIFY(gauge.FillRect().isEmpty());
        } else {
            QVERIFY(!filled.isEmpty());
            QCOMPARE(filled.first(), int(firstFilled * scale));
            // At scale 2, logical rows 136..205 become physical rows 272..411: the first is 136*2
            // and the last is 206*2-1.
            QCOMPARE(filled.last(), int((lastFilled + 1) * scale) - 1);
            // A count equal to the span proves the fill has no gaps.
            QCOMPARE(filled.size(), int((lastFilled - firstFilled + 1) * scale)); // contiguous
        }
        // The frame keeps the border colour on both sides and below.
        QCOMPARE(image.pixelColor(int(1 * scale), int(100 * scale)), kTeal);
        // The bottom physical row is border, at either scale.
        QCOMPARE(image.pixelColor(column, image.height() - 1), kTeal);
    }

    // The value stands inside the bar: white in the column when it has room,
    // in the column's colour just above it otherwise; never outside the inner area.
    void flatGaugeLabelInside_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inFill");
        QTest::newRow("0: above an empty column") << 0 << false;
        QTest::newRow("7: above a short column") << 7 << false;
        QTest::newRow("35: in the column") << 35 << true;
        QTest::newRow("100: in a full column") << 100 << true;
        QTest::newRow("120: in a full column") << 120 << true;
        QTest::newRow("-5: above nothing") << -5 << false;
    }

    void flatGaugeLabelInside()
    {
        QFETCH(int, position);
        QFETCH(bool, inFill);
        TFlatGauge gauge;
        gauge.resize(60, 212);
        gauge.setPosition(position);
        // LabelRect, InnerRect and FillRect share logical coordinates, and at scale 1 these equal
        // image pixels.
        const QRect label = gauge.LabelRect();
        QVERIFY2(
            gauge.InnerRect().contains(label),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(label.x()).arg(label.y()).arg(label.width()).arg(label.height())));
        // Position 7 fills only 14 rows, too few for the label, which then sits above the column;
        // 35 fills 70 rows, enough to hold it.
        QCOMPARE(gauge.LabelInsideFill(), inFill);
        const QImage image = renderAt(gauge);
        if (inFill) {
            QVERIFY(gauge.FillRect().contains(label));
            QVERIFY(regionHolds(image, label, Qt::white)); // the digits
        } else {
            // Above the column, the label must end before the fill starts; with no fill at all,
            // any place inside counts.
            QVERIFY(label.bottom() < gauge.FillRect().top() || gauge.FillRect().isEmpty());
            QVERIFY(regionHolds(image, label, kTeal)); // the digits on the white track
        }
    }

    void roundGaugeDefaultsAndSize()
    {
        TRoundGauge gauge;
        QCOMPARE(gauge.InnerCircleColor(), QColor(0x62, 0x62, 0x62));
        QCOMPARE(gauge.OuterCircleColor(), QColor(0x18, 0xA8, 0xC8));
        QCOMPARE(gauge.TickColor(), QColor(Qt::white));
        QCOMPARE(gauge.TextSize(), 50);
        QCOMPARE(gauge.Position(), 50);
        gauge.setInnerCircle(100);
        gauge.setOuterCircle(45);
        // The widget sizes itself to the sum of the two circle settings: 100 + 45 gives a
        // 145-pixel square.
        QCOMPARE(gauge.size(), QSize(145, 145));
    }

    void roundGaugeNeedle_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("clockwiseFromTop"); // where the needle must point

        // The needle angle clockwise from the top is position + 270, modulo 360: 45 gives 315, 135
        // gives 405, that is 45.
        QTest::newRow("0 points left") << 0 << 270.0;
        QTest::newRow("45 points up-left") << 45 << 315.0;
        QTest::newRow("90 points up") << 90 << 0.0;
        QTest::newRow("135 points up-right") << 135 << 45.0;
        QTest::newRow("180 points right") << 180 << 90.0;
    }

    void roundGaugeNeedle()
    {
        QFETCH(int, position);
        QFETCH(double, clockwiseFromTop);

        TRoundGauge gauge;
        gauge.setInnerCircle(100);
        gauge.setOuterCircle(45);
        gauge.resize(200, 200);
        const QColor needle(255, 0, 0);
        gauge.setTickColor(needle);
        gauge.setPosition(position);

        // D = 145, x0 = y0 = 28, centre (100, 100); the needle starts 3 pixels inside the rim.
        QCOMPARE(gauge.DialCentre(), QPoint(100, 100));
        // The tip is 3 pixels inside the 72-pixel rim; a Manhattan error of up to 2 pixels covers
        // rounding.
        const QPoint expectedTip = onCircleFromTop(QPointF(100, 100), 72 - 3, clockwiseFromTop);
        QVERIFY2((gauge.NeedleTip() - expectedTip).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("tip %1,%2").arg(gauge.NeedleTip().x()).arg(gauge.NeedleTip().y())));

        const QImage image = renderAt(gauge);
        // In the ring between the inner disc (radius 50) and the rim (72).
        const QPoint onNeedle = onCircleFromTop(QPointF(100, 100), 61, clockwiseFromTop);
        // On failure the message shows the sampled colour's name.
        QVERIFY2(near(image.pixelColor(onNeedle), needle), qPrintable(image.pixelColor(onNeedle).name()));
        // Mirrored across the vertical axis there is no needle (except for the upright one).
        if (position != 90) {
            // Reflecting angle a to 360 - a samples where the needle of the mirrored position
            // would be: position 135 (45 degrees) checks 315 degrees.
            const QPoint mirror = onCircleFromTop(QPointF(100, 100), 61, 360.0 - clockwiseFromTop);
            QVERIFY(!near(image.pixelColor(mirror), needle));
        }
        // The inner disc hides the root of the needle.
        QCOMPARE(image.pixelColor(onCircleFromTop(QPointF(100, 100), 30, clockwiseFromTop)), gauge.InnerCircleColor());
        // Only the upper half of the outer disc shows.
        QCOMPARE(image.pixelColor(onCircleFromTop(QPointF(100, 100), 61, clockwiseFromTop == 0.0 ? 30.0 : 0.0)),
                 gauge.OuterCircleColor());
        // 65 pixels below the centre, still inside the rim but in the lower half, where the outer
        // colour is absent and the pixel is white.
        QCOMPARE(image.pixelColor(100, 165), QColor(Qt::white));
    }

    void roundTimerDefaults()
    {
        TRoundTimer timer;
        QCOMPARE(timer.Max(), 300);
        QCOMPARE(timer.Position(), 50);
        QCOMPARE(timer.InnerCircleColor(), QColor(Qt::white));
        QCOMPARE(timer.TickColor(), QColor(Qt::red));
        QCOMPARE(timer.TextSize(), 50);
    }

    void roundTimerArc_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<qreal>("scale");

        // The arc is position * 360 / max, so 125 * 360 / 300 = 150 degrees, and the minutes are
        // 125 / 60 = 2.
        QTest::newRow("125 of 300: 150 degrees, 2 min 5 s") << 125 << 300 << 150 << "2" << 1.0;
        QTest::newRow("125 of 300 at double scale") << 125 << 300 << 150 << "2" << 2.0;
        // A zero arc and a 360-degree arc both count as full below, so the whole ring is expected
        // in the tick colour.
        QTest::newRow("0: complete circle") << 0 << 300 << 0 << "0" << 1.0;
        QTest::newRow("300 of 300: complete circle") << 300 << 300 << 360 << "5" << 1.0;
        QTest::newRow("75 of 300: a quarter") << 75 << 300 << 90 << "1" << 1.0;
        // Max 0 yields 0 degrees and no division by zero; the complete circle is drawn.
        QTest::newRow("max 0 draws the complete circle") << 30 << 0 << 0 << "0" << 1.0;
    }

    void roundTimerArc()
    {
        QFETCH(int, position);
        QFETCH(int, max);
        QFETCH(int, degrees);
        QFETCH(QString, minutes);
        QFETCH(qreal, scale);

        TRoundTimer timer;
        timer.resize(140, 140);
        // An inner circle of 100 is sampled below at radius 50 around the centre (70,70).
        timer.setInnerCircle(100);
        timer.setMax(max);
        timer.setPosition(position);
        QCOMPARE(timer.ArcDegrees(), degrees);

        const QImage image = renderAt(timer, scale);
        QCOMPARE(timer.MinText(), minutes);
        const QPointF centre(70 * scale, 70 * scale);
        const bool full = degrees % 360 == 0;
        // Samples every 10 degrees from 5; points within 3 degrees of the arc's end are left
        // unchecked, since antialiasing there may give either colour. For 150 degrees, 145 must be
        // red and 155 white.
        for (int at = 5; at < 360; at += 10) {
            const QPoint p = onCircleFromTop(centre, 50 * scale, at);
            const bool onArc = full || at < degrees - 3;
            const bool offArc = !full && at > degrees + 3;
            if (onArc)
                QVERIFY2(near(image.pixelColor(p), Qt::red), qPrintable(QStringLiteral("at %1").arg(at)));
            else if (offArc)
                QVERIFY2(near(image.pixelColor(p), Qt::white), qPrintable(QStringLiteral("at %1").arg(at)));
        }
        // The corner lies outside the circle, so it shows the background.
        QCOMPARE(image.pixelColor(1, 1), kTimerBackground);
    }

    // Minutes and seconds read at a glance: "4:59", never "4 59".
    void roundTimerText_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("4:59") << 299 << "4:59"
                              << "4"
                              << ":59";
        QTest::newRow("padded seconds") << 125 << "2:05"
                                        << "2"
                                        << ":05";
        QTest::newRow("zero") << 0 << "0:00"
                              << "0"
                              << ":00";
        QTest::newRow("whole minutes") << 300 << "5:00"
                                       << "5"
                                       << ":00";
        // For a negative position the minus sign stays on the minutes and the seconds stay
        // positive: -61 gives "-1:01".
        QTest::newRow("negative") << -61 << "-1:01"
                                  << "-1"
                                  << ":01";
    }

    void roundTimerText()
    {
        QFETCH(int, position);
        // Text is static and needs no widget; MinText and SecondsText are read only after a
        // render, which the test does first.
        QTEST(TRoundTimer::Text(position), "text");
        TRoundTimer timer;
        timer.resize(140, 140);
        timer.setInnerCircle(100);
        timer.setPosition(position);
        renderAt(timer);
        QTEST(timer.MinText(), "minutes");
        QTEST(timer.SecondsText(), "seconds");
    }

    void roundTimerSecondsBesideMinutes()
    {
        TRoundTimer timer;
        timer.resize(140, 140);
        timer.setInnerCircle(100);
        timer.setPosition(125);
        const QImage image = renderAt(timer);
        // The digits' colour; only text pixels are compared against it, exactly.
        const QColor digits(0x26, 0xDE, 0xFB);
        // Large minutes left of the centre, small seconds right of them, the
        // two centred together.
        QVERIFY(regionHolds(image, QRect(40, 50, 30, 40), digits));
        QVERIFY(regionHolds(image, QRect(75, 60, 25, 20), digits));
        QVERIFY(!regionHolds(image, QRect(5, 40, 25, 60), digits));

        // The widest time stays inside the circle.
        timer.setPosition(299);
        const QImage widest = renderAt(timer);
        // Every digit pixel must lie within radius 50 of (70,70), the inner circle set by
        // setInnerCircle(100).
        for (int y = 0; y < widest.height(); ++y)
            for (int x = 0; x < widest.width(); ++x)
                if (widest.pixelColor(x, y) == digits)
                    QVERIFY2(std::hypot(x - 70, y - 70) < 50, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void colorPanel()
    {
        TColorPanel panel;
        QCOMPARE(panel.BorderColor(), QColor(0xFF, 0, 0));
        QCOMPARE(panel.BorderWidth(), 5);
        panel.resize(120, 60);
        panel.setColor(QColor(0xDE, 0xDE, 0xDE));
        panel.setBorderColor(QColor(0x18, 0xA8, 0xC8));
        // The caption is set only to show that it leaves no pixel in the interior checked below.
        panel.setCaption(QStringLiteral("never drawn"));
        const QImage image = renderAt(panel);
        // The border colour reaches each edge: the left middle, the top, and the bottom-right
        // corner.
        QCOMPARE(image.pixelColor(0, 30), QColor(0x18, 0xA8, 0xC8));
        QCOMPARE(image.pixelColor(60, 1), QColor(0x18, 0xA8, 0xC8));
        QCOMPARE(image.pixelColor(119, 59), QColor(0x18, 0xA8, 0xC8));
        // Everything inside the 5-pixel border, x 5..114 and y 5..54, is exactly the fill colour.
        for (int y = 5; y < 55; ++y)
            for (int x = 5; x < 115; ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(0xDE, 0xDE, 0xDE));
    }

    void settersRepaintAtOnce_data()
    {
        QTest::addColumn<std::function<QWidget*()>>("make");
        QTest::addColumn<std::function<void(QWidget*)>>("set");

        using Make = std::function<QWidget*()>;
        using Set = std::function<void(QWidget*)>;
        const Make flat = [] { return new TFlatGauge; };
        const Make dial = [] { return new TRoundGauge; };
        const Make timer = [] { return new TRoundTimer; };
        const Make panel = [] { return new TColorPanel; };
        // Wraps each lambda in the registered Set type, since a bare lambda has its own type and
        // would not match the column's type.
        auto as = [](auto setter) { return Set(setter); };

        QTest::newRow("flat Position") << flat << as([](QWidget* w) { static_cast<TFlatGauge*>(w)->setPosition(7); });
        QTest::newRow("flat BorderColor")
            << flat << as([](QWidget* w) { static_cast<TFlatGauge*>(w)->setBorderColor(Qt::blue); });
        QTest::newRow("flat BorderWidth")
            << flat << as([](QWidget* w) { static_cast<TFlatGauge*>(w)->setBorderWidth(1); });
        QTest::newRow("dial Position") << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setPosition(3); });
        QTest::newRow("dial Text") << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setText("12"); });
        QTest::newRow("dial TextSize") << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setTextSize(9); });
        QTest::newRow("dial TickColor") << dial
                                        << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setTickColor(Qt::red); });
        QTest::newRow("dial InnerCircleColor")
            << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setInnerCircleColor(Qt::red); });
        QTest::newRow("dial OuterCircleColor")
            << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setOuterCircleColor(Qt::red); });
        QTest::newRow("dial BorderWidth")
            << dial << as([](QWidget* w) { static_cast<TRoundGauge*>(w)->setBorderWidth(9); });
        QTest::newRow("timer Position") << timer
                                        << as([](QWidget* w) { static_cast<TRoundTimer*>(w)->setPosition(3); });
        QTest::newRow("timer Max") << timer << as([](QWidget* w) { static_cast<TRoundTimer*>(w)->setMax(60); });
        QTest::newRow("timer InnerCircle")
            << timer << as([](QWidget* w) { static_cast<TRoundTimer*>(w)->setInnerCircle(60); });
        QTest::newRow("timer TickColor") << timer << as([](QWidget* w) {
            static_cast<TRoundTimer*>(w)->setTickColor(Qt::blue);
        });
        QTest::newRow("timer TextSize") << timer
                                        << as([](QWidget* w) { static_cast<TRoundTimer*>(w)->setTextSize(9); });
        QTest::newRow("panel BorderColor")
            << panel << as([](QWidget* w) { static_cast<TColorPanel*>(w)->setBorderColor(Qt::blue); });
        QTest::newRow("panel BorderWidth")
            << panel << as([](QWidget* w) { static_cast<TColorPanel*>(w)->setBorderWidth(2); });
    }

    void settersRepaintAtOnce()
    {
        QFETCH(std::function<QWidget*()>, make);
        QFETCH(std::function<void(QWidget*)>, set);

        // unique_ptr deletes the widget at the end of each data row.
        std::unique_ptr<QWidget> widget(make());
        widget->resize(150, 150);
        widget->show();
        // A widget that is hidden or not yet exposed gets no paint event, so the count would prove
        // nothing without this wait.
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        PaintCounter counter;
        // The filter goes on only after the widget is exposed, so paints from showing it are not
        // counted; only those caused by the setter are.
        widget->installEventFilter(&counter);
        set(widget.get());
        // Painted before the setter returned, without going back to the event loop.
        QVERIFY(counter.paints >= 1);
    }
};

// QTEST_MAIN rather than the GUI-less form, because these tests create and show widgets.
QTEST_MAIN(TstGauges)
#include "tst_gauges.moc"
