/*
 * Turns a downloaded pump history into table rows and serves them to Qt views. BuildHistoryRows
 * first folds the support events into the mattress serial. It then walks the list backwards,
 * keeping the running alarm, mode and angle, and calls AddRow for each listed event; AddRow
 * converts the event time into hours since the reset and takes its texts from a shared TRowTexts.
 * THistoryModel holds the rows, gives cell text through vstGetText and numbers for sorting through
 * SortRole, and derives the estimated date column from the clock given to setClock. setRows resets
 * the whole model, while setClock refreshes only the date column.
 */
#include "HistoryView.h"

#include <array>
#include <cmath>

namespace {

// The texts of one rebuild, looked up once per code: rows share them.
struct TRowTexts
{
    // One text per alarm code from 0 to 13; higher codes fall back to the dash through pick.
    std::array<QString, 14> alarms;
    std::array<QString, 6> modes;
    std::array<QString, 4> angles;
    QString dash = QStringLiteral("-");
    QString support;

    // Every row of a rebuild shows the same serial, so it is turned into text once. Each code is
    // looked up once, so thousands of rows share these strings instead of calling AlarmStr,
    // ModeStr and AngleStr for every row.
    explicit TRowTexts(qint32 serial) : support(QString::number(serial))
    {
        for (int i = 0; i < int(alarms.size()); ++i)
            alarms[std::size_t(i)] = AlarmStr(TAlarm(i));
        for (int i = 0; i < int(modes.size()); ++i)
            modes[std::size_t(i)] = ModeStr(TMode(i));
        for (int i = 0; i < int(angles.size()); ++i)
            angles[std::size_t(i)] = AngleStr(i);
    }
    // Any code outside the array shows as the dash, including the -1 that BuildHistoryRows uses
    // for "not known yet". For example, mode 6 with six mode texts gives "-".
    template <std::size_t N> const QString& pick(const std::array<QString, N>& texts, int code) const
    {
        return code >= 0 && code < int(N) ? texts[std::size_t(code)] : dash;
    }
};

// Appends one row unless the event lies before the pump's last reset; answers
// false when the listing must stop there.
bool AddRow(std::vector<THistoryData>& rows, const THistoryTrame& event, const THistoryHeader& header,
            const TRowTexts& texts, int alarm, int mode, int angle)
{
    // Both header values are truncated toward zero. The event's hours since the reset are its
    // EventTime less the hours run before the reset: with total 1200, since-reset 200 and
    // EventTime 1050, d is 1050 - 1200 + 200 = 50.
    const qint64 total = qint64(std::trunc(header[0]));
    const qint64 sinceReset = qint64(std::trunc(header[2]));
    const qint64 d = qint64(event.EventTime) - total + sinceReset;
    // A negative d puts the event before the reset; the caller ends the listing at this event.
    if (d < 0)
        return false;
    THistoryData row;
    // Row numbers follow insertion order, so the first event listed, the newest, gets number 1.
    row.logNumber = qint32(rows.size() + 1);
    row.realtime = event.EventTime;
    row.displaytime = qint32(d);
    row.Alarm = texts.pick(texts.alarms, alarm);
    row.Mode = texts.pick(texts.modes, mode);
    row.Angle = texts.pick(texts.angles, angle);
    row.Support = texts.support;
    row.eventType = event.EventType;
    rows.push_back(std::move(row));
    return true;
}

} // namespace

std::vector<THistoryData> BuildHistoryRows(const THistoryList& list, const THistoryHeader& header)
{
    std::vector<THistoryData> rows;
    // -1 means not yet known; pick shows it as the dash.
    int alarm = -1;
    int mode = -1;
    int angle = -1;
    // Unsigned arithmetic gives the wrapping signed 32-bit sum without overflow.
    quint32 support = 0;
    // This pass runs forward over the whole list, so the last support1 restarts the sum and later
    // support2 to support4 events add their bytes. For example, values 1, 2, 0, 0 give 1 + 2*256 =
    // 513.
    for (const THistoryTrame& event : list) {
        const quint32 value = quint32(event.EventValue);
        switch (TEventType(event.EventType)) {
        case TEventType::support1:
            support = value;
            break;
        case TEventType::support2:
            support += value * 256u;
            break;
        case TEventType::support3:
            support += value * 65536u;
            break;
        case TEventType::support4:
            support += value * 16777216u;
            break;
        default:
            break;
        }
    }
    // The conversion to qint32 turns a wrapped sum of 2^31 or more into a negative serial.
    const TRowTexts texts{qint32(support)};
    // Runs from the last entry down to index 1, so entry 0 is never listed and i - 1 is always a
    // valid index.
    for (qsizetype i = list.size() - 1; i >= 1; --i) {
        const THistoryTrame& event = list.at(i);
        // An entry at time 0 whose predecessor in the list has a time is skipped without touching
        // the running state. A time-0 entry that follows another time-0 entry is still listed.
        if (event.EventTime == 0 && list.at(i - 1).EventTime != 0)
            continue;
        bool addRow = true;
        switch (event.EventType) {
        case int(TEventType::Alarm):
            alarm = event.EventValue;
            break;
        case int(TEventType::Mode):
            mode = event.EventValue;
            // Mode value 0 clears the running alarm for this row and the rows after it.
            if (event.EventValue == 0)
                alarm = -1;
            break;
        case int(TEventType::angle):
            angle = event.EventValue;
            break;
        // A mattress change makes alarm, mode and angle unknown for this row and the following
        // rows, until later events set them again.
        case int(TEventType::ref_support):
            mode = -1;
            alarm = -1;
            angle = -1;
            break;
        // Any other event type, the support bytes included, changes nothing and adds no row.
        default:
            addRow = false;
            break;
        }
        // When AddRow refuses, the listing ends, so nothing past the first pre-reset event is
        // shown.
        if (addRow && !AddRow(rows, event, header, texts, alarm, mode, angle))
            break;
    }
    return rows;
}

