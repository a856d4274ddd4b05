/*
 * Turns a received history into a timeline and paints it. BuildTimeline scans the same stretch of
 * events as the table and produces, in hours after the reset, coloured bands for the mode, angle
 * and firmness lanes and one mark per alarm. setData loads that result into THistoryTimeline and
 * resets the view and selection. The widget paints the lanes, one row per alarm kind present, an
 * hour axis, the selection and the table's cursor. Mouse drags and arrow keys pick a range of
 * hours and emit selectionChanged, the wheel and +/- keys zoom, and tooltips find the band or
 * alarms under the pointer by binary search over the time-ordered data.
 */
#include "HistoryTimeline.h"

#include "KelmorClass.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pixel sizes shared by painting, hit-testing and sizeHint, so the rows drawn and the rows
// tooltips find stay aligned.
constexpr int kGutter = 150;    // lane names
constexpr int kMargin = 4;      // around the plot
constexpr int kLaneHeight = 16; // a band lane
constexpr int kLaneGap = 3;
constexpr int kAlarmHeight = 9; // an alarm kind's row
constexpr int kAlarmGap = 1;
constexpr int kAxisHeight = 18;

// Whole hours of a header field, cut toward zero and held within int range; not-a-number and
// infinities give 0. For example 12.7 gives 12 and -3.9 gives -3.
qint64 HeaderHours(long double value)
{
    if (!std::isfinite(double(value)))
        return 0;
    const long double t = std::trunc(value);
    return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : qint64(t);
}

// The event types the backward scan in BuildTimeline weighs when it looks for the first event
// before the reset; regulation events are not among them.
bool IsRowType(int type)
{
    return type == int(TEventType::Alarm) || type == int(TEventType::Mode) || type == int(TEventType::angle) ||
           type == int(TEventType::ref_support);
}

// Nine colours indexed by mode; any other value, negatives included, gets the fallback grey.
QColor ModeColour(int mode)
{
    static const QColor colours[] = {QColor(0xB0, 0xBE, 0xC5), QColor(0x18, 0xA8, 0xC8), QColor(0x00, 0xA0, 0x93),
                                     QColor(0xF2, 0x9A, 0x52), QColor(0xE5, 0x39, 0x35), QColor(0x8E, 0x6B, 0xBF),
                                     QColor(0x5D, 0x40, 0x37), QColor(0x79, 0x55, 0x48), QColor(0xA1, 0x88, 0x7F)};
    return mode >= 0 && mode < int(std::size(colours)) ? colours[mode] : QColor(0x90, 0x90, 0x90);
}

// Four colours indexed by angle, with the same grey for any value outside them.
QColor AngleColour(int angle)
{
    static const QColor colours[] = {QColor(0xD6, 0xEE, 0xF5), QColor(0x93, 0xD3, 0xE5), QColor(0x4D, 0xB6, 0xD3),
                                     QColor(0x1A, 0x7F, 0x9C)};
    return angle >= 0 && angle < int(std::size(colours)) ? colours[angle] : QColor(0x90, 0x90, 0x90);
}

// Firmer settings darker: one green from light to deep over the ten settings.
QColor FirmnessColour(int setting)
{
    if (setting < 0 || setting > 9)
        return QColor(0x90, 0x90, 0x90);
    // Linear blend between two fixed triples: setting 0 gives exactly the first, setting 9 exactly
    // the second, and int() truncates the values in between.
    const double f = setting / 9.0;
    return QColor(int(0xDC + (0x1B - 0xDC) * f), int(0xF0 + (0x5E - 0xF0) * f), int(0xDC + (0x20 - 0xDC) * f));
}

} // namespace

