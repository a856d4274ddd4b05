/*
 * Checks the command-line text catalogue. initTestCase writes two INI catalogues, gb and fr, into
 * a temporary directory once, and each later test calls CliText::load before its lookups, because
 * the loaded catalogue and language are static state that carries from one slot to the next. The
 * tests cover the plural choice `{n:a|b}` under each language's rule, how format handles arguments
 * and malformed choices, tool texts under [CLI] with their escapes, and CliText::core, which
 * rebuilds core messages from [CORE] keys, including parts nested inside parts. missingCatalogue
 * runs last and loads from a directory that does not exist.
 */
#include "CliText.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

// The catalogue of brevion-cli: the plural rule of each language, the escapes
// that survive the trimmed lines of an INI file, and the core's texts found by
// their most specific key, parts inside parts translated too.
class TstCliText : public QObject
{
    Q_OBJECT
private:
    // Holds one subdirectory per language code, each holding a cli.ini, and lives as long as the
    // test object so that every slot can load from FDir.path().
    QTemporaryDir FDir;

    // Writes to <dir>/<code>/cli.ini, the layout that the load(FDir.path(), code) calls below read
    // from.
    void writeCatalogue(const QString& code, const QByteArray& text)
    {
        TestSupport::writeText(FDir.filePath(code + QStringLiteral("/cli.ini")), text);
    }

private slots:
    void initTestCase()
    {
        // Every later slot reads from this directory, so an invalid one would make all the lookups
        // fall back to their keys.
        QVERIFY(FDir.isValid());
        // The [CORE] keys are the core's French texts with %n placeholders, and "%1 : %2" is the
        // general form used to split an otherwise unknown message. Indented spells its outer
        // spaces, line end and tab as \s, \n and \t so they outlive the trimming of INI lines. The
        // line ends are CRLF.
        writeCatalogue(QStringLiteral("gb"), "[CLI]\r\n"
                                             "Saved=%1 {1:event|events} saved to %2\r\n"
                                             "Indented=\\s\\s--x  an option\\nnext\\tcell\\s\r\n"
                                             "[CORE]\r\n"
                                             "%1 : %2=%1: %2\r\n"
                                             "Erreur HTTP %1 : %2=HTTP error %1: %2\r\n"
                                             "Impossible de lire le fichier %1 : %2=Cannot read the file %1: %2\r\n"
                                             "No such file or directory=No such file or directory\r\n"
                                             "Fichier vide=Empty file\r\n"
                                             "%1 valeurs au lieu de %2=%1 {1:value|values} instead of %2\r\n");
        // The fr catalogue has neither the general "%1 : %2" key nor the HTTP key. Its read-file
        // key maps to itself, so only the system text nested inside that message changes.
        writeCatalogue(QStringLiteral("fr"), "[CLI]\r\n"
                                             "Saved=%1 {1:événement enregistré|événements enregistrés} dans %2\r\n"
                                             "[CORE]\r\n"
                                             "No such file or directory=Fichier ou dossier introuvable\r\n"
                                             "Impossible de lire le fichier %1 : %2=Impossible de lire le fichier %1 : "
                                             "%2\r\n");
    }

