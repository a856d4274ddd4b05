#pragma once

#include "AppendFile.h"

#include <QString>
#include <QTime>

#include <atomic>

// One dated log file per day: "Kelmor/Logs/" + prefix + "yyyy-MM-dd" + ".log",
// the date being the local date when the log is created (a run past midnight
// keeps its first file). Each entry is one line: the local time "hh:mm:ss:zzz",
// a tab, the message as given, CR LF. Files are UTF-8.
//
// Entries are appended, under a lock shared with the other process of the tool,
// so both processes' lines stay in the file; an entry that cannot be written
// (file locked, disk full, folder removed) stays pending and reaches the file,
// before the newer entries, with the next successful write. Never pass a secret
// (password, key, hash) to a log.
class TLog
{
public:
    // Fixes the file name from `prefix` and today's date and creates the log
    // folder. Nothing is written yet.
    explicit TLog(const QString& prefix);

    // Appends one entry. Any thread; never fails visibly (see above). The time is
    // read under the log's lock, so the lines of one process stand in time order.
    void LogD(const QString& sMsg);

    // Full path of the log file.
    QString FileName() const { return FFile.fileName(); }

    // Bytes of entries not yet in the file (they go out with the next entry).
    qsizetype pendingSize() const { return FFile.pendingSize(); }

    // The line of an entry, without its line end: "hh:mm:ss:zzz" + tab + message.
    static QString formatLine(const QTime& time, const QString& sMsg);

private:
    TAppendFile FFile;
    std::atomic_bool FLinkReported{false};
};

// The general log (empty prefix) and the frame log ("trame"). Null until
// CreateLogs() has run; callers write WriteLog(...) for the general log.
extern TLog* gLog;
extern TLog* gLogTrame;

// Appends `sMsg` to the general log; nothing before CreateLogs() has run.
void WriteLog(const QString& sMsg);

// Creates both logs once (later calls do nothing) and writes to the general log
// which installation values are missing or ignored. They live until the process
// ends. Call before the first window, on the UI thread.
void CreateLogs();