// Defined outside the anonymous namespace, so it can be used from other files; out-of-range kinds
// reuse the first colour rather than the grey.
QColor TimelineAlarmColour(int kind)
{
    static const QColor colours[] = {QColor(0x60, 0x60, 0x60), QColor(0x7B, 0x1F, 0xA2), QColor(0x51, 0x2D, 0xA8),
                                     QColor(0x30, 0x3F, 0x9F), QColor(0xF5, 0x7C, 0x00), QColor(0xEF, 0x6C, 0x00),
                                     QColor(0xD8, 0x43, 0x15), QColor(0xC6, 0x28, 0x28), QColor(0xAD, 0x14, 0x57),
                                     QColor(0x00, 0x79, 0x6B), QColor(0x45, 0x5A, 0x64), QColor(0x37, 0x47, 0x4F),
                                     QColor(0xF9, 0xA8, 0x25), QColor(0x6D, 0x4C, 0x41), QColor(0x42, 0x42, 0x42)};
    return kind >= 0 && kind < int(std::size(colours)) ? colours[kind] : colours[0];
}

namespace {

QColor LaneColour(int lane, int value)
{
    // Only Mode and Angle have palettes of their own; any other lane is coloured as firmness.
    switch (lane) {
    case TTimelineData::LaneMode:
        return ModeColour(value);
    case TTimelineData::LaneAngle:
        return AngleColour(value);
    default:
        return FirmnessColour(value);
    }
}

// A readable hour step: at least `minHours` apart.
qint64 AxisStep(double minHours)
{
    // The first entry at least minHours is used. Past the largest entry, steps round up to a
    // multiple of 87600, so 100000 hours gives 2 × 87600 = 175200.
    static const qint64 steps[] = {1, 2, 5, 10, 12, 24, 48, 72, 168, 336, 720, 1440, 2160, 4380, 8760, 17520, 43800};
    for (qint64 s : steps)
        if (s >= minHours)
            return s;
    return qint64(std::ceil(minHours / 87600.0)) * 87600;
}

} // namespace

std::vector<int> TTimelineData::alarmKinds() const
{
    std::vector<int> kinds;
    // Kind 0 is never listed, so it never gets a row; kinds come out in ascending order, which
    // fixes the order of the alarm rows.
    for (int k = 1; k <= OtherAlarm; ++k)
        if (alarmCount[std::size_t(k)] > 0)
            kinds.push_back(k);
    return kinds;
}

