/*
 * Turns the callbacks of a TKelmor into a list of readable lines, so that two decodings can be
 * compared as plain string lists. Construction assigns three handlers on the decoder, one per
 * record kind, and each appends a line starting with M, E or H. The static decode feeds a byte
 * stream to a fresh decoder in blocks and ends the list with an S line holding the frame, error
 * and pending counts. The handlers capture this, so the recorder has to stay alive for as long as
 * the decoder can raise them.
 */
#pragma once

#include "KelmorClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Collects every record a TKelmor raises, as one readable line each, so that
// streams can be compared record for record and failures show what differs.
struct KelmorRecorder
{
    // Lines in the order the decoder raised them, with decode adding the S summary last.
    QStringList records;

    // Assigning the handlers replaces any already set on kelmor.
    explicit KelmorRecorder(TKelmor& kelmor)
    {
        kelmor.OnMonitorTrameReceived = [this](const TMonitorTrame& m) {
            records << QStringLiteral("M timer=%1 sn=%2 type=%3 msn=%4 p=%5 set=%6 angle=%7 mode=%8 alarm=%9")
                               .arg(m.nTimer)
                               .arg(m.nSN)
                               .arg(m.nMastressType)
                               .arg(m.nMastressSN)
                               .arg(m.dPression)
                               .arg(m.dpressureSet)
                               .arg(m.nAngle)
                               .arg(int(m.nMode))
                               .arg(int(m.nAlarm)) +
                           QStringLiteral(" pompe=%1 dist=%2").arg(m.nPompe).arg(m.nDistributeur);
        };
        // HistoryLogCounter is read when the event is raised, so the line shows the count as the
        // decoder holds it at that moment, 1 for the first event after creation.
        kelmor.OnHistoryTrameReceived = [this, &kelmor](const THistoryTrame& h) {
            records << QStringLiteral("E time=%1 type=%2 value=%3 used=%4 service=%5 log=%6 id=%7 count=%8")
                           .arg(h.EventTime)
                           .arg(h.EventType)
                           .arg(h.EventValue)
                           .arg(h.usedTime)
                           .arg(h.usedTimeSinceService)
                           .arg(h.logNumber)
                           .arg(h.eventIdText())
                           .arg(kelmor.HistoryLogCounter());
        };
        kelmor.OnHistoryHeaderReceived = [this](const THistoryHeader& header) {
            QStringList values;
            // Each long double is narrowed to double, because QString::number has no long double
            // overload.
            for (const long double v : header)
                values << QString::number(double(v));
            records << QStringLiteral("H ") + values.join(u',');
        };
    }

    // Feeds `stream` to a fresh decoder in blocks of `block` bytes (0: whole),
    // evaluating after each, and returns the records plus the final counters.
    static QStringList decode(const QByteArray& stream, qsizetype block = 0)
    {
        TKelmor kelmor;
        KelmorRecorder recorder(kelmor);
        // A block of 0 means the whole stream as one push.
        const qsizetype step = block > 0 ? block : qMax<qsizetype>(1, stream.size());
        for (qsizetype at = 0; at < stream.size(); at += step) {
            kelmor.PushData(stream.mid(at, step));
            // Evaluating after every push, rather than once at the end, is what lets the
            // block-size tests split frames across pushes.
            kelmor.EvalTrame();
        }
        recorder.records << QStringLiteral("S frames=%1 errors=%2 pending=%3")
                                .arg(kelmor.NbTrame())
                                .arg(kelmor.NbErrTrame())
                                .arg(kelmor.PendingSize());
        return recorder.records;
    }
};
