#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Deferred sending, run by the background instance's timer (and by
// `brevion-cli send-pass`): the queued reports of the waiting folder and the
// usage statistics go to the back office. UI thread; blocking.

// Uploads a statistics file with the settings store's UserID. True when it was
// sent (code 200) or holds only blanks. Errors of the call are raised.
bool SendStatFile(const QString& sFile);

// Removes the queued requests for the same history and test files as a report
// just produced (its queued twin must not be produced a second time). Answers
// how many were removed.
int RemoveQueuedTwins(const QString& historicFilename, const QString& testFilename);

// One sending pass.
class TSendingPass
{
public:
    // Asked before each queued report and each statistics file; true stops the
    // pass there (the program closes) and what is left waits for the next pass.
    std::function<bool()> IsClosing;
    // Called for each queued request the pass ends, with its waiting file:
    // produced (with the back office's history and test ids and the report's
    // address) or dropped. May be empty.
    std::function<void(const QString& queuedFile, bool produced, qint32 historyId, qint32 testId, const QString& url)>
        OnRequestDone;

    // Runs the pass: nothing without network; then every queued report (a
    // produced one is deleted, and its history and test files with it unless
    // another queued report still needs them; a report whose history or test file
    // is gone can never be produced: it is dropped, listed in Dropped, and the
    // file still there stays); then the statistics
    // (the file is renamed before its upload, so a line appended meanwhile starts
    // a new file and is never lost, and deleted only after a 200). A second pass
    // started while one runs (the other process) does nothing. Answers true when
    // everything due went out and nothing was dropped. Errors of a statistics
    // upload end the pass and are raised.
    bool Run();

    // What the last Run did, for the log and the command-line tool.
    int ReportsSent = 0;
    int ReportsDropped = 0;
    QStringList Dropped; // names of the dropped queued files
    int ReportsKept = 0;
    int StatFilesSent = 0;
    bool Offline = false;
    bool Busy = false; // another pass was running
};
