#pragma once

#include "ServiceRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;

// The pumps of the service record as a list model: serial, compressor,
// mattress, visits, last visit, its technician and its verdict. UI thread.
class TPumpListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColSerial,
        ColCompressor,
        ColMattress,
        ColVisits,
        ColLastVisit,
        ColTechnician,
        ColVerdict,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;
    void setPumps(QList<TRecordPumpSummary> pumps);
    const QList<TRecordPumpSummary>& pumps() const { return FPumps; }
    // The texts of the columns and of the verdicts, in the window's language.
    void setTexts(const QStringList& headers, const QStringList& verdicts);
    QString verdictText(TRecordVerdict verdict) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TRecordPumpSummary> FPumps;
    QStringList FHeaders;
    QStringList FVerdicts;
};

// One check of a pump's tests across its visits: the measured values and the
// limits in force at each, oldest first. Times are those of the tests.
struct TCheckTrend
{
    struct TPoint
    {
        QDateTime at;
        double value = 0;
        double limitMin = 0; // NaN when the test had none
        double limitMax = 0;
        bool conform = false;
        qint64 visitId = 0;
    };
    QString check;
    QString unit;
    QList<TPoint> points; // only the tests whose value is a number
};

// The check `name` of `trend` (testTrend of the record) as a curve.
TCheckTrend MakeCheckTrend(const QList<TRecordTrendPoint>& trend, const QString& name);
// The checks of `trend` that have at least one numeric value, in test order.
QStringList NumericChecks(const QList<TRecordTrendPoint>& trend);
// Week counts of `weeks` as a dense table: one entry per week from the first
// to the last (at most `maxWeeks`, the latest), per kind of `kinds`.
struct TWeekTable
{
    QList<QDate> weeks;       // Mondays, oldest first
    QList<int> kinds;         // alarm codes, ascending
    QList<QList<int>> counts; // counts[kind index][week index]
};
TWeekTable MakeWeekTable(const QList<TRecordWeekCount>& weeks, int maxWeeks = 52);

// The "PUMPS" section: the pumps this workstation serviced, searchable by
// serial, with their last visit; for the selected pump its visits on a
// timeline and in a table, a chart of a test check's values across the visits
// against their limits, and a chart of its alarms per week. The "visit sheet"
// button asks the window for the PDF of the selected visit. Reads the record
// only; UI thread.
class TPumpsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TPumpsPage(QWidget* parent = nullptr);

    // The record the page reads (not owned); null, with `reason`, shows why
    // there is none.
    void setRecord(TServiceRecord* record, const QString& reason = {});
    // Reads the pumps again (the section shows the record as it is now); the
    // selected pump stays selected when it is still listed.
    void Reload();

    // The serial filter (a part of the serial, any case).
    void setSearch(const QString& text);
    QLineEdit* Search() const { return FSearch; }
    QSortFilterProxyModel* ShownPumps() const { return FShownPumps; }
    TPumpListModel* PumpModel() const { return FPumpModel; }
    QTableView* PumpTable() const { return FPumpTable; }
    // Shows pump `serial` with its visits and charts at once; false when it
    // is not listed. (Choosing a pump in the list fills them at the next turn
    // of the event loop.)
    bool SelectPump(const QString& serial);
    QString CurrentSerial() const { return FSerial; }

    // The selected pump's visits (newest first) and the selected one (0: none).
    const QList<TRecordVisitSummary>& Visits() const { return FVisits; }
    qint64 CurrentVisit() const { return FVisitId; }
    void SelectVisit(qint64 visitId);

    // What the charts show.
    const QList<TRecordTrendPoint>& TrendPoints() const { return FTrend; }
    QString CurrentCheck() const { return FCheck; }
    void setCheck(const QString& name);
    const TWeekTable& AlarmWeeks() const { return FWeeks; }
    // The chart views (Qt Charts' QChartView) once the first pump has shown;
    // null before, and when the charts module cannot be loaded.
    QWidget* VisitsChart() const { return FVisitsView; }
    QWidget* TrendChart() const { return FTrendView; }
    QWidget* AlarmsChart() const { return FAlarmsView; }
    // Why the charts cannot be drawn; empty while they can.
    QString ChartsUnavailable() const { return FChartsError; }
    QTabWidget* Tabs() const { return FTabs; }
    QPushButton* VisitSheetButton() const { return FSheetButton; }

    // Texts in the window's language.
    std::function<QString(const QString& key, const QString& french)> OnText;
    void Retranslate();
    // The name of a check (its translated label).
    QString CheckName(const QString& name) const;

signals:
    // "Visit sheet (PDF)" for visit `visitId` of pump `serial`.
    void visitSheetRequested(qint64 visitId, const QString& serial);

private:
    QString Text(const QString& key, const QString& french) const;
    void ShowPump(const QString& serial);
    void FillVisits();
    void FillTrend();
    void FillAlarms();
    void UpdateEmptyText();
    // Makes the chart views in their places the first time they are needed
    // (loading the charts module); false when it cannot be loaded.
    bool EnsureCharts();
    void UpdateChartsErrorText();

    TServiceRecord* FRecord = nullptr;
    QString FReason;
    QString FSerial;      // the pump selected
    QString FShownSerial; // the pump whose visits and charts show
    bool FFillPending = false;
    qint64 FVisitId = 0;
    QString FCheck;
    QList<TRecordVisitSummary> FVisits;
    QList<TRecordTrendPoint> FTrend;
    TWeekTable FWeeks;

    QLabel* FSearchLabel = nullptr;
    QLineEdit* FSearch = nullptr;
    TPumpListModel* FPumpModel = nullptr;
    QSortFilterProxyModel* FShownPumps = nullptr;
    QTableView* FPumpTable = nullptr;
    QLabel* FEmpty = nullptr;
    QWidget* FDetail = nullptr;
    QLabel* FPumpTitle = nullptr;
    QPushButton* FSheetButton = nullptr;
    QWidget* FVisitsPlace = nullptr;
    QWidget* FVisitsView = nullptr;
    QTabWidget* FTabs = nullptr;
    QLabel* FCheckLabel = nullptr;
    QComboBox* FCheckBox = nullptr;
    QWidget* FTrendPlace = nullptr;
    QWidget* FTrendView = nullptr;
    QWidget* FAlarmsPlace = nullptr;
    QWidget* FAlarmsView = nullptr;
    QString FChartsError;
    QList<QLabel*> FChartsErrorLabels;
    QTableWidget* FVisitTable = nullptr;
};
