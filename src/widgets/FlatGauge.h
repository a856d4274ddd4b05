#pragma once

#include "Gauge.h"

#include <QColor>

// Vertical bar gauge (set and measured pressure): a frame and a white track in
// the border colour's frame, filled from the bottom in the border colour up to
// Position percent of the inner height (a margin of twice the border width
// inside the control). Position is written inside the bar: in white inside the
// column when it has room, else just above the column's top, never outside the
// inner area. Positions are not clamped as values; the column stops at the
// inner area's ends. Every setter repaints at once. UI thread only.
class TFlatGauge : public TGauge
{
    Q_OBJECT
public:
    explicit TFlatGauge(QWidget* parent = nullptr);

    // The inner rectangle, the coloured column in it and the label's box, in
    // client pixels, for the current size and position.
    QRect InnerRect() const;
    QRect FillRect() const;
    QRect LabelRect() const;
    // Whether the label is written inside the column (white) or above it.
    bool LabelInsideFill() const;

    QSize sizeHint() const override { return {60, 200}; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
