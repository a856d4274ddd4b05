/*
 * Drives the library's back-office clients in the test process against the PHP stub and steers
 * failures through the stub's JSON switches. The clients cover login, product lists, update
 * downloads, self update, report production, the offline queue with its sending pass, and
 * statistics upload. initTestCase starts the stub, makes it the back office and creates the global
 * settings and logs. Before each slot, init clears the switches, selects the production host
 * again, forces the network on and restores the default HTTP timeout, because several slots change
 * these. The settings global, the statistics file and the data and update folders carry over
 * between slots, so many slots rebuild them first. Results are read from the library's globals and
 * from the stub's control pages /stub/uploads, /stub/calls and /stub/stats.
 */
#include "BackOfficeConfig.h"
#include "FileIo.h"
#include "HttpTransport.h"
#include "Installation.h"
#include "KelmorReport.h"
#include "KelmorStat.h"
#include "Log.h"
#include "Login.h"
#include "Paths.h"
#include "SelfUpdate.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "UpdateFiles.h"
#include "UpdateRecord.h"
#include "UsageStats.h"
#include "kelmorWS.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using TestSupport::readText;
using TestSupport::writeText;

// Test result file: a header and one row with CR LF line ends.
const QByteArray kTest = "softVersionTestConformity;matComTestConformity;leakTestConformity\r\n1;1;0\r\n";
// History file: two CR LF lines. The second line holds the event text "Mise en marche", which
// reportProduced expects to see on the report page.
const QByteArray kHistory = "1234;20;5;0;0;0;0;0;0;1\r\n1;2;Mise en marche;0;x;1;y\r\n";

} // namespace

class TestBackOfficeStub : public QObject
{
    Q_OBJECT

    TStubServer FStub;

    // Recreates the settings, then deletes every stored password, id, authorised device list and
    // last login in each section of both the shared file and the technician's own file, and writes
    // both to disk. The slot then starts with no known technician.
    void resetStore()
    {
        // A fresh settings file for each scenario that needs one.
        CreateKelmorSettings();
        // The shared file and this account's own.
        for (TCustomMemIniFile* store :
             {static_cast<TCustomMemIniFile*>(KelmorSettings), &KelmorSettings->technicianStore()}) {
            for (const QString& section : store->ReadSections())
                for (const QString& key : {QStringLiteral("PASSWORD"), QStringLiteral("ID"),
                                           QStringLiteral("AUTHORIZED_DEVICE"), QStringLiteral("LAST_LOGIN")})
                    store->DeleteKey(section, key);
            store->UpdateFile();
        }
    }

    // Writes one history and one test file for pump 12345 into the data folder. The timestamped
    // names are the ones existRecentHistoricFile, existRecentTestFile and TKelmorReport's
    // constructor are expected to find.
    void writeReportFiles()
    {
        const QString data = GetDataAppDataDirectory();
        writeText(data + QStringLiteral("History-KELMOR-12345-20261215-101010.csv"), kHistory);
        writeText(data + QStringLiteral("Test-KELMOR-12345-20261215-101111.csv"), kTest);
    }

    // Fixed pump and user fields, with user id 42. The customer data includes empty fields and a
    // name with angle brackets, which reportProduced expects to be escaped on the page.
    void fillReport(TKelmorReport& r)
    {
        r.KelmorRef = QStringLiteral("KLM6");
        r.KelmorSN = QStringLiteral("12345");
        r.MastressRef = QStringLiteral("MAX");
        r.MastressSN = QStringLiteral("777");
        r.UserId = QStringLiteral("42");
        r.UserName = QStringLiteral("demo");
        r.InfosClient = {QStringLiteral("Clinique <Saint-Éloi>"),
                         QStringLiteral("1 rue A"),
                         QString(),
                         QStringLiteral("Lyon"),
                         QString(),
                         QStringLiteral("soin@example.invalid"),
                         QStringLiteral("0102030405")};
    }

private slots:
    // Runs once before any slot. KELMOR-12345 becomes the default pump name, so reports and files
    // refer to serial 12345.
    void initTestCase()
    {
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        setNetworkStateOverride(true);
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-12345"));
    }

    // Resets what slots may change: a slot that switches to the development host, turns the
    // network off or shortens the timeout does not affect the next one.
    void init()
    {
        FStub.setSwitches("{}");
        ConfigureBackOffice(false);
        setNetworkStateOverride(true);
        THttpTransport::setDefaultTimeoutMs(THttpTransport::kDefaultTimeoutMs);
    }

