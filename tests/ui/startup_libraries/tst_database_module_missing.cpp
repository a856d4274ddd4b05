// When the database module cannot be loaded (a file missing or damaged), the
// service record is not kept and every need of it says why, naming the file:
// opening fails with the reason and leaves the file as it was, writes and
// queries answer nothing, the window still opens, and the command-line tool
// says what is missing.
#include "BTPlatformQt.h"
#include "DatabaseModule.h"
#include "Log.h"
#include "Main.h"
#include "PumpsPage.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestDatabaseModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateLogs();
        CreateKelmorSettings();
        // Not a library at all: the loader must say so, not crash.
        FDamaged = QDir(TestSupport::dataDir()).filePath(QStringLiteral("brevion-database.so"));
        TestSupport::writeText(FDamaged, "not a library\n");
        Db::SetModuleFile(FDamaged);
        FReason = QStringLiteral("the database module (service record) cannot be loaded from ") + FDamaged + u':';
    }

    // A record file already there (here any bytes) is left as it was, and none is
    // made where there was none, nor its folder: nothing is set aside either.
    void openFailsWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("no file yet") << QByteArray();
        QTest::newRow("a record") << QByteArray("SQLite format 3\0 the technician's visits", 41);
    }
    void openFailsWithTheReason()
    {
        QFETCH(QByteArray, existing);
        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("Kelmor"));
        const QString file = QDir(folder).filePath(QStringLiteral("records.sqlite"));
        if (!existing.isEmpty())
            TestSupport::writeText(file, existing);
        const QByteArray logBefore = TestSupport::readText(gLog->FileName());

        TServiceRecord record(file);
        QVERIFY(!record.open());
        QVERIFY(!record.isOpen());
        const QString expected = QStringLiteral("Le registre des interventions ") + file +
                                 QStringLiteral(" ne peut être ouvert : ") + FReason;
        QVERIFY2(record.errorString().startsWith(expected), qPrintable(record.errorString()));
        QVERIFY(record.setAsideFileName().isEmpty());
        QVERIFY(!Db::ModuleLoaded());
        const QString log = QString::fromUtf8(TestSupport::readText(gLog->FileName()).mid(logBefore.size()));
        QVERIFY2(log.contains(record.errorString()), qPrintable(log));

        // Writes fail with an error, queries answer nothing; a second open says the same.
        const TRecordPump pump{QStringLiteral("12345"), {}, {}, {}};
        QCOMPARE(record.recordPump(pump), qint64(0));
        QVERIFY(!record.errorString().isEmpty());
        QVERIFY(!record.updateReportState(QStringLiteral("queued:Wait-1.ini"), TReportState::Sent));
        QVERIFY(record.pumps().isEmpty());
        QVERIFY(!record.pump(pump.serial));
        QVERIFY(record.visits(pump.serial).isEmpty());
        QCOMPARE(record.importDataFolder(top.path()).historyFiles, 0);
        QVERIFY(!record.open());
        QVERIFY2(record.errorString().startsWith(expected), qPrintable(record.errorString()));

        if (existing.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folder));
        } else {
            QCOMPARE(TestSupport::readText(file), existing);
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("records.sqlite")});
        }
    }

    // The window opens all the same: its status line and the pumps section say why.
    void windowSaysWhy()
    {
        TQtBTPlatform platform;
        TMainWindow window(nullptr, &platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.Record());
        const QString status = window.findChild<QLabel*>(QStringLiteral("lblStatusActivity"))->text();
        QVERIFY2(status.contains(FReason), qPrintable(status));
        auto* page = window.findChild<TPumpsPage*>();
        QVERIFY(page);
        const QString empty = page->findChild<QLabel*>(QStringLiteral("lblPumpsEmpty"))->text();
        QVERIFY2(empty.contains(TServiceRecord::defaultFileName()) && empty.contains(FReason), qPrintable(empty));
        QVERIFY(!Db::ModuleLoaded());
    }

    // The command-line tool copied without the module says what is missing
    // (translated), exits as for a record it cannot open, and makes no record.
    void commandLineToolSaysWhy_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gb") << QStringLiteral("gb")
                            << QStringLiteral(
                                   "record: service record not kept: The service record %1 cannot be "
                                   "opened: the database module (service record) cannot be loaded from %2: ");
        QTest::newRow("fr") << QStringLiteral("fr")
                            << QStringLiteral("record : registre des interventions non tenu : Le registre des "
                                              "interventions %1 ne peut être ouvert : le module de base de données "
                                              "(registre des interventions) ne peut pas être chargé depuis %2 : ");
    }
    void commandLineToolSaysWhy()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        const QString folder = QDir(TestSupport::dataDir()).filePath(QStringLiteral("alone"));
        QVERIFY(QDir().mkpath(folder));
        const QString cli = QDir(folder).filePath(QStringLiteral("brevion-cli"));
        if (!QFile::exists(cli))
            QVERIFY(QFile::copy(TestSupport::binaryPath(QStringLiteral("bin/brevion-cli")), cli));
        // The language files beside it, as an installation has them.
        const QString langFolder = QDir(folder).filePath(QStringLiteral("lang/") + lang);
        QVERIFY(QDir().mkpath(langFolder));
        const QString cliText = QDir(langFolder).filePath(QStringLiteral("cli.ini"));
        if (!QFile::exists(cliText))
            QVERIFY(QFile::copy(TestSupport::sourcePath(QStringLiteral("lang/") + lang + QStringLiteral("/cli.ini")),
                                cliText));
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_DATA_DIR"), data.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(cli, {QStringLiteral("--lang"), lang, QStringLiteral("record"), QStringLiteral("list")});
        QVERIFY(process.waitForFinished(30000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 2);
        const QString record = QDir(data.path()).filePath(QStringLiteral("Kelmor/records.sqlite"));
        const QString module = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("brevion-database")));
        QVERIFY2(err.contains(expected.arg(record, module)), qPrintable(err));
        QVERIFY(!QFileInfo::exists(record));
    }

private:
    QString FDamaged;
    QString FReason;
};

QTEST_MAIN(TestDatabaseModuleMissing)
#include "tst_database_module_missing.moc"
