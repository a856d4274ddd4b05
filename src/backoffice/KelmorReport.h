#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The intervention report without its page: the newest history and test files
// of the default device, the customer's details and the pump and mattress
// references are uploaded to the back office, which answers the report's
// address. A request that cannot be made is queued as a sixteen-line file in the
// waiting folder for the background instance (see KelmorStat.h). UI thread; the
// back-office calls block.

struct recInfosClient
{
    QString Name;     // place or customer name ("Lieu")
    QString Address2; // street address
    QString CP;       // postcode
    QString City;
    QString Country; // kept in the settings store, never entered nor sent
    QString Mail;
    QString Phone;
};

class TKelmorReport
{
public:
    // Newest test and history files of the default device, ids -1, the last
    // customer loaded (OnCustomerFields is not set yet at that time: the caller
    // reads InfosClient after construction).
    TKelmorReport();

    QString KelmorRef;
    QString KelmorSN;
    QString MastressRef;
    QString MastressSN;
    QString UserId;   // back-office identifier, decimal
    QString UserName; // technician's login
    QString ErrorDescription;
    recInfosClient InfosClient;
    QString TestFilename;
    bool TestFromReport = false;
    qint32 TestId = -1;
    QString HistoricFilename;
    bool HistoricFromReport = false;
    qint32 HistoricId = -1;
    QString ReportDownloadUrl;
    // The queued requests that the last GenerateReport removed because they asked
    // for this very report (paths).
    QStringList RemovedTwins;

    // What the report page shows. Each may be empty.
    std::function<void(const QString& text)> OnHistoricLabel; // date of the history file, or "StrNoFile"
    std::function<void(const QString& text)> OnTestLabel;
    std::function<void(const recInfosClient& client)> OnCustomerFields;
    // The request's progress bar: visible, position, maximum (0..9).
    std::function<void(bool visible, int position, int maximum)> OnProgress;
    std::function<void(bool enabled)> OnDownloadEnabled;

    // Store the file to attach and tell the page its date (or "StrNoFile").
    void SetHistoricFilename(const QString& sValue);
    void SetTestFilename(const QString& sValue);

    // The checks before a request; the first failure sets ErrorDescription to
    // the translated text of its key and answers false.
    bool ReportDataIsCorrectlyFilled();

    // Upload the history / the test; the id is stored, -1 on any failure; true
    // when the id is > 0.
    bool WSSetHistoric();
    bool WSSetTest();
    // Asks for the report; true when an address came back.
    bool WSSetReport();
    // The whole request (checks, network, uploads, report). On false,
    // ErrorDescription says why ("Internet", "SetHistoricError",
    // "SetTestError", a translated text, or empty when only the report step failed).
    bool GenerateReport();

    // The customer of section "LAST_CLIENT" of the settings store (current values
    // as defaults), then OnCustomerFields.
    void LoadLastClient();
    // Writes the seven customer keys to the store in memory (saved with the
    // store's next save).
    void SaveLastClient();

    // Writes the sixteen-line queued file whole (a reader never sees half of it).
    // Line breaks inside a field become blanks so each field stays one line.
    // Throws TFileError when it cannot be written.
    void SaveToFile(const QString& sFile) const;
    // The sixteen lines SaveToFile writes, as a queued file holds them once read
    // back (in the ANSI code page's reach).
    QStringList QueuedLines() const;
    // Reads a queued file: sets exactly its sixteen fields, the two file names
    // reduced to bare names inside the data folder. False (nothing changed) when
    // the file cannot be read or has fewer than sixteen lines.
    bool ReadFromFile(const QString& sFile);

    // Queues this report in the waiting folder under a new tick-count name and
    // answers the file's path. Throws TFileError.
    QString SaveDataReport() const;

    // The message a window shows for ErrorDescription (translated text).
    QString ErrorMessage() const;

    // Set in the background sending instance: the customer is then not saved.
    static bool BackgroundInstance;

private:
    void progress(bool visible, int position);
};

// The one report object of the process; null until KelmorReportInitialization.
extern TKelmorReport* igKelmorReport;
void KelmorReportInitialization();

// Newest "History-<device>-*.csv" / "Test-<device>-*.csv" of the data folder
// (bare name; the first met wins a tie); empty when none.
QString existRecentHistoricFile();
QString existRecentTestFile();

// The file-name part of a name or path (either separator), empty for "." or "..".
QString BareFileName(const QString& name);

// Whether a file given to be attached is what it claims, read with its own
// loader: a history file (header of ten numbers, every event line readable), a
// test file (the 35 field names, then 35 values). False with `reason` (French,
// one line) otherwise. UI thread.
bool CheckHistoryFile(const QString& fileName, QString* reason);
bool CheckTestFile(const QString& fileName, QString* reason);
