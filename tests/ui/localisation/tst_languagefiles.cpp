// The language files delivered with the program: every key the program looks up
// stands in all four languages, and every picture they name exists and draws.

#include "FormBase.h"
#include "IniDocument.h"
#include "TestSupport.h"
#include "Theme.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

namespace {

// Language codes in index order, with French first. datesOneFormatPerLanguage turns an index from
// 0 to 3 into its row name through this list, and every loop over languages walks them in this
// order.
const QStringList kCodes = {QStringLiteral("fr"), QStringLiteral("gb"), QStringLiteral("de"), QStringLiteral("es")};
// Window files that each language folder must hold. glossary.ini is read separately by
// glossaryHoldsEverywhere, which also scans only the first four of these and leaves cli.ini out.
const QStringList kFiles = {QStringLiteral("main.ini"), QStringLiteral("login.ini"),
                            QStringLiteral("Configuration.ini"), QStringLiteral("misc.ini"), QStringLiteral("cli.ini")};

// One row of lang/keys.txt: the file the key lives in, its section and the key itself, each taken
// exactly as written between the tabs.
struct KeyLine
{
    QString file;
    QString section;
    QString key;
};

// Reads the tab-separated key list. An unreadable file gives an empty list, which
// everyListedKeyInEveryLanguage rejects through its size floor. Blank lines and lines starting
// with # are skipped. A row that does not split into exactly three tab-separated fields is dropped
// without a word, so a row written with spaces is never checked.
QList<KeyLine> readKeyList()
{
    QList<KeyLine> lines;
    QFile file(TestSupport::sourcePath(QStringLiteral("lang/keys.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!file.atEnd()) {
        // Trimming first removes the newline that readLine keeps, and lets an indented # line
        // still count as a comment.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3)
            lines.append({parts[0], parts[1], parts[2]});
    }
    return lines;
}

// Loads one file of one language from the source tree. Each call loads it again, so callers that
// need the same file twice pay for two loads.
TIniDocument languageFile(const QString& code, const QString& name)
{
    TIniDocument document;
    document.load(TestSupport::sourcePath(QStringLiteral("lang/%1/%2").arg(code, name)));
    return document;
}

// An SVG counts as drawable when the renderer parses it; any other format counts when QImage
// decodes it to a non-null image. The extension test ignores case, so .SVG takes the SVG path too.
bool pictureDraws(const QString& path)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return QSvgRenderer(path).isValid();
    return !QImage(path).isNull();
}

} // namespace

class TstLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    // One word per noun in each language: none of the synonyms its glossary
    // rules out stands in the window's texts, and the sections, columns and
    // captions that name a noun use the glossary's word.
    // One way to write a date and time per language, the same on every page:
    // the date, then the time to the second, nothing after it (no zone, no
    // empty brackets).
    void datesOneFormatPerLanguage_data()
    {
        // Each row carries an index into kCodes, which is also the language number that
        // Theme::DateTimeText takes.
        QTest::addColumn<int>("language");
        for (int l = 0; l < 4; ++l)
            QTest::newRow(qPrintable(kCodes[l])) << l;
    }

    void datesOneFormatPerLanguage()
    {
        QFETCH(int, language);
        // A fixed afternoon time with nonzero seconds, so a 12-hour clock or dropped seconds would
        // show in the text.
        const QDateTime when(QDate(2026, 12, 16), QTime(15, 51, 27));
        const QString text = Theme::DateTimeText(when, language);
        // The anchored pattern wants day before month, dots or slashes as separators, a two- or
        // four-digit year, then hours, minutes and seconds with nothing after. The end anchor is
        // what rules out a zone or empty brackets.
        QVERIFY2(QRegularExpression(QStringLiteral("^16[./]12[./](20)?26 15:51:27$")).match(text).hasMatch(),
                 qPrintable(text));
        // Twelve hours earlier the time falls in the morning. It must still have exactly two
        // colons, as in 03:51:27, so a morning format cannot drop the seconds or add another time
        // part.
        QCOMPARE(Theme::DateTimeText(when.addSecs(-3600 * 12), language).count(u':'), 2);
    }

