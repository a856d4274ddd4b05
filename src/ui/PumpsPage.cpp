/*
 * Lists the pumps of a service record in a searchable, sortable table and, for the selected pump,
 * shows its identity, a visit timeline, one numeric check's trend, stacked weekly alarm counts and
 * a table of its visits. TPumpListModel feeds the list through a QSortFilterProxyModel that
 * filters on the serial column. A change of selected row stores FSerial and defers ShowPump to the
 * next turn of the event loop. ShowPump reads visits, trend and alarm weeks from the record, then
 * drives FillVisits, FillAlarms and FillTrend, which create the chart views lazily through
 * EnsureCharts or show an error label if the module fails. Every text goes through Text, and
 * Retranslate reapplies them all; setRecord must come first, since with no record nothing but the
 * empty-state text shows.
 */
#include "PumpsPage.h"

#include "ChartsModule.h"
#include "HistoryTimeline.h"
#include "KelmorClass.h"
#include "Log.h"
#include "Theme.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace Theme;

namespace {

// Verdict colours shared by the pump list, the visit table, the timeline dots and the trend's
// scatter series; kNoVerdict colours the timeline series of visits without a verdict.
const QColor kConform(0x00, 0xA0, 0x93);
const QColor kNotConform(0xD3, 0x2F, 0x2F);
const QColor kNoVerdict(0x9A, 0x9A, 0x9A);

// Any value the switch does not return for, None included, ends at kNoVerdict.
QColor VerdictColour(TRecordVerdict verdict)
{
    switch (verdict) {
    case TRecordVerdict::Conform:
        return kConform;
    case TRecordVerdict::NotConform:
        return kNotConform;
    case TRecordVerdict::None:
        break;
    }
    return kNoVerdict;
}

QString DateText(const QDateTime& at)
{
    // An invalid start gives an empty cell in the visit table.
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// The place of a chart view in the page, empty until the first pump shows.
QWidget* MakeChartPlace(QWidget* parent)
{
    // The returned widget holds an empty, margin-less vertical layout, so EnsureCharts can later
    // add a chart view or an error label through place->layout().
    auto* place = new QWidget(parent);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return place;
}

// A date axis from `first` to `last` (ms since the epoch) with a day either
// side at least, so a single visit or visits of one day still spread.
Charts::TAxis dateAxis(qint64 first, qint64 last, int ticks)
{
    // The pad is a twentieth of the span but at least one day (86400000 ms): visits 40 days apart
    // get 2 days either side, and a single visit (first == last) gets 1 day either side, so the
    // axis never has zero width.
    const qint64 pad = std::max<qint64>((last - first) / 20, 86400000);
    Charts::TAxis axis;
    axis.kind = Charts::TAxis::TKind::DateTime;
    axis.format = QStringLiteral("dd/MM/yy");
    axis.min = double(first - pad);
    axis.max = double(last + pad);
    axis.tickCount = ticks;
    return axis;
}

} // namespace

// ------------------------------------------------------------------ list model

void TPumpListModel::setPumps(QList<TRecordPumpSummary> pumps)
{
    // A full reset, as the list is replaced wholesale; the proxy and the view re-read rows, filter
    // and sort.
    beginResetModel();
    FPumps = std::move(pumps);
    endResetModel();
}

void TPumpListModel::setTexts(const QStringList& headers, const QStringList& verdicts)
{
    // Both lists are read by index, headers by column and verdicts by int(verdict), so they must
    // follow those orders; entries they lack fall back to French.
    FHeaders = headers;
    FVerdicts = verdicts;
    // Verdict texts are the only translated cells, so only that column is refreshed; the guard
    // avoids a range ending at row -1 on an empty list.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!FPumps.isEmpty())
        emit dataChanged(index(0, ColVerdict), index(int(FPumps.size()) - 1, ColVerdict));
}

QString TPumpListModel::verdictText(TRecordVerdict verdict) const
{
    // The value of the verdict is the index into FVerdicts, so Retranslate passes "-", conform and
    // not conform in the enum's order.
    const int i = int(verdict);
    if (i >= 0 && i < FVerdicts.size())
        return FVerdicts.at(i);
    // French fallback for values setTexts did not cover; anything outside 0 to 2 gives an empty
    // string.
    static const char* const french[] = {"-", "Conforme", "Non conforme"};
    return i >= 0 && i < 3 ? QString::fromUtf8(french[i]) : QString();
}

int TPumpListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(FPumps.size());
}

int TPumpListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPumpListModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index that outlives a reset which shrank the list.
    if (!index.isValid() || index.row() >= FPumps.size())
        return QVariant();
    const TRecordPumpSummary& p = FPumps.at(index.row());
    // A last visit with id 0 counts as no visit, and the last-visit, technician and verdict cells
    // stay blank.
    const bool visited = p.lastVisit.id != 0;
    // SortRole gives typed values, and the constructor sets it as the proxy's sort role, so
    // numbers and times are compared as such and not as text.
    if (role == Qt::DisplayRole || role == SortRole) {
        switch (index.column()) {
        case ColSerial:
            if (role == SortRole) {
                // Serials are numbers: 999 before 1000.
                bool ok = false;
                // A serial that is not a whole number falls back to its text.
                const qlonglong n = p.pump.serial.toLongLong(&ok);
                return ok ? QVariant(n) : QVariant(p.pump.serial);
            }
            return p.pump.serial;
        case ColCompressor:
            return p.pump.compressorRef;
        case ColMattress:
            return p.pump.mattressSerial;
        case ColVisits:
            // Visits count sorts as a number, so 9 comes before 10.
            return role == SortRole ? QVariant(p.visits) : QVariant(QString::number(p.visits));
        case ColLastVisit:
            // Pumps never visited sort as 0, before every visited pump in ascending order.
            if (role == SortRole)
                return visited ? p.lastVisit.start.toMSecsSinceEpoch() : qint64(0);
            // The day is what tells; the pump's page has the hours.
            return visited ? p.lastVisit.start.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        case ColTechnician:
            // The technician's name, or the id when the name is empty.
            return visited ? (p.lastVisit.technician.name.isEmpty() ? p.lastVisit.technician.id
                                                                    : p.lastVisit.technician.name)
                           : QString();
        case ColVerdict:
            return visited ? verdictText(p.lastVisit.verdict) : QString();
        default:
            return QVariant();
        }
    }
    // Only a visited pump with a real verdict gets a colour; other cells keep the colour from the
    // table's style sheet.
    if (role == Qt::ForegroundRole && index.column() == ColVerdict && visited &&
        p.lastVisit.verdict != TRecordVerdict::None)
        return VerdictColour(p.lastVisit.verdict);
    return QVariant();
}

QVariant TPumpListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is given; anything else gets the view's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    // Titles set by setTexts come first. The French array is indexed by section, which is only
    // checked against ColumnCount, so it must keep one entry per column.
    if (section < FHeaders.size())
        return FHeaders.at(section);
    static const char* const french[] = {"N° de série",     "Compresseur", "Support", "Visites",
                                         "Dernière visite", "Technicien",  "Verdict"};
    return QString::fromUtf8(french[section]);
}

// ------------------------------------------------------------------ chart data

TCheckTrend MakeCheckTrend(const QList<TRecordTrendPoint>& trend, const QString& name)
{
    // Keeps one check's numeric points (NaN values are skipped), takes the unit of the first kept
    // point and sorts the points by time.
    TCheckTrend curve;
    curve.check = name;
    for (const TRecordTrendPoint& p : trend) {
        if (p.check.name != name || std::isnan(p.check.numericValue))
            continue;
        if (curve.unit.isEmpty())
            curve.unit = p.check.unit;
        curve.points.append(
            {p.at, p.check.numericValue, p.check.limitMin, p.check.limitMax, p.check.conform, p.visitId});
    }
    // stable_sort keeps points with the same time in the order the trend lists them.
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const TCheckTrend::TPoint& a, const TCheckTrend::TPoint& b) { return a.at < b.at; });
    return curve;
}

QStringList NumericChecks(const QList<TRecordTrendPoint>& trend)
{
    // Names in order of first appearance, each once. A name is listed only if one of its points is
    // numeric, so MakeCheckTrend for a listed name never returns an empty curve.
    QStringList names;
    for (const TRecordTrendPoint& p : trend)
        if (!std::isnan(p.check.numericValue) && !names.contains(p.check.name))
            names.append(p.check.name);
    return names;
}

TWeekTable MakeWeekTable(const QList<TRecordWeekCount>& weeks, int maxWeeks)
{
    // Turns per-week, per-kind counts into a dense grid: one column per Monday from the first week
    // to the last, one row per alarm kind in ascending order, with gaps filled by zero.
    TWeekTable table;
    if (weeks.isEmpty())
        return table;
    // The first pass finds the earliest and latest valid week starts and gathers the kinds;
    // invalid dates are skipped here and in the second pass.
    QDate first, last;
    std::set<int> kinds;
    for (const TRecordWeekCount& w : weeks) {
        if (!w.weekStart.isValid())
            continue;
        if (!first.isValid() || w.weekStart < first)
            first = w.weekStart;
        if (!last.isValid() || w.weekStart > last)
            last = w.weekStart;
        kinds.insert(w.kind);
    }
    // When every date is invalid the table is empty, which FillAlarms shows as no alarm.
    if (!first.isValid())
        return table;
    // Weeks are Mondays; a gap of weeks without alarms shows as empty weeks.
    first = first.addDays(1 - first.dayOfWeek());
    last = last.addDays(1 - last.dayOfWeek());
    // A positive maxWeeks keeps only the latest weeks: with maxWeeks 10 over a 30-week span, first
    // becomes last minus 63 days, leaving 10 Mondays. Zero or less means no limit.
    if (maxWeeks > 0 && first.daysTo(last) / 7 + 1 > maxWeeks)
        first = last.addDays(-7 * (maxWeeks - 1));
    for (QDate d = first; d <= last; d = d.addDays(7))
        table.weeks.append(d);
    table.kinds = QList<int>(kinds.begin(), kinds.end());
    // counts[kind][week], all zero, sized kinds by weeks.
    table.counts = QList<QList<int>>(table.kinds.size(), QList<int>(table.weeks.size(), 0));
    for (const TRecordWeekCount& w : weeks) {
        if (!w.weekStart.isValid())
            continue;
        // Each entry is moved to its own Monday again, so a week start given on another weekday
        // still lands in its column.
        const QDate monday = w.weekStart.addDays(1 - w.weekStart.dayOfWeek());
        // Weeks cut off by maxWeeks are dropped.
        if (monday < first)
            continue;
        const int week = int(first.daysTo(monday) / 7);
        const int kind = int(table.kinds.indexOf(w.kind));
        // Entries of the same week and kind add up.
        if (week < table.weeks.size() && kind >= 0)
            table.counts[kind][week] += w.count;
    }
    return table;
}

