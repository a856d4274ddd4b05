#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// Usage statistics: one line per notable action in "Kelmor/Data/Stats/stats.csv",
// ANSI code page, CR LF, no title line:
//   id;action;date time;detail      (detail given and not empty)
//   id;action;date time             (otherwise)
// The date and time are the local ones in the workstation's short date and long
// time format. Lines are appended under a lock shared with the other process of
// the tool, so neither instance loses the other's lines.

// The statistics file: GetStatsAppDataDirectory() + "stats.csv".
QString StatFileName();

// Appends one line. UI thread. Throws TFileError when the line cannot be written
// (the line then stays pending and goes out before the next line that can be
// written, so nothing is lost).
void AddStat(int nId, const QString& sAction, const QString& sAdd);
// Same, with the identifier given as decimal text (as some callers hold it).
void AddStat(const QString& id, const QString& action, const QString& detail);

// The line AddStat writes, without its line end, for a given time and locale.
// Line breaks inside the texts become blanks.
QString FormatStatLine(const QString& id, const QString& sAction, const QString& sAdd, const QDateTime& when,
                       const QLocale& locale = QLocale::system());

// For the sender: renames "stats.csv", under the same lock, to a new unique
// "stats-upload-<date>-<time>.csv" in the same folder and returns its full path;
// empty when there is no statistics file (or it is empty, or the lock could not be
// taken). Lines appended afterwards start a new "stats.csv". The sender uploads
// the renamed file and deletes it on success; on failure it is listed by
// StatFilesAwaitingUpload() for the next pass.
QString TakeStatFileForUpload();

// Renamed statistics files not yet deleted by the sender, oldest first.
QStringList StatFilesAwaitingUpload();
