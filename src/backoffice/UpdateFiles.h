#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Pump firmware and parameter files from the back office. After a login the
// back office lists the current files; those newer than what the update folder
// (GetUpdateAppDataDirectory) holds are downloaded. Which is newer is decided
// from the names alone: KELMOR6_V<version>.enc (firmware),
// VKLM6_POMPE_AUTO_V<version>.csv (pump parameters) and the five mattress
// kinds VKLM6_MA_AUTO_V, VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V,
// VKLM6_CO_AUTO_V. Names from the server become files only once reduced to a
// safe bare name inside the update folder. UI thread; downloads block.

// The part after the last "/", or the whole text.
QString ExtractUrlFileName(const QString& AUrl);

// `name` when it can be a file of the update folder as it stands: not empty, no
// path separator or drive, not "." or "..", no control character, no leading
// dot, no trailing dot or blank, not a reserved device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with or without extension); otherwise empty.
QString SafeUpdateFileName(const QString& name);

// Version readers: the file's name without path and extension, upper-cased,
// with every occurrence of the kind's prefix removed; a firmware version ends
// before the "_" of a check value.
QString getUpdateFileVersion(const QString& sFile);
QString getParamFileVersion(const QString& sFile);
// For mattress files, `sType` receives the first of the five prefixes the name
// contains; when none is contained, neither `sType` nor the answer is set (the
// answer is then empty).
QString getMastressFileVersion(const QString& sFile, QString& sType);
// The check value after the version of a firmware name (text after the first "_"
// following "KELMOR6_V", at most 255 characters; the remainder without "_").
QString getUpdateFileCRC(const QString& sFile);

// Names (no path) of the files of `sMask` (a path and a wildcard pattern,
// letter case ignored), directories left out.
void getFileList(QStringList& iList, const QString& sMask);

// Whether the file at `sFile` (a destination path in the update folder) must be
// downloaded: not there yet, and no file of its kind in the folder has a greater
// version. Versions compare as dotted numbers (CompareVersions: 1.10 is newer
// than 1.9); a version that does not read so answers false.
bool CheckNewUpdateFile(const QString& sFile);
bool CheckNewCompressorUpdateFile(const QString& sFile);
// With `counts` (the mattress decision, as the update step uses it), only the
// files it accepts count, and an existing destination it does not accept is
// downloaded again.
using FileFilter = std::function<bool(const QString& path)>;
bool CheckNewMastressUpdateFile(const QString& sFile, const FileFilter& counts = {});

// The name (no path) of the newest file of a kind in `folder`, empty when there
// is none; `version` (when given) receives its version. Files whose version does
// not read as dotted numbers are passed over, and so are those `counts` (when
// given) refuses. `prefix` is one of the five mattress prefixes (as
// getMastressFileVersion reports them).
QString NewestFirmwareFile(const QString& folder, QString* version = nullptr, const FileFilter& counts = {});
QString NewestCompressorFile(const QString& folder, QString* version = nullptr, const FileFilter& counts = {});
QString NewestMattressFile(const QString& folder, const QString& prefix, QString* version = nullptr,
                           const FileFilter& counts = {});

// GETs `sUrl` and writes it to `sDestinationFile` only once the whole body came
// in with a 2xx status. Raises Soap::TSoapError on any failure (no file is left).
void DownloadFile(const QString& sUrl, const QString& sDestinationFile);

// The whole update step, run after a successful online login.
class TUpdateFiles
{
public:
    // Files one run downloads at most; the others are skipped (and logged) and
    // come with a later login.
    static constexpr int kMaxDownloadsPerPass = 16;

    // The back office's message when it refuses the request.
    std::function<void(const QString& text)> OnMessage;
    // Shown (true) before the downloads, hidden (false) after them.
    std::function<void(bool visible)> OnProgress;

    // Asks WS_GetUpdateFile and downloads what is new: only from the update
    // host of the installation file (its scheme too), each file checked against
    // the check value its name carries and recorded (UpdateRecord.h); only
    // recorded files count as already there. False when the back office
    // refused (its message sent to OnMessage); true otherwise. Errors of the call
    // or of a download are raised (Soap::TSoapError); files already downloaded
    // stay.
    bool Run(const QString& aLogin, const QString& aPassword, qint32 nUserId);

    // Names downloaded and addresses skipped by the last Run (for the caller's
    // report; the log has them too).
    QStringList Downloaded;
    QStringList Skipped;
};
