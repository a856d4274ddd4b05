#pragma once

#include "Panel.h"

// A panel framed by a coloured border (the device header). The background is
// the panel colour; no caption is drawn. UI thread only.
class TColorPanel : public TPanel
{
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);

    // Frame colour, red by default. Repaints.
    const QColor& BorderColor() const { return FBorderColor; }
    void setBorderColor(const QColor& value);

    // Frame pen width in pixels, 5 by default. Repaints.
    int BorderWidth() const { return FBorderWidth; }
    void setBorderWidth(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool showsCaption() const override { return false; }

private:
    QColor FBorderColor = QColor(0xFF, 0x00, 0x00);
    int FBorderWidth = 5;
};