    // An online login for demo must show no message. It must store id 42, pump 12345, demo as last
    // technician, and a password that checks. The statistics file is removed first, so its content
    // comes from this login alone: it must start with the id and CONNECTION and end with NETWORK
    // DETECTED.
    void onlineLogin()
    {
        resetStore();
        QFile::remove(StatFileName());
        TLoginService login;
        QStringList messages;
        login.OnMessage = [&](auto, const QString&, const QString& text) { messages << text; };
        QCOMPARE(login.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false),
                 TLoginService::TOutcome::LoggedIn);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(login.UserId, 42);
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("demo")), QStringLiteral("12345"));
        QCOMPARE(KelmorSettings->getTechnicianId(QStringLiteral("demo")), 42);
        QCOMPARE(KelmorSettings->getLastTechnician(), QStringLiteral("demo"));
        QCOMPARE(KelmorSettings->UserID(), 42);
        QVERIFY(KelmorSettings->checkTechnicianPassword(QStringLiteral("demo"), QStringLiteral("brevion-demo")));
        const QByteArray stats = readText(StatFileName());
        QVERIFY2(stats.startsWith("42;CONNECTION;") && stats.endsWith(";NETWORK DETECTED\r\n"), stats.constData());
    }

    // What a ProductList answer stores: every entry for its own login, without
    // "KELMOR-"; an empty list stores no pump but the login still succeeds.
    void productLists()
    {
        resetStore();
        // Entries are separated by '|', each written login=devices with ';' between devices, and
        // the KELMOR- prefix is removed: "KELMOR-1;KELMOR-2" is stored as "1;2". The "broken"
        // entry has no '=', and the other entries are still stored.
        TLoginService::StoreProductList(QStringLiteral("x=KELMOR-1;KELMOR-2|y=KELMOR-30|broken"));
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("x")), QStringLiteral("1;2"));
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("y")), QStringLiteral("30"));
        QVERIFY(TLoginService::isKnowUser(QStringLiteral("x")));

        TLoginService login;
        qint32 id = 0;
        // The stub answers this login with id 45 and no pump. The call still returns 0 and stores
        // the id and a password, yet isKnowUser is false for this login.
        QCOMPARE(login.WS_GetAllUserAvailableDevice(QStringLiteral("vide"), QStringLiteral("vide-pass"), id), 0);
        QCOMPARE(id, 45);
        QCOMPARE(KelmorSettings->getTechnicianId(QStringLiteral("vide")), 45);
        QVERIFY(KelmorSettings->hasTechnicianPassword(QStringLiteral("vide")));
        QVERIFY(!TLoginService::isKnowUser(QStringLiteral("vide")));
        // The other logins known here travel with the login and come back.
        QCOMPARE(login.WS_GetAllUserAvailableDevice(QStringLiteral("paul"), QStringLiteral("paul-pass"), id), 0);
        // paul's answer carries two pumps. vide, sent along as a known login, comes back with
        // none, and its stored list ends up empty.
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("paul")), QStringLiteral("12345;20001"));
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("vide")), QString());
    }

    // Each row gives the switches, the password and the single error text the login must report.
    void refusedLogin_data()
    {
        QTest::addColumn<QByteArray>("switches");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QByteArray("{}") << "nope"
                                        << "Identifiant ou mot de passe incorrect";
        QTest::newRow("refused by switch")
            << QByteArray("{\"refuse\":\"Compte bloqué par l'administrateur\"}") << "brevion-demo"
            << "Compte bloqué par l'administrateur";
    }
    // A refused login must call OnMessage exactly once, as an Error with an empty key and the
    // server's text, and must return StayOpen. It must leave no stored password and no last
    // technician. A failed check inside the lambda returns only from the lambda; the failure is
    // still recorded.
    void refusedLogin()
    {
        QFETCH(QByteArray, switches);
        QFETCH(QString, password);
        QFETCH(QString, message);
        resetStore();
        FStub.setSwitches(switches);
        TLoginService login;
        QStringList messages;
        login.OnMessage = [&](TLoginService::TMessageKind kind, const QString& key, const QString& text) {
            QCOMPARE(kind, TLoginService::TMessageKind::Error);
            QVERIFY(key.isEmpty());
            messages << text;
        };
        QCOMPARE(login.Login(QStringLiteral("demo"), password, false), TLoginService::TOutcome::StayOpen);
        QCOMPARE(messages, QStringList{message});
        QVERIFY(!KelmorSettings->hasTechnicianPassword(QStringLiteral("demo")));
        QVERIFY(KelmorSettings->getLastTechnician().isEmpty());
    }

    // Unreachable, faulty, malformed or too slow: all count as "no back office".
    void unreachable_data()
    {
        // Each row either sets a failure switch on the stub or moves the client to a port where
        // nothing listens.
        QTest::addColumn<QByteArray>("switches");
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("closed port") << QByteArray("{}") << true;
        QTest::newRow("fault") << QByteArray("{\"fault\":\"Base indisponible\"}") << false;
        QTest::newRow("malformed") << QByteArray("{\"malformed\":true}") << false;
        QTest::newRow("http 503") << QByteArray("{\"httpError\":503}") << false;
        QTest::newRow("too slow") << QByteArray("{\"slowMs\":4000}") << false;
    }
    // Every row must make the device query return -2. With the 1 s timeout set here, the 4000 ms
    // delay row fails by timeout instead of waiting for the answer.
    void unreachable()
    {
        QFETCH(QByteArray, switches);
        QFETCH(bool, closedPort);
        FStub.setSwitches(switches);
        if (closedPort)
            ConfigureBackOffice(true); // the development host: nothing listens there
        THttpTransport::setDefaultTimeoutMs(1000);
        TLoginService login;
        qint32 id = 0;
        QCOMPARE(login.WS_GetAllUserAvailableDevice(QStringLiteral("demo"), QStringLiteral("brevion-demo"), id), -2);
    }

    // The same service behind TLS (socat in front of the stub): an unknown
    // certificate is refused, a trusted one works.
    void httpsEndpoint()
    {
        // The slot is skipped rather than failed when the Qt build has no TLS support or socat or
        // openssl is missing.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend in this Qt");
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("socat or openssl missing");
        QTemporaryDir tls;
        const QString cert = tls.filePath(QStringLiteral("cert.pem"));
        const QString key = tls.filePath(QStringLiteral("key.pem"));
        // Makes a self-signed certificate for 127.0.0.1. The IP subject alternative name lets the
        // host check pass once the certificate is trusted.
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                    key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                    QStringLiteral("subjectAltName=IP:127.0.0.1")}),
                 0);
        // socat listens on a free port with TLS. fork lets it take several connections, and each
        // is passed as plain TCP to the stub's port.
        const int port = TestSupport::closedPort();
        QProcess socat;
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("OPENSSL-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,verify=0,cert=%2,key=%3")
                         .arg(port)
                         .arg(cert, key),
                     QStringLiteral("TCP:127.0.0.1:%1").arg(FStub.port())});
        QVERIFY(socat.waitForStarted(10000));
        // waitForStarted only shows the process began, so this polls for up to 20 s until socat
        // accepts a connection.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(port));
                return probe.waitForConnected(500);
            }(),
            20000);
        // The service address global now points at the TLS front, so the next calls go through
        // socat.
        URLWS = QStringLiteral("https://127.0.0.1:%1/scripts/ws/kelmor.php").arg(port);
        TLoginService login;
        qint32 id = 0;
        // The certificate is not trusted yet, so the handshake fails and the call returns -2, as
        // with an unreachable server.
        QCOMPARE(login.WS_GetAllUserAvailableDevice(QStringLiteral("demo"), QStringLiteral("brevion-demo"), id), -2);

        // The trusting default is set only for the one call and restored before any check. A
        // failed QCOMPARE then cannot leave later slots trusting the certificate or socat still
        // running.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        trusting.addCaCertificates(QSslCertificate::fromPath(cert));
        QSslConfiguration::setDefaultConfiguration(trusting);
        const int result =
            login.WS_GetAllUserAvailableDevice(QStringLiteral("demo"), QStringLiteral("brevion-demo"), id);
        QSslConfiguration::setDefaultConfiguration(saved);
        socat.terminate();
        socat.waitForFinished(5000);
        QCOMPARE(result, 0);
        QCOMPARE(id, 42);
    }

    // The online login stores demo's password; the server is then put out of reach. The right
    // password logs in offline with detail NO NETWORK. A password that differs only in case stays
    // open with StrLoginError. An unknown login with the network off stays open with
    // StrNoInternet. Only these two keys are collected, so the successful offline login must raise
    // no message.
    void offlineLoginAfterOnline()
    {
        resetStore();
        TLoginService online;
        QCOMPARE(online.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false),
                 TLoginService::TOutcome::LoggedIn);

        ConfigureBackOffice(true); // the server is now out of reach
        QFile::remove(StatFileName());
        QStringList keys;
        TLoginService offline;
        offline.OnMessage = [&](auto, const QString& key, const QString&) { keys << key; };
        QCOMPARE(offline.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false),
                 TLoginService::TOutcome::LoggedIn);
        QCOMPARE(offline.LastDetail, QStringLiteral("NO NETWORK"));
        // The offline login writes its statistics line with id 0, not the 42 the online login
        // stored.
        QVERIFY(readText(StatFileName()).startsWith("0;CONNECTION;"));
        QCOMPARE(offline.Login(QStringLiteral("demo"), QStringLiteral("Brevion-demo"), false),
                 TLoginService::TOutcome::StayOpen);
        setNetworkStateOverride(false);
        QCOMPARE(offline.Login(QStringLiteral("stranger"), QStringLiteral("x"), false),
                 TLoginService::TOutcome::StayOpen);
        QCOMPARE(keys, (QStringList{"StrLoginError", "StrNoInternet"}));
    }

    // A login whose answer cannot be saved is handled like an unreachable server:
    // the offline check decides, and nothing half-stored remains.
    void settingsSaveFailureDuringLogin()
    {
        // The online login leaves a stored state, whose file bytes are read below so they can be
        // compared afterwards.
        resetStore();
        TLoginService first;
        QCOMPARE(first.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false),
                 TLoginService::TOutcome::LoggedIn);
        const QString file = KelmorSettings->FileName();
        const QString account = KelmorSettings->technicianStore().FileName();
        const QByteArray before = readText(file);
        const QByteArray accountBefore = readText(account);
        // A folder where the settings file and the account's own should be: every
        // save fails.
        for (const QString& name : {file, account}) {
            QVERIFY(QFile::rename(name, name + QStringLiteral(".kept")));
            QVERIFY(QDir().mkdir(name));
        }
        TLoginService login;
        QStringList messages;
        login.OnMessage = [&](auto, const QString&, const QString& text) { messages << text; };
        qint32 id = 0;
        // paul's answer arrives but cannot be saved. The call must return -2 with a LastError and
        // a message, just as when the server is unreachable.
        const int result = login.WS_GetAllUserAvailableDevice(QStringLiteral("paul"), QStringLiteral("paul-pass"), id);
        const QString error = login.LastError;
        const TLoginService::TOutcome offline =
            login.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false);
        // The files are restored before any check, so a failure cannot leave the folders in place
        // for later slots.
        for (const QString& name : {file, account}) {
            QDir().rmdir(name);
            QVERIFY(QFile::rename(name + QStringLiteral(".kept"), name));
        }
        QCOMPARE(result, -2);
        QVERIFY(!error.isEmpty());
        QVERIFY(!messages.isEmpty());
        // demo is known here: the offline check logged it in.
        QCOMPARE(offline, TLoginService::TOutcome::LoggedIn);
        QCOMPARE(login.LastDetail, QStringLiteral("NO NETWORK"));
        QCOMPARE(readText(file), before);
        QCOMPARE(readText(account), accountBefore);
        // Rebuilding the global reloads the settings from the restored files, which shows paul's
        // password reached neither of them.
        delete KelmorSettings;
        KelmorSettings = nullptr;
        CreateKelmorSettings();
        QVERIFY(!KelmorSettings->hasTechnicianPassword(QStringLiteral("paul")));
    }

    // The stub serves files from the update folder in its state. The first pass downloads the
    // three update files and skips README. The second pass downloads nothing, because what is
    // recorded and unchanged is not fetched again. With a wrong password, Run must fail and report
    // one message.
    void updateFilesOnce()
    {
        const QString served = FStub.state() + QStringLiteral("/update/");
        writeText(served + QStringLiteral("KELMOR6_V1.4.enc"), "firmware 1.4");
        writeText(served + QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv"), "pump 2.1");
        writeText(served + QStringLiteral("VKLM6_MA_MAX_V1.2.csv"), "mattress");
        writeText(served + QStringLiteral("README.txt"), "not an update");
        QDir(GetUpdateAppDataDirectory()).removeRecursively();

        TUpdateFiles first;
        QVERIFY(first.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        QCOMPARE(first.Downloaded.size(), 3);
        QCOMPARE(readText(GetUpdateAppDataDirectory() + QStringLiteral("KELMOR6_V1.4.enc")),
                 QByteArray("firmware 1.4"));
        QCOMPARE(first.Skipped.size(), 1);

        TUpdateFiles second;
        QVERIFY(second.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        QVERIFY(second.Downloaded.isEmpty());

        TUpdateFiles refused;
        QStringList messages;
        refused.OnMessage = [&](const QString& text) { messages << text; };
        QVERIFY(!refused.Run(QStringLiteral("demo"), QStringLiteral("wrong"), 42));
        QCOMPARE(messages.size(), 1);
    }

    // Files come only from the update host, checked against the value their
    // name carries, and only what this account recorded counts as already there:
    // a file planted in the shared folder neither blocks a newer one nor stays.
    void updateFilesCheckedAndRecorded()
    {
        const QString served = FStub.state() + QStringLiteral("/update/");
        // Starts from empty served and local update folders. The two planted files exist locally
        // but were never recorded.
        QDir(served).removeRecursively();
        const QString folder = GetUpdateAppDataDirectory();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeText(folder + QStringLiteral("KELMOR6_V99999.enc"), "planted");
        writeText(folder + QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv"), "planted too");
        // Both firmware files have the same content. The test expects V3.0 to be downloaded and
        // V3.1 to be rejected, so only the value carried by the V3.0 name matches that content.
        writeText(served + QStringLiteral("KELMOR6_V3.0_CBF43926.enc"), "123456789");
        writeText(served + QStringLiteral("KELMOR6_V3.1_00000000.enc"), "123456789");
        writeText(served + QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv"), "pump 2.1");
        const QUrl base(FStub.base());
        const QByteArray otherHost =
            "http://localhost:" + QByteArray::number(base.port()) + "/update/VKLM6_MA_MAX_V1.2.csv\n";
        const QByteArray otherScheme =
            "https://127.0.0.1:" + QByteArray::number(base.port()) + "/update/VKLM6_MA_AUTO_V1.2.csv\n";
        // urls.txt is the list the stub offers. The {base} entries are downloaded from the stub
        // itself.
        writeText(served + QStringLiteral("urls.txt"), otherHost + otherScheme +
                                                           "{base}/update/KELMOR6_V3.1_00000000.enc\n"
                                                           "{base}/update/KELMOR6_V3.0_CBF43926.enc\n"
                                                           "{base}/update/VKLM6_POMPE_AUTO_V2.1.csv\n");
        TUpdateFiles updater;
        QVERIFY(updater.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        // Downloaded in list order: the V3.0 firmware and the pump file. The pump file replaces
        // the planted copy because the planted copy was never recorded.
        QCOMPARE(updater.Downloaded, (QStringList{"KELMOR6_V3.0_CBF43926.enc", "VKLM6_POMPE_AUTO_V2.1.csv"}));
        QCOMPARE(updater.Skipped.size(), 3);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("KELMOR6_V3.1_00000000.enc")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("VKLM6_MA_MAX_V1.2.csv")));
        // The planted parameter file was replaced by the real one, and recorded.
        QCOMPARE(readText(folder + QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv")), QByteArray("pump 2.1"));
        QVERIFY(IsRecordedUpdateFile(folder + QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv")));
        QVERIFY(IsRecordedUpdateFile(folder + QStringLiteral("KELMOR6_V3.0_CBF43926.enc")));
        QVERIFY(!IsRecordedUpdateFile(folder + QStringLiteral("KELMOR6_V99999.enc")));
        // With the recorded-only predicate, NewestFirmwareFile ignores the planted V99999 file,
        // picks V3.0 and returns "3.0" through version.
        const auto recorded = [](const QString& path) { return IsRecordedUpdateFile(path); };
        QString version;
        QCOMPARE(NewestFirmwareFile(folder, &version, recorded), QStringLiteral("KELMOR6_V3.0_CBF43926.enc"));
        QCOMPARE(version, QStringLiteral("3.0"));
        // What is recorded and unchanged is not fetched again.
        TUpdateFiles again;
        QVERIFY(again.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        QVERIFY(again.Downloaded.isEmpty());
        // Removes the list and the served folder so later slots see only the files they serve
        // themselves.
        QFile::remove(served + QStringLiteral("urls.txt"));
        QDir(served).removeRecursively();
    }

    // One login downloads a bounded number of files; the rest waits for the next.
    void updateFilesBounded()
    {
        // Serves and lists twenty firmware files, V10 to V29. One pass stops after
        // kMaxDownloadsPerPass and counts the rest as skipped, so the local folder holds exactly
        // that many files.
        const QString served = FStub.state() + QStringLiteral("/update/");
        QDir(served).removeRecursively();
        QDir(GetUpdateAppDataDirectory()).removeRecursively();
        QByteArray urls;
        for (int v = 10; v < 30; ++v) {
            writeText(served + QStringLiteral("KELMOR6_V%1.enc").arg(v), "firmware");
            urls += "{base}/update/KELMOR6_V" + QByteArray::number(v) + ".enc\n";
        }
        writeText(served + QStringLiteral("urls.txt"), urls);
        TUpdateFiles updater;
        QVERIFY(updater.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        QCOMPARE(updater.Downloaded.size(), TUpdateFiles::kMaxDownloadsPerPass);
        QCOMPARE(updater.Skipped.size(), 20 - TUpdateFiles::kMaxDownloadsPerPass);
        QCOMPARE(QDir(GetUpdateAppDataDirectory()).entryList(QDir::Files).size(), TUpdateFiles::kMaxDownloadsPerPass);
        QFile::remove(served + QStringLiteral("urls.txt"));
        QDir(served).removeRecursively();
    }

    // Hostile names are skipped; an HTTP error leaves no file and stops the step.
    void updateFilesUnsafeAndFailed()
    {
        // The list holds a backslash traversal, a name ending in a dot, "..", the valid V5.0
        // twice, and a pump file the stub does not serve. The test expects three skipped entries
        // and V5.0 downloaded once. The unserved file then fails over HTTP and Run throws
        // TSoapError, leaving only V5.0 in the folder.
        const QString served = FStub.state() + QStringLiteral("/update/");
        QDir(served).removeRecursively();
        QDir(GetUpdateAppDataDirectory()).removeRecursively();
        writeText(served + QStringLiteral("KELMOR6_V5.0.enc"), "five");
        writeText(served + QStringLiteral("urls.txt"), "{base}/update/..\\..\\KELMOR6_V9.enc\n"
                                                       "{base}/update/KELMOR6_V9.1.enc.\n"
                                                       "{base}/update/..\n"
                                                       "{base}/update/KELMOR6_V5.0.enc\n"
                                                       "{base}/update/KELMOR6_V5.0.enc\n"
                                                       "{base}/update/VKLM6_POMPE_AUTO_V7.0.csv\n");
        TUpdateFiles updater;
        QVERIFY_THROWS_EXCEPTION(Soap::TSoapError,
                                 updater.Run(QStringLiteral("demo"), QStringLiteral("brevion-demo"), 42));
        QCOMPARE(updater.Skipped.size(), 3);
        QCOMPARE(updater.Downloaded, QStringList{"KELMOR6_V5.0.enc"});
        QStringList left = QDir(GetUpdateAppDataDirectory()).entryList(QDir::Files);
        QCOMPARE(left, QStringList{"KELMOR6_V5.0.enc"});
        // No temporary file named after the traversal entry may remain in the system temp folder.
        QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("*KELMOR6_V9*")}).isEmpty());
        QFile::remove(served + QStringLiteral("urls.txt"));
    }

    // The stub signs a manifest with the demo key (test material only: no build
    // trusts it). The page's own version and parameters are not believed.
    void selfUpdate_data()
    {
        // Each row gives the switches, the running version, whether an update is offered, whether
        // the setup runs, and a text the download error must contain. The stub offers version 2.1.
        QTest::addColumn<QByteArray>("switches");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed and newer") << QByteArray("{}") << "1.0" << true << true << QString();
        QTest::newRow("bad signature") << QByteArray("{\"badSignature\":true}") << "1.0" << false << false
                                       << "signature";
        QTest::newRow("downgrade") << QByteArray("{}") << "3.0" << false << false << QString();
        QTest::newRow("same version") << QByteArray("{}") << "2.1" << false << false << QString();
        // An older signed setup offered as newer by the page alone.
        QTest::newRow("page lies about the version")
            << QByteArray("{\"pageVersion\":\"9.0\",\"manifestVersion\":\"1.5\"}") << "2.0" << false << false
            << QString();
        QTest::newRow("manifest version not a number")
            << QByteArray("{\"manifestVersion\":\"9.0x\"}") << "1.0" << false << false << "manifeste";
        // Run parameters come from the signed manifest only.
        QTest::newRow("page parameters ignored")
            << QByteArray("{\"pageParameters\":\"--evil /tmp/x\"}") << "1.0" << true << true << QString();
    }
    void selfUpdate()
    {
        QFETCH(QByteArray, switches);
        QFETCH(QString, running);
        QFETCH(bool, offered);
        QFETCH(bool, runs);
        QFETCH(QString, error);
        FStub.setSwitches(switches);
        // The setup the stub serves for 2.1 is a shell script that only exits 0.
        writeText(FStub.state() + QStringLiteral("/brevionUpdate/setupBrevion-2.1.sh"), "#!/bin/sh\nexit 0\n");
        TSelfUpdate update;
        // The demo public key is read as hex from the stub's source folder.
        update.PublicKey = QByteArray::fromHex(
            readText(TestSupport::sourcePath(QStringLiteral("backoffice-stub/keys/update-public.key"))).trimmed());
        update.ProductURL = UpdatePageAddress();
        update.Version = running;
        bool available = false, terminated = false;
        QString ran, reason;
        QStringList arguments{QStringLiteral("unset")};
        // The callback must come with the running version and 2.1, and may must arrive true. It is
        // left true, so the update goes on.
        update.OnUpdateAvailable = [&](const QString& current, const QString& next, bool& may) {
            available = true;
            QCOMPARE(current, running);
            QCOMPARE(next, QStringLiteral("2.1"));
            QVERIFY(may);
        };
        update.OnDownloadError = [&](const QString& why) { reason = why; };
        // Records the program and arguments instead of running them. arguments starts as "unset",
        // so an empty list afterwards shows the call really passed no arguments.
        update.OnRunSetup = [&](const QString& program, const QStringList& args) {
            ran = program;
            arguments = args;
            return true;
        };
        update.OnTerminate = [&] { terminated = true; };
        // Offered, available, setup run and terminate must all agree with the row. The update runs
        // only after it has been offered.
        QCOMPARE(update.CheckForUpdate(), offered);
        QCOMPARE(available, offered);
        QCOMPARE(!ran.isEmpty(), runs);
        QCOMPARE(terminated, runs);
        // The setup must arrive with the exact bytes and be executable. Its folder is removed so
        // the temp check below and later rows start clean.
        if (runs) {
            QCOMPARE(readText(ran), QByteArray("#!/bin/sh\nexit 0\n"));
            QVERIFY(QFileInfo(ran).isExecutable());
            QCOMPARE(arguments, QStringList());
            QDir(QFileInfo(ran).absolutePath()).removeRecursively();
        }
        if (!error.isEmpty())
            QVERIFY2(reason.contains(error), qPrintable(reason));
        // No brevion-update-* folder may remain in temp, except when the setup ran.
        QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("brevion-update-*")}).isEmpty() || runs);
        FStub.setSwitches("{}");
    }

    // A build without a release key never fetches nor runs anything.
    void selfUpdateWithoutKey()
    {
        // The setup is served, but with an empty key CheckForUpdate must refuse before running
        // anything, and LastError must mention that updates are disabled.
        writeText(FStub.state() + QStringLiteral("/brevionUpdate/setupBrevion-2.1.sh"), "#!/bin/sh\nexit 0\n");
        TSelfUpdate update;
        update.PublicKey.clear();
        update.ProductURL = UpdatePageAddress();
        update.Version = QStringLiteral("1.0");
        bool ran = false;
        // Sets the flag and returns true, which is the value the assignment yields.
        update.OnRunSetup = [&](const QString&, const QStringList&) { return ran = true; };
        QVERIFY(!update.CheckForUpdate());
        QVERIFY(!ran);
        QVERIFY(update.LastError.contains(QStringLiteral("désactivée")));
    }

    void reportProduced()
    {
        // The login stores id 42 and demo's credentials before the report is built.
        resetStore();
        TLoginService login;
        QCOMPARE(login.Login(QStringLiteral("demo"), QStringLiteral("brevion-demo"), false),
                 TLoginService::TOutcome::LoggedIn);
        writeReportFiles();
        TKelmorReport report;
        // The constructor already picked the history file written just above.
        QCOMPARE(report.HistoricFilename, QStringLiteral("History-KELMOR-12345-20261215-101010.csv"));
        fillReport(report);
        int maxPosition = -1;
        bool hidden = false, enabled = false;
        // maxPosition keeps the highest position shown, and hidden keeps the last visibility.
        // hidden is therefore true only if the last progress call hid the bar.
        report.OnProgress = [&](bool visible, int position, int) {
            if (visible)
                maxPosition = qMax(maxPosition, position);
            hidden = !visible;
        };
        report.OnDownloadEnabled = [&](bool on) { enabled = on; };
        QVERIFY2(report.GenerateReport(), qPrintable(report.ErrorDescription));
        // Progress must reach position 9, end hidden, and enable the download.
        QCOMPARE(maxPosition, 9);
        QVERIFY(hidden);
        QVERIFY(enabled);
        // Both uploads got positive ids, and the test is uploaded after the history, so its id is
        // higher.
        QVERIFY(report.HistoricId > 0 && report.TestId > report.HistoricId);
        QVERIFY(report.ReportDownloadUrl.startsWith(FStub.base() + QStringLiteral("/reports/")));
        const QString page = QString::fromUtf8(FStub.get(QUrl(report.ReportDownloadUrl).path()));
        QVERIFY(page.contains(QStringLiteral("Clinique &lt;Saint-Éloi&gt;")));
        QVERIFY(page.contains(QStringLiteral(">Lyon<"))); // postcode empty: the city alone
        QVERIFY(page.contains(QStringLiteral("Mise en marche")));
        QVERIFY(page.contains(QStringLiteral("class=\"verdict-mattress\">Non conforme")));
        // The history went out with its CR LF line ends.
        QVERIFY(FStub.get(QStringLiteral("/stub/uploads")).contains(";History;42;2026-"));
    }

    // Code 0 for the history means "not stored"; a technician without a stored
    // identifier uploads with -1.
    void reportRefusedAndAnonymous()
    {
        // The data folder is emptied so only the freshly written pair exists.
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        TKelmorReport refused;
        fillReport(refused);
        FStub.setSwitches("{\"refuseUploads\":true}");
        // With uploads refused, the history comes back with code 0, and the report stops with
        // SetHistoricError.
        QVERIFY(!refused.GenerateReport());
        QCOMPARE(refused.ErrorDescription, QStringLiteral("SetHistoricError"));
        QCOMPARE(refused.HistoricId, 0);

        FStub.setSwitches("{}");
        TKelmorReport anonymous;
        fillReport(anonymous);
        // A technician with no stored id uploads with -1, and the stub logs a Test upload under
        // -1.
        anonymous.UserId = QStringLiteral("-1");
        QVERIFY(anonymous.GenerateReport());
        QVERIFY(FStub.get(QStringLiteral("/stub/uploads")).contains(";Test;-1;"));

        TKelmorReport notANumber;
        fillReport(notANumber);
        // A user id that is not a number fails with the same error, but HistoricId stays -1
        // instead of the 0 a refusal leaves.
        notANumber.UserId = QStringLiteral("abc");
        QVERIFY(!notANumber.GenerateReport());
        QCOMPARE(notANumber.ErrorDescription, QStringLiteral("SetHistoricError"));
        QCOMPARE(notANumber.HistoricId, -1);
    }

    void reportQueuedThenSent()
    {
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        // Report initialisation runs over the fresh data folder before the report is made.
        KelmorReportInitialization();
        TKelmorReport report;
        fillReport(report);
        report.HistoricFilename = existRecentHistoricFile();
        report.TestFilename = existRecentTestFile();
        // With the network off, GenerateReport fails with "Internet". SaveDataReport then queues
        // the request and returns the path of the queued file.
        setNetworkStateOverride(false);
        QVERIFY(!report.GenerateReport());
        QCOMPARE(report.ErrorDescription, QStringLiteral("Internet"));
        const QString queued = report.SaveDataReport();

        // An offline pass returns false, sets Offline and keeps the queued file.
        TSendingPass offline;
        QVERIFY(!offline.Run());
        QVERIFY(offline.Offline);
        QVERIFY(QFileInfo::exists(queued));

        setNetworkStateOverride(true);
        TSendingPass closing;
        // IsClosing is true from the start, so the pass handles no report and the file stays
        // queued.
        closing.IsClosing = [] { return true; };
        closing.Run();
        QCOMPARE(closing.ReportsSent + closing.ReportsDropped + closing.ReportsKept, 0);
        QVERIFY(QFileInfo::exists(queued));

        // The current and awaiting statistics files are removed so this pass has no statistics to
        // upload.
        QFile::remove(StatFileName());
        for (const QString& f : StatFilesAwaitingUpload())
            QFile::remove(f);
        TSendingPass pass;
        QVERIFY(pass.Run());
        // One report is sent. Its queued file and both input files are gone, and the global report
        // object holds the download address.
        QCOMPARE(pass.ReportsSent, 1);
        QVERIFY(!QFileInfo::exists(queued));
        QVERIFY(existRecentHistoricFile().isEmpty());
        QVERIFY(existRecentTestFile().isEmpty());
        QVERIFY(!igKelmorReport->ReportDownloadUrl.isEmpty());
    }

    void queuedReportWithMissingFileDropped()
    {
        // Queues a request, then deletes its test file so the pass cannot produce the report.
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        TKelmorReport report;
        fillReport(report);
        report.HistoricFilename = existRecentHistoricFile();
        report.TestFilename = existRecentTestFile();
        const QString queued = report.SaveDataReport();
        QFile::remove(GetDataAppDataDirectory() + report.TestFilename);
        const QByteArray callsBefore = FStub.get(QStringLiteral("/stub/calls"));
        TSendingPass pass;
        // A pass that drops a request says so: it did not send everything due.
        QVERIFY(!pass.Run());
        QCOMPARE(pass.ReportsDropped, 1);
        QCOMPARE(pass.Dropped, QStringList{QFileInfo(queued).fileName()});
        QVERIFY(!QFileInfo::exists(queued));
        // The history was never produced: it stays.
        QCOMPARE(existRecentHistoricFile(), report.HistoricFilename);
        QCOMPARE(FStub.get(QStringLiteral("/stub/calls")), callsBefore);
    }

    // Two requests queued offline on the same history with different tests: the
    // first produced must not take the history the second still needs.
    void queuedRequestsSharingAHistory()
    {
        // Two queued requests share one history but have different tests; a second test file is
        // written for the second request.
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        const QString data = GetDataAppDataDirectory();
        const QString secondTest = QStringLiteral("Test-KELMOR-12345-20261215-121212.csv");
        writeText(data + secondTest, kTest);
        TKelmorReport first;
        fillReport(first);
        first.HistoricFilename = QStringLiteral("History-KELMOR-12345-20261215-101010.csv");
        first.TestFilename = QStringLiteral("Test-KELMOR-12345-20261215-101111.csv");
        const QString queuedFirst = first.SaveDataReport();
        TKelmorReport second;
        fillReport(second);
        second.HistoricFilename = first.HistoricFilename;
        second.TestFilename = secondTest;
        const QString queuedSecond = second.SaveDataReport();
        // The later request must get the later queue name, which the following checks rely on.
        QVERIFY(queuedFirst < queuedSecond);

        // Counts the stub's upload lines before the pass.
        const qsizetype uploadsBefore = FStub.get(QStringLiteral("/stub/uploads")).count('\n');
        TSendingPass pass;
        QVERIFY(pass.Run());
        // Both requests are sent and none is dropped. The shared history is deleted only after
        // both have used it.
        QCOMPARE(pass.ReportsSent, 2);
        QCOMPARE(pass.ReportsDropped, 0);
        QVERIFY(!QFileInfo::exists(queuedFirst) && !QFileInfo::exists(queuedSecond));
        // Both produced: now nothing needs the files any more.
        QVERIFY(!QFileInfo::exists(data + first.HistoricFilename));
        QVERIFY(!QFileInfo::exists(data + first.TestFilename));
        QVERIFY(!QFileInfo::exists(data + secondTest));
        // Two histories and two tests went out, nothing more.
        QCOMPARE(FStub.get(QStringLiteral("/stub/uploads")).count('\n'), uploadsBefore + 4);
    }

    // How many reports the stub produced so far.
    int reportCalls()
    {
        // Reads the WS_GetReport counter line from the call log. The result is 0 when the line is
        // absent.
        const QRegularExpression line(QStringLiteral("^WS_GetReport=(\\d+)$"), QRegularExpression::MultilineOption);
        const auto m = line.match(QString::fromUtf8(FStub.get(QStringLiteral("/stub/calls"))));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    // Requests queued offline on the same files differ by their customer or an
    // e-mail corrected later: each is its own report. Only a request identical to
    // one produced is dropped, and the pass says which.
    void queuedRequestsOnTheSameFiles()
    {
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        KelmorReportInitialization();
        // Queues a request on the same pair of files with only the name and mail changed. It
        // returns the bare file name, because the pass's lists use names.
        const auto queue = [this](const QString& name, const QString& mail) {
            TKelmorReport r;
            fillReport(r);
            r.HistoricFilename = QStringLiteral("History-KELMOR-12345-20261215-101010.csv");
            r.TestFilename = QStringLiteral("Test-KELMOR-12345-20261215-101111.csv");
            r.InfosClient.Name = name;
            r.InfosClient.Mail = mail;
            return QFileInfo(r.SaveDataReport()).fileName();
        };
        const QString wrongMail = queue(QStringLiteral("Hopital A"), QStringLiteral("acceuil@a.invalid"));
        const QString rightMail = queue(QStringLiteral("Hopital A"), QStringLiteral("accueil@a.invalid"));
        const QString other = queue(QStringLiteral("Clinique B"), QStringLiteral("b@b.invalid"));
        const QString again = queue(QStringLiteral("Hopital A"), QStringLiteral("accueil@a.invalid"));
        // Queue names sort in the order the requests were queued.
        QVERIFY(wrongMail < rightMail && rightMail < other && other < again);

        const int before = reportCalls();
        TSendingPass pass;
        QVERIFY(pass.Run());
        // The three distinct requests produce three reports. The fourth is identical to the
        // corrected-mail request, so it is counted as a duplicate, named in Duplicates and not
        // produced.
        QCOMPARE(pass.ReportsSent, 3);
        QCOMPARE(pass.ReportsDuplicate, 1);
        QCOMPARE(pass.Duplicates, QStringList{again});
        QCOMPARE(pass.ReportsDropped + pass.ReportsKept, 0);
        QCOMPARE(reportCalls(), before + 3);
        // The wait folder is empty after the pass: sent and duplicate requests are both removed.
        QVERIFY(QDir(GetDataWaitAppDataDirectory()).entryList(QDir::Files).isEmpty());

        // A failing back office keeps every request queued, and lists them.
        const QString a = queue(QStringLiteral("Hopital A"), QStringLiteral("accueil@a.invalid"));
        // The previous pass removed the input files, so they are written again before the second
        // request is queued.
        writeReportFiles();
        const QString b = queue(QStringLiteral("Clinique B"), QStringLiteral("b@b.invalid"));
        FStub.setSwitches("{\"refuseUploads\":true}");
        TSendingPass refused;
        QVERIFY(!refused.Run());
        FStub.setSwitches("{}");
        QCOMPARE(refused.ReportsSent + refused.ReportsDuplicate, 0);
        // With uploads refused, both requests stay queued and are listed in Kept in queue order.
        QCOMPARE(refused.Kept, (QStringList{a, b}));
        QCOMPARE(QDir(GetDataWaitAppDataDirectory()).entryList(QDir::Files, QDir::Name), (QStringList{a, b}));
    }

    // A request queued offline and produced later from the program removes its
    // queued twin: the next pass does not produce it a second time.
    void producedOnlineRemovesQueuedTwin()
    {
        // Queues a request, then produces the same request online.
        QDir(GetDataAppDataDirectory()).removeRecursively();
        writeReportFiles();
        TKelmorReport offline;
        fillReport(offline);
        offline.HistoricFilename = existRecentHistoricFile();
        offline.TestFilename = existRecentTestFile();
        const QString queued = offline.SaveDataReport();

        TKelmorReport online;
        fillReport(online);
        online.HistoricFilename = offline.HistoricFilename;
        online.TestFilename = offline.TestFilename;
        QVERIFY2(online.GenerateReport(), qPrintable(online.ErrorDescription));
        // GenerateReport removed the matching queued file. The next pass sends nothing, and the
        // stub's upload log is unchanged.
        QVERIFY(!QFileInfo::exists(queued));
        const QByteArray uploads = FStub.get(QStringLiteral("/stub/uploads"));
        TSendingPass pass;
        pass.Run();
        QCOMPARE(pass.ReportsSent, 0);
        QCOMPARE(FStub.get(QStringLiteral("/stub/uploads")), uploads);
    }

    // The statistics file is renamed before its upload: a line appended during a
    // slow upload starts a new file and goes out with the next pass.
    void statisticsSentAndLineKept()
    {
        // Starts a fresh statistics file with two lines.
        QFile::remove(StatFileName());
        AddStat(42, QStringLiteral("TEST"), QString());
        AddStat(42, QStringLiteral("TEST OK"), QString());
        // The 1500 ms delay holds the upload. The 300 ms timer fires while Run waits in the event
        // loop, so its line goes to a new statistics file.
        FStub.setSwitches("{\"slowMs\":1500}");
        QTimer::singleShot(300, [] { AddStat(42, QStringLiteral("DURING UPLOAD"), QString()); });
        TSendingPass pass;
        QVERIFY(pass.Run());
        QCOMPARE(pass.StatFilesSent, 1);
        const QByteArray sent = FStub.get(QStringLiteral("/stub/stats"));
        QVERIFY(sent.contains(";TEST OK;"));
        QVERIFY(!sent.contains("DURING UPLOAD"));
        QVERIFY(readText(StatFileName()).contains(";DURING UPLOAD;"));
        QVERIFY(StatFilesAwaitingUpload().isEmpty());

        // A fault makes Run throw TSoapError. The renamed file stays and waits for the next pass.
        FStub.setSwitches("{\"fault\":\"Plus tard\"}");
        TSendingPass failing;
        QVERIFY_THROWS_EXCEPTION(Soap::TSoapError, failing.Run());
        QCOMPARE(StatFilesAwaitingUpload().size(), 1);

        FStub.setSwitches("{}");
        TSendingPass next;
        // The next pass uploads the waiting lines, including the one appended during the slow
        // upload, and leaves no statistics file.
        QVERIFY(next.Run());
        QVERIFY(!QFileInfo::exists(StatFileName()));
        QVERIFY(StatFilesAwaitingUpload().isEmpty());
        QVERIFY(FStub.get(QStringLiteral("/stub/stats")).contains(";DURING UPLOAD;"));
    }

    void blankStatisticsCountAsSent()
    {
        // A file holding only spaces and empty lines counts as sent and is removed.
        writeText(StatFileName(), "   \r\n\r\n");
        TSendingPass pass;
        QVERIFY(pass.Run());
        QVERIFY(!QFileInfo::exists(StatFileName()));
    }
};

QTEST_GUILESS_MAIN(TestBackOfficeStub)
#include "tst_backoffice_stub.moc"
