#pragma once

#include "MonitoringView.h"

#include <QWidget>

class QLabel;
class TFlatGauge;
class TPanel;
class TPressureTrend;
class TRoundGauge;
class TStateImage;

// The monitoring page: the mode icons and the alarm (left), the set-point and
// measured pressure gauges with the angle dial (centre), the pump, distributor,
// position and cells (right), and the pressure trend below. It draws what
// MonitoringView computes from each frame and keeps the memory between frames.
// UI thread only.
class TMonitoringPage : public QWidget
{
    Q_OBJECT

public:
    explicit TMonitoringPage(QWidget* parent = nullptr);

    // Draws `frame` and answers its view, whose device-header part is the
    // window's to draw.
    TMonitoringView ShowFrame(const TMonitorTrame& frame);

    // Makes the next frame redraw the mode icons whatever its mode.
    void ForgetMode() { FMemory.lastMode = -1; }
    // Whether the values shown are live: while the pump is lost they are greyed.
    void setLive(bool live);
    bool Live() const { return isEnabled(); }
    const TMonitoringMemory& Memory() const { return FMemory; }

    TPressureTrend* Trend() const { return FTrend; }
    // The trend's legend follows the captions of the two bar gauges (after a
    // change of language).
    void UpdateTrendLegend();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildModeAndAlarm();
    QWidget* BuildRegulation();
    QWidget* BuildComponents();
    // The angle dial's inner circle follows the size of its area.
    void AngleAreaResized();

    TMonitoringMemory FMemory;

    TStateImage* FDynamicIcon = nullptr;
    TStateImage* FCareIcon = nullptr;
    TStateImage* FStaticIcon = nullptr;
    TPanel* FAlarmCode = nullptr;
    TPanel* FAlarmText = nullptr;
    TFlatGauge* FSetPointGauge = nullptr;
    TFlatGauge* FMeasuredGauge = nullptr;
    QLabel* FSetPointCaption = nullptr;
    QLabel* FMeasuredCaption = nullptr;
    QWidget* FAngleArea = nullptr;
    TRoundGauge* FAngleGauge = nullptr;
    TStateImage* FPumpPicture = nullptr;
    TStateImage* FDistributorPicture = nullptr;
    TStateImage* FPositionState = nullptr;
    TStateImage* FPositionPicture = nullptr;
    QLabel* FLetterA = nullptr;
    QLabel* FLetterB = nullptr;
    TStateImage* FCellState = nullptr;
    TStateImage* FCellPicture = nullptr;
    TPressureTrend* FTrend = nullptr;
};
