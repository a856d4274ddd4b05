#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Circular countdown dial (monitoring time left). A circle of diameter
// InnerCircle centred in the control, an arc from the top turning clockwise by
// Position / Max of a whole turn (a complete circle at 0 and at a whole turn),
// the minutes written large at the centre and the seconds small to their right.
// Every setter repaints at once. UI thread only.
class TRoundTimer : public QWidget
{
    Q_OBJECT
public:
    explicit TRoundTimer(QWidget* parent = nullptr);

    // Kept for the designer; not used in painting.
    const QColor& BorderColor() const { return FBorderColor; }
    void setBorderColor(const QColor& value);
    int BorderWidth() const { return FBorderWidth; }
    void setBorderWidth(int value);

    // Time left, in seconds.
    int Position() const { return FPosition; }
    void setPosition(int value);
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FBorderColor = QColor(0x00, 0xA0, 0x93);
    int FBorderWidth = 3;
    int FPosition = 50;
    QColor FInnerCircleColor = Qt::white;
    QColor FTickColor = Qt::red;
    int FInnerCircle = 0;
    int FTextSize = 50;
    int FMax = 300;
    QString FMinText;
};
