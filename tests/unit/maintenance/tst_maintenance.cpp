/*
 * Checks the maintenance helpers that need only files and plain lists. One part builds the
 * parameter table a write sends and compares it with the values a pump would read back. Another
 * reports which line of a parameter CSV was refused and why. The last ranks update files in a
 * folder against the versions a pump reports. Each slot builds its input in memory or in a
 * temporary directory, calls one static Maintenance function and compares the result with
 * hand-worked values.
 */
#include "Maintenance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The shared maintenance steps that need no pump: what a write would send,
// where a refused file is wrong, and the versions beside the update folder.
class TstMaintenance : public QObject
{
    Q_OBJECT
private:
    // Created once with the test object, so every slot and data row writes into the same
    // directory, and rows that reuse a file name overwrite it.
    QTemporaryDir FDir;

    // Returns the full path of the written file, or an empty string if it could not be opened; the
    // file is closed when it leaves scope.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile file(FDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return file.fileName();
    }

private slots:
    // The pump keeps its own entries (1, 2, 4, 5 compressor; 1, 2 mattress) and
    // the checksum is recomputed over everything before it: a diff that ignored
    // this would show changes the write never makes, and a read-back would
    // report them as values that did not stick.
    void tableToWrite_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<QList<int>>("owned");
        QTest::newRow("compressor") << int(eCompresseur) << QList<int>{1, 2, 4, 5};
        QTest::newRow("mattress") << int(eSupport) << QList<int>{1, 2};
    }
    void tableToWrite()
    {
        QFETCH(int, nature);
        QFETCH(QList<int>, owned);
        const eNature n = eNature(nature);
        // The table covers every position up to and including the checksum, so its size is one
        // past the checksum position.
        const int size = TParamFile::checksumPosition(n) + 1;
        TParamFile file(n);
        QList<int> pump;
        // File defaults are 100+i and pump values 500+i, so each sent value shows where it came
        // from: compressor position 4 sends 504, position 3 sends 103.
        for (int i = 0; i < size; ++i) {
            TParam p;
            p.ParamName = QStringLiteral("P%1").arg(i);
            p.Address = i;
            p.Default = 100 + i;
            file.Params().append(p);
            pump.append(500 + i);
        }
        const QList<TParam> sent = Maintenance::tableToWrite(file, pump);
        QCOMPARE(Maintenance::pumpOwnedPositions(n), owned);
        // The checksum position is left out of this loop and checked on its own below.
        for (int i = 0; i < size - 1; ++i)
            QCOMPARE(sent.at(i).Default, owned.contains(i) ? 500 + i : 100 + i);
        // The checksum is computed over the first size-1 entries of the sent table, after the
        // pump's values have replaced the file's.
        QCOMPARE(sent.at(size - 1).Default, TParamFile::crc_Table(sent, 0, size - 1));

        // Rows: every position; the differences only where the values differ.
        QList<int> same = pump;
        // same is what the pump would read back after a faithful write: owned positions keep the
        // pump's 500+i, and every other position, checksum included, takes the sent value.
        for (int i = 0; i < size; ++i)
            if (!owned.contains(i))
                same[i] = sent.at(i).Default;
        // Position 7 is owned in neither list, so the one planted difference is 107 sent against
        // 108 read back; this relies on the checksum position lying past 7.
        same[7] += 1;
        const auto rows = Maintenance::compareTable(sent, same);
        // compareTable gives one row per position whether or not it differs; differences keeps
        // only the rows whose two values disagree.
        QCOMPARE(rows.size(), size);
        const auto changed = Maintenance::differences(rows);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).Position, 7);
        QCOMPARE(changed.at(0).Name, QStringLiteral("P7"));
        QCOMPARE(changed.at(0).PumpValue, 108);
        QCOMPARE(changed.at(0).FileValue, 107);
    }

    void refusedFileLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QByteArray head = "Nom;Adresse;Valeur\n";
        QByteArray body;
        for (int i = 0; i < 54; ++i)
            body += QStringLiteral("M%1;%2;0\n").arg(i).arg(i).toLatin1();
        QByteArray blank = head + "\n;;\n" + body;
        blank.replace("M2;2;0", "M2;2;-1");
        QTest::newRow("skipped lines counted") << blank + "M54;54;0\n"
                                               << "line 6: Le fichier n'est pas valide. (Paramètre)";
        QTest::newRow("four fields") << head + "M0;0;0;0\n" + body
                                     << "line 2: Le fichier n'est pas valide. (Paramètre)";
        QTest::newRow("checksum") << head + body + "M54;54;9\n"
                                  << "line 56: Le fichier n'est pas valide. (CRC)";
        // Empty content stands for no file at all: the slot then passes a path it never writes.
        QTest::newRow("missing") << QByteArray() << "Le fichier n'existe pas.";
    }
    void refusedFileLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString name = content.isEmpty() ? FDir.filePath(QStringLiteral("absent.csv"))
                                               : write(QStringLiteral("refused.csv"), content);
        TParamFile file(eSupport);
        QString why;
        // On refusal loadParamFile returns false and puts the message into why, prefixed with the
        // file line where one applies.
        QVERIFY(!Maintenance::loadParamFile(file, name, why));
        QCOMPARE(why, error);
    }

    void versionStates_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("pumpSoftware");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("file");
        QTest::newRow("same") << QStringList{"KELMOR6_V1.9.enc"} << "1.9" << int(Maintenance::TVersionState::UpToDate)
                              << "KELMOR6_V1.9.enc";
        // Version parts compare as numbers: 10 is above 9, so V1.10 is chosen over V1.9 even
        // though it sorts lower as text.
        QTest::newRow("1.10 newer than 1.9") << QStringList{"KELMOR6_V1.9.enc", "KELMOR6_V1.10.enc"} << "1.9"
                                             << int(Maintenance::TVersionState::NewerAvailable) << "KELMOR6_V1.10.enc";
        // A pump already ahead of every file still counts as up to date, and the row still names
        // the file that was found.
        QTest::newRow("pump ahead") << QStringList{"KELMOR6_V1.10.enc"} << "2"
                                    << int(Maintenance::TVersionState::UpToDate) << "KELMOR6_V1.10.enc";
        QTest::newRow("no file") << QStringList{} << "2" << int(Maintenance::TVersionState::NoFile) << "";
        // An unreadable pump version gives Unknown, yet the file is still reported.
        QTest::newRow("pump unreadable") << QStringList{"KELMOR6_V1.0.enc"} << "x"
                                         << int(Maintenance::TVersionState::Unknown) << "KELMOR6_V1.0.enc";
    }
    void versionStates()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, pumpSoftware);
        QFETCH(int, state);
        QFETCH(QString, file);
        // Each row gets a fresh directory, so files from one row never count in another.
        QTemporaryDir folder;
        for (const QString& f : files) {
            QFile touch(folder.filePath(f));
            // Empty files are enough, since only the names are compared.
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        Maintenance::TPumpVersions pump;
        pump.Software = pumpSoftware;
        pump.Compressor = QStringLiteral("168");
        pump.Mattress = QStringLiteral("226");
        // Three rows come back. The first is software, and the third is NoFile in every data row,
        // because no created file starts with the given prefix.
        const auto rows = Maintenance::compareVersions(pump, folder.path(), {QStringLiteral("VKLM6_MA_MAX_V")});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).Kind, QStringLiteral("software"));
        QCOMPARE(int(rows.at(0).State), state);
        QCOMPARE(rows.at(0).File, file);
        QCOMPARE(int(rows.at(2).State), int(Maintenance::TVersionState::NoFile));
    }
};

QTEST_GUILESS_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