// ------------------------------------------------------------------ page

TPumpsPage::TPumpsPage(QWidget* parent) : QWidget(parent)
{
    // Builds a two-pane splitter: the search field and pump list on the left, and on the right an
    // empty-state label plus a detail area (title, sheet button, timeline and three tabs) that
    // stays hidden until a pump is shown.
    setObjectName(QStringLiteral("tsPumps"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splPumps"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    // The list.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 6, 0);
    // The label is the search field's buddy, so its mnemonic focuses the field.
    FSearchLabel = MakeLabel(left, QStringLiteral("lblPumpsSearch"), QString(), 12, true, Grey);
    FSearch = new QLineEdit(left);
    FSearch->setObjectName(QStringLiteral("edPumpsSearch"));
    FSearch->setClearButtonEnabled(true);
    FSearchLabel->setBuddy(FSearch);
    leftLayout->addWidget(FSearchLabel);
    leftLayout->addWidget(FSearch);
    FPumpModel = new TPumpListModel(this);
    // The proxy filters on the serial column only, ignoring case, and sorts by SortRole.
    FShownPumps = new QSortFilterProxyModel(this);
    FShownPumps->setSourceModel(FPumpModel);
    FShownPumps->setFilterKeyColumn(TPumpListModel::ColSerial);
    FShownPumps->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FShownPumps->setSortRole(TPumpListModel::SortRole);
    FPumpTable = new QTableView(left);
    FPumpTable->setObjectName(QStringLiteral("tvPumps"));
    FPumpTable->setModel(FShownPumps);
    FPumpTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FPumpTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FPumpTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPumpTable->setAlternatingRowColors(true);
    FPumpTable->verticalHeader()->hide();
    FPumpTable->verticalHeader()->setDefaultSectionSize(22);
    FPumpTable->horizontalHeader()->setStretchLastSection(true);
    // No sort column at first, so rows keep the record's order until a header is clicked.
    FPumpTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FPumpTable->setSortingEnabled(true);
    // Columns the narrow list can spare; the pump's page shows them.
    FPumpTable->setColumnHidden(TPumpListModel::ColCompressor, true);
    FPumpTable->setColumnHidden(TPumpListModel::ColMattress, true);
    FPumpTable->setColumnHidden(TPumpListModel::ColVisits, true);
    FPumpTable->setStyleSheet(
        QStringLiteral("QTableView { border: 1px solid #DEDEDE; alternate-background-color: #F4F9FB; color: #404040; }"
                       "QHeaderView::section { background: #626262; color: white; font-weight: bold; border: none; "
                       "border-right: 1px solid #7A7A7A; padding-left: 6px; }"));
    leftLayout->addWidget(FPumpTable, 1);
    // Typing goes through setSearch, which also takes text set from elsewhere.
    connect(FSearch, &QLineEdit::textChanged, this, &TPumpsPage::setSearch);
    connect(FPumpTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The row belongs to the proxy, so the serial is read through FShownPumps and not
                // the source model.
                if (!current.isValid())
                    return;
                // The list shows first; the pump's visits and charts follow at
                // the next turn of the event loop (once, however fast the
                // technician goes down the list).
                FSerial = FShownPumps->index(current.row(), TPumpListModel::ColSerial).data().toString();
                // FFillPending merges every row change made before the timer fires into one
                // ShowPump of the latest FSerial.
                if (FFillPending)
                    return;
                FFillPending = true;
                QTimer::singleShot(0, this, [this]() {
                    FFillPending = false;
                    // Nothing to do when that pump is already shown, for instance after
                    // SelectPump, which calls ShowPump itself.
                    if (FShownSerial != FSerial)
                        ShowPump(FSerial);
                });
            });

    // The selected pump.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 0, 0, 0);
    FEmpty = MakeLabel(right, QStringLiteral("lblPumpsEmpty"), QString(), 13, false, Grey);
    FEmpty->setWordWrap(true);
    FEmpty->setAlignment(Qt::AlignCenter);
    // FEmpty and FDetail take turns: Reload shows the first and hides the second, ShowPump does
    // the opposite.
    rightLayout->addWidget(FEmpty, 1);
    FDetail = new QWidget(right);
    auto* detail = new QVBoxLayout(FDetail);
    detail->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    FPumpTitle = MakeLabel(FDetail, QStringLiteral("lblPumpTitle"), QString(), 14, true, Blue);
    FPumpTitle->setWordWrap(true);
    titleRow->addWidget(FPumpTitle, 1);
    FSheetButton = new QPushButton(FDetail);
    FSheetButton->setObjectName(QStringLiteral("btnPumpVisitSheet"));
    titleRow->addWidget(FSheetButton);
    detail->addLayout(titleRow);
    connect(FSheetButton, &QPushButton::clicked, this, [this]() {
        // A zero FVisitId means no visit is selected, so nothing is requested.
        if (FVisitId != 0)
            emit visitSheetRequested(FVisitId, FSerial);
    });

    FVisitsPlace = MakeChartPlace(FDetail);
    // The same height that EnsureCharts gives the visits chart view.
    FVisitsPlace->setFixedHeight(110);
    detail->addWidget(FVisitsPlace);

    FTabs = new QTabWidget(FDetail);
    FTabs->setObjectName(QStringLiteral("tabPump"));
    auto* trendTab = new QWidget;
    auto* trendLayout = new QVBoxLayout(trendTab);
    trendLayout->setContentsMargins(4, 4, 4, 4);
    auto* checkRow = new QHBoxLayout;
    FCheckLabel = MakeLabel(trendTab, QStringLiteral("lblPumpCheck"), QString(), 12, true, Grey);
    FCheckBox = new QComboBox(trendTab);
    FCheckBox->setObjectName(QStringLiteral("cbPumpCheck"));
    FCheckLabel->setBuddy(FCheckBox);
    checkRow->addWidget(FCheckLabel);
    checkRow->addWidget(FCheckBox);
    checkRow->addStretch(1);
    trendLayout->addLayout(checkRow);
    FTrendPlace = MakeChartPlace(trendTab);
    trendLayout->addWidget(FTrendPlace, 1);
    // Index -1 comes from clearing the box. ShowPump blocks the box's signals while it refills it,
    // so only the user's choices reach setCheck, which gets the check's key from the item data and
    // not its shown name.
    connect(FCheckBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setCheck(FCheckBox->itemData(index).toString());
    });
    FTabs->addTab(trendTab, QString());
    // Created without a parent; addTab gives it the tab widget as parent.
    FAlarmsPlace = MakeChartPlace(nullptr);
    FTabs->addTab(FAlarmsPlace, QString());
    // Seven columns, matching the seven header labels in Retranslate and the seven cells per row
    // in FillVisits.
    FVisitTable = new QTableWidget(0, 7);
    FVisitTable->setObjectName(QStringLiteral("twPumpVisits"));
    FVisitTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FVisitTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FVisitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FVisitTable->verticalHeader()->hide();
    FVisitTable->horizontalHeader()->setStretchLastSection(true);
    FTabs->addTab(FVisitTable, QString());
    // FillVisits fills rows in FVisits order, so the current row indexes FVisits directly;
    // FillVisits blocks this signal while it rebuilds.
    connect(FVisitTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < FVisits.size())
            SelectVisit(FVisits.at(row).id);
    });
    detail->addWidget(FTabs, 1);
    rightLayout->addWidget(FDetail, 1);
    FDetail->hide();

    splitter->addWidget(left);
    splitter->addWidget(right);
    // The list wide enough for its four columns at the window's usual size.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 5);
    // Sets every text and the column widths for the first time.
    Retranslate();
}

