#pragma once

// The charts of the pumps section live in a module loaded when the first pump
// is shown, so that the program starts and shows its windows without the
// charting libraries. Here are the module's interface — a chart described as
// plain data, drawn by the module into a view it made — and the loader.

#include <QColor>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace Charts {

// A series, set up in the order of the fields.
struct TSeries
{
    enum class TKind
    {
        Line,
        Scatter
    };
    TKind kind = TKind::Line;
    QString name;         // in the legend; empty: none given
    QColor color;         // invalid: the theme's
    QColor borderColor;   // scatter; invalid: the theme's
    qreal markerSize = 0; // scatter; 0: the default
    int widenPen = 0;     // line: the width given to the pen it has by then; 0: unchanged
    QPen pen;             // line: replaces its pen when `setsPen`
    bool setsPen = false;
    QList<QPointF> points;
    bool reportsClicks = false; // a click on a point is reported to the view's handler
};

// A set of the stacked bars: one value per category.
struct TBarSet
{
    QString name;
    QColor color; // the border too
    QList<qreal> values;
};

struct TAxis
{
    enum class TKind
    {
        None,
        DateTime,
        Value,
        Category
    };
    TKind kind = TKind::None;
    // DateTime: milliseconds since the epoch; Value: the values.
    qreal min = 0;
    qreal max = 0;
    QString format;    // DateTime: the date format; Value: the label format; empty: the default
    int tickCount = 0; // 0: the default
    bool niceNumbers = false;
    bool visible = true;
    QString title;          // empty: none
    QStringList categories; // Category
};

// A chart: its series first (then the stacked bars, when there are), then the
// two axes, every series attached to both. No axes when either is None.
struct TChart
{
    QString title;
    QList<TSeries> series;
    QList<TBarSet> stackedBars;
    TAxis x;
    TAxis y;
};

// The module. UI thread.
class TModule
{
public:
    virtual ~TModule() = default;
    // A chart view named `name`, child of `parent`, with no series yet.
    virtual QWidget* createView(QWidget* parent, const QString& name) = 0;
    virtual void setLegendVisible(QWidget* view, bool visible) = 0;
    // Replaces what `view` shows by `chart`; `clicked` hears the clicks on the
    // points of the series that report them.
    virtual void show(QWidget* view, const TChart& chart, std::function<void(const QPointF& point)> clicked) = 0;
};

// The module of this process, loaded on the first call from the program's own
// folder. Null when it cannot be loaded; `error` then says why, in English, for
// the technician. UI thread; the module stays loaded until the process ends.
TModule* Module(QString* error = nullptr);

// Whether the module is loaded in this process (diagnostics and tests).
bool ModuleLoaded();

// The file the module is loaded from instead of the one beside the program
// (tests). Takes effect for a process that has not loaded it yet.
void SetModuleFile(const QString& fileName);

} // namespace Charts

#define BREVION_CHARTS_IID "com.brevion.connect.Charts/1"
Q_DECLARE_INTERFACE(Charts::TModule, BREVION_CHARTS_IID)
