/*
 * Unit tests of the INI document type and of the message catalogue that StrTranslate reads
 * through. The parsing tests feed text to parse and check section and key lookup, order, removal
 * and a round trip through toText. The decoding test turns raw bytes into text. The two catalogue
 * tests drive shared static state through setBuiltIn, load and unload. The first test ends by
 * calling setBuiltIn with an empty name, and the second test relies on that call to get the
 * compiled-in texts back.
 */
#include "IniDocument.h"
#include "MiscCatalog.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void parsesTrimsAndDropsComments()
    {
        TIniDocument ini;
        // The input mixes CRLF and LF line ends and pads the header and key with blanks. Its value
        // holds a second '=', so the line is split at the first '=': " Key = a = b " gives key
        // "Key" and, once trimmed, value "a = b".
        ini.parse(QStringLiteral("  [General]  \r\n; a comment\r\n Key = a = b \r\nEmpty=\r\n[second]\nx=1\n"));
        QCOMPARE(ini.sections(), (QStringList{"General", "second"}));
        // Section and key lookups ignore letter case.
        QCOMPARE(ini.value("GENERAL", "key"), QStringLiteral("a = b"));
        // A key present with an empty value returns the empty string. Only a missing key returns
        // the caller's default.
        QCOMPARE(ini.value("general", "EMPTY", "d"), QString());
        QCOMPARE(ini.value("general", "missing", "d"), QStringLiteral("d"));
        // Comments are dropped on parse, so toText never writes them back.
        QVERIFY(!ini.toText().contains(u';'));
    }

    void keepsOrderAndAppendsNewEntries()
    {
        TIniDocument ini;
        // Section [a] has no keys but still counts as a section, in second place.
        ini.parse(QStringLiteral("[b]\nz=1\na=2\n[a]\n"));
        // "B" matches the existing section "b", so the new key is appended after z and a rather
        // than starting a new section.
        ini.setValue("B", "new", "3");
        // An unknown section is created and placed after all existing ones.
        ini.setValue("c", "k", "v");
        // Setting an existing key in another case changes only its value and keeps the stored
        // spelling "z" and its place.
        ini.setValue("b", "Z", "9");
        QCOMPARE(ini.sections(), (QStringList{"b", "a", "c"}));
        QCOMPARE(ini.keys("b"), (QStringList{"z", "a", "new"}));
        QCOMPARE(ini.value("b", "z"), QStringLiteral("9"));
        TIniDocument again;
        // Parsing the written text and writing it again must give the same text, so the output of
        // toText is stable under parse.
        again.parse(ini.toText());
        QCOMPARE(again.toText(), ini.toText());
    }

    // A key given twice keeps its first spelling and place and its last value;
    // after a removal, the keys behind it are still found in any letter case.
    void repeatedAndRemovedKeys()
    {
        TIniDocument ini;
        ini.parse(QStringLiteral("[s]\nOne=1\nTwo=2\n\u00c9t\u00e9=e\nthree=3\none=first again\nTWO=2b\n"));
        QCOMPARE(ini.keys("s"), (QStringList{"One", "Two", QStringLiteral("\u00c9t\u00e9"), "three"}));
        QCOMPARE(ini.value("S", "ONE"), QStringLiteral("first again"));
        // Case folding also covers non-ASCII letters: é and É match each other.
        QCOMPARE(ini.value("s", QStringLiteral("\u00e9T\u00c9")), QStringLiteral("e"));
        QVERIFY(ini.removeKey("S", "one"));
        // The key is already gone, so the second removal returns false.
        QVERIFY(!ini.removeKey("s", "one"));
        QVERIFY(!ini.hasKey("s", "One"));
        QCOMPARE(ini.value("s", "two"), QStringLiteral("2b"));
        QCOMPARE(ini.value("s", "Three"), QStringLiteral("3"));
        QCOMPARE(ini.value("s", QStringLiteral("\u00c9T\u00c9")), QStringLiteral("e"));
        // A removed key that is set again is appended at the end, not put back in its former
        // place.
        ini.setValue("s", "one", "back");
        ini.setValue("s", "THREE", "3b");
        QCOMPARE(ini.keys("s"), (QStringList{"Two", QStringLiteral("\u00c9t\u00e9"), "three", "one"}));
        QCOMPARE(ini.value("s", "ONE"), QStringLiteral("back"));
        QCOMPARE(ini.value("s", "three"), QStringLiteral("3b"));
        // Removing from an unknown section returns false.
        QVERIFY(!ini.removeKey("missing", "two"));
    }

    void decodesUtf8AndAnsi()
    {
        // The first input starts with a UTF-8 byte-order mark, which is dropped, and the second is
        // UTF-8 without one. The third is not valid UTF-8 and is read one byte per character, so
        // byte E9 becomes é.
        QCOMPARE(TIniDocument::decode("\xEF\xBB\xBFv=\xC3\xA9"), QStringLiteral("v=\u00e9"));
        QCOMPARE(TIniDocument::decode("v=\xC3\xA9"), QStringLiteral("v=\u00e9"));
        QCOMPARE(TIniDocument::decode("v=\xE9t\xE9"), QStringLiteral("v=\u00e9t\u00e9"));
    }

    // The shared document alone (no built-in texts beneath it).
    void strTranslateAnswersDefaultUntilLoaded()
    {
        // The built-in texts are pointed at a file the test never creates, so only the loaded
        // document can answer.
        MiscCatalog::setBuiltIn(QDir(TestSupport::dataDir()).filePath("no-built-in.ini"));
        MiscCatalog::unload();
        QCOMPARE(StrTranslate("StrMode1", "dflt"), QStringLiteral("dflt"));

        const QString file = QDir(TestSupport::dataDir()).filePath("misc.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The section and key are spelt in other cases than the lookups use, and StrEmpty's empty
        // value must come back empty rather than as the default.
        out.write("[Message]\r\nstrmode1=Dynamique\r\nStrEmpty=\r\n");
        out.close();
        MiscCatalog::load(file);
        QCOMPARE(StrTranslate("StrMode1", "dflt"), QStringLiteral("Dynamique"));
        QCOMPARE(StrTranslate("StrEmpty", "dflt"), QString());
        QCOMPARE(StrTranslate("StrMode2", "dflt"), QStringLiteral("dflt"));

        // Loading a missing file still counts as loaded but holds no texts.
        MiscCatalog::load(QDir(TestSupport::dataDir()).filePath("missing.ini"));
        QVERIFY(MiscCatalog::isLoaded());
        QCOMPARE(StrTranslate("StrMode1", "dflt"), QStringLiteral("dflt"));
        // Restores the built-in texts, which the next test expects after unload.
        MiscCatalog::setBuiltIn(QString());
    }

    // Beneath the shared document, the French texts compiled into the program:
    // a missing or partial file gives them key by key, the caller's default last.
    void strTranslateFallsBackToTheBuiltInTexts()
    {
        MiscCatalog::unload();
        // With nothing loaded, the built-in texts answer known keys.
        QCOMPARE(StrTranslate("StrMode1", "dflt"), QStringLiteral("Dynamique"));
        QCOMPARE(StrTranslate("StrNoSuchText", "dflt"), QStringLiteral("dflt"));

        const QString file = QDir(TestSupport::dataDir()).filePath("partial-misc.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[MESSAGE]\r\nStrMode1=Dynamic\r\n");
        out.close();
        MiscCatalog::load(file);
        // The file overrides StrMode1 while StrMode2, absent from it, still comes from the
        // built-in texts.
        QCOMPARE(StrTranslate("StrMode1", "dflt"), QStringLiteral("Dynamic"));
        QCOMPARE(StrTranslate("StrMode2", "dflt"), QStringLiteral("Statique"));
        QCOMPARE(StrTranslate("StrNoSuchText", "dflt"), QStringLiteral("dflt"));

        MiscCatalog::load(QDir(TestSupport::dataDir()).filePath("missing.ini"));
        // After a missing file is loaded, the built-in texts still answer.
        QCOMPARE(StrTranslate("StrAlarmNone", "dflt"), QStringLiteral("Aucune"));
        MiscCatalog::unload();
    }
};

QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
