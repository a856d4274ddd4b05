/*
 * Tests for TKelmorReport and its file helpers, run against the real data folders. initTestCase
 * creates the settings once and sets the default name that the report file names carry. Before
 * every test function and every data row, init empties the data folder, so lookups see only that
 * test's files. The tests cover: writing a queued report and reading it back; reducing hostile
 * paths in a queued file to bare names; picking the newest history and test files; the field
 * checks and their French messages; and keeping the last client in the settings.
 */
#include "KelmorReport.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The file is reopened after writing because setFileTime needs an open file. ReadWrite is used
// because WriteOnly would truncate the content just written.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Removing the folder recursively leaves no file from an earlier test or row for the newest-file
// lookups or the checks to find.
void clearData()
{
    QDir(GetDataAppDataDirectory()).removeRecursively();
}

} // namespace

class TestKelmorReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateKelmorSettings();
        // The "KELMOR-12345" serial in the file names below only counts because of this default
        // name: newestFiles shows that a newer file for another serial is passed over.
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-12345"));
    }
    void init() { clearData(); }

    // Each field is one line: blanks at both ends survive, paths become bare names
    // inside the data folder, and the fields the file does not hold stay.
    void queuedFileRoundTrip()
    {
        TKelmorReport out;
        out.KelmorRef = QStringLiteral("  KLM 6  ");
        out.KelmorSN = QStringLiteral("12345");
        out.MastressRef = QStringLiteral("MAX");
        out.MastressSN = QStringLiteral(" 777");
        out.TestFilename = QStringLiteral("/somewhere/Test-KELMOR-12345-2026121-1.csv");
        out.TestId = 12;
        out.HistoricFilename = QStringLiteral("History-KELMOR-12345-2026121-2.csv");
        out.HistoricId = -1;
        // The braced values follow the field order of InfosClient, as the checks below read them:
        // Name, then CP third, Country fifth and Phone last.
        out.InfosClient = {QStringLiteral(" Clinique é "), QStringLiteral("1 rue A"), QString(),
                           QStringLiteral("Lyon"),         QStringLiteral("FR"),      QStringLiteral("a@b.fr"),
                           QStringLiteral("01\n02")};
        out.UserId = QStringLiteral("-1");
        out.UserName = QStringLiteral("demo");
        // The saved file sits in the waiting folder and its name is only digits, as the next two
        // checks require.
        const QString file = out.SaveDataReport();
        QVERIFY(QFileInfo(file).fileName().contains(QRegularExpression(QStringLiteral("^[0-9]+$"))));
        QCOMPARE(file.section(u'/', 0, -2) + u'/', GetDataWaitAppDataDirectory());
        const QByteArray raw = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // There are 16 CRLF-ended lines: four device fields, the test name and id, the historic
        // name and id, six client fields (Country is not one of them), then the user id and name.
        QCOMPARE(raw.count("\r\n"), 16);

        // The values set here before reading are for fields the file does not hold; reading must
        // leave them as they are.
        TKelmorReport in;
        in.ErrorDescription = QStringLiteral("kept");
        in.InfosClient.Country = QStringLiteral("BE");
        in.ReportDownloadUrl = QStringLiteral("http://kept");
        QVERIFY(in.ReadFromFile(file));
        QCOMPARE(in.KelmorRef, out.KelmorRef);
        QCOMPARE(in.MastressSN, out.MastressSN);
        // Only the directory part is dropped. The leading and trailing blanks of KelmorRef and
        // MastressSN come back unchanged.
        QCOMPARE(in.TestFilename, QStringLiteral("Test-KELMOR-12345-2026121-1.csv"));
        QCOMPARE(in.TestId, 12);
        QCOMPARE(in.HistoricFilename, out.HistoricFilename);
        QCOMPARE(in.HistoricId, -1);
        QCOMPARE(in.InfosClient.Name, out.InfosClient.Name);
        QCOMPARE(in.InfosClient.CP, QString());
        // The newline inside Phone comes back as a space, which keeps every field on its own line.
        QCOMPARE(in.InfosClient.Phone, QStringLiteral("01 02"));
        QCOMPARE(in.UserId, QStringLiteral("-1"));
        QCOMPARE(in.UserName, QStringLiteral("demo"));
        QCOMPARE(in.ErrorDescription, QStringLiteral("kept"));
        QCOMPARE(in.InfosClient.Country, QStringLiteral("BE"));
        QCOMPARE(in.ReportDownloadUrl, QStringLiteral("http://kept"));
    }

    // The queued file keeps the 16-line layout but puts relative paths, in both slash styles, in
    // the two filename fields.
    void hostileQueuedFile()
    {
        const QString file = GetDataWaitAppDataDirectory() + QStringLiteral("1");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("r\r\ns\r\nm\r\nn\r\n..\\..\\Windows\\win.ini\r\n1\r\n../../../etc/passwd\r\n2\r\n"
                "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n3\r\nu\r\n");
        f.close();
        TKelmorReport r;
        QVERIFY(r.ReadFromFile(file));
        // Each path is cut down to what follows its last slash or backslash, so the ".." parts are
        // gone.
        QCOMPARE(r.TestFilename, QStringLiteral("win.ini"));
        QCOMPARE(r.HistoricFilename, QStringLiteral("passwd"));
        // A name made only of a drive prefix and dots reduces to nothing.
        QCOMPARE(BareFileName(QStringLiteral("C:..")), QString());

        // With three lines instead of 16, reading fails and the report keeps the value it had
        // before.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("only\r\nthree\r\nlines\r\n");
        f.close();
        TKelmorReport unchanged;
        unchanged.KelmorRef = QStringLiteral("before");
        QVERIFY(!unchanged.ReadFromFile(file));
        QCOMPARE(unchanged.KelmorRef, QStringLiteral("before"));
    }

    // The history file "…2026122-1" was modified a minute after "…2026121-1" and wins; the 99999
    // file, modified later still, is skipped because its name does not carry the default serial.
    void newestFiles()
    {
        const QString data = GetDataAppDataDirectory();
        const QDateTime t0 = QDateTime::currentDateTime().addDays(-2);
        writeFile(data + QStringLiteral("History-KELMOR-12345-2026121-1.csv"), "a", t0);
        writeFile(data + QStringLiteral("History-KELMOR-12345-2026122-1.csv"), "b", t0.addSecs(60));
        writeFile(data + QStringLiteral("History-KELMOR-99999-2026123-1.csv"), "c", t0.addSecs(120));
        writeFile(data + QStringLiteral("Test-KELMOR-12345-2026121-1.csv"), "t", t0);
        QCOMPARE(existRecentHistoricFile(), QStringLiteral("History-KELMOR-12345-2026122-1.csv"));
        QCOMPARE(existRecentTestFile(), QStringLiteral("Test-KELMOR-12345-2026121-1.csv"));
        clearData();
        QCOMPARE(existRecentHistoricFile(), QString());

        TKelmorReport report;
        QString label;
        report.OnHistoricLabel = [&](const QString& text) { label = text; };
        // An empty historic name is shown through the OnHistoricLabel callback as "Aucun fichier".
        report.SetHistoricFilename(QString());
        QCOMPARE(label, QStringLiteral("Aucun fichier"));
    }

    // The texts are the French ones built into the program when no language file is loaded.
    void checks_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("test");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("error");
        // Each row breaks one condition. An empty error means the checks pass and leave
        // ErrorDescription empty. The "blank place" and "no mail" rows show that values made only
        // of spaces count as missing.
        QTest::newRow("complete") << true << true << "Lieu"
                                  << "Rue"
                                  << "01"
                                  << "m@x" << QString();
        QTest::newRow("no history")
            << false << true << "Lieu"
            << "Rue"
            << "01"
            << "m@x"
            << "Aucun historique n'est disponible pour ce compresseur : téléchargez l'historique avant de "
               "demander le rapport.";
        QTest::newRow("no test")
            << true << false << "Lieu"
            << "Rue"
            << "01"
            << "m@x"
            << "Aucun test n'est disponible pour ce compresseur : faites le test avant de demander le "
               "rapport.";
        QTest::newRow("blank place") << true << true << "  "
                                     << "Rue"
                                     << "01"
                                     << "m@x"
                                     << "Veuillez saisir le lieu de l'intervention.";
        QTest::newRow("no address") << true << true << "Lieu"
                                    << ""
                                    << "01"
                                    << "m@x"
                                    << "Veuillez saisir l'adresse.";
        QTest::newRow("no phone") << true << true << "Lieu"
                                  << "Rue"
                                  << ""
                                  << "m@x"
                                  << "Veuillez saisir le numéro de téléphone.";
        QTest::newRow("no mail") << true << true << "Lieu"
                                 << "Rue"
                                 << "01"
                                 << " "
                                 << "Veuillez saisir l'adresse e-mail.";
    }
    void checks()
    {
        QFETCH(bool, history);
        QFETCH(bool, test);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QString, mail);
        QFETCH(QString, error);
        const QString data = GetDataAppDataDirectory();
        if (history)
            writeFile(data + QStringLiteral("History-KELMOR-12345-1-1.csv"), "h", QDateTime::currentDateTime());
        if (test)
            writeFile(data + QStringLiteral("Test-KELMOR-12345-1-1.csv"), "t", QDateTime::currentDateTime());
        TKelmorReport r;
        r.HistoricFilename = QStringLiteral("History-KELMOR-12345-1-1.csv");
        // The test file is given with an old Windows path, yet the "complete" row passes: the
        // check looks the file up by its bare name in the data folder.
        r.TestFilename = QStringLiteral("C:\\old\\path\\Test-KELMOR-12345-1-1.csv");
        r.InfosClient.Name = name;
        r.InfosClient.Address2 = address;
        r.InfosClient.Phone = phone;
        r.InfosClient.Mail = mail;
        QCOMPARE(r.ReportDataIsCorrectlyFilled(), error.isEmpty());
        QCOMPARE(r.ErrorDescription, error);
    }

    void lastClient()
    {
        TKelmorReport a;
        a.InfosClient = {QStringLiteral(" Lieu "), QStringLiteral("Rue"), QStringLiteral("69000"),
                         QStringLiteral("Lyon"),   QStringLiteral("FR"),  QStringLiteral("m@x"),
                         QStringLiteral("01")};
        // Unlike the queued file, the last client goes through the settings and keeps Country and
        // the blanks around Name.
        a.SaveLastClient();
        KelmorSettings->UpdateFile();
        // A newly built report already holds the saved client, so the constructor loads it from
        // the settings written just above.
        TKelmorReport b;
        QCOMPARE(b.InfosClient.Name, QStringLiteral(" Lieu "));
        QCOMPARE(b.InfosClient.Country, QStringLiteral("FR"));
        QCOMPARE(b.InfosClient.Phone, QStringLiteral("01"));
    }
};

QTEST_GUILESS_MAIN(TestKelmorReport)
#include "tst_kelmorreport.moc"
