/*
 * Checks how a parameter file of CSV lines is parsed and checked. validLines builds a file whose
 * checksum entry matches its values, and each data row changes single lines of it. messageOf turns
 * the TParamFileError thrown by the parser into the text a test compares, or returns an empty
 * string when parsing succeeds. Compressor files hold 101 entries and mattress (eSupport) files
 * hold 55, and each test parses into a fresh TParamFile of one nature. The header line comes
 * first, so entry i sits at lines[i + 1], which the indices below rely on.
 */
#include "Crc8.h"
#include "ParamFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A valid file of `count` entries whose checksum entry (the last) is right.
QStringList validLines(eNature nature, int count, const QString& end = QString())
{
    // Values are (i * 37 + 11) % 700, so they vary and stay below 700: entry 0 holds 11, entry 2
    // holds 85, entry 3 holds 122 and entry 49 holds 424.
    QList<TParam> params;
    for (int i = 0; i < count; ++i) {
        TParam p;
        p.ParamName = QStringLiteral("P%1").arg(i);
        p.Address = i;
        p.Default = (i * 37 + 11) % 700;
        params.append(p);
    }
    // The checksum entry's value is worked out from the entries between fileChecksumStart and that
    // entry. Every value in that range must stay as written for the file to pass.
    const int position = TParamFile::checksumPosition(nature);
    params[position].Default = TParamFile::crc_Table(params, TParamFile::fileChecksumStart(nature), position);
    // The header is not taken as an entry: "Adresse" is no integer, yet valid files parse to
    // exactly count entries.
    QStringList lines{QStringLiteral("Nom;Adresse;Valeur")};
    for (const TParam& p : params)
        lines.append(QStringLiteral("%1;%2;%3").arg(p.ParamName).arg(p.Address).arg(p.Default) + end);
    return lines;
}

QString messageOf(TParamFile& file, const QStringList& lines)
{
    try {
        file.ParseParamFile(lines);
    } catch (const TParamFileError& error) {
        return error.message();
    }
    return QString();
}

// These are the messages for a checksum that does not match and for a malformed entry line; the
// exact text, CR LF included, is compared.
const QString kCrc = QStringLiteral("Le fichier n'est pas valide.\r\n(CRC)");
const QString kParam = QStringLiteral("Le fichier n'est pas valide.\r\n(Paramètre)");

} // namespace

// One slot per behaviour: crc_Table arithmetic, files that parse, refused files with their
// messages, entries kept after a failure, RecalcCRC and loading from disk.
class TstParamFile : public QObject
{
    Q_OBJECT
private slots:
    // Each value enters the CRC-8/Maxim as two bytes, low byte first, so 300 and 5 give 2C 01 05
    // 00. An empty range (1 to 1) gives 0, and an end of 3 on a three-entry list gives -1.
    void crcOfValues()
    {
        QList<TParam> list(3);
        list[0].Default = 300;
        list[1].Default = 5;
        QCOMPARE(TParamFile::crc_Table(list, 0, 2), 0x36);
        QCOMPARE(TParamFile::crc_Table(list, 1, 1), 0);
        QCOMPARE(TParamFile::crc_Table(list, 0, 3), -1);
        // The listed bytes pin down what these two values are fed as.
        list[0].Default = 65535;
        list[1].Default = -2;
        const uint8_t bytes[] = {0xFF, 0xFF, 0xFE, 0x00};
        QCOMPARE(TParamFile::crc_Table(list, 0, 2), int(Crc8::maxim(bytes, 4)));
    }

