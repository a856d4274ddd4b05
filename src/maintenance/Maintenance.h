#pragma once

#include "KelmorOrders.h"
#include "ParamFile.h"

#include <QList>
#include <QString>

#include <functional>

class TKelmorTest;

// The steps of pump maintenance that the window and brevion-cli share: the
// parameter diff before a write, the read-back after it, and the pump's
// versions beside the newest files of the update folder. No UI; the engine
// calls block their caller (processing events) as the engine's own do.
namespace Maintenance {

// One parameter: the pump's value beside the value a write would put there.
struct TParamRow
{
    int Position = 0; // in the file, from 0
    QString Name;
    int Address = 0;
    int PumpValue = 0;
    int FileValue = 0;
    bool differs() const { return PumpValue != FileValue; }
};

// Loads a parameter file as a write loads it. False with `error` naming the
// line and the reason ("line 12: ... (Paramètre)") when the loader refuses it.
bool loadParamFile(TParamFile& file, const QString& fileName, QString& error);

// Positions a table write takes from the pump rather than from the file (the
// pump's own identity entries), as the engine's write does.
QList<int> pumpOwnedPositions(eNature nature);

// The values a write of `file` puts into the pump: the file's, with the
// pump-owned positions taken from `pump` (values by position) and the transfer
// checksum recomputed over everything before it.
QList<TParam> tableToWrite(const TParamFile& file, const QList<int>& pump);

// Every row of `table` in position order, beside `pump` (values by position).
QList<TParamRow> compareTable(const QList<TParam>& table, const QList<int>& pump);
// Only the rows whose values differ.
QList<TParamRow> differences(const QList<TParamRow>& rows);

// Reads the pump's value at every entry of `layout` (values by position). False
// with `error` naming the parameter that got no answer, or when `progress`
// (called after each read with the count done and the total) answers false.
bool readTable(TKelmorTest& engine, const TParamFile& layout, QList<int>& values, QString& error,
               const std::function<bool(int done, int total)>& progress = {});

// After a write of `file`: reads every address back and answers the rows that
// did not stick (empty: all did). False with `error` when a read got no answer.
bool verifyWrite(TKelmorTest& engine, const TParamFile& file, QList<TParamRow>& mismatches, QString& error,
                 const std::function<bool(int done, int total)>& progress = {});

// The pump's versions as the conformity test reads them (decimal texts).
struct TPumpVersions
{
    QString Software;
    QString Compressor;
    QString MattressType;
    QString Mattress;
};

// Waits for test mode as the conformity test does: the query is repeated (30
// tries of 1 s) until the technician's manipulation is done. `waiting` is
// called now and then with the virtual ms left and answers false to stop
// waiting. False with `error` when test mode never came. A pump already in
// test mode answers at once.
bool waitForTestMode(TKelmorTest& engine, QString& error, const std::function<bool(qint64 leftMs)>& waiting = {});

// Waits for test mode (waitForTestMode), then reads the software, compressor and
// mattress versions and the mattress type. False with `error` when test mode
// never came or a read got no answer.
bool readVersions(TKelmorTest& engine, TPumpVersions& versions, QString& error,
                  const std::function<bool(qint64 leftMs)>& waiting = {});

enum class TVersionState
{
    UpToDate,       // the folder's newest is not newer than the pump's
    NewerAvailable, // the folder holds a newer file
    NoFile,         // no file of the kind in the folder
    Unknown,        // a version that does not read as dotted numbers
};

// One line of the versions table.
struct TVersionRow
{
    QString Kind;        // "software", "compressor", or a mattress prefix ("VKLM6_MA_MAX_V")
    QString PumpVersion; // as read from the pump
    QString File;        // the newest matching file's name, or empty
    QString FileVersion;
    TVersionState State = TVersionState::NoFile;
};

// Whether `path` may be offered or written to a pump: a file of the update
// folder only when this account downloaded it and it is unchanged since
// (UpdateRecord.h); a file elsewhere is the technician's own choice. False with
// `why` (French, one line) otherwise.
bool usableFile(const QString& path, QString& why);
// The same as a filter of file paths, for the newest-file look-ups.
std::function<bool(const QString& path)> offeredFiles();

// Compares dotted numbers (CompareVersions) of the pump's version with the
// newest matching file of `folder` (among the files it may offer, usableFile):
// firmware for the software, the compressor
// parameter file, and for the mattress each prefix in `mattressPrefixes` (the
// kind of the connected mattress; all five when empty, each found listed).
QList<TVersionRow> compareVersions(const TPumpVersions& pump, const QString& folder,
                                   const QStringList& mattressPrefixes = {});
// The five mattress file prefixes.
QStringList mattressPrefixes();
// "up to date", "newer available", "no file", "unknown".
QString stateText(TVersionState state);

} // namespace Maintenance