TTimelineData BuildTimeline(const THistoryList& list, const THistoryHeader& header)
{
    TTimelineData data;
    // Adding this to an event time gives its hour relative to the reset, negative before it.
    const qint64 offset = HeaderHours(header[2]) - HeaderHours(header[0]);
    // An event stamped 0 right after one that was not is skipped everywhere; the lambda reads i -
    // 1, so it is only called with i ≥ 1.
    const auto glitch = [&list](qsizetype i) { return list.at(i).EventTime == 0 && list.at(i - 1).EventTime != 0; };

    // The same stretch as the table: back from the newest event to the first
    // listed one older than the reset.
    qsizetype first = 1;
    // Walking back from the newest event, the first row-type event before the reset ends the scan,
    // and the timeline starts just after it. For hours -5, 3, 7 this stops at -5. When no such
    // event exists, first stays at 1.
    for (qsizetype i = list.size() - 1; i >= 1; --i) {
        if (glitch(i) || !IsRowType(list.at(i).EventType))
            continue;
        if (qint64(list.at(i).EventTime) + offset < 0) {
            first = i + 1;
            break;
        }
    }

    // LLONG_MAX marks "nothing shown yet". last starts at the header's own hour, so the timeline
    // reaches at least that far even when all events are older.
    qint64 start = LLONG_MAX;
    qint64 last = HeaderHours(header[2]);
    // The band still running in one lane: the hour it began and its value.
    struct TOpen
    {
        bool open = false;
        qint32 from = 0;
        int value = 0;
    };
    std::array<TOpen, TTimelineData::LaneCount> open{};
    // Ending at max(at, from) gives a zero-length band, not a reversed one, when a later event
    // carries an earlier hour.
    const auto close = [&](int lane, qint32 at) {
        TOpen& o = open[std::size_t(lane)];
        if (o.open)
            data.bands[std::size_t(lane)].push_back({o.from, std::max(at, o.from), o.value});
        o.open = false;
    };
    // A new value always closes the lane's running band at the same hour, so the bands of one lane
    // never overlap when hours only rise.
    const auto change = [&](int lane, qint32 at, int value) {
        close(lane, at);
        open[std::size_t(lane)] = {true, at, value};
    };

    for (qsizetype i = first; i < list.size(); ++i) {
        if (glitch(i))
            continue;
        const THistoryTrame& e = list.at(i);
        const qint64 d = qint64(e.EventTime) + offset;
        // Hours before the reset or beyond int range are skipped, but they do not end the loop.
        if (d < 0 || d > INT_MAX)
            continue;
        const qint32 t = qint32(d);
        bool shown = true;
        switch (e.EventType) {
        case int(TEventType::Alarm):
            // Alarm value 0 makes no mark. Values from 1 up to OtherAlarm - 1 keep their own kind,
            // and every other value, negatives included, is counted under OtherAlarm.
            if (e.EventValue != 0) {
                const int kind = e.EventValue >= 1 && e.EventValue < TTimelineData::OtherAlarm
                                     ? e.EventValue
                                     : TTimelineData::OtherAlarm;
                data.alarms.push_back({t, kind});
                ++data.alarmCount[std::size_t(kind)];
            }
            break;
        case int(TEventType::Mode):
            change(TTimelineData::LaneMode, t, e.EventValue);
            break;
        case int(TEventType::angle):
            change(TTimelineData::LaneAngle, t, e.EventValue);
            break;
        case int(TEventType::regulation):
            change(TTimelineData::LaneFirmness, t, e.EventValue);
            break;
        case int(TEventType::ref_support):
            // A ref_support event ends the mode and angle bands, leaving a gap until their next
            // change; firmness keeps running.
            close(TTimelineData::LaneMode, t);
            close(TTimelineData::LaneAngle, t);
            break;
        default:
            shown = false;
            break;
        }
        // Only the four handled types widen the range: regulation counts here although IsRowType
        // leaves it out.
        if (shown) {
            start = std::min(start, d);
            last = std::max(last, d);
        }
    }
    // Every band still open is closed at the end hour, so the last value of each lane reaches the
    // right edge.
    data.end = qint32(std::clamp<qint64>(last, 0, INT_MAX));
    for (int lane = 0; lane < TTimelineData::LaneCount; ++lane)
        close(lane, data.end);
    // With no event shown, start is 0. end can then be below start, which is why the callers below
    // use max(end, start).
    data.start = start == LLONG_MAX ? 0 : qint32(start);
    // A pump whose clock went back leaves marks out of order: the painter and
    // the tooltips search them by time.
    std::stable_sort(data.alarms.begin(), data.alarms.end(),
                     [](const TTimelineMark& a, const TTimelineMark& b) { return a.time < b.time; });
    return data;
}

THistoryTimeline::THistoryTimeline(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryTimeline"));
    // Strong focus lets the arrow, zoom, Home and Escape keys of keyPressEvent reach the widget
    // after a click or a tab.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, mouse moves arrive only while a button is held, which is all
    // mouseMoveEvent needs; tooltips come through event().
    setMouseTracking(false);
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Retranslate();
}

void THistoryTimeline::setData(TTimelineData data)
{
    FData = std::move(data);
    // The kinds present fix the number of alarm rows, and so the height. updateGeometry below lets
    // the layout pick up the new sizeHint.
    FKinds = FData.alarmKinds();
    FViewFrom = FData.start;
    FViewTo = std::max(FData.end, FData.start);
    // An empty selection is stored as from 1, to 0; the cursor -1 draws no line. No signal is
    // emitted here.
    FSelFrom = 1;
    FSelTo = 0;
    FCursor = -1;
    updateGeometry();
    update();
}

void THistoryTimeline::setSelection(qint32 from, qint32 to)
{
    // Reversed bounds are swapped. An unchanged selection returns before update and emit, so
    // setting the same range again sends no second selectionChanged.
    if (from > to)
        std::swap(from, to);
    if (from == FSelFrom && to == FSelTo)
        return;
    FSelFrom = from;
    FSelTo = to;
    update();
    emit selectionChanged(from, to);
}

void THistoryTimeline::clearSelection()
{
    if (!hasSelection())
        return;
    // Stores and emits the same empty pair 1, 0 that setData uses.
    FSelFrom = 1;
    FSelTo = 0;
    update();
    emit selectionChanged(1, 0);
}