    void glossaryHoldsEverywhere_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& code : kCodes)
            QTest::newRow(qPrintable(code)) << code;
    }

    void glossaryHoldsEverywhere()
    {
        QFETCH(QString, code);
        // In glossary.ini, TERMS maps a noun id to the word to use, and AVOID maps each ruled-out
        // word to the noun id it wrongly stands for. The stray message below reads them that way:
        // AVOID gives the id, and TERMS gives the preferred word for that id.
        const TIniDocument glossary = languageFile(code, QStringLiteral("glossary.ini"));
        const QStringList terms = glossary.keys(QStringLiteral("TERMS"));
        // The key is matched ignoring case; the named table below also relies on the mattress
        // term.
        QVERIFY(terms.contains(QStringLiteral("mattress"), Qt::CaseInsensitive));
        const QStringList avoided = glossary.keys(QStringLiteral("AVOID"));
        // With an empty AVOID section the stray scan below would pass without checking anything.
        QVERIFY(!avoided.isEmpty());
        // Failures are collected rather than asserted one by one, so a single run lists every
        // stray text in every file.
        QStringList strays;
        for (const QString& name : {QStringLiteral("main.ini"), QStringLiteral("login.ini"),
                                    QStringLiteral("Configuration.ini"), QStringLiteral("misc.ini")}) {
            const TIniDocument file = languageFile(code, name);
            // Only the LANGUAGE and MESSAGE sections are scanned for avoided words; IMAGE and any
            // other section are left alone.
            for (const QString& section : {QStringLiteral("LANGUAGE"), QStringLiteral("MESSAGE")})
                for (const QString& key : file.keys(section)) {
                    const QString text = file.value(section, key);
                    for (const QString& word : avoided) {
                        // The look-behind and look-ahead make the avoided word match only as a
                        // whole word. With the word lit, the text literal passes and le lit fails.
                        // Unicode properties make \w cover accented letters, so an é touching the
                        // word keeps it from matching.
                        const QRegularExpression whole(
                            QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(word)),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
                        if (whole.match(text).hasMatch())
                            strays << QStringLiteral("%1 %2: \"%3\" says \"%4\" for %5 (\"%6\")")
                                          .arg(name, key, text, word, glossary.value(QStringLiteral("AVOID"), word),
                                               glossary.value(QStringLiteral("TERMS"),
                                                              glossary.value(QStringLiteral("AVOID"), word)));
                    }
                }
        }
        // Where a noun is named, it is the glossary's word.
        const struct
        {
            // file, section and key locate one text; term is the glossary noun id whose TERMS word
            // that text must contain, ignoring case.
            const char* file;
            const char* section;
            const char* key;
            const char* term;
        } named[] = {
            {"main.ini", "LANGUAGE", "btnHistoric", "history"},
            {"main.ini", "LANGUAGE", "btnReport", "report"},
            {"main.ini", "LANGUAGE", "lblSupportConformity", "mattress"},
            {"main.ini", "MESSAGE", "StrHistoryColSupport", "mattress"},
            {"main.ini", "MESSAGE", "StrStatusHistorySaved", "history"},
            {"main.ini", "MESSAGE", "StrStatusDisconnected", "compressor"},
            {"main.ini", "LANGUAGE", "lblTitlePump", "pump"},
            {"misc.ini", "MESSAGE", "StrAlarmNoSupport", "mattress"},
        };
        // Each row loads its file again and looks for the preferred word inside the text, not as a
        // whole word.
        for (const auto& n : named) {
            const QString text = languageFile(code, QString::fromLatin1(n.file))
                                     .value(QString::fromLatin1(n.section), QString::fromLatin1(n.key));
            const QString word = glossary.value(QStringLiteral("TERMS"), QString::fromLatin1(n.term));
            // A term missing from TERMS gives an empty word, and contains with an empty string is
            // true for every text, so this check stops that from passing silently.
            QVERIFY2(!word.isEmpty(), n.term);
            if (!text.contains(word, Qt::CaseInsensitive))
                strays << QStringLiteral("%1 %2: \"%3\" does not say \"%4\"")
                              .arg(QString::fromLatin1(n.file), QString::fromLatin1(n.key), text, word);
        }
        // All strays are joined into one failure message, one per line.
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(u'\n')));
    }

    void everyListedKeyInEveryLanguage()
    {
        const QList<KeyLine> keys = readKeyList();
        // More than 100 rows separates a real list from a missing one, since readKeyList returns
        // an empty list when it cannot read the file.
        QVERIFY2(keys.size() > 100, "lang/keys.txt is missing or short");
        for (const QString& code : kCodes) {
            for (const QString& name : kFiles) {
                const TIniDocument document = languageFile(code, name);
                for (const KeyLine& line : keys) {
                    // Each document is loaded once per language and file, and only the rows naming
                    // that file are checked against it.
                    if (line.file != name)
                        continue;
                    // A value that is only whitespace counts as missing.
                    QVERIFY2(!document.value(line.section, line.key).trimmed().isEmpty(),
                             qPrintable(QStringLiteral("%1/%2 [%3] %4").arg(code, name, line.section, line.key)));
                }
            }
        }
    }

    void keyFamiliesAreComplete()
    {
        // The families are checked against lang/keys.txt, not the ini files, so a gap in the list
        // cannot hide a key from everyListedKeyInEveryLanguage.
        QSet<QString> listed;
        for (const KeyLine& line : readKeyList())
            if (line.file == QLatin1String("misc.ini"))
                listed.insert(line.key);
        // Modes and types are numbered 0 through 8 inclusive: nine keys of each.
        for (int code = 0; code <= 8; ++code) {
            QVERIFY(listed.contains(QStringLiteral("StrMode%1").arg(code)));
            QVERIFY(listed.contains(QStringLiteral("StrType%1").arg(code)));
        }
        for (const char* alarm :
             {"StrAlarmNone", "StrAlarmComSupport", "StrAlarmCRCSupport", "StrAlarmNoSupport", "StrAlarmFirstInflate",
              "StrAlarmInflate", "StrAlarmFlow", "StrAlarmPressure", "StrAlarmNoPressure", "StrAlarmDistri",
              "StrAlarmCRCComp", "StrAlarmCRCSoft", "StrAlarmSector", "StrAlarmWire"})
            QVERIFY2(listed.contains(QString::fromLatin1(alarm)), alarm);
        // Only the first regulation key is required.
        QVERIFY(listed.contains(QStringLiteral("StrRegul0")));
    }

    void noLanguageHasKeysTheOthersLack()
    {
        // The French file is the reference for each window file.
        for (const QString& name : kFiles) {
            const TIniDocument french = languageFile(QStringLiteral("fr"), name);
            // The loop includes French itself; comparing French with French always holds.
            for (const QString& code : kCodes) {
                const TIniDocument other = languageFile(code, name);
                // The section lists are compared in order, so both the names and the order that
                // sections() returns must agree.
                QCOMPARE(other.sections(), french.sections());
                for (const QString& section : french.sections()) {
                    // Every key of the French file must also exist in the other language, whatever
                    // its value.
                    for (const QString& key : french.keys(section))
                        QVERIFY2(other.hasKey(section, key),
                                 qPrintable(QStringLiteral("%1/%2 [%3] %4").arg(code, name, section, key)));
                }
            }
        }
    }

    // Keys written literally in the program's sources: Translate("Str...") reads a
    // window's file, StrTranslate("Str...", ...) the shared misc.ini.
    void everyKeyInTheSourcesIsTranslated()
    {
        // Group 1 is the function name and group 2 the literal key. The key may be wrapped in
        // QStringLiteral, QLatin1String or QString, with or without a u prefix. \b keeps Translate
        // from matching inside StrTranslate, so StrTranslate(u"StrBar", x) counts as shared with
        // key StrBar. Keys built at run time, or not starting with Str, are not seen.
        const QRegularExpression call(QString::fromLatin1(
            R"re((\bStrTranslate|\bTranslate)\s*\(\s*(?:QStringLiteral|QLatin1String|QString)?\s*\(?\s*u?"(Str[A-Za-z0-9_]+)")re"));
        // Walks src and all its subfolders, looking only at .cpp and .h files.
        QDirIterator it(TestSupport::sourcePath(QStringLiteral("src")),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        int found = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // An unreadable source file fails the test instead of being skipped.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            auto matches = call.globalMatch(source);
            while (matches.hasNext()) {
                const auto match = matches.next();
                const bool shared = match.captured(1) == QLatin1String("StrTranslate");
                const QString key = match.captured(2);
                ++found;
                for (const QString& code : kCodes) {
                    bool present = false;
                    // Shared keys must be in misc.ini; window keys may be in any window file. Only
                    // the MESSAGE section is searched.
                    const QStringList files = shared ? QStringList{QStringLiteral("misc.ini")} : kFiles;
                    for (const QString& name : files)
                        present = present || !languageFile(code, name).value(QStringLiteral("MESSAGE"), key).isEmpty();
                    QVERIFY2(present, qPrintable(QStringLiteral("%1 (%2) has no text in %3").arg(key, path, code)));
                }
            }
        }
        // The count is only reported; finding no literal keys does not fail the test.
        qInfo("%d literal keys checked", found);
    }

    void everyNamedPictureExistsAndDraws()
    {
        int pictures = 0;
        for (const QString& code : kCodes) {
            for (const QString& name : kFiles) {
                const TIniDocument document = languageFile(code, name);
                // Each IMAGE value is a comma-separated list of file names relative to that
                // language's folder.
                for (const QString& key : document.keys(QStringLiteral("IMAGE"))) {
                    const QStringList names = document.value(QStringLiteral("IMAGE"), key).split(QLatin1Char(','));
                    // Keys starting with Im, case-sensitively, must list exactly five pictures;
                    // any other IMAGE key may list any number.
                    if (key.startsWith(QLatin1String("Im"), Qt::CaseSensitive)) // picture buttons
                        QVERIFY2(names.size() == 5, qPrintable(QStringLiteral("%1/%2 %3").arg(code, name, key)));
                    for (const QString& picture : names) {
                        // Names are trimmed, so a list written as a.svg, b.svg still resolves.
                        const QString path =
                            TestSupport::sourcePath(QStringLiteral("lang/%1/%2").arg(code, picture.trimmed()));
                        QVERIFY2(pictureDraws(path), qPrintable(path));
                        ++pictures;
                    }
                }
            }
        }
        // Guards against passing without any picture being checked, for example when no file has
        // an IMAGE section.
        QVERIFY(pictures > 0);
    }

    void compiledPicturesAreAvailable()
    {
        // Pictures compiled into the resources under :/state, looked up by name with .svg added.
        const QStringList state = {
            "imgBtnInactif", "imgBtnActif", "imgAouB",     "imgAetB",         "imgCellule1",
            "imgCellule2",   "imgCellule3", "imgCellule4", "imgSearch",       "imgEmpty",
            "Conforme",      "NonConforme", "Testing",     "SupportConforme", "SupportNonConforme",
            "loader",        "test1",       "test2",       "ModeTest"};
        // The count makes any name dropped from the list show up as a failure.
        QCOMPARE(state.size(), 19);
        for (const QString& name : state)
            QVERIFY2(QSvgRenderer(QStringLiteral(":/state/%1.svg").arg(name)).isValid(), qPrintable(name));
        // Frames 0 through 7 of the two animations, each its own resource.
        for (int frame = 0; frame < 8; ++frame) {
            QVERIFY(QSvgRenderer(QStringLiteral(":/state/Testing_%1.svg").arg(frame)).isValid());
            QVERIFY(QSvgRenderer(QStringLiteral(":/state/loader_%1.svg").arg(frame)).isValid());
        }
        // Pictures at the resource root or in its subfolders, named without the extension.
        for (const char* name : {"logo", "hand", "flags/fr", "flags/gb", "flags/de", "flags/es", "pages/welcome",
                                 "pages/monitoring_wait", "pages/historic"})
            QVERIFY2(QSvgRenderer(QStringLiteral(":/%1.svg").arg(QLatin1String(name))).isValid(), name);
    }
};

QTEST_MAIN(TstLanguageFiles)
#include "tst_languagefiles.moc"
