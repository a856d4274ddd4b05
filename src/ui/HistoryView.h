#pragma once

#include "KelmorHistory.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// One row of the history tree: the events since the pump's last reset, newest
// first, with the running alarm, mode, angle and mattress serial at that time.
struct THistoryData
{
    qint32 logNumber = 0;   // row number, 1 for the first row
    qint32 realtime = 0;    // the event's EventTime
    qint32 displaytime = 0; // hours since the pump's last reset
    QString Alarm;
    QString Mode;
    QString Angle;
    QString Support;
    qint32 eventType = -1; // the TEventType of the event that made the row
};

// Builds the rows of the history tree from a downloaded history: the mattress
// serial from the support events (a signed 32-bit sum restarted by each
// support1 event), then the list from its last entry down to the second one
// (entry 0 is never listed), one row per alarm, mode, angle and ref_support
// event, skipping an event at time 0 that follows one with a time, and
// stopping at the first event older than the last reset. Any thread.
std::vector<THistoryData> BuildHistoryRows(const THistoryList& list, const THistoryHeader& header);

// The tree `vst` as a flat list model: six columns "#", "Temps(h)", "Alarme",
// "Mode", "Angle", "Support", then the estimated date. The texts come from
// vstGetText, so tens of thousands of rows cost nothing until they are drawn.
// UI thread.
class THistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColNumber,
        ColTime,
        ColAlarm,
        ColMode,
        ColAngle,
        ColSupport,
        ColDate,
        ColumnCount
    };
    enum Role
    {
        SortRole = Qt::UserRole, // numbers for the number, time and date columns
        TypeRole,                // the row's event type
        HoursRole                // the row's hours since the reset
    };

    explicit THistoryModel(QObject* parent = nullptr);

    // Replaces every row at once.
    void setRows(std::vector<THistoryData> rows);
    void clear() { setRows({}); }
    const std::vector<THistoryData>& rows() const { return FRows; }

    // The text of cell (row, column); empty outside the rows and columns.
    QString vstGetText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column titles, in the window's language (ColumnCount texts).
    void setHeaderTexts(const QStringList& texts);

    // The pump only counts operating hours: a row's date is the upload's
    // moment less the hours the pump has run since the event, so the event
    // happened then or earlier (earlier when the pump was switched off in
    // between). Rows get a date only when the upload's moment is known and the
    // event lies within the pump's total hours `totalHours`.
    void setClock(const QDateTime& upload, qint64 totalHours);
    // The date of row `row`, invalid where the clock does not allow one.
    QDateTime rowDate(int row) const;
    // The explanation shown over the date cells.
    void setDateHint(const QString& hint) { FDateHint = hint; }

private:
    std::vector<THistoryData> FRows;
    QStringList FHeaderTexts;
    QDateTime FUpload;
    qint64 FTotalHours = 0;
    QString FDateHint;
};