void TPumpsPage::setRecord(TServiceRecord* record, const QString& reason)
{
    // The record is only pointed to here; with a null record the reason is shown in the
    // empty-state text.
    FRecord = record;
    FReason = reason;
    Reload();
}

void TPumpsPage::Reload()
{
    // Copied first, because setPumps resets the model and with it the selection.
    const QString keep = FSerial;
    FPumpModel->setPumps(FRecord ? FRecord->pumps() : QList<TRecordPumpSummary>());
    UpdateEmptyText();
    // SelectPump reselects and scrolls to the row, but it skips ShowPump when FShownSerial already
    // equals the serial, so ShowPump is called here to read the new data.
    if (!keep.isEmpty() && SelectPump(keep)) {
        ShowPump(keep); // its visits may have changed
        return;
    }
    // The pump is gone or filtered out, or none was chosen: clear, show the empty state and select
    // the first row, whose change of row schedules its ShowPump.
    FSerial.clear();
    FShownSerial.clear();
    FDetail->hide();
    FEmpty->show();
    if (FShownPumps->rowCount() > 0)
        FPumpTable->setCurrentIndex(FShownPumps->index(0, TPumpListModel::ColSerial));
}

void TPumpsPage::UpdateEmptyText()
{
    // Three states: no record, a record without pumps, and pumps with none chosen yet.
    if (!FRecord)
        FEmpty->setText(
            Text(QStringLiteral("StrPumpsUnavailable"), QStringLiteral("Registre des visites indisponible : %1"))
                .arg(FReason));
    else if (FPumpModel->rowCount() == 0)
        FEmpty->setText(Text(QStringLiteral("StrPumpsNone"),
                             QStringLiteral("Aucune pompe dans le registre : chaque historique, test, maintenance "
                                            "ou rapport d'une visite s'y inscrit.")));
    else
        FEmpty->setText(Text(QStringLiteral("StrPumpsChoose"), QStringLiteral("Choisissez une pompe dans la liste.")));
}

void TPumpsPage::setSearch(const QString& text)
{
    // Called with other text, it sets the field, and textChanged comes back here with matching
    // text, so the filter is applied only once.
    if (FSearch->text() != text) {
        FSearch->setText(text); // comes back here
        return;
    }
    // A fixed string, so no character acts as a pattern; trimmed so stray spaces do not hide
    // matches.
    FShownPumps->setFilterFixedString(text.trimmed());
    // If the filter hides the selected pump, the first visible row is selected; when nothing
    // matches, the detail stays on the old pump.
    if (!FSerial.isEmpty() && !SelectPump(FSerial) && FShownPumps->rowCount() > 0)
        FPumpTable->setCurrentIndex(FShownPumps->index(0, TPumpListModel::ColSerial));
}

