#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>

// A small live chart of the set and measured pressure over the last minutes,
// drawn with QPainter: the set point in the set-point gauge's colour, the
// measurement in the measured gauge's colour, a light grid and the scale in
// millibar. Samples older than the window are dropped. UI thread only.
class TPressureTrend : public QWidget
{
    Q_OBJECT

public:
    struct TSample
    {
        int64_t time = 0; // TClock milliseconds
        double set = 0.0; // millibar
        double measured = 0.0;
    };

    explicit TPressureTrend(QWidget* parent = nullptr);

    // Adds one sample taken at `time` (TClock ms) and repaints.
    void addSample(int64_t time, double set, double measured);
    void clear();
    const std::deque<TSample>& samples() const { return FSamples; }

    // Length of the window shown, in virtual milliseconds (5 minutes by default).
    int64_t windowMs() const { return FWindowMs; }
    void setWindowMs(int64_t value);

    // Legend texts (translated by the window).
    void setLegend(const QString& set, const QString& measured);

    QSize sizeHint() const override { return {420, 120}; }
    QSize minimumSizeHint() const override { return {200, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::deque<TSample> FSamples;
    int64_t FWindowMs = 5 * 60 * 1000;
    QString FLegendSet = QStringLiteral("Consigne");
    QString FLegendMeasured = QStringLiteral("Mesure");
};
