/*
 * Checks each code-to-text function against a table of codes, first with no message file loaded
 * and then after loading the fixture's misc.ini. textOperation turns an operation name into a
 * callable taking an int, so a single data-driven test covers both the enum-typed and the
 * int-typed functions. initTestCase points the built-in catalogue at a fixture, so only the
 * message file supplies texts. cleanup unloads the catalogue after every test function and row, so
 * a message file loaded by one row never reaches the next. builtInTextsFillTheGaps clears the
 * built-in path and then restores the fixture before it ends.
 */
#include "KelmorClass.h"
#include "MiscCatalog.h"
#include "TestSupport.h"

#include <QTest>

#include <functional>

namespace {

using TextOf = std::function<QString(int)>;

// Functions taking an enum are wrapped in lambdas that cast the int. Functions taking an int
// convert directly. An unknown name yields an empty function, which texts() rejects with QVERIFY
// before calling it.
TextOf textOperation(const QString& name)
{
    if (name == QLatin1String("AlarmStr"))
        return [](int code) { return AlarmStr(TAlarm(code)); };
    if (name == QLatin1String("ModeStr"))
        return [](int code) { return ModeStr(TMode(code)); };
    if (name == QLatin1String("EventTypeStr"))
        return [](int code) { return EventTypeStr(TEventType(code)); };
    if (name == QLatin1String("RegulationStr"))
        return RegulationStr;
    if (name == QLatin1String("AngleStr"))
        return AngleStr;
    if (name == QLatin1String("EventTypeString"))
        return EventTypeString;
    if (name == QLatin1String("EventAngleString"))
        return EventAngleString;
    if (name == QLatin1String("EventRegulationString"))
        return EventRegulationString;
    if (name == QLatin1String("EventRefString"))
        return EventRefString;
    if (name == QLatin1String("MastressLabelStr"))
        return MastressLabelStr;
    return {};
}

} // namespace

class TestKelmorTexts : public QObject
{
    Q_OBJECT

private slots:
    // The code-to-text tables against the fixture alone: no built-in texts beneath it.
    void initTestCase() { MiscCatalog::setBuiltIn(TestSupport::dataDir() + QStringLiteral("/no-built-in.ini")); }
    // An empty path selects the built-in texts again once all tests have run.
    void cleanupTestCase() { MiscCatalog::setBuiltIn(QString()); }
    void cleanup() { MiscCatalog::unload(); }

    // Each row: operation, code, text without a message file, text with the fixture's misc.ini.
    void texts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("untranslated");
        QTest::addColumn<QString>("translated");