bool TPumpsPage::SelectPump(const QString& serial)
{
    // Scans the visible rows, filtered and sorted; returns false when the serial is filtered out
    // or absent.
    for (int r = 0; r < FShownPumps->rowCount(); ++r) {
        const QModelIndex index = FShownPumps->index(r, TPumpListModel::ColSerial);
        if (index.data().toString() == serial) {
            FPumpTable->setCurrentIndex(index);
            FPumpTable->scrollTo(index);
            // Shows the pump now; the deferred show queued by the change of row then finds
            // FShownSerial equal and does nothing.
            if (FShownSerial != serial)
                ShowPump(serial);
            return true;
        }
    }
    return false;
}

void TPumpsPage::ShowPump(const QString& serial)
{
    // Both are set before the early return, so a null record or empty serial is not retried by the
    // deferred show.
    FSerial = serial;
    FShownSerial = serial;
    if (!FRecord || serial.isEmpty())
        return;
    // Without pump details the title holds only the serial.
    const std::optional<TRecordPump> pump = FRecord->pump(serial);
    FVisits = FRecord->visits(serial);
    FTrend = FRecord->testTrend(serial);
    FWeeks = MakeWeekTable(FRecord->alarmsPerWeek(serial));
    QStringList identity{Text(QStringLiteral("StrPumpsTitlePump"), QStringLiteral("Pompe %1")).arg(serial)};
    if (pump && !pump->compressorRef.isEmpty())
        identity << Text(QStringLiteral("StrPumpsTitleCompressor"), QStringLiteral("compresseur %1"))
                        .arg(pump->compressorRef);
    if (pump && !pump->mattressSerial.isEmpty())
        identity
            << Text(QStringLiteral("StrPumpsTitleMattress"), QStringLiteral("support %1")).arg(pump->mattressSerial);
    FPumpTitle->setText(identity.join(QStringLiteral(" · ")));
    FEmpty->hide();
    FDetail->show();
    // The first visit in the record's list is selected by default; 0 when there is none.
    FVisitId = FVisits.isEmpty() ? 0 : FVisits.first().id;
    FillVisits();
    FillAlarms();
    // The check shown: the same as for the last pump when this one has it,
    // else the leak, the figure that worsens first.
    const QStringList checks = NumericChecks(FTrend);
    // The blocker keeps clear, addItem and setCurrentIndex from calling setCheck before FCheck is
    // settled, so FillTrend runs once, below.
    const QSignalBlocker block(FCheckBox);
    FCheckBox->clear();
    for (const QString& name : checks)
        FCheckBox->addItem(CheckName(name), name);
    // If the last pump showed "inflate" and this one has it, it stays; otherwise "leak" when
    // present, else the first numeric check, or an empty string when there is none, which
    // FillTrend shows as no measure.
    QString check = checks.contains(FCheck)                   ? FCheck
                    : checks.contains(QStringLiteral("leak")) ? QStringLiteral("leak")
                                                              : checks.value(0);
    // findData gives -1 for an empty check, leaving the box without a current item.
    FCheckBox->setCurrentIndex(FCheckBox->findData(check));
    FCheck = check;
    FillTrend();
    FSheetButton->setEnabled(FVisitId != 0);
}

void TPumpsPage::SelectVisit(qint64 visitId)
{
    // The same visit again needs no redraw; this also ends the call that comes from clicking the
    // visit already ringed.
    if (visitId == FVisitId)
        return;
    FVisitId = visitId;
    FSheetButton->setEnabled(FVisitId != 0);
    // Rebuilds the table and the timeline so the current row and the ring follow the new visit.
    FillVisits();
}

void TPumpsPage::setCheck(const QString& name)
{
    // Called from code, it moves the box and currentIndexChanged comes back here. Called from the
    // box, the index already matches and it goes on. A name missing from the box still becomes
    // FCheck and draws the no-measure title.
    const int index = FCheckBox->findData(name);
    if (index >= 0 && index != FCheckBox->currentIndex()) {
        FCheckBox->setCurrentIndex(index); // comes back here
        return;
    }
    FCheck = name;
    FillTrend();
}

