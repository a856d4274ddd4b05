#pragma once

#include "Gauge.h"

#include <QColor>
#include <QString>

// Half-dial with a needle (the bed angle). An upper half disc of diameter
// InnerCircle + OuterCircle, centred in the control; a needle turned by
// Position degrees from the left end of the diameter (0 left, 90 up, 180
// right); an inner disc of diameter InnerCircle hiding the needle's root; and
// Text centred on the dial. Every setter repaints at once. UI thread only.
class TRoundGauge : public TGauge
{
    Q_OBJECT
public:
    explicit TRoundGauge(QWidget* parent = nullptr);

    // BorderColor and BorderWidth are kept for the designer; not used in
    // painting. Position is the needle angle in degrees, clockwise from the left.

    const QColor& InnerCircleColor() const { return FInnerCircleColor; }
    void setInnerCircleColor(const QColor& value);
    const QColor& OuterCircleColor() const { return FOuterCircleColor; }
    void setOuterCircleColor(const QColor& value);
    // Needle and text colour.
    const QColor& TickColor() const { return FTickColor; }
    void setTickColor(const QColor& value);
    // Diameter of the inner disc and width added by the outer ring, in pixels.
    // Setting either also resizes the control to InnerCircle + OuterCircle square.
    int InnerCircle() const { return FInnerCircle; }
    void setInnerCircle(int value);
    int OuterCircle() const { return FOuterCircle; }
    void setOuterCircle(int value);
    const QString& Text() const { return FText; }
    void setText(const QString& value);
    // Character height of the text, in pixels.
    int TextSize() const { return FTextSize; }
    void setTextSize(int value);

    // Where the needle's outer end lies for the current size and position.
    QPoint NeedleTip() const;
    // Centre of the dial in client pixels.
    QPoint DialCentre() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FInnerCircleColor = QColor(0x62, 0x62, 0x62);
    QColor FOuterCircleColor = QColor(0x18, 0xA8, 0xC8);
    QColor FTickColor = Qt::white;
    int FInnerCircle = 0;
    int FOuterCircle = 0;
    QString FText;
    int FTextSize = 50;
};
