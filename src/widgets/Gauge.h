#pragma once

#include <QColor>
#include <QWidget>

// What the bar gauge and the two dials share: a border colour and width and a
// position, each repainting the control at once when set. UI thread only.
class TGauge : public QWidget
{
    Q_OBJECT
public:
    const QColor& BorderColor() const { return FBorderColor; }
    void setBorderColor(const QColor& value) { assign(FBorderColor, value); }
    int BorderWidth() const { return FBorderWidth; }
    void setBorderWidth(int value) { assign(FBorderWidth, value); }
    // The gauge's value; its unit is the gauge's own.
    int Position() const { return FPosition; }
    void setPosition(int value) { assign(FPosition, value); }

protected:
    explicit TGauge(QWidget* parent) : QWidget(parent) {}

    // Stores a property and repaints at once, as every setter does.
    template <class T> void assign(T& field, const T& value)
    {
        field = value;
        repaint();
    }

    QColor FBorderColor = QColor(0x00, 0xA0, 0x93);
    int FBorderWidth = 3;
    int FPosition = 50;
};