void TPumpsPage::FillVisits()
{
    // The table.
    {
        // Blocks currentCellChanged while rows are rebuilt and the current cell set, so
        // SelectVisit is not called back.
        const QSignalBlocker block(FVisitTable);
        // Existing rows are kept; setItem below replaces each row's items, and the table owns the
        // new ones.
        FVisitTable->setRowCount(int(FVisits.size()));
        for (int r = 0; r < FVisits.size(); ++r) {
            const TRecordVisitSummary& v = FVisits.at(r);
            const QStringList cells{DateText(v.start),
                                    v.technician.name.isEmpty() ? v.technician.id : v.technician.name,
                                    FPumpModel->verdictText(v.verdict),
                                    QString::number(v.historyUploads),
                                    QString::number(v.tests),
                                    QString::number(v.maintenances),
                                    QString::number(v.reports)};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                // Column 2 is the verdict.
                if (c == 2 && v.verdict != TRecordVerdict::None)
                    item->setForeground(VerdictColour(v.verdict));
                FVisitTable->setItem(r, c, item);
            }
            // Puts the current cell on the selected visit's row.
            if (v.id == FVisitId)
                FVisitTable->setCurrentCell(r, 0);
        }
        FVisitTable->resizeColumnsToContents();
    }

    // The timeline: a dot per visit at its date, coloured by verdict; the
    // selected visit ringed. A click picks the nearest visit.
    if (!EnsureCharts())
        return;
    // Three clickable dot series, one per verdict, built by int(verdict) so that
    // series[int(v.verdict)] below carries its colour; a fourth, larger, hollow series rings the
    // selected visit.
    Charts::TChart chart;
    for (int i = 0; i < 3; ++i) {
        Charts::TSeries dots;
        dots.kind = Charts::TSeries::TKind::Scatter;
        dots.markerSize = 12;
        dots.color = VerdictColour(TRecordVerdict(i));
        dots.borderColor = VerdictColour(TRecordVerdict(i));
        dots.reportsClicks = true;
        chart.series.append(dots);
    }
    Charts::TSeries selected;
    selected.kind = Charts::TSeries::TKind::Scatter;
    selected.markerSize = 20;
    selected.color = Qt::transparent;
    selected.borderColor = QColor(0x20, 0x20, 0x20);
    // Start at the extremes; they are only used when there is at least one visit.
    qint64 lo = LLONG_MAX, hi = LLONG_MIN;
    for (const TRecordVisitSummary& v : FVisits) {
        const qint64 ms = v.start.toMSecsSinceEpoch();
        lo = std::min(lo, ms);
        hi = std::max(hi, ms);
        // The clamp puts any verdict value outside 0 to 2 into one of the three series.
        chart.series[std::clamp(int(v.verdict), 0, 2)].points.append(QPointF(double(ms), 0));
        if (v.id == FVisitId)
            selected.points.append(QPointF(double(ms), 0));
    }
    chart.series.append(selected);
    // With no visits the axes keep TChart's defaults.
    if (!FVisits.isEmpty()) {
        chart.x = dateAxis(lo, hi, 6);
        chart.y.kind = Charts::TAxis::TKind::Value;
        // Every dot sits at y 0 on a hidden -1 to 1 axis, drawing a single strip.
        chart.y.min = -1;
        chart.y.max = 1;
        chart.y.visible = false;
    }
    // A click picks the visit nearest in time; on a tie the earlier one in FVisits wins.
    Charts::Module()->show(FVisitsView, chart, [this](const QPointF& point) {
        qint64 best = 0;
        double distance = 0;
        for (const TRecordVisitSummary& v : FVisits) {
            const double d = std::abs(double(v.start.toMSecsSinceEpoch()) - point.x());
            if (best == 0 || d < distance) {
                best = v.id;
                distance = d;
            }
        }
        if (best != 0)
            SelectVisit(best);
    });
}

// Draws the chosen check over time: a line through the values, conform and not-conform dots,
// dashed limit lines, and a y range covering both values and limits.
void TPumpsPage::FillTrend()
{
    if (!EnsureCharts())
        return;
    const TCheckTrend curve = MakeCheckTrend(FTrend, FCheck);
    Charts::TChart chart;
    // The no-measure title shows when the check has no numeric point, as when FCheck is empty.
    chart.title =
        curve.points.isEmpty()
            ? Text(QStringLiteral("StrPumpsNoTrend"), QStringLiteral("Aucune mesure chiffrée pour ce compresseur"))
            : CheckName(FCheck) + (curve.unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(curve.unit));
    if (curve.points.isEmpty()) {
        Charts::Module()->show(FTrendView, chart, {});
        return;
    }
    Charts::TSeries measured;
    measured.name = Text(QStringLiteral("StrPumpsMeasured"), QStringLiteral("Mesure"));
    measured.color = Blue;
    measured.widenPen = 2;
    Charts::TSeries good;
    good.kind = Charts::TSeries::TKind::Scatter;
    good.name = Text(QStringLiteral("StrVerdictConform"), QStringLiteral("Conforme"));
    good.color = kConform;
    good.markerSize = 9;
    Charts::TSeries bad;
    bad.kind = Charts::TSeries::TKind::Scatter;
    bad.name = Text(QStringLiteral("StrVerdictNotConform"), QStringLiteral("Non conforme"));
    bad.color = kNotConform;
    bad.markerSize = 11;
    Charts::TSeries upper;
    upper.name = Text(QStringLiteral("StrPumpsLimitMax"), QStringLiteral("Limite haute"));
    Charts::TSeries lower;
    lower.name = Text(QStringLiteral("StrPumpsLimitMin"), QStringLiteral("Limite basse"));
    // The upper limit is dashed in the not-conform colour, the lower one in Orange.
    for (Charts::TSeries* limit : {&upper, &lower}) {
        QPen dashed(limit == &upper ? kNotConform : Orange);
        dashed.setStyle(Qt::DashLine);
        dashed.setWidth(2);
        limit->pen = dashed;
        limit->setsPen = true;
    }
    // The range widens over the values and the limits that are given; NaN limits are left out of
    // both the lines and the range.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    // MakeCheckTrend sorts by time, so the first and last points are the ends of the span.
    qint64 first = curve.points.first().at.toMSecsSinceEpoch(), last = curve.points.last().at.toMSecsSinceEpoch();
    for (const TCheckTrend::TPoint& p : curve.points) {
        const double x = double(p.at.toMSecsSinceEpoch());
        measured.points.append(QPointF(x, p.value));
        (p.conform ? good : bad).points.append(QPointF(x, p.value));
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
        if (!std::isnan(p.limitMax)) {
            upper.points.append(QPointF(x, p.limitMax));
            lo = std::min(lo, p.limitMax);
            hi = std::max(hi, p.limitMax);
        }
        if (!std::isnan(p.limitMin)) {
            lower.points.append(QPointF(x, p.limitMin));
            lo = std::min(lo, p.limitMin);
            hi = std::max(hi, p.limitMin);
        }
    }
    // Series are added in this order and empty ones skipped, so a check without limits gets no
    // limit lines.
    for (const Charts::TSeries& s : {upper, lower, measured, good, bad})
        if (!s.points.isEmpty())
            chart.series.append(s);
    // Values 2 to 12 give a margin of 1.2 and an axis of -0.8 to 13.2 before nice rounding; a flat
    // 50 gives a margin of 5, and a flat 0 a margin of 1, so the axis never has zero height.
    const double margin = hi > lo ? (hi - lo) * 0.12 : std::max(1.0, std::abs(hi) * 0.1);
    chart.x = dateAxis(first, last, 5);
    chart.y.kind = Charts::TAxis::TKind::Value;
    chart.y.min = lo - margin;
    chart.y.max = hi + margin;
    chart.y.niceNumbers = true;
    chart.y.title = curve.unit;
    Charts::Module()->show(FTrendView, chart, {});
}

