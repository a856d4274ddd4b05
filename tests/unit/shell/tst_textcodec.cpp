/*
 * Unit tests for TextCodec. They check that every byte value survives a round trip through
 * fromAnsi and toAnsi, and that toAnsi gives the expected Windows-1252 bytes, with '?' for
 * characters the code page lacks. They also check that splitLines accepts CR LF, LF and lone CR
 * endings, and that ansiLines ends every line with CR LF.
 */
#include "TextCodec.h"

#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = TextCodec::fromAnsi(all);
        // One character per byte: no byte is dropped or merged, so the decoded text keeps all 256.
        QCOMPARE(text.size(), 256);
        QCOMPARE(TextCodec::toAnsi(text), all);
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Test-KELMOR;1" << QByteArray("Test-KELMOR;1");
        QTest::newRow("latin") << "Réglage ü" << QByteArray("R\xE9glage \xFC");
        QTest::newRow("euro and quotes") << "€ “x” œ" << QByteArray("\x80 \x93x\x94 \x9C");
        QTest::newRow("not in the code page") << "Ł中" << QByteArray("??");
    }
    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextCodec::toAnsi(text), bytes);
        // The reverse check is skipped for rows holding '?', because the original characters
        // behind it are lost and cannot come back from the bytes.
        if (!bytes.contains('?'))
            QCOMPARE(TextCodec::fromAnsi(bytes), text);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lf and no final end") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("lone cr") << "a\rb\r" << QStringList{"a", "b"};
        // An empty line between two endings is kept as an empty string rather than being merged
        // away.
        QTest::newRow("empty line kept") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
        // Empty input yields no lines at all, not a single empty line.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextCodec::splitLines(text), lines);
        QCOMPARE(TextCodec::ansiLines({"x", "y"}), QByteArray("x\r\ny\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
