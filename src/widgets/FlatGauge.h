#pragma once

#include "Gauge.h"

#include <QColor>

// Vertical bar gauge (set and measured pressure). The control is filled with
// the border colour; inside a margin of twice the border width, the lowest
// Position percent of the inner height is white, and Position is written near
// the bottom. Positions are not clamped: below 0 nothing is white, above 100
// the white reaches above the inner area. Every setter repaints at once.
// UI thread only.
class TFlatGauge : public TGauge
{
    Q_OBJECT
public:
    explicit TFlatGauge(QWidget* parent = nullptr);

    // Position is the percentage of the inner height shown white.

    // The inner rectangle and the white part of it, in client pixels, as last
    // computed for the current size and position (also used for the label colour).
    QRect InnerRect() const;
    QRect WhiteRect() const;

    QSize sizeHint() const override { return {60, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
};
