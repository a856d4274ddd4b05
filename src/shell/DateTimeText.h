#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates and times as the workstation writes them, for the texts that carry a
// local wall-clock time only (usage statistics, the dates of files shown to the
// technician): no time zone. Pure functions, any thread.

// `format` (a QLocale time or date-time format) without its time-zone fields
// ("t" ... "tttt") and without what only framed or introduced them: brackets
// around the zone, the blanks and the comma before it. Quoted text stays as it
// is. "H:mm:ss (t)" gives "H:mm:ss", "h:mm:ss AP, t" gives "h:mm:ss AP",
// "t HH:mm:ss" gives "HH:mm:ss", "APh:mm:ss [t]" gives "APh:mm:ss".
QString FormatWithoutZone(const QString& format);

// `locale`'s long time format without its zone.
QString LongTimeFormatWithoutZone(const QLocale& locale);

// The short date, a blank and the long time without zone, of `when` in `locale`:
// "16/12/2026 3:34:01" in Spanish, "16/12/2026 03:34:01" in French.
QString ShortDateLongTime(const QDateTime& when, const QLocale& locale);