// Stacked bars per week, one set per alarm kind, over categories labelled by each Monday's day and
// month.
void TPumpsPage::FillAlarms()
{
    if (!EnsureCharts())
        return;
    Charts::TChart chart;
    chart.title = FWeeks.weeks.isEmpty()
                      ? Text(QStringLiteral("StrPumpsNoAlarm"), QStringLiteral("Aucune alarme dans ses historiques"))
                      : Text(QStringLiteral("StrPumpsAlarmsTitle"), QStringLiteral("Alarmes par semaine"));
    if (FWeeks.weeks.isEmpty()) {
        Charts::Module()->show(FAlarmsView, chart, {});
        return;
    }
    // top is the highest weekly total, used for the y maximum and the tick count.
    int top = 0;
    QList<int> totals(FWeeks.weeks.size(), 0);
    for (int k = 0; k < FWeeks.kinds.size(); ++k) {
        const int kind = FWeeks.kinds.at(k);
        // Kinds 1 to 13 are named with AlarmStr, others by their number; an empty name falls back
        // to the number too.
        QString name = kind >= 1 && kind <= 13 ? AlarmStr(TAlarm(kind)) : QString::number(kind);
        if (name.isEmpty())
            name = QString::number(kind);
        Charts::TBarSet set;
        set.name = name;
        // Kinds outside that range all share the OtherAlarm colour.
        set.color = TimelineAlarmColour(kind >= 1 && kind <= 13 ? kind : TTimelineData::OtherAlarm);
        for (int w = 0; w < FWeeks.weeks.size(); ++w) {
            set.values.append(FWeeks.counts[k][w]);
            totals[w] += FWeeks.counts[k][w];
        }
        chart.stackedBars.append(set);
    }
    for (int t : totals)
        top = std::max(top, t);
    chart.x.kind = Charts::TAxis::TKind::Category;
    for (const QDate& d : FWeeks.weeks)
        chart.x.categories << d.toString(QStringLiteral("dd/MM"));
    chart.y.kind = Charts::TAxis::TKind::Value;
    chart.y.min = 0;
    // A maximum of at least 1 keeps an axis when every count is 0. Ticks are top + 1, at most 6: a
    // top of 3 gives 4 ticks, one per whole count from 0 to 3, and a top of 20 gives 6.
    chart.y.max = std::max(1, top);
    chart.y.format = QStringLiteral("%d");
    chart.y.tickCount = std::min(top, 5) + 1;
    Charts::Module()->show(FAlarmsView, chart, {});
}

// Loads the charts module once, on first need. A non-null FVisitsView marks success; a non-empty
// FChartsError marks a failure, so later calls return false without trying again.
bool TPumpsPage::EnsureCharts()
{
    if (FVisitsView)
        return true;
    if (!FChartsError.isEmpty())
        return false;
    QString error;
    Charts::TModule* charts = Charts::Module(&error);
    if (!charts) {
        // Fallback text when the module gives no reason.
        FChartsError = error.isEmpty() ? QStringLiteral("the charts module cannot be loaded") : error;
        WriteLog(QStringLiteral("Graphiques des pompes indisponibles : ") + FChartsError);
        // One label per chart place; UpdateChartsErrorText fills them, now and on each
        // Retranslate.
        for (QWidget* place : {FVisitsPlace, FTrendPlace, FAlarmsPlace}) {
            QLabel* why = MakeLabel(place, QStringLiteral("lblPumpsNoCharts"), QString(), 12, false, Grey);
            why->setWordWrap(true);
            why->setAlignment(Qt::AlignCenter);
            place->layout()->addWidget(why);
            FChartsErrorLabels.append(why);
        }
        UpdateChartsErrorText();
        return false;
    }
    // All three views are created together, so FVisitsView alone tells that they exist.
    FVisitsView = charts->createView(FVisitsPlace, QStringLiteral("chtPumpVisits"));
    FVisitsView->setFixedHeight(110);
    charts->setLegendVisible(FVisitsView, false);
    FVisitsPlace->layout()->addWidget(FVisitsView);
    FTrendView = charts->createView(FTrendPlace, QStringLiteral("chtPumpTrend"));
    FTrendPlace->layout()->addWidget(FTrendView);
    FAlarmsView = charts->createView(FAlarmsPlace, QStringLiteral("chtPumpAlarms"));
    FAlarmsPlace->layout()->addWidget(FAlarmsView);
    return true;
}