    void validFiles_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("entries");
        QTest::newRow("compressor") << int(eCompresseur) << validLines(eCompresseur, 101) << 101;
        QTest::newRow("mattress") << int(eSupport) << validLines(eSupport, 55) << 55;
        QTest::newRow("trailing separator") << int(eSupport) << validLines(eSupport, 55, ";") << 55;
        // Inserted lines shift the rest down. An empty line, a line with a blank name and a line
        // with no separator are all skipped, so the count stays 55.
        QStringList blanks = validLines(eSupport, 55);
        blanks.insert(3, QString());
        blanks.insert(10, QStringLiteral(" ;1;2"));
        blanks.insert(12, QStringLiteral("comment only"));
        QTest::newRow("skipped lines") << int(eSupport) << blanks << 55;
        // Entry 2 sits at lines[3], and its value changes from 85 to 4242.
        QStringList head = validLines(eCompresseur, 101);
        head[3] = QStringLiteral("P2;2;4242"); // position 2: outside the file checksum
        QTest::newRow("head outside checksum") << int(eCompresseur) << head << 101;
    }
    void validFiles()
    {
        QFETCH(int, nature);
        QFETCH(QStringList, lines);
        QFETCH(int, entries);
        TParamFile file(static_cast<eNature>(nature));
        QCOMPARE(messageOf(file, lines), QString());
        QCOMPARE(file.Params().size(), entries);
    }

    void invalidFiles_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QStringList changed = validLines(eCompresseur, 101);
        // lines[50] is entry 49; its value 424 becomes 1 inside the checksum's range, so the
        // stored checksum no longer matches.
        changed[50] = QStringLiteral("P49;49;1");
        QTest::newRow("value in checksum range") << int(eCompresseur) << changed << kCrc;
        QStringList mattress = validLines(eSupport, 55);
        // Entry 3 changes from 122 to 1, and the mattress checksum range covers it.
        mattress[4] = QStringLiteral("P3;3;1");
        QTest::newRow("mattress position 3") << int(eSupport) << mattress << kCrc;
        // A value followed by ";;" is refused, though a single trailing ";" is accepted.
        QTest::newRow("double separator") << int(eSupport) << validLines(eSupport, 55, ";;") << kParam;
        QStringList four = validLines(eSupport, 55);
        // An entry needs exactly three fields. A line with no separator at all is skipped, but one
        // with four or two fields is refused.
        four[7] = QStringLiteral("a;1;2;3");
        QTest::newRow("four fields") << int(eSupport) << four << kParam;
        QStringList two = validLines(eSupport, 55);
        two[7] = QStringLiteral("a;1");
        QTest::newRow("two fields") << int(eSupport) << two << kParam;
        QStringList text = validLines(eSupport, 55);
        text[7] = QStringLiteral("a;x1;2");
        QTest::newRow("not an integer") << int(eSupport) << text << kParam;
        QStringList minus = validLines(eSupport, 55);
        minus[7] = QStringLiteral("a;1;-1");
        QTest::newRow("minus one") << int(eSupport) << minus << kParam;
        // A 55-entry mattress file read as a compressor file is refused by its count once all of
        // it is read.
        QTest::newRow("too few compressor")
            << int(eCompresseur) << validLines(eSupport, 55)
            << QStringLiteral("Le fichier n'est pas valide.\r\n(55 paramètres, 101 attendus)");
        // Past the table's length: refused at the first entry too many, however
        // long the file, before anything would be read from the pump.
        QStringList longer = validLines(eSupport, 55);
        // Entry 55 is the 56th, and the message names the limit, not the count.
        longer.append(QStringLiteral("P55;55;0"));
        QTest::newRow("one entry too many")
            << int(eSupport) << longer << QStringLiteral("Le fichier n'est pas valide.\r\n(plus de 55 paramètres)");
        QStringList huge = validLines(eCompresseur, 101);
        for (int i = 0; i < 1000000; ++i)
            huge.append(QStringLiteral("X;%1;1").arg(i % 500));
        QTest::newRow("a million lines") << int(eCompresseur) << huge
                                         << QStringLiteral("Le fichier n'est pas valide.\r\n(plus de 101 paramètres)");
        QTest::newRow("compressor file as mattress")
            << int(eSupport) << validLines(eCompresseur, 101)
            << QStringLiteral("Le fichier n'est pas valide.\r\n(plus de 55 paramètres)");
        // With no lines at all, not even the header, the count refusal reports 0.
        QTest::newRow("empty") << int(eSupport) << QStringList()
                               << QStringLiteral("Le fichier n'est pas valide.\r\n(0 paramètres, 55 attendus)");
    }
    void invalidFiles()
    {
        QFETCH(int, nature);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TParamFile file(static_cast<eNature>(nature));
        QCOMPARE(messageOf(file, lines), message);
    }

    void entriesBeforeBadLineStay()
    {
        QStringList lines = validLines(eSupport, 55);
        // lines[5] (entry 4) has no separator and is skipped. lines[6] has an empty address and
        // stops the parse, so entries 0 to 3 stay: 4 in all.
        lines[5] = QStringLiteral("bad");
        lines[6] = QStringLiteral("a;;2");
        TParamFile file(eSupport);
        QCOMPARE(messageOf(file, lines), kParam);
        QCOMPARE(file.Params().size(), 4);
    }

    void recalcCoversEveryEntryBefore()
    {
        TParamFile file(eCompresseur);
        QCOMPARE(messageOf(file, validLines(eCompresseur, 101)), QString());
        // RecalcCRC stores in entry 100 the CRC-8/Maxim of entries 0 to 99, two bytes each with
        // the low byte first, starting at entry 0 whatever range the file's own checksum covers.
        file.RecalcCRC();
        QByteArray bytes;
        for (int i = 0; i < 100; ++i) {
            bytes.append(char(file.Params()[i].Default & 0xFF));
            bytes.append(char((file.Params()[i].Default >> 8) & 0xFF));
        }
        QCOMPARE(file.Params()[100].Default,
                 int(Crc8::maxim(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))));
    }

    void loadFromDisk()
    {
        QTemporaryDir dir;
        TParamFile file(eSupport);
        // A missing file is reported by a thrown error, not by a return value.
        try {
            file.setFileName(dir.filePath(QStringLiteral("missing.csv")));
            QFAIL("a missing file loads");
        } catch (const TParamFileError& error) {
            QCOMPARE(error.message(), QStringLiteral("Le fichier n'existe pas."));
        }
        // UTF-8 with a byte-order mark, CR LF lines.
        const QString path = dir.filePath(QStringLiteral("support.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QStringList lines = validLines(eSupport, 55);
        // lines[1] is entry 0. Reading back the é shows the file is decoded as UTF-8, and the
        // byte-order mark and CR LF endings do not stop it parsing.
        lines[1].replace(QStringLiteral("P0"), QStringLiteral("Pression é"));
        out.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        out.close();
        file.setFileName(path);
        QCOMPARE(file.FileName(), path);
        QCOMPARE(file.Params().first().ParamName, QStringLiteral("Pression é"));
    }
};

QTEST_GUILESS_MAIN(TstParamFile)
#include "tst_paramfile.moc"
