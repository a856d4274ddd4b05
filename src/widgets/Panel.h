#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A plain panel: a background colour and an optional caption centred in it.
// Windows use it for captioned areas (the alarm square, the language bar), and
// the localisation treats every panel alike when it sets captions. UI thread only.
class TPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    // Text drawn centred in the panel; empty draws nothing. Repaints.
    const QString& Caption() const { return FCaption; }
    void setCaption(const QString& value);

    // Background colour, filled over the whole panel. Repaints.
    QColor Color() const;
    void setColor(const QColor& value);

    // Colour of the caption. Repaints.
    const QColor& FontColor() const { return FFontColor; }
    void setFontColor(const QColor& value);

protected:
    void paintEvent(QPaintEvent* event) override;

    // Whether the panel draws its caption; a coloured panel draws none.
    virtual bool showsCaption() const { return true; }

private:
    QString FCaption;
    QColor FFontColor = Qt::black;
};
