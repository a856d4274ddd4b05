#pragma once

#include "KelmorClass.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

// The history file: a pump's event history as ";"-separated text in the ANSI code
// page with CR LF line ends, no quoting, no title line.
//   line 1   the ten header values, index 0 first, shortest general number form of
//            the workstation locale (no grouping), ";" between them;
//   line 2+  one line per event: index from 0; EventTime; eventId (8 hex digits);
//            EventType; its text; EventValue; the value's text by event type.
// The texts are produced in the language current when the file is saved; the
// reader ignores them and produces them again.

// A downloaded history, in download order.
using THistoryList = QList<THistoryTrame>;

// Called with the number of an event line that could not be read (the header
// line counts as 0); loading goes on with the next line.
using THistoryBadLineEvent = std::function<void(int lineNumber)>;

// Writes the history to `FileName`, replacing any file of that name (through a
// temporary file, so a crash leaves the old file or the new one whole). Throws
// TFileError when the file cannot be written. Any thread; the texts read the
// shared message catalogue.
void SaveHistory(const QString& FileName, const THistoryList& iList, const THistoryHeader& iHeader,
                 const QLocale& locale = QLocale::system());

// Reads a history file: overwrites the ten header values and appends one record
// per readable event line to `iList` (the caller empties it first); usedTime,
// usedTimeSinceService and logNumber are 0. An event line with fewer than six
// fields, an EventTime, EventType or EventValue that is not an integer, or an
// empty line is skipped and reported to `OnBadLine`. Throws TFileError when the
// file cannot be read, or when its header line has fewer than ten fields or a
// field that is not a number (the list and header are then left unchanged).
void LoadHistory(const QString& FileName, THistoryList& iList, THistoryHeader& iHeader,
                 const THistoryBadLineEvent& OnBadLine = {}, const QLocale& locale = QLocale::system());

// The file's text, one entry per line, without line ends.
QStringList HistoryLines(const THistoryList& iList, const THistoryHeader& iHeader,
                         const QLocale& locale = QLocale::system());

// Reads a history from its text (as LoadHistory does for a file). Returns false,
// with `error` set and nothing changed, when the header cannot be read.
bool ParseHistory(const QString& text, THistoryList& iList, THistoryHeader& iHeader,
                  const THistoryBadLineEvent& OnBadLine = {}, const QLocale& locale = QLocale::system(),
                  QString* error = nullptr);

// The text of an event's value, by its event type.
QString HistoryValueString(int EventType, int EventValue);

// "History-" + the default device name of the settings store + "-".
QString getPrefixeHistoricFilename();
// ".csv"
QString getExtensionHistoricFilename();

// The full name of a new automatic history file in the data folder for the local
// time `when`: prefix + year month day + "-" + hour minute second (no leading
// zeros) + extension; "-2", "-3", ... before the extension when that name is
// taken, so no earlier history is ever replaced.
QString MakeHistoricFilename(const QDateTime& when = QDateTime::currentDateTime());
