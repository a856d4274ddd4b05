#pragma once

#include "TestSequence.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

// One decided check of the conformity test as the technician reads it: its
// name, the measured value with its unit (rounded to the unit's precision), the
// limit in words ("at most 15 s") and its verdict.
struct TTestCheckText
{
    TTestCheck check = TTestCheck::Software;
    QString name;
    QString value;
    QString limit;
    bool conform = false;
};

namespace TestSummary {

// The text of a translation key (the French text when the key is missing).
using TTextFn = std::function<QString(const QString& key, const QString& french)>;

// Words for a check as the sequence decided it: `measured` as the sequence gave
// it (the record's value; "N ms" for the distributor), `matType` the mattress
// type read (for the accepted mattress versions). Numbers in `locale`.
TTestCheckText Describe(TTestCheck check, const QString& measured, const QString& matType, bool conform,
                        const TTextFn& text, const QLocale& locale = QLocale());

// The checks in the order the summary lists them: the failed ones first, each
// group in the order the checks ran.
QList<TTestCheckText> FailedFirst(QList<TTestCheckText> checks);

} // namespace TestSummary
