/*
 * Records each operation of the command-line tool in one service record per process, opened on
 * first use. openForWork opens the record and marks the attempt in gTried, so a failing open is
 * reported once and later calls get null without retrying. Each recording function opens, writes
 * its operation, reports a write failure on stderr and goes on, then calls importIfNew, which
 * takes in the data folder's existing files once when the record was newly created. A Qt post
 * routine releases the record when the application ends, and needsGui reads the raw argv before
 * any Qt application exists.
 */
#include "CliRecord.h"

#include "CliCommand.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "PumpSession.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>
#include <memory>

namespace CliRecord {

namespace {

// Owned here for the whole run; null before the first open and after a failed one.
std::unique_ptr<TServiceRecord> gRecord;
// Set by the first open attempt, successful or not, so a failure is never retried or reported
// twice.
bool gTried = false;

// The name comes from the account login, else the trimmed last technician, else USER, else
// USERNAME. The id is set only when the settings know a positive id for that name.
TRecordTechnician lastTechnician()
{
    TRecordTechnician technician;
    try {
        // Creates the settings store on demand; if it still cannot be created, the environment
        // variables give the name.
        if (KelmorSettings == nullptr)
            CreateKelmorSettings();
        if (KelmorSettings != nullptr) {
            // The login of this Unix account, the one a change to a pump is authorised for.
            technician.name = KelmorSettings->getAccountLogin();
            if (technician.name.isEmpty())
                technician.name = KelmorSettings->getLastTechnician().trimmed();
            // An empty name skips the lookup: 0 means no id.
            const int id = technician.name.isEmpty() ? 0 : KelmorSettings->getTechnicianId(technician.name);
            if (id > 0)
                technician.id = QString::number(id);
        }
    } catch (const std::exception&) {
        // An unreadable settings store leaves the operation without a technician, not unrecorded.
    }
    if (technician.name.isEmpty())
        technician.name = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return technician;
}

// Does nothing for a null record; otherwise the record's own reason, translated as a core message,
// goes under the command's prefix.
void notWritten(const QString& command, TServiceRecord* record)
{
    if (record != nullptr)
        CliCommand::err(T("Prefix", command, T("RecordNotWritten", CliText::core(record->errorString()))));
}

} // namespace

// A new record takes in the files already in the data folder, once, after the
// operation at hand has noted its own file (else that file would be taken in
// too, as a visit without technician).
void importIfNew(const QString& command)
{
    // The flag is set before importing, so a failing import is not tried again, and a record that
    // was not new never imports.
    static bool done = false;
    if (done || !gRecord || !gRecord->createdNew())
        return;
    done = true;
    const TRecordImportResult taken = gRecord->importDataFolder();
    if (taken.historyFiles + taken.testFiles > 0)
        CliCommand::err(T("Prefix", command, T("RecordImported", taken.historyFiles, taken.testFiles)));
}

// Does not import: callers note their own file first, then call importIfNew.
TServiceRecord* openForWork(const QString& command)
{
    if (gTried)
        return gRecord.get();
    gTried = true;
    auto record = std::make_unique<TServiceRecord>();
    if (!record->open()) {
        CliCommand::err(T("Prefix", command, T("RecordNotOpen", CliText::core(record->errorString()))));
        return nullptr;
    }
    // A set-aside file name means the record opened anyway; its reason is said on stderr and the
    // work goes on.
    if (!record->setAsideFileName().isEmpty())
        CliCommand::err(T("Prefix", command, CliText::core(record->errorString())));
    record->setTechnician(lastTechnician());
    gRecord = std::move(record);
    // Closed with the application, while the database module's Qt Sql still stands.
    qAddPostRoutine([] { gRecord.reset(); });
    return gRecord.get();
}

// For a command that needs the record itself rather than one write: the import happens at once.
TServiceRecord* open(const QString& command)
{
    TServiceRecord* record = openForWork(command);
    importIfNew(command);
    return record;
}

TRecordPump pump(TDeviceSession& session, const QString& address)
{
    // A serial of 0 or less means the session has not seen one, so the address stands for the
    // pump.
    const int serial = session.pump().Serial();
    return {serial > 0 ? QString::number(serial) : address, {}, session.mattressSerial(), session.mattressType()};
}

void versions(const QString& command, const TRecordPump& pump, const TRecordVersions& versions)
{
    // The record lives only in this statement; a null record skips the write silently, its reason
    // already said by openForWork.
    if (TServiceRecord* record = openForWork(command); record && !record->recordVersions(pump, versions))
        notWritten(command, record);
    importIfNew(command);
}

void history(const QString& command, const TRecordPump& pump, const QString& fileName, const THistoryList& events,
             const THistoryHeader& header)
{
    // The absolute path is taken now, against the current working directory, so the record still
    // finds the file later.
    if (TServiceRecord* record = openForWork(command);
        record && !record->recordHistoryUpload(pump, QFileInfo(fileName).absoluteFilePath(), events, header))
        notWritten(command, record);
    importIfNew(command);
}

void test(const QString& command, const TRecordPump& pump, const TKelmorTestFileStructure& result,
          const QString& fileName)
{
    // An empty name stays empty, so a test without a file records no path.
    const QString file = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (TServiceRecord* record = openForWork(command); record && !record->recordTestResult(pump, result, file))
        notWritten(command, record);
    importIfNew(command);
}

void maintenance(const QString& command, const TRecordPump& pump, const QString& what, const QString& fileName,
                 const QString& version, bool done, const QString& detail)
{
    // `done` becomes the verdict: true gives Conform, false NotConform.
    const TRecordMaintenance operation{0,       {},
                                       what,    fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath(),
                                       version, done ? TRecordVerdict::Conform : TRecordVerdict::NotConform,
                                       detail};
    if (TServiceRecord* record = openForWork(command); record && !record->recordMaintenance(pump, operation))
        notWritten(command, record);
    importIfNew(command);
}

void report(const QString& command, const TRecordPump& pump, const TRecordReport& report)
{
    if (TServiceRecord* record = openForWork(command); record && !record->recordReportRequest(pump, report))
        notWritten(command, record);
    importIfNew(command);
}

void reportState(const QString& command, const QString& key, TReportState state, qint32 historyId, qint32 testId,
                 const QString& url)
{
    // The result of the update is not checked, so nothing is written on stderr here.
    if (TServiceRecord* record = openForWork(command))
        record->updateReportState(key, state, historyId, testId, url);
    importIfNew(command);
}

// "pdf" counts only when "record" came earlier: "record pdf" gives true, "pdf record" gives false.
// The scan starts at 1 to skip the program name.
bool needsGui(int argc, char** argv)
{
    bool record = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "record") == 0)
            record = true;
        else if (record && std::strcmp(argv[i], "pdf") == 0)
            return true;
    }
    return false;
}

} // namespace CliRecord
