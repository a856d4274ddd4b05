#pragma once

#include "ServiceRecord.h"

#include <QString>

class TDeviceSession;

// The service record as the commands write it: opened once per run in the data
// folder, taking in the files already there when it is new. The record never
// stops the work it records: when it cannot be written, one line on stderr says
// why and the command goes on.
namespace CliRecord {

// The record of this run, opened on first use; null (the reason said once on
// stderr under `command`) when it cannot be opened.
TServiceRecord* open(const QString& command);

// The pump of a session: its serial from the monitoring frames, else the
// address (a pump in test mode sends none).
TRecordPump pump(TDeviceSession& session, const QString& address);

// One operation each, under the last technician of the settings store.
void versions(const QString& command, const TRecordPump& pump, const TRecordVersions& versions);
void history(const QString& command, const TRecordPump& pump, const QString& fileName, const THistoryList& events,
             const THistoryHeader& header);
void test(const QString& command, const TRecordPump& pump, const TKelmorTestFileStructure& result,
          const QString& fileName);
void maintenance(const QString& command, const TRecordPump& pump, const QString& what, const QString& fileName,
                 const QString& version, bool done, const QString& detail = {});
void report(const QString& command, const TRecordPump& pump, const TRecordReport& report);
// The background sending's news of a queued request; a request the record
// does not hold is left alone.
void reportState(const QString& command, const QString& key, TReportState state, qint32 historyId = -1,
                 qint32 testId = -1, const QString& url = {});

// Whether the command line asks for a visit sheet (the one command that needs
// Qt's GUI side, offscreen).
bool needsGui(int argc, char** argv);

} // namespace CliRecord