void THistoryTimeline::setView(qint32 from, qint32 to)
{
    const qint32 lo = FData.start;
    const qint32 hi = std::max(FData.end, FData.start);
    // Keeps the view within the data, with to never below from. For data 0..100, setView(-10, 500)
    // gives 0..100, and setView(120, 50) gives 100..100.
    from = std::clamp(from, lo, hi);
    to = std::clamp(to, from, hi);
    FViewFrom = from;
    FViewTo = to;
    update();
}

void THistoryTimeline::setCursorTime(qint32 time)
{
    if (FCursor == time)
        return;
    FCursor = time;
    update();
}

QRect THistoryTimeline::plotRect() const
{
    // Width and height are at least 1, so xOfTime, timeAtX and the key step never divide by zero.
    return QRect(kGutter, kMargin, std::max(1, width() - kGutter - kMargin),
                 std::max(1, height() - 2 * kMargin - kAxisHeight));
}

double THistoryTimeline::xOfTime(double time) const
{
    const QRect plot = plotRect();
    // Both ends count: a view of 0..99 spans 100 hours. Over 500 pixels that is 5 pixels per hour,
    // so hour 10 starts at left + 50.
    const double span = double(FViewTo) - FViewFrom + 1;
    return plot.left() + (time - FViewFrom) * plot.width() / span;
}

qint32 THistoryTimeline::timeAtX(int x) const
{
    const QRect plot = plotRect();
    const double span = double(FViewTo) - FViewFrom + 1;
    // The inverse of xOfTime, floored and held within the view. With the same numbers, x = left +
    // 52 gives floor(10.4) = 10.
    const double t = FViewFrom + std::floor(double(x - plot.left()) * span / plot.width());
    return qint32(std::clamp(t, double(FViewFrom), double(FViewTo)));
}

int THistoryTimeline::RowCount() const
{
    return TTimelineData::LaneCount + int(FKinds.size());
}

int THistoryTimeline::RowTop(int row) const
{
    // Lane rows are 19 pixels apart and alarm rows 10 below them. RowTop(RowCount()) is the first
    // free line, where the axis starts.
    if (row < TTimelineData::LaneCount)
        return kMargin + row * (kLaneHeight + kLaneGap);
    return kMargin + TTimelineData::LaneCount * (kLaneHeight + kLaneGap) +
           (row - TTimelineData::LaneCount) * (kAlarmHeight + kAlarmGap);
}

QSize THistoryTimeline::sizeHint() const
{
    // Height fits every row plus the axis; the width is only a starting size, since the size
    // policy expands horizontally.
    return QSize(600, RowTop(RowCount()) + kMargin + kAxisHeight);
}

QSize THistoryTimeline::minimumSizeHint() const
{
    return QSize(kGutter + 100, sizeHint().height());
}

void THistoryTimeline::Retranslate()
{
    // With OnText unset, the French text is used.
    FLaneNames[TTimelineData::LaneMode] = Text(QStringLiteral("StrTimelineMode"), QStringLiteral("Mode"));
    FLaneNames[TTimelineData::LaneAngle] = Text(QStringLiteral("StrTimelineAngle"), QStringLiteral("Angle"));
    FLaneNames[TTimelineData::LaneFirmness] = Text(QStringLiteral("StrTimelineFirmness"), QStringLiteral("Fermeté"));
    setAccessibleName(Text(QStringLiteral("StrTimelineName"), QStringLiteral("Chronologie de l'historique")));
    update();
}

QString THistoryTimeline::Text(const QString& key, const QString& french) const
{
    return OnText ? OnText(key, french) : french;
}

