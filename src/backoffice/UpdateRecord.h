#pragma once

#include <QByteArray>
#include <QString>

// The update files this Unix account downloaded itself: name, size and SHA-256
// of each, as it came from the update host and passed its checks. The update
// folder is shared by the workstation's accounts; a file found there counts only
// when the record holds it unchanged, so a file another account put or replaced
// there is neither offered nor written to a pump. The record is a file of the
// account ("update-record.txt" in its folder of the data folder, "Accounts/<uid>/",
// mode 0600), one line per
// file: "name;size;sha256". UI thread.

// The record's path.
QString UpdateRecordFileName();

// Records `content` as the update file `name` (bare name), replacing an earlier
// line of that name. Raises TFileError when the record cannot be written.
void RecordUpdateFile(const QString& name, const QByteArray& content);

// Whether `path` is a file of the update folder that the record holds with its
// present size and SHA-256. False with `why` (French, one line) otherwise.
bool IsRecordedUpdateFile(const QString& path, QString* why = nullptr);

// Whether `path` lies in the update folder (whatever its name).
bool IsInUpdateFolder(const QString& path);

// The check value a firmware name may carry after its version
// ("KELMOR6_V<version>_<check>.enc"): the CRC-32 of the file, in hexadecimal.
// True when the name carries none or when it matches `content`; false with
// `why` when it does not match or is not hexadecimal.
bool UpdateFileMatchesCheckValue(const QString& name, const QByteArray& content, QString* why = nullptr);

// CRC-32 (the one of zip and PNG: reflected polynomial 0xEDB88320, initial and
// final XOR 0xFFFFFFFF; 0xCBF43926 over "123456789").
quint32 Crc32(const QByteArray& data);