void TPumpsPage::UpdateChartsErrorText()
{
    // The list is empty until a load fails, so this does nothing before then.
    for (QLabel* why : FChartsErrorLabels)
        why->setText(Text(QStringLiteral("StrPumpsNoCharts"), QStringLiteral("Graphiques indisponibles : %1"))
                         .arg(FChartsError));
}

QString TPumpsPage::CheckName(const QString& name) const
{
    // Known check keys with their French names; the translation key is "StrCheck_" followed by the
    // check key. Unknown keys are shown as they are.
    static const std::map<QString, const char*> french{{QStringLiteral("software"), "Version logiciel"},
                                                       {QStringLiteral("compressorParams"), "Paramètrage compresseur"},
                                                       {QStringLiteral("mattressCom"), "Liaison support (erreurs)"},
                                                       {QStringLiteral("mattressParams"), "Paramètrage support"},
                                                       {QStringLiteral("distributor"), "Positionnement distributeur"},
                                                       {QStringLiteral("pump"), "Pompe (écart de pression)"},
                                                       {QStringLiteral("inflate"), "Gonflage"},
                                                       {QStringLiteral("leak"), "Fuite compresseur"},
                                                       {QStringLiteral("deflate"), "Dégonflage"}};
    const auto it = french.find(name);
    return it == french.end() ? name : Text(QStringLiteral("StrCheck_") + name, QString::fromUtf8(it->second));
}

void TPumpsPage::Retranslate()
{
    // Text gives each key's translation, or the French text.
    FSearchLabel->setText(Text(QStringLiteral("StrPumpsSearch"), QStringLiteral("&Rechercher un n° de série :")));
    FSearch->setPlaceholderText(Text(QStringLiteral("StrPumpsSearchHint"), QStringLiteral("n° de série")));
    // setTexts comes before the resizing, so headerData returns the new titles.
    FPumpModel->setTexts({Text(QStringLiteral("StrPumpsColSerial"), QStringLiteral("N° de série")),
                          Text(QStringLiteral("StrPumpsColCompressor"), QStringLiteral("Compresseur")),
                          Text(QStringLiteral("StrPumpsColMattress"), QStringLiteral("Support")),
                          Text(QStringLiteral("StrPumpsColVisits"), QStringLiteral("Visites")),
                          Text(QStringLiteral("StrPumpsColLastVisit"), QStringLiteral("Dernière visite")),
                          Text(QStringLiteral("StrPumpsColTechnician"), QStringLiteral("Technicien")),
                          Text(QStringLiteral("StrPumpsColVerdict"), QStringLiteral("Verdict"))},
                         {QStringLiteral("-"), Text(QStringLiteral("StrVerdictConform"), QStringLiteral("Conforme")),
                          Text(QStringLiteral("StrVerdictNotConform"), QStringLiteral("Non conforme"))});
    // Each column at least as wide as its title (in bold, as the header draws it).
    QFont bold = FPumpTable->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    // At least 90 px for the last-visit column and 60 px for the others, or the bold title's width
    // plus 20: a title 85 px wide gets 105 px.
    for (int c = 0; c < TPumpListModel::ColumnCount; ++c)
        FPumpTable->horizontalHeader()->resizeSection(
            c,
            std::max(c == TPumpListModel::ColLastVisit ? 90 : 60,
                     titles.horizontalAdvance(FPumpModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                         20));
    FSheetButton->setText(Text(QStringLiteral("StrVisitSheetButton"), QStringLiteral("&Fiche de visite (PDF)")));
    FTabs->setTabText(0, Text(QStringLiteral("StrPumpsTabTrend"), QStringLiteral("&Mesures")));
    FTabs->setTabText(1, Text(QStringLiteral("StrPumpsTabAlarms"), QStringLiteral("&Alarmes par semaine")));
    FTabs->setTabText(2, Text(QStringLiteral("StrPumpsTabVisits"), QStringLiteral("&Visites")));
    FCheckLabel->setText(Text(QStringLiteral("StrPumpsCheck"), QStringLiteral("&Contrôle :")));
    FVisitTable->setHorizontalHeaderLabels(
        {Text(QStringLiteral("StrVisitsColDate"), QStringLiteral("Date")),
         Text(QStringLiteral("StrPumpsColTechnician"), QStringLiteral("Technicien")),
         Text(QStringLiteral("StrPumpsColVerdict"), QStringLiteral("Verdict")),
         Text(QStringLiteral("StrVisitsColHistories"), QStringLiteral("Historiques")),
         Text(QStringLiteral("StrVisitsColTests"), QStringLiteral("Tests")),
         Text(QStringLiteral("StrVisitsColMaintenance"), QStringLiteral("Maintenances")),
         Text(QStringLiteral("StrVisitsColReports"), QStringLiteral("Rapports"))});
    UpdateEmptyText();
    UpdateChartsErrorText();
    // Redraws the shown pump so chart titles, series names and check names follow the language; on
    // the first call nothing is shown yet, so this is skipped.
    if (!FShownSerial.isEmpty() && FRecord)
        ShowPump(FShownSerial);
}

QString TPumpsPage::Text(const QString& key, const QString& french) const
{
    // Without an OnText callback the French text is used.
    return OnText ? OnText(key, french) : french;
}