void THistoryTimeline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect plot = plotRect();
    const QFontMetrics fm = p.fontMetrics();
    const double span = double(FViewTo) - FViewFrom + 1;
    const double scale = plot.width() / span;
    const int left = plot.left();
    const int right = plot.right() + 1;
    // Floors the time's pixel so every piece of drawing agrees on the column an hour starts in.
    const auto px = [&](double t) { return int(std::floor(left + (t - FViewFrom) * scale)); };

    // Band lanes: consecutive bands of one value merge, and where several fall
    // into one pixel column the latest wins, so at most a few rectangles per
    // column are drawn whatever the number of events.
    for (int lane = 0; lane < TTimelineData::LaneCount; ++lane) {
        const int top = RowTop(lane);
        p.setPen(QColor(0x62, 0x62, 0x62));
        p.drawText(QRect(kMargin, top, kGutter - 2 * kMargin, kLaneHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(FLaneNames[lane], Qt::ElideRight, kGutter - 2 * kMargin));
        p.fillRect(QRect(left, top, plot.width(), kLaneHeight), QColor(0xF4, 0xF6, 0xF7));
        // The lower_bound below and the loop rely on the lane's bands being ordered by hour.
        const std::vector<TTimelineBand>& bands = FData.bands[std::size_t(lane)];
        // The first band that may reach into the view.
        auto it = std::lower_bound(bands.begin(), bands.end(), FViewFrom,
                                   [](const TTimelineBand& b, qint32 t) { return b.to < t; });
        int pendX0 = 0, pendX1 = 0, pendValue = 0;
        bool pending = false;
        // A run narrowed to nothing by the band after it is dropped.
        const auto flush = [&]() {
            if (pending && pendX1 > pendX0)
                p.fillRect(QRect(pendX0, top, pendX1 - pendX0, kLaneHeight), LaneColour(lane, pendValue));
            pending = false;
        };
        // Each band covers at least one pixel and is clipped to the plot.
        for (; it != bands.end() && it->from <= FViewTo; ++it) {
            const int x0 = std::max(left, px(it->from));
            const int x1 = std::min(right, std::max(x0 + 1, px(it->to)));
            // Same value touching or overlapping the pending run: it only widens, so a thousand
            // identical bands cost one rectangle.
            if (pending && it->value == pendValue && x0 <= pendX1) {
                pendX1 = std::max(pendX1, x1);
                continue;
            }
            if (pending) {
                // A new value starts at x0, and the pending run is cut back to it; the later band
                // takes the shared column.
                pendX1 = std::min(pendX1, x0);
                flush();
            }
            pending = true;
            pendX0 = x0;
            pendX1 = x1;
            pendValue = it->value;
        }
        flush();
    }

    // Alarm rows: one mark per pixel column that holds an alarm of the kind,
    // runs of marked columns drawn as one rectangle.
    if (!FKinds.empty()) {
        // Maps each alarm kind present to its row index; kinds not present stay -1.
        std::array<int, TTimelineData::OtherAlarm + 1> rowOf{};
        rowOf.fill(-1);
        for (std::size_t r = 0; r < FKinds.size(); ++r)
            rowOf[std::size_t(FKinds[r])] = int(r);
        // Two spare columns hold the pixel just past the plot that an hour's end can fall on.
        const int columns = plot.width() + 2;
        // A byte grid of alarm rows by pixel columns, so the alarms of one column are drawn once
        // however many they are.
        std::vector<quint8> marked(FKinds.size() * std::size_t(columns), 0);
        auto it = std::lower_bound(FData.alarms.begin(), FData.alarms.end(), FViewFrom,
                                   [](const TTimelineMark& m, qint32 t) { return m.time < t; });
        for (; it != FData.alarms.end() && it->time <= FViewTo; ++it) {
            // The whole hour when zoomed in enough for it to span pixels.
            const int c0 = std::clamp(px(it->time) - left, 0, columns - 1);
            // The mark runs to the next hour's pixel, and always covers at least one column.
            const int c1 = std::clamp(px(double(it->time) + 1) - left, c0 + 1, columns);
            quint8* row = marked.data() + std::size_t(rowOf[std::size_t(it->kind)]) * std::size_t(columns);
            std::fill(row + c0, row + c1, quint8(1));
        }
        for (std::size_t r = 0; r < FKinds.size(); ++r) {
            const int kind = FKinds[r];
            const int top = RowTop(TTimelineData::LaneCount + int(r));
            const QColor colour = TimelineAlarmColour(kind);
            p.fillRect(QRect(kMargin, top + 1, kAlarmHeight - 2, kAlarmHeight - 2), colour);
            const QString name = kind == TTimelineData::OtherAlarm
                                     ? Text(QStringLiteral("StrTimelineOtherAlarm"), QStringLiteral("Autre alarme"))
                                     : AlarmStr(TAlarm(kind));
            // The smaller font is set for the name only, and the widget's font is restored after
            // it.
            QFont small = p.font();
            small.setPixelSize(kAlarmHeight + 1);
            p.setFont(small);
            p.setPen(QColor(0x40, 0x40, 0x40));
            const int textLeft = kMargin + kAlarmHeight + 2;
            p.drawText(QRect(textLeft, top - 2, kGutter - textLeft - kMargin, kAlarmHeight + 4),
                       Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(small).elidedText(name, Qt::ElideRight, kGutter - textLeft - kMargin));
            p.setFont(font());
            p.fillRect(QRect(left, top, plot.width(), kAlarmHeight), QColor(0xFA, 0xFA, 0xFA));
            const quint8* row = marked.data() + r * std::size_t(columns);
            // Consecutive marked columns are drawn as one rectangle.
            for (int c = 0; c < columns;) {
                if (!row[c]) {
                    ++c;
                    continue;
                }
                int e = c;
                while (e < columns && row[e])
                    ++e;
                // A lone alarm still shows: at least two pixels wide.
                p.fillRect(QRect(left + c, top, std::max(2, e - c), kAlarmHeight), colour);
                c = e;
            }
        }
    }

    // The hour axis.
    const int axisTop = RowTop(RowCount()) + 2;
    p.setPen(QColor(0x9A, 0x9A, 0x9A));
    p.drawLine(left, axisTop, right - 1, axisTop);
    // Label width in pixels divided by pixels per hour gives the hours each label needs; the 1e-9
    // floor keeps a zero scale from dividing by zero.
    const qint64 step = AxisStep(fm.horizontalAdvance(QStringLiteral("000000 h")) / std::max(scale, 1e-9));
    p.setPen(QColor(0x62, 0x62, 0x62));
    // The first tick is the smallest multiple of the step at or after the view's start: with a
    // start of 13 and a step of 12 it is 24.
    for (qint64 t = (qint64(FViewFrom) + step - 1) / step * step; t <= FViewTo; t += step) {
        const int x = px(double(t));
        p.drawLine(x, axisTop, x, axisTop + 3);
        p.drawText(QRect(x - 40, axisTop + 3, 80, kAxisHeight - 3), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1 h").arg(t));
    }

    // The selection and the table's current row.
    const int bottom = axisTop;
    // While dragging, the raw pixel span is shown; the stored selection is drawn only when no drag
    // is under way and it overlaps the view.
    if (FPressX >= 0 && FDragX >= 0) {
        const int a = std::min(FPressX, FDragX), b = std::max(FPressX, FDragX);
        p.fillRect(QRect(a, plot.top(), b - a + 1, bottom - plot.top()), QColor(0x18, 0xA8, 0xC8, 70));
    } else if (hasSelection() && FSelTo >= FViewFrom && FSelFrom <= FViewTo) {
        // The selection covers its whole last hour and is at least 2 pixels wide, so a one-hour
        // selection stays visible when zoomed out.
        const int a = std::max(left, px(FSelFrom));
        const int b = std::min(right, std::max(a + 1, px(double(FSelTo) + 1)));
        p.fillRect(QRect(a, plot.top(), std::max(2, b - a), bottom - plot.top()), QColor(0x18, 0xA8, 0xC8, 70));
        p.setPen(QColor(0x18, 0xA8, 0xC8));
        p.drawRect(QRect(a, plot.top(), std::max(2, b - a) - 1, bottom - plot.top() - 1));
    }
    if (FCursor >= FViewFrom && FCursor <= FViewTo) {
        // The cursor line sits in the middle of its hour.
        const int x = px(FCursor + 0.5);
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1, Qt::DashLine));
        p.drawLine(x, plot.top(), x, bottom);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x18, 0xA8, 0xC8), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void THistoryTimeline::SelectPixels(int x0, int x1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    // The end is the last hour before the next pixel's first. With 10 hours per pixel, x1 = left +
    // 3 gives to = 40 - 1 = 39. At the plot's right edge it is the view's end.
    const qint32 from = timeAtX(x0);
    // The hours under pixel x1 end where the next pixel's begin.
    const qint32 to = x1 >= plotRect().right() ? FViewTo : std::max(timeAtX(x1), timeAtX(x1 + 1) - 1);
    setSelection(from, to);
}

void THistoryTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QRect plot = plotRect();
    // The press is clamped into the plot, so a drag begun over the lane names starts at the first
    // hour. A non-negative FPressX marks a drag in progress.
    const int x = std::clamp(event->position().toPoint().x(), plot.left(), plot.right());
    FPressX = x;
    FDragX = x;
    update();
}

void THistoryTimeline::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a drag in progress are ignored.
    if (FPressX < 0)
        return;
    const QRect plot = plotRect();
    FDragX = std::clamp(event->position().toPoint().x(), plot.left(), plot.right());
    update();
}

void THistoryTimeline::mouseReleaseEvent(QMouseEvent* event)
{
    if (FPressX < 0 || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int a = FPressX, b = FDragX;
    // The drag is cleared before selecting, so the repaint shows the stored selection. A click
    // without a move selects the hours of one pixel.
    FPressX = FDragX = -1;
    SelectPixels(std::min(a, b), std::max(a, b));
    update();
}

void THistoryTimeline::Zoom(double factor, double centre)
{
    const double span = double(FViewTo) - FViewFrom + 1;
    // The new span is held between 4 hours and the whole data span.
    const double newSpan = std::clamp(span * factor, 4.0, double(std::max(FData.end, FData.start)) - FData.start + 1);
    // The hour under the centre keeps its place on screen. Data 0..99 zoomed by 0.8 around 50:
    // span 100 becomes 80, the ratio is 0.5, so the view is 10..89.
    const double ratio = (centre - FViewFrom) / span;
    const double from = centre - ratio * newSpan;
    qint32 f = qint32(std::clamp(std::floor(from), double(FData.start), double(std::max(FData.end, FData.start))));
    qint32 t = qint32(std::min<double>(double(f) + newSpan - 1, std::max(FData.end, FData.start)));
    // When the end was capped at the data's end, the start moves back to keep the full span.
    if (t - f + 1 < qint32(newSpan))
        f = std::max(FData.start, qint32(double(t) - newSpan + 1));
    setView(f, t);
}

void THistoryTimeline::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return QWidget::wheelEvent(event);
    // One notch is 120 units: forward shrinks the span to 0.8, backward grows it by 1.25, around
    // the hour under the pointer.
    Zoom(std::pow(0.8, delta / 120.0), timeAtX(int(event->position().x())));
    event->accept();
}

