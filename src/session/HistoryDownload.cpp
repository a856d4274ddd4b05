/*
 * Collects one history upload from the session's signals. Begin resets the kept events and reads
 * the announced count, and Add keeps events until that count is reached. finish or Fail then
 * clears the active flag, so later events and losses are ignored until the next header.
 */
#include "HistoryDownload.h"

#include "Log.h"
#include "PumpSession.h"

#include <cmath>

THistoryDownload::THistoryDownload(TPumpSession& session, QObject* parent) : QObject(parent)
{
    connect(&session, &TPumpSession::historyHeader, this, &THistoryDownload::Begin);
    connect(&session, &TPumpSession::historyFrame, this, &THistoryDownload::Add);
    connect(&session, &TPumpSession::lost, this, [this] { Fail(QStringLiteral("liaison perdue pendant l'envoi")); });
}

int THistoryDownload::AnnouncedCount(const THistoryHeader& header)
{
    const long double count = header[9];
    // The range check turns NaN, infinity, negatives and counts above 65535 into 0; 12.7 truncates
    // to 12.
    if (!std::isfinite(double(count)) || count < 0 || count > 65535)
        return 0;
    return int(std::trunc(count));
}

void THistoryDownload::Begin(const THistoryHeader& header)
{
    FHeader = header;
    FEvents.clear();
    FTotal = AnnouncedCount(header);
    FAnnounced = true;
    FActive = true;
    FComplete = false;
    emit started(FTotal);
    // No event will come to complete an empty history: it is complete now.
    if (FTotal == 0)
        finish();
}

void THistoryDownload::Add(const THistoryTrame& event)
{
    // Events outside an upload, or past the announced count, are dropped.
    if (!FActive || FEvents.size() >= FTotal)
        return;
    FEvents.append(event);
    emit progress(event, int(FEvents.size()), FTotal);
    if (FEvents.size() == FTotal)
        finish();
}

void THistoryDownload::Fail(const QString& reason)
{
    // A loss after completion, or before any header, emits nothing.
    if (!FActive)
        return;
    FActive = false;
    if (gLog)
        gLog->LogD(
            QStringLiteral("Historique interrompu : %1 événements sur %2 reçus").arg(FEvents.size()).arg(FTotal));
    emit failed(reason);
}

void THistoryDownload::finish()
{
    FActive = false;
    FComplete = true;
    emit completed();
}
