#pragma once

#include "KelmorHistory.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

// The history as a picture: what the pump did over its operating hours since
// the last reset. Time is in hours since that reset, the history table's
// "Temps (h)" column, so a moment on the picture and a row of the table match.

// A stretch of time during which a lane kept one value: a mode, an angle class
// or a firmness (regulation) setting. `to` is the next change of that lane, or
// the end of the history.
struct TTimelineBand
{
    qint32 from = 0;
    qint32 to = 0;
    int value = 0;

    friend bool operator==(const TTimelineBand&, const TTimelineBand&) = default;
};

// An alarm raised at `time`; `kind` is the alarm code (TAlarm), codes outside
// 1-13 are gathered as TTimelineData::OtherAlarm.
struct TTimelineMark
{
    qint32 time = 0;
    int kind = 0;

    friend bool operator==(const TTimelineMark&, const TTimelineMark&) = default;
};

struct TTimelineData
{
    static constexpr int OtherAlarm = 14;
    enum Lane
    {
        LaneMode,
        LaneAngle,
        LaneFirmness,
        LaneCount
    };

    qint32 start = 0; // the oldest event shown (hours since the reset)
    qint32 end = 0;   // the upload: the pump's hours since its reset
    std::array<std::vector<TTimelineBand>, LaneCount> bands;
    std::vector<TTimelineMark> alarms; // in time order
    // How many alarms of each kind (index = kind, 0 unused).
    std::array<int, OtherAlarm + 1> alarmCount{};

    bool empty() const { return alarms.empty() && bands[0].empty() && bands[1].empty() && bands[2].empty(); }
    // The kinds that occur, in code order.
    std::vector<int> alarmKinds() const;
};

// The colour of an alarm kind's marks, shared by every picture of alarms.
QColor TimelineAlarmColour(int kind);

// The bands and marks of the events the history table lists: those since the
// pump's last reset, the first entry and the glitches the table skips left out.
// A mattress change (ref_support) ends the mode and angle bands: the table shows
// them unknown from there. An alarm code 0 (no alarm) clears, it marks nothing.
// Any thread.
TTimelineData BuildTimeline(const THistoryList& list, const THistoryHeader& header);

// The painter of a TTimelineData: one band lane per mode, angle and firmness,
// one thin row of marks per alarm kind that occurs, an hour axis below. Drawing
// costs one pass over the bands and marks, each lane merged to at most one
// rectangle per pixel column, so a full history of 65,535 events draws in a few
// milliseconds.
//
// The mouse or the keyboard selects a stretch of hours (a click: the hours under
// one pixel; a drag: a stretch; Left/Right move, with Shift they extend;
// the wheel or +/- zoom around the selection, Home shows everything, Escape
// clears the selection). UI thread.
class THistoryTimeline : public QWidget
{
    Q_OBJECT

public:
    explicit THistoryTimeline(QWidget* parent = nullptr);

    void setData(TTimelineData data);
    const TTimelineData& data() const { return FData; }

    // The selected stretch of hours, both ends included; none when from > to.
    bool hasSelection() const { return FSelFrom <= FSelTo; }
    qint32 selectionFrom() const { return FSelFrom; }
    qint32 selectionTo() const { return FSelTo; }
    void setSelection(qint32 from, qint32 to);
    void clearSelection();

    // The hours shown, the whole history unless zoomed.
    qint32 viewFrom() const { return FViewFrom; }
    qint32 viewTo() const { return FViewTo; }
    void setView(qint32 from, qint32 to);

    // A thin line at `time` (the table's current row); none when negative.
    void setCursorTime(qint32 time);

    // Where hours lie on the widget: x of an hour and the hours under a pixel
    // column, both for the current size and view.
    QRect plotRect() const;
    double xOfTime(double time) const;
    qint32 timeAtX(int x) const;

    // Texts in the window's language: the three lane names, the alarm kinds
    // (AlarmStr), the modes (ModeStr), the firmness settings (RegulationStr).
    std::function<QString(const QString& key, const QString& french)> OnText;
    void Retranslate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The technician selected the hours `from` to `to` (both included), or
    // cleared the selection (from > to).
    void selectionChanged(qint32 from, qint32 to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString Text(const QString& key, const QString& french) const;
    QString ToolTipAt(const QPoint& pos) const;
    void Zoom(double factor, double centre);
    void SelectPixels(int x0, int x1);
    int RowTop(int row) const;
    int RowCount() const;

    TTimelineData FData;
    std::vector<int> FKinds; // the alarm kinds that have a row, in row order
    qint32 FViewFrom = 0;
    qint32 FViewTo = 1;
    qint32 FSelFrom = 1;
    qint32 FSelTo = 0;
    qint32 FCursor = -1;
    int FPressX = -1;
    int FDragX = -1;
    QString FLaneNames[TTimelineData::LaneCount];
};