void THistoryTimeline::keyPressEvent(QKeyEvent* event)
{
    const double hoursPerPixel = (double(FViewTo) - FViewFrom + 1) / plotRect().width();
    // A key moves by about four pixels' worth of hours, at least one: 1000 hours over 500 pixels
    // gives 8.
    const qint32 step = qint32(std::max(1.0, std::ceil(hoursPerPixel * 4)));
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const qint32 dir = event->key() == Qt::Key_Left ? -1 : 1;
        const qint32 lo = FData.start, hi = std::max(FData.end, FData.start);
        // With no selection, a step-wide selection starts at the view's start for Right and at its
        // end for Left.
        if (!hasSelection()) {
            const qint32 t = dir > 0 ? FViewFrom : FViewTo;
            setSelection(t, std::min(hi, t + step - 1));
        } else if (extend) {
            // Shift moves only the edge on the arrow's side, within the data.
            if (dir > 0)
                setSelection(FSelFrom, std::min(hi, FSelTo + step));
            else
                setSelection(std::max(lo, FSelFrom - step), FSelTo);
        } else {
            // Without Shift, the selection slides and keeps its width, held inside the data range.
            const qint32 width = FSelTo - FSelFrom;
            qint32 from = std::clamp(FSelFrom + dir * step, lo, std::max(lo, hi - width));
            setSelection(from, from + width);
        }
        // Keep the selection in view.
        if (FSelFrom < FViewFrom || FSelTo > FViewTo) {
            // The view keeps its span and scrolls just far enough to show the selection's start or
            // end.
            const qint32 span = FViewTo - FViewFrom;
            const qint32 from = FSelFrom < FViewFrom ? FSelFrom : FSelTo - span;
            setView(from, from + span);
        }
        return;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        // Zooms around the selection's middle, or the view's middle when nothing is selected; =
        // zooms in like + without Shift.
        const double centre = hasSelection() ? (double(FSelFrom) + FSelTo) / 2 : (double(FViewFrom) + FViewTo) / 2;
        Zoom(event->key() == Qt::Key_Minus ? 1.25 : 0.8, centre);
        return;
    }
    // Home shows the whole data range again.
    case Qt::Key_Home:
        setView(FData.start, std::max(FData.end, FData.start));
        return;
    // Escape is consumed only when it clears a selection; otherwise it goes to QWidget like any
    // unhandled key.
    case Qt::Key_Escape:
        if (hasSelection()) {
            clearSelection();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool THistoryTimeline::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Tooltip events are always consumed, so QWidget never shows a tooltip of its own here.
        return true;
    }
    return QWidget::event(event);
}