    void pluralRules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("count");
        QTest::addColumn<bool>("singular");
        // In French, 0, 1.5 and -1 take the singular and 2 does not, so every count below 2 is
        // singular. English, German and Spanish take the singular for exactly 1 only, so 0, 1.5
        // and 12 are plural.
        const struct
        {
            const char* language;
            double count;
            bool singular;
        } rows[] = {{"fr", 0, true},   {"fr", 1, true},  {"fr", 1.5, true}, {"fr", 2, false},  {"fr", -1, true},
                    {"gb", 0, false},  {"gb", 1, true},  {"gb", 2, false},  {"de", 0, false},  {"de", 1, true},
                    {"de", 12, false}, {"es", 0, false}, {"es", 1, true},   {"es", 1.5, false}};
        // Each row is named by its language and count, for example "fr 1.5".
        for (const auto& row : rows)
            QTest::addRow("%s %g", row.language, row.count)
                << QString::fromLatin1(row.language) << row.count << row.singular;
    }
    void pluralRules()
    {
        QFETCH(QString, language);
        QFETCH(double, count);
        QFETCH(bool, singular);
        // The rule itself is checked first, then the same rule choosing a branch through format.
        QCOMPARE(CliText::singular(count, language), singular);
        // With fr and 1.5 the choice gives "1.5 one", and with gb and 0 it gives "0 many". The
        // number text built here is also the argument that the choice reads.
        const QString text = CliText::format(QStringLiteral("%1 {1:one|many}"), {QString::number(count)}, language);
        QCOMPARE(text, QString::number(count) + (singular ? QStringLiteral(" one") : QStringLiteral(" many")));
    }

    void formatting()
    {
        // Arguments in any order, a plural by a later argument, a text that is no number takes the plural.
        QCOMPARE(CliText::format(QStringLiteral("%2 of %1 {1:frame|frames}"), {"1", "x"}, "gb"),
                 QStringLiteral("x of 1 frame"));
        // "abc" parses as no number, so the choice falls to its second branch.
        QCOMPARE(CliText::format(QStringLiteral("{1:one|many}"), {"abc"}, "gb"), QStringLiteral("many"));
        // An unfinished choice and a missing argument are kept as they are, not read past the end.
        QCOMPARE(CliText::format(QStringLiteral("{1:one"), {"1"}, "gb"), QStringLiteral("{1:one"));
        // An argument number beyond the list expands to nothing: "[%3]" with one argument gives
        // "[]".
        QCOMPARE(CliText::format(QStringLiteral("[%3]"), {"1"}, "gb"), QStringLiteral("[]"));
        // An argument that holds "%1" is not formatted again.
        QCOMPARE(CliText::format(QStringLiteral("%1 and %2"), {"%2", "b"}, "gb"), QStringLiteral("%2 and b"));
    }

    void toolTexts()
    {
        // Loading gb makes the [CLI] entries of the gb catalogue the ones looked up below.
        CliText::load(FDir.path(), QStringLiteral("gb"));
        // The first argument after the key feeds the choice {1:...}: 1 gives "event" and 0 gives
        // "events", since English takes the singular only for 1.
        QCOMPARE(T("Saved", 1, "a.csv"), QStringLiteral("1 event saved to a.csv"));
        QCOMPARE(T("Saved", 0, "a.csv"), QStringLiteral("0 events saved to a.csv"));
        // Spaces at either end and line ends survive the trimmed INI lines.
        QCOMPARE(T("Indented"), QStringLiteral("  --x  an option\nnext\tcell "));
        // A gap in the catalogue shows its key.
        QCOMPARE(T("Missing", 3), QStringLiteral("Missing 3"));
        // Loading fr replaces the gb entries. French takes the singular for 0, so 0 gives
        // "événement enregistré".
        CliText::load(FDir.path(), QStringLiteral("fr"));
        QCOMPARE(T("Saved", 0, "a.csv"), QStringLiteral("0 événement enregistré dans a.csv"));
        QCOMPARE(T("Saved", 2, "a.csv"), QStringLiteral("2 événements enregistrés dans a.csv"));
    }

    void coreTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("shown");
        // The French plural "valeurs" matches the key "%1 valeurs au lieu de %2" as written, and
        // the English choice then picks "value" for the count 1.
        QTest::newRow("plural fixed in the translation") << "gb"
                                                         << "1 valeurs au lieu de 10"
                                                         << "1 value instead of 10";
        // Both "Erreur HTTP %1 : %2" and the general "%1 : %2" could match. The expected text has
        // the English wording of the longer key, not a split at " : ".
        QTest::newRow("the most specific key wins") << "gb"
                                                    << "Erreur HTTP 500 : http://h/x"
                                                    << "HTTP error 500: http://h/x";
        // The first argument keeps its space, and the second argument, a system text, is itself
        // looked up and mapped.
        QTest::newRow("a reason inside a reason")
            << "gb"
            << "Impossible de lire le fichier /a b/c.csv : No such file or directory"
            << "Cannot read the file /a b/c.csv: No such file or directory";
        // No specific key covers the whole text, so it splits at the first " : ". "Fichier vide"
        // becomes "Empty file", and the remainder is matched again as an HTTP error.
        QTest::newRow("the general form splits at the first separator") << "gb"
                                                                        << "Fichier vide : Erreur HTTP 404 : http://h"
                                                                        << "Empty file: HTTP error 404: http://h";
        QTest::newRow("unknown text as it is") << "gb"
                                               << "Rien de connu"
                                               << "Rien de connu";
        // A trailing dot stops the "Fichier vide" key from matching, so a key that only covers the
        // start of the text is not enough.
        QTest::newRow("a key must match the whole text") << "gb"
                                                         << "Fichier vide."
                                                         << "Fichier vide.";
        // The outer key maps to itself in fr, while the nested system text gets its French
        // translation.
        QTest::newRow("French: the system text translated inside the core's")
            << "fr"
            << "Impossible de lire le fichier x : No such file or directory"
            << "Impossible de lire le fichier x : Fichier ou dossier introuvable";
        QTest::newRow("empty") << "fr"
                               << ""
                               << "";
    }
    void coreTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, core);
        QFETCH(QString, shown);
        // The rows switch between gb and fr, so each row loads its own language before the lookup.
        CliText::load(FDir.path(), language);
        QCOMPARE(CliText::core(core), shown);
    }

    void missingCatalogue()
    {
        // A directory that does not exist still sets the language. Core texts then pass through
        // unchanged, and a tool key is shown followed by its arguments, separated by spaces.
        CliText::load(FDir.filePath(QStringLiteral("nowhere")), QStringLiteral("de"));
        QCOMPARE(CliText::language(), QStringLiteral("de"));
        QCOMPARE(CliText::core(QStringLiteral("Erreur HTTP 500 : x")), QStringLiteral("Erreur HTTP 500 : x"));
        QCOMPARE(T("Saved", 1, "x"), QStringLiteral("Saved 1 x"));
    }
};

QTEST_GUILESS_MAIN(TstCliText)
#include "tst_clitext.moc"