THistoryModel::THistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void THistoryModel::setRows(std::vector<THistoryData> rows)
{
    // The reset brackets the move so attached views drop every cached index before the rows
    // change.
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

QString THistoryModel::vstGetText(int row, int column) const
{
    // A row outside FRows gives an empty text instead of reading past the vector.
    if (row < 0 || std::size_t(row) >= FRows.size())
        return QString();
    const THistoryData& data = FRows[std::size_t(row)];
    switch (column) {
    case ColNumber:
        return QString::number(data.logNumber);
    case ColTime:
        return QString::number(data.displaytime);
    case ColAlarm:
        return data.Alarm;
    case ColMode:
        return data.Mode;
    case ColAngle:
        return data.Angle;
    case ColSupport:
        return data.Support;
    case ColDate: {
        const QDateTime date = rowDate(row);
        // A row whose date cannot be estimated shows an empty cell.
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    }
    default:
        return QString();
    }
}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(FRows.size());
}

int THistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Display text is returned before the row check here because vstGetText checks its own bounds.
    if (role == Qt::DisplayRole)
        return vstGetText(index.row(), index.column());
    const std::size_t row = std::size_t(index.row());
    if (row >= FRows.size())
        return QVariant();
    // These columns sort by number, so 10 sorts after 9; every other column sorts by its text.
    if (role == SortRole) {
        switch (index.column()) {
        case ColNumber:
            return FRows[row].logNumber;
        case ColTime:
            return FRows[row].displaytime;
        case ColDate:
            // Rows without a date sort with the oldest.
            return FUpload.isValid() ? QVariant(qint64(FRows[row].realtime)) : QVariant(qint64(0));
        default:
            return vstGetText(index.row(), index.column());
        }
    }
    if (role == TypeRole)
        return FRows[row].eventType;
    if (role == HoursRole)
        return FRows[row].displaytime;
    // The hint appears only over date cells, and only once setDateHint has given one.
    if (role == Qt::ToolTipRole && index.column() == ColDate && !FDateHint.isEmpty())
        return FDateHint;
    if (role == Qt::TextAlignmentRole && (index.column() == ColNumber || index.column() == ColTime))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    // Titles from setHeaderTexts win. If that list is shorter, the remaining columns take the
    // built-in titles below, listed in Column order.
    if (section < FHeaderTexts.size())
        return FHeaderTexts.at(section);
    static const char* const french[] = {"#", "Temps (h)", "Alarme", "Mode", "Angle", "Support", "Date estimée"};
    return QString::fromUtf8(french[section]);
}

void THistoryModel::setHeaderTexts(const QStringList& texts)
{
    FHeaderTexts = texts;
    // Any title may have changed, so every section is announced.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void THistoryModel::setClock(const QDateTime& upload, qint64 totalHours)
{
    FUpload = upload;
    FTotalHours = totalHours;
    // Only the date column depends on the clock, so only it is refreshed. With no rows there is no
    // valid range to announce.
    if (!FRows.empty())
        emit dataChanged(index(0, ColDate), index(int(FRows.size()) - 1, ColDate));
}

QDateTime THistoryModel::rowDate(int row) const
{
    if (!FUpload.isValid() || row < 0 || std::size_t(row) >= FRows.size())
        return QDateTime();
    const qint64 time = FRows[std::size_t(row)].realtime;
    // Events outside 0..FTotalHours get no date. Otherwise the hours run since the event are
    // subtracted: total 1200 and realtime 1150 give the upload moment less 50 hours, that is
    // 180,000 seconds.
    if (time < 0 || time > FTotalHours)
        return QDateTime();
    return FUpload.addSecs(-(FTotalHours - time) * 3600);
}
