#pragma once

#include <QString>

class TServiceRecord;

// The visit sheet: one A4 page in PDF of what a visit did (pump and mattress
// identity, versions, the test's checks with value, limit and verdict, the
// history's alarms in the visit's period, maintenance done, technician, date, and
// lines for the technician's and the customer's signatures). Made offline from
// the record. Needs a QGuiApplication (any platform, "offscreen" will do); UI
// thread.
class TVisitSheet
{
public:
    // Writes the sheet of visit `visitId` to `path` (replaced) in language
    // `lang` ("fr", "gb", "de" or "es": its texts come from
    // `langFolder` + lang + "/misc.ini"; empty `langFolder`: the program's
    // lang/ folder). False with `error` when the visit is not in the record or
    // the file cannot be written.
    static bool write(const TServiceRecord& record, qint64 visitId, const QString& lang, const QString& path,
                      QString* error = nullptr, const QString& langFolder = {});
};