QString THistoryTimeline::ToolTipAt(const QPoint& pos) const
{
    const QRect plot = plotRect();
    // The gutter and margin show no tooltip.
    if (pos.x() < plot.left() || pos.x() > plot.right())
        return QString();
    const qint32 t = timeAtX(pos.x());
    // t to t1 are every hour under the pointer's pixel, at least one.
    const qint32 t1 = std::max(t, timeAtX(pos.x() + 1) - 1);
    for (int row = 0; row < RowCount(); ++row) {
        const int top = RowTop(row);
        const int h = row < TTimelineData::LaneCount ? kLaneHeight : kAlarmHeight;
        // A pointer in the gap between rows, or on the axis, matches no row and gets an empty
        // text.
        if (pos.y() < top || pos.y() >= top + h)
            continue;
        if (row < TTimelineData::LaneCount) {
            const std::vector<TTimelineBand>& bands = FData.bands[std::size_t(row)];
            // Finds the last band starting no later than t1; the tooltip names it only when it
            // still runs at t.
            auto it = std::upper_bound(bands.begin(), bands.end(), t1,
                                       [](qint32 v, const TTimelineBand& b) { return v < b.from; });
            if (it == bands.begin())
                return QString();
            --it;
            if (it->to < t)
                return QString();
            QString value;
            // Mode values are held to 0..255 before the cast to TMode; an empty name falls back to
            // the raw number.
            if (row == TTimelineData::LaneMode)
                value = ModeStr(TMode(std::clamp(it->value, 0, 255)));
            else if (row == TTimelineData::LaneAngle)
                value = AngleStr(it->value);
            else
                value = RegulationStr(it->value);
            if (value.isEmpty())
                value = QString::number(it->value);
            return QStringLiteral("%1 : %2\n%3 h – %4 h").arg(FLaneNames[row], value).arg(it->from).arg(it->to);
        }
        const int kind = FKinds[std::size_t(row - TTimelineData::LaneCount)];
        // Counts alarms of this row's kind within the pixel's hours, beside the kind's total over
        // the whole history.
        const auto lo = std::lower_bound(FData.alarms.begin(), FData.alarms.end(), t,
                                         [](const TTimelineMark& m, qint32 v) { return m.time < v; });
        int here = 0;
        for (auto it = lo; it != FData.alarms.end() && it->time <= t1; ++it)
            here += it->kind == kind ? 1 : 0;
        const QString name = kind == TTimelineData::OtherAlarm
                                 ? Text(QStringLiteral("StrTimelineOtherAlarm"), QStringLiteral("Autre alarme"))
                                 : AlarmStr(TAlarm(kind));
        return Text(QStringLiteral("StrTimelineAlarmTip"), QStringLiteral("%1 : %2 ici (%3 h), %4 en tout"))
            .arg(name)
            .arg(here)
            .arg(t == t1 ? QString::number(t) : QStringLiteral("%1–%2").arg(t).arg(t1))
            .arg(FData.alarmCount[std::size_t(kind)]);
    }
    // Also reached when the row loop finds nothing.
    return QString();
}
