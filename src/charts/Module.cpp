// The charts module's entry: Qt Charts behind the plain description of
// ChartsModule.h, for the pumps section.
#include "ChartsModule.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QObject>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace {

// qobject_cast gives null for any widget that is not a QChartView, so each method below does
// nothing for such a widget.
QChartView* View(QWidget* view)
{
    return qobject_cast<QChartView*>(view);
}

// A scatter series for the Scatter kind, a line series for any other. Empty names, invalid colours
// and sizes of 0 or less leave Qt's defaults.
QXYSeries* MakeSeries(const Charts::TSeries& d)
{
    QXYSeries* series = nullptr;
    if (d.kind == Charts::TSeries::TKind::Scatter) {
        auto* scatter = new QScatterSeries;
        series = scatter;
        if (!d.name.isEmpty())
            series->setName(d.name);
        if (d.color.isValid())
            series->setColor(d.color);
        if (d.borderColor.isValid())
            scatter->setBorderColor(d.borderColor);
        if (d.markerSize > 0)
            scatter->setMarkerSize(d.markerSize);
    } else {
        series = new QLineSeries;
        if (!d.name.isEmpty())
            series->setName(d.name);
        if (d.color.isValid())
            series->setColor(d.color);
        // Widening keeps the series' current pen and changes only its width. When setsPen is also
        // on, the whole pen is then replaced, so the widening is lost.
        if (d.widenPen > 0) {
            QPen pen = series->pen();
            pen.setWidth(d.widenPen);
            series->setPen(pen);
        }
        if (d.setsPen)
            series->setPen(d.pen);
    }
    series->append(d.points);
    return series;
}

// Null for the None kind, so show can drop both axes.
QAbstractAxis* MakeAxis(const Charts::TAxis& d)
{
    switch (d.kind) {
    case Charts::TAxis::TKind::DateTime: {
        auto* axis = new QDateTimeAxis;
        if (!d.format.isEmpty())
            axis->setFormat(d.format);
        // min and max hold milliseconds since the epoch; the cast drops any fraction.
        axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(d.min)), QDateTime::fromMSecsSinceEpoch(qint64(d.max)));
        if (d.tickCount > 0)
            axis->setTickCount(d.tickCount);
        axis->setVisible(d.visible);
        if (!d.title.isEmpty())
            axis->setTitleText(d.title);
        return axis;
    }
    case Charts::TAxis::TKind::Value: {
        auto* axis = new QValueAxis;
        axis->setRange(d.min, d.max);
        if (!d.format.isEmpty())
            axis->setLabelFormat(d.format);
        if (d.tickCount > 0)
            axis->setTickCount(d.tickCount);
        // Applied after the range and the tick count, so it may widen the range and change the
        // ticks set above.
        if (d.niceNumbers)
            axis->applyNiceNumbers();
        axis->setVisible(d.visible);
        if (!d.title.isEmpty())
            axis->setTitleText(d.title);
        return axis;
    }
    case Charts::TAxis::TKind::Category: {
        auto* axis = new QBarCategoryAxis;
        axis->append(d.categories);
        axis->setVisible(d.visible);
        if (!d.title.isEmpty())
            axis->setTitleText(d.title);
        return axis;
    }
    case Charts::TAxis::TKind::None:
        break;
    }
    return nullptr;
}

} // namespace

class TChartsModule : public QObject, public Charts::TModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BREVION_CHARTS_IID)
    Q_INTERFACES(Charts::TModule)
public:
    // The view takes the chart and is parented to `parent`. The name becomes the object name.
    // Animation is off so each show redraws at once.
    QWidget* createView(QWidget* parent, const QString& name) override
    {
        auto* chart = new QChart;
        chart->setBackgroundRoundness(0);
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->legend()->setAlignment(Qt::AlignBottom);
        chart->setAnimationOptions(QChart::NoAnimation);
        auto* view = new QChartView(chart, parent);
        view->setObjectName(name);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(120);
        return view;
    }

    void setLegendVisible(QWidget* view, bool visible) override
    {
        if (QChartView* v = View(view))
            v->chart()->legend()->setVisible(visible);
    }

    // Rebuilds the chart from `d` on every call. Series go first through removeAllSeries, which
    // deletes them. Axes are removed and then deleted, since removing one only gives up the
    // chart's ownership. Axes are made after all series are added so that each series, the stacked
    // bars included, gets both.
    void show(QWidget* view, const Charts::TChart& d, std::function<void(const QPointF&)> clicked) override
    {
        QChartView* v = View(view);
        if (!v)
            return;
        QChart* chart = v->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        chart->setTitle(d.title);
        for (const Charts::TSeries& s : d.series) {
            QXYSeries* series = MakeSeries(s);
            chart->addSeries(series);
            // The view is the connection's context, so the callback is dropped when the view is
            // destroyed. Only series marked reportsClicks report clicks, and only when a callback
            // was given.
            if (s.reportsClicks && clicked)
                connect(series, &QXYSeries::clicked, v, clicked);
        }
        if (!d.stackedBars.isEmpty()) {
            auto* bars = new QStackedBarSeries;
            for (const Charts::TBarSet& b : d.stackedBars) {
                auto* set = new QBarSet(b.name);
                set->setColor(b.color);
                // The border takes the fill colour, so segments show no outline of another colour.
                set->setBorderColor(set->color());
                set->append(b.values);
                bars->append(set);
            }
            chart->addSeries(bars);
        }
        QAbstractAxis* x = MakeAxis(d.x);
        QAbstractAxis* y = MakeAxis(d.y);
        // If either axis is of kind None, both are deleted and the series stay on the chart
        // without axes.
        if (!x || !y) {
            delete x;
            delete y;
            return;
        }
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // chart->series() also holds the stacked bar series, so it shares the same x and y axes as
        // the line and scatter series.
        for (QAbstractSeries* s : chart->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }
};

#include "Module.moc"
