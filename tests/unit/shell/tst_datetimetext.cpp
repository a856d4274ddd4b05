/*
 * Tests FormatWithoutZone, which strips the zone field from a Qt time format together with the
 * brackets, commas and blanks that belonged to it, and the stamp builders ShortDateLongTime and
 * FormatStatLine, whose expected stamps carry no zone. Hand-written formats cover each shape a
 * zone can take, fixed locales pin exact stamps, and a sweep over every locale Qt reports checks
 * that no stripped format leaves a zone, an empty bracket pair or a hanging separator.
 */
#include "DateTimeText.h"
#include "UsageStats.h"

#include <QRegularExpression>
#include <QTest>

// Local times without their zone: the zone and whatever framed or introduced it
// go, for the formats of every locale Qt knows.
class TstDateTimeText : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix") << "HH:mm:ss t"
                                << "HH:mm:ss";
        QTest::newRow("parentheses") << "H:mm:ss (t)"
                                     << "H:mm:ss";
        QTest::newRow("long zone in parentheses") << "H:mm:ss (tttt)"
                                                  << "H:mm:ss";
        QTest::newRow("blanks inside the brackets") << "HH:mm:ss [ t ]"
                                                    << "HH:mm:ss";
        QTest::newRow("brackets, no blank") << "APh:mm:ss[t]"
                                            << "APh:mm:ss";
        // Separators go with the zone on either side: a blank, a comma and a blank, or nothing at
        // all when the zone touches a field, as "tAPh:mm:ss" becomes "APh:mm:ss".
        QTest::newRow("comma") << "h:mm:ss AP, t"
                               << "h:mm:ss AP";
        QTest::newRow("zone first") << "t HH:mm:ss"
                                    << "HH:mm:ss";
        QTest::newRow("zone first, no blank") << "tAPh:mm:ss"
                                              << "APh:mm:ss";
        QTest::newRow("zone between fields") << "hh:mm t AP"
                                             << "hh:mm AP";
        QTest::newRow("quoted text before the zone") << "H:mm:ss 'ч'. t"
                                                     << "H:mm:ss 'ч'.";
        // Only an unquoted t is a zone field; a t inside quotes, including quotes holding a
        // doubled quote as in 'It''s', is text and stays.
        QTest::newRow("quoted t is text") << "'at' HH:mm 't' t"
                                          << "'at' HH:mm 't'";
        QTest::newRow("quote inside quotes") << "HH:mm:ss 'It''s' t"
                                             << "HH:mm:ss 'It''s'";
        // The narrow no-break space counts as a blank and the full-width parentheses count as
        // brackets.
        QTest::newRow("narrow no-break space") << QString::fromUtf8("HH:mm:ss\u202Ft") << "HH:mm:ss";
        QTest::newRow("full-width brackets") << QString::fromUtf8("HH:mm:ss\uFF08t\uFF09") << "HH:mm:ss";
        QTest::newRow("a date and time") << "dddd d MMMM yyyy HH:mm:ss (t)"
                                         << "dddd d MMMM yyyy HH:mm:ss";
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
        // Brackets are removed only when the zone emptied them; a pair around AP is kept.
        QTest::newRow("brackets kept around other text") << "HH:mm (AP) t"
                                                         << "HH:mm (AP)";
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatWithoutZone(format), expected);
    }

    // The statistics stamp of 16 December 2026, 03:34:01 in locales whose long
    // time carries the zone in brackets, after a comma, or before the time.
    void stamps_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("es_ES") << "es_ES"
                               << "16/12/26 3:34:01";
        QTest::newRow("ca_ES") << "ca_ES"
                               << "16/12/26 3:34:01";
        QTest::newRow("eu_ES") << "eu_ES"
                               << "26/12/16 03:34:01";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "16/12/2026 03:34:01";
        QTest::newRow("de_DE") << "de_DE"
                               << "16.12.26 03:34:01";
        QTest::newRow("en_GB") << "en_GB"
                               << "16/12/2026 03:34:01";
        QTest::newRow("C") << "C"
                           << "16 Dec 2026 03:34:01";
        // Words from the locale's own format stay in the stamp; only the zone and its framing go.
        QTest::newRow("nds_DE") << "nds_DE"
                                << "16.12.26 Klock 3.34:01";
        QTest::newRow("sq_AL") << "sq_AL"
                               << "16.12.26 3:34:01 E PARADITES";
        QTest::newRow("be_BY") << "be_BY"
                               << "16.12.26 03:34:01";
        QTest::newRow("bg_BG") << "bg_BG" << QString::fromUtf8("16.12.26 г. 3:34:01 ч.");
        QTest::newRow("yue_HK") << "yue_HK" << QString::fromUtf8("2026/12/16 上午3:34:01");
        QTest::newRow("zh_CN") << "zh_CN"
                               << "2026/12/16 03:34:01";
    }
    void stamps()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stamp);
        // The date-time is in local time, whose zone the expected stamps never show.
        const QDateTime when(QDate(2026, 12, 16), QTime(3, 34, 1));
        const QLocale l(locale);
        // The stamp is the short date and the zone-free long time joined by one blank, as each
        // row's expected text shows.
        QCOMPARE(ShortDateLongTime(when, l), stamp);
        // FormatStatLine puts the stamp last, after the fields each closed by a semicolon, and
        // adds nothing for the empty third argument.
        QCOMPARE(FormatStatLine(QStringLiteral("42"), QStringLiteral("TEST"), QString(), when, l),
                 QStringLiteral("42;TEST;") + stamp);
    }

    // Every locale Qt knows: no zone field left, nothing that framed it, no
    // separator left hanging at either end.
    void everyLocale()
    {
        // Bracket pairs holding only blanks: round, square, curly and full-width round.
        const QRegularExpression emptyBrackets(QStringLiteral(R"(\(\s*\)|\[\s*\]|\{\s*\}|（\s*）)"));
        // A blank or a comma of the ASCII, Arabic, ideographic or full-width kind at the start or
        // the end.
        const QRegularExpression hanging(QStringLiteral(R"(^[\s,،、，]|[\s,،、，]$)"));
        const QDateTime when(QDate(2026, 12, 16), QTime(3, 34, 1));
        int withZone = 0;
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString format = locale.timeFormat(type);
                // Counts the formats that had a zone before stripping, long and short alike, for
                // the check at the end.
                withZone += format.contains(u't') ? 1 : 0;
                const QString bare = FormatWithoutZone(format);
                // With every quoted text taken out, no "t" remains.
                QString unquoted = bare;
                // Quoted runs are removed first, since a t inside quotes is text and may stay.
                unquoted.remove(QRegularExpression(QStringLiteral("'[^']*'")));
                QVERIFY2(!unquoted.contains(u't'), qPrintable(locale.name() + u' ' + format + u' ' + bare));
                QVERIFY2(!bare.contains(emptyBrackets), qPrintable(locale.name() + u' ' + format + u' ' + bare));
                QVERIFY2(!bare.contains(hanging), qPrintable(locale.name() + u' ' + format + u' ' + bare));
                const QString text = locale.toString(when.time(), bare);
                QVERIFY2(!text.contains(emptyBrackets), qPrintable(locale.name() + u' ' + text));
                QVERIFY2(!text.trimmed().isEmpty() && !text.contains(when.timeZoneAbbreviation()),
                         qPrintable(locale.name() + u' ' + text));
            }
        }
        // Over 100 zone-bearing formats shows the sweep really ran over Qt's locale data; a sweep
        // that found none would pass every check above without testing anything.
        QVERIFY2(withZone > 100, "Qt's locales were not read");
    }
};

QTEST_GUILESS_MAIN(TstDateTimeText)
#include "tst_datetimetext.moc"
