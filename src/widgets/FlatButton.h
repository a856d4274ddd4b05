#pragma once

#include <QColor>
#include <QPushButton>

// A flat push button with rounded corners in colours of its own: the login
// window's buttons. Painted here rather than through a style sheet, which costs
// the window's opening the style-sheet machinery.
class TFlatButton : public QPushButton
{
    Q_OBJECT

public:
    struct TColors
    {
        QColor background;
        QColor hover;
        QColor disabled;
        QColor text;
    };

    TFlatButton(const QString& text, const TColors& colors, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColors FColors;
};
