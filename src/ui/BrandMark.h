#pragma once

#include <QImage>
#include <QWidget>

// The product's name at the top of the login window. Up to a screen scale of 2
// it shows the drawing the build made (Brand::draw, kept as pixels at scales 1
// and 2), so the window opens without laying out rich text or loading a bold
// font; above that it draws the name itself.
class TBrandMark : public QWidget
{
    Q_OBJECT

public:
    explicit TBrandMark(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& Drawing(qreal ratio);

    QImage FDrawn[2]; // by the build, at scales 1 and 2
    QImage FDrawnHere;
    QSize FSize;
};