        const auto row = [](const char* op, int code, const QString& plain, const QString& translated) {
            // Each row is named from the format, for example "AlarmStr(13)". The operation is
            // stored as a QString so that textOperation can select it.
            QTest::addRow("%s(%d)", op, code) << QString::fromLatin1(op) << code << plain << translated;
        };
        row("AlarmStr", 0, "", "No alarm");
        row("AlarmStr", 1, "", "Mattress link lost");
        row("AlarmStr", 13, "", "Pneumatic harness");
        row("AlarmStr", 12, "", "");
        // Codes 14 and 99 expect the code's own digits with or without the message file, while
        // code 13 and lower read the catalogue.
        row("AlarmStr", 14, "14", "14");
        row("AlarmStr", 99, "99", "99");
        row("ModeStr", 1, "", "Dynamic");
        row("ModeStr", 4, "", "Unknown mode");
        row("ModeStr", 2, "", ""); // only the MESSAGE section counts
        row("EventTypeStr", 8, "", "Mattress reference");
        row("RegulationStr", 2, "", "Firm");
        row("RegulationStr", 3, "", "");
        // AngleStr texts never change with the message file, and codes outside 0 to 3, negative
        // ones included, give "-".
        row("AngleStr", 0, "0-10°", "0-10°");
        row("AngleStr", 1, "10-40°", "10-40°");
        row("AngleStr", 2, "40-60°", "40-60°");
        row("AngleStr", 3, ">60°", ">60°");
        row("AngleStr", 4, "-", "-");
        row("AngleStr", -1, "-", "-");
        row("EventTypeString", 0, "", "Alarm");
        row("EventTypeString", 8, "", "Mattress reference");
        row("EventTypeString", 9, "", ""); // outside the table: the catalogue's text, empty by default
        row("EventTypeString", 255, "", "");
        // A negative code gives "-", whereas 9 and 255 go to the catalogue.
        row("EventTypeString", -1, "-", "-");
        row("EventAngleString", 3, ">60°", ">60°");
        row("EventAngleString", 7, "-", "-");
        row("EventRegulationString", 2, "", "Firm");
        // EventRefString has fixed texts that the message file can replace: code 13 changes, while
        // codes 4 and 8 stay as they are.
        row("EventRefString", 0, "Pas de support", "No mattress");
        row("EventRefString", 4, "VKLM6/CO/AUTO", "VKLM6/CO/AUTO");
        row("EventRefString", 5, "Interne", "Built-in");
        row("EventRefString", 8, "VKLM6 / MA / MAX-DV", "VKLM6 / MA / MAX-DV");
        row("EventRefString", 11, "interne", "Built-in"); // message names match without regard to case
        row("EventRefString", 13, "VKLM6 / MA / AUTO-80", "Automatic mattress 80");
        row("EventRefString", 14, "14", "14");
        row("EventRefString", -1, "-", "-");
        // MastressLabelStr ignores the message file, and codes with no label give their digits.
        row("MastressLabelStr", 0, "0", "0");
        row("MastressLabelStr", 1, "VKLM6/MA/AUTO", "VKLM6/MA/AUTO");
        row("MastressLabelStr", 5, "5", "5");
        row("MastressLabelStr", 8, "VKLM6/MA/MAX-DV", "VKLM6/MA/MAX-DV");
        row("MastressLabelStr", 11, "11", "11");
        row("MastressLabelStr", 13, "VKLM6/MA/AUTO-80", "VKLM6/MA/AUTO-80");
        row("MastressLabelStr", 14, "14", "14");
    }

    void texts()
    {
        QFETCH(QString, operation);
        QFETCH(int, code);
        QFETCH(QString, untranslated);
        QFETCH(QString, translated);
        const TextOf text = textOperation(operation);
        QVERIFY(text);
        QCOMPARE(text(code), untranslated);
        // The same callable is compared before and after loading, which shows that the text is
        // read from the catalogue at call time.
        MiscCatalog::load(TestSupport::sourcePath(QStringLiteral("tests/data/device/lang/gb/misc.ini")));
        QCOMPARE(text(code), translated);
    }

    // With the built-in French texts beneath: a text the message file lacks, or
    // no message file at all, is never empty.
    void builtInTextsFillTheGaps()
    {
        // From here on, the built-in French texts lie beneath the message file.
        MiscCatalog::setBuiltIn(QString());
        QCOMPARE(AlarmStr(TAlarm::Pneumatique), QStringLiteral("Défaut pneumatique"));
        QCOMPARE(ModeStr(TMode(2)), QStringLiteral("Statique"));
        MiscCatalog::load(TestSupport::sourcePath(QStringLiteral("tests/data/device/lang/gb/misc.ini")));
        QCOMPARE(ModeStr(TMode(1)), QStringLiteral("Dynamic"));
        // Mode 2 is absent from the fixture's MESSAGE section, so the built-in text shows through
        // while mode 1 comes from the file.
        QCOMPARE(ModeStr(TMode(2)), QStringLiteral("Statique"));
        QCOMPARE(EventTypeStr(TEventType(3)), QStringLiteral("Régulation"));
        // Puts the fixture back so the tests that follow see no built-in texts.
        MiscCatalog::setBuiltIn(TestSupport::dataDir() + QStringLiteral("/no-built-in.ini"));
    }

    // A missing message file reads as empty: defaults everywhere.
    void missingMessageFile()
    {
        // Loading a path that does not exist behaves like an empty file. AlarmStr then gives an
        // empty string, and EventRefString keeps its fixed text.
        MiscCatalog::load(TestSupport::dataDir() + QStringLiteral("/no-such-misc.ini"));
        QCOMPARE(AlarmStr(TAlarm::Pneumatique), QString());
        QCOMPARE(EventRefString(13), QStringLiteral("VKLM6 / MA / AUTO-80"));
    }
};

QTEST_GUILESS_MAIN(TestKelmorTexts)
#include "tst_kelmortexts.moc"
