#pragma once

#include "Gauge.h"

#include <QColor>
#include <QString>

// Circular countdown dial (monitoring time left). A circle of diameter
// InnerCircle centred in the control, an arc from the top turning clockwise by
// Position / Max of a whole turn (a complete circle at 0 and at a whole turn),
// the minutes written large at the centre and ":" with two-digit seconds small
// to their right, so that 299 reads "4:59".
// Every setter repaints at once. UI thread only.
class TRoundTimer : public TGauge
{
    Q_OBJECT
public:
    explicit TRoundTimer(QWidget* parent = nullptr);

    // BorderColor and BorderWidth are kept for the designer; not used in
    // painting. Position is the time left, in seconds.

    // Outline colour of the circle.
    const QColor& InnerCircleColor() const { return FInnerCircleColor; }
    void setInnerCircleColor(const QColor& value);
    // Arc colour.
    const QColor& TickColor() const { return FTickColor; }
    void setTickColor(const QColor& value);
    // Circle diameter in pixels.
    int InnerCircle() const { return FInnerCircle; }
    void setInnerCircle(int value);
    // Character height of the minutes, in pixels; the seconds use half of it.
    int TextSize() const { return FTextSize; }
    void setTextSize(int value);
    // Seconds of a whole turn.
    int Max() const { return FMax; }
    void setMax(int value);

    // Arc angle in whole degrees for the current Position and Max (0 when Max is 0).
    int ArcDegrees() const;
    // The minutes text of the last painting.
    const QString& MinText() const { return FMinText; }
    // The seconds text of the last painting (":59").
    const QString& SecondsText() const { return FSecondsText; }
    // `seconds` as the dial writes it: "4:59", "0:05".
    static QString Text(int seconds);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FInnerCircleColor = Qt::white;
    QColor FTickColor = Qt::red;
    int FInnerCircle = 0;
    int FTextSize = 50;
    int FMax = 300;
    QString FMinText;
    QString FSecondsText;
};
