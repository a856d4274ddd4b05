/*
 * Keeps a sliding time window of set-point and measured pressure samples and paints them as two
 * curves over a grid that scales itself. addSample appends a sample and drops those older than the
 * window, measured back from the newest one. Each change asks for a repaint. paintEvent places
 * samples by their age relative to the newest, so the latest point always sits on the right edge.
 */
#include "PressureTrend.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// The colours of the two bar gauges the curves stand for.
const QColor& kSetColour = Theme::Green;
const QColor& kMeasuredColour = Theme::Orange;
const QColor& kGridColour = Theme::Light;
const QColor& kTextColour = Theme::Grey;
} // namespace

TPressureTrend::TPressureTrend(QWidget* parent) : QWidget(parent)
{
    // With opaque painting the widget must cover every pixel itself, which is why paintEvent fills
    // the rect white first, even when the plot is too small to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPressureTrend::addSample(int64_t time, double set, double measured)
{
    FSamples.push_back({time, set, measured});
    // Prunes against the new sample's time: with a 60000 ms window, a sample at 100000 drops those
    // before 40000.
    while (!FSamples.empty() && FSamples.front().time < time - FWindowMs)
        FSamples.pop_front();
    update();
}

void TPressureTrend::clear()
{
    FSamples.clear();
    update();
}

void TPressureTrend::setWindowMs(int64_t value)
{
    // The window is at least one second; samples outside a shortened window stay until the next
    // addSample.
    FWindowMs = std::max<int64_t>(value, 1000);
    update();
}

void TPressureTrend::setLegend(const QString& set, const QString& measured)
{
    FLegendSet = set;
    FLegendMeasured = measured;
    update();
}

void TPressureTrend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    const QFontMetrics fm(small);

    // The left margin fits three-digit scale labels plus a gap.
    const int left = fm.horizontalAdvance(QStringLiteral("000")) + 10;
    const QRect plot(left, fm.height() + 6, width() - left - 10, height() - 2 * fm.height() - 12);
    if (plot.width() < 20 || plot.height() < 20)
        return;

    // Scale: at least 0..40 mbar, extended in steps of 10 to the largest value.
    double top = 40.0;
    for (const TSample& s : FSamples)
        top = std::max({top, s.set, s.measured});
    // Rounds up to a multiple of 10: a largest value of 57 gives 60, labelled 0, 15, 30, 45, 60;
    // labels are truncated, so a top of 50 shows 12 and 37.
    top = std::ceil(top / 10.0) * 10.0;

    p.setPen(QPen(kGridColour, 1));
    const int steps = 4;
    for (int i = 0; i <= steps; ++i) {
        const int y = plot.bottom() - plot.height() * i / steps;
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(kTextColour);
        p.drawText(QRect(0, y - fm.height() / 2, left - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(int(top * i / steps)));
        p.setPen(QPen(kGridColour, 1));
    }
    p.setPen(kTextColour);
    p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), fm.height()), Qt::AlignLeft,
               QStringLiteral("-%1 min").arg(FWindowMs / 60000.0, 0, 'g', 2));
    p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), fm.height()), Qt::AlignRight, QStringLiteral("0"));
    p.drawText(QRect(0, 0, left + 20, fm.height() + 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" mBar"));

    // Legend at the top right.
    const auto legend = [&](int right, const QColor& colour, const QString& text) {
        const int w = fm.horizontalAdvance(text);
        p.setPen(kTextColour);
        p.drawText(QRect(right - w, 2, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.setPen(QPen(colour, 3));
        p.drawLine(right - w - 20, 2 + fm.height() / 2, right - w - 6, 2 + fm.height() / 2);
        // Returns the x where the next legend must end, left of this one's sample line, so the
        // second legend sits to the left of the first.
        return right - w - 32;
    };
    const int next = legend(plot.right(), kMeasuredColour, FLegendMeasured);
    legend(next, kSetColour, FLegendSet);

    if (FSamples.empty())
        return;
    const int64_t now = FSamples.back().time;
    const auto point = [&](const TSample& s, double value) {
        // The newest sample lands on plot.right and one a full window older on plot.left.
        const double x = plot.right() - double(now - s.time) * plot.width() / double(FWindowMs);
        const double y = plot.bottom() - value * plot.height() / top;
        return QPointF(x, y);
    };
    const auto drawSeries = [&](const QColor& colour, bool measured) {
        QPainterPath path;
        bool first = true;
        for (const TSample& s : FSamples) {
            const QPointF pt = point(s, measured ? s.measured : s.set);
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour);
        p.drawEllipse(point(FSamples.back(), measured ? FSamples.back().measured : FSamples.back().set), 3, 3);
    };
    p.save();
    // The clip keeps curves off the labels, with 4 pixels of slack so the end dots are not cut.
    p.setClipRect(plot.adjusted(-4, -4, 4, 4));
    drawSeries(kSetColour, false);
    // Measured is drawn last so it lies over the set-point curve where they meet.
    drawSeries(kMeasuredColour, true);
    p.restore();
}
