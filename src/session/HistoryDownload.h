#pragma once

#include "KelmorClass.h"
#include "KelmorHistory.h"

#include <QObject>

class TPumpSession;

// One history upload from the pump, with the one set of rules the window and
// `brevion-cli history` share: a complete header announces header[9] events (a
// count that is not a 16-bit counter announces none); the events that follow
// are kept up to that count, those outside an upload are ignored; the upload
// completes with the last announced event (at once when none is announced) and
// fails when the link drops before. A new header starts over. UI thread.
class THistoryDownload : public QObject
{
    Q_OBJECT
public:
    // Follows the session's history frames and its losses.
    explicit THistoryDownload(TPumpSession& session, QObject* parent = nullptr);

    // The number of events a header announces.
    static int AnnouncedCount(const THistoryHeader& header);

    // What the session calls; public for tests and callers that decode themselves.
    void Begin(const THistoryHeader& header);
    void Add(const THistoryTrame& event);
    // Ends an upload in progress as a failure.
    void Fail(const QString& reason);

    bool Announced() const { return FAnnounced; } // a header came
    bool Active() const { return FActive; }
    bool Complete() const { return FComplete; }
    int Total() const { return FTotal; }
    int Received() const { return int(FEvents.size()); }
    const THistoryHeader& Header() const { return FHeader; }
    const THistoryList& Events() const { return FEvents; }

signals:
    void started(int total);
    // One more event kept: `received` of `total`.
    void progress(const THistoryTrame& event, int received, int total);
    void completed();
    void failed(const QString& reason);

private:
    void finish();

    bool FAnnounced = false;
    bool FActive = false;
    bool FComplete = false;
    int FTotal = 0;
    THistoryHeader FHeader{};
    THistoryList FEvents;
};
