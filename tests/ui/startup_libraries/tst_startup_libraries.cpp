// The windows a technician sees first start without the libraries that only a
// pump search, a pump connection, the credential store or the charts of the
// pumps section need, and the login window without those of the service
// record; the first such need loads them.
#include "BTPlatformQt.h"
#include "BTRadio.h"
#include "ChartsModule.h"
#include "DatabaseModule.h"
#include "HardwareModule.h"
#include "HttpTransport.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Main.h"
#include "NetworkModule.h"
#include "PasswordHash.h"
#include "Picture.h"
#include "PumpLink.h"
#include "PumpsPage.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "SoapCodec.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file names of the shared objects mapped into this process.
QStringList mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString name = QString::fromUtf8(line.mid(slash + 1));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// The mapped libraries whose names start with one of `prefixes`.
QStringList mappedOf(const QStringList& prefixes)
{
    QStringList found;
    for (const QString& name : mappedLibraries())
        for (const QString& prefix : prefixes)
            if (name.startsWith(prefix))
                found << name;
    return found;
}

const QStringList kLaterLibraries = {QStringLiteral("libQt6Bluetooth.so"), QStringLiteral("libQt6SerialPort.so"),
                                     QStringLiteral("libqt6keychain.so"), QStringLiteral("brevion-hardware.so")};
const QStringList kChartsLibraries = {QStringLiteral("libQt6Charts.so"), QStringLiteral("brevion-charts.so")};
const QStringList kDatabaseLibraries = {QStringLiteral("libQt6Sql.so"), QStringLiteral("libqsqlite.so"),
                                        QStringLiteral("brevion-database.so")};
const QStringList kNetworkLibraries = {QStringLiteral("libQt6Network.so"), QStringLiteral("libgssapi_krb5.so"),
                                       QStringLiteral("brevion-network.so")};
// SVG pictures are drawn by Qt's SVG image plugin, which brings Qt Svg: the
// login window shows its flags ready-drawn, without either.
const QStringList kSvgLibraries = {QStringLiteral("libqsvg.so"), QStringLiteral("libQt6Svg.so")};

} // namespace

class TestStartupLibraries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateLogs();
        CreateKelmorSettings();
        // The libraries of the windows themselves are mapped: the reading works.
        QVERIFY2(!mappedOf({QStringLiteral("libQt6Widgets.so")}).isEmpty(), qPrintable(mappedLibraries().join(u' ')));
    }

    // The login window needs neither SVG drawing nor a shared libsodium (whose
    // code is in the program itself).
    void loginWindowStartsWithoutSvgNorSodium()
    {
        TFormLogin login(false);
        login.FillFromSettings();
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCoreApplication::processEvents();
        QCOMPARE(mappedOf(kSvgLibraries), QStringList());
        QCOMPARE(mappedOf({QStringLiteral("libsodium.so")}), QStringList());
    }

    // The first SVG drawn loads the plugin, and password hashes work without a
    // shared libsodium.
    void firstSvgLoadsThePlugin()
    {
        const QPixmap flag = Picture::load(QStringLiteral(":/flags/fr.svg"), 1.0);
        QVERIFY(!flag.isNull());
        QVERIFY2(!mappedOf({QStringLiteral("libqsvg.so")}).isEmpty(), qPrintable(mappedLibraries().join(u' ')));
        const QString hash = HashPassword(QStringLiteral("s3cret"));
        QVERIFY(IsPasswordHash(hash));
        QVERIFY(VerifyPassword(hash, QStringLiteral("s3cret")));
        QVERIFY(!VerifyPassword(hash, QStringLiteral("other")));
        QCOMPARE(mappedOf({QStringLiteral("libsodium.so")}), QStringList());
    }

    void windowsStartWithoutThem()
    {
        {
            TFormLogin login(false);
            login.FillFromSettings();
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            QCoreApplication::processEvents();
            // The record is opened once the technician is in, not for the login.
            QCOMPARE(mappedOf(kDatabaseLibraries), QStringList());
            QVERIFY(!Db::ModuleLoaded());
        }
        TQtBTPlatform platform;
        TMainWindow main(nullptr, &platform);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
        QCOMPARE(mappedOf(kLaterLibraries), QStringList());
        QVERIFY(!Hardware::ModuleLoaded());
        QCOMPARE(mappedOf(kChartsLibraries), QStringList());
        QVERIFY(!Charts::ModuleLoaded());
        QCOMPARE(mappedOf(kNetworkLibraries), QStringList());
        QVERIFY(!Net::ModuleLoaded());
        // The main window keeps the record (its pumps section lists it): that
        // loads the database module and Qt Sql with its SQLite driver.
        QVERIFY(main.Record());
        QVERIFY(Db::ModuleLoaded());
        const QStringList loaded = mappedOf(kDatabaseLibraries);
        QVERIFY2(loaded.size() == kDatabaseLibraries.size(), qPrintable(loaded.join(u' ')));
    }

    // The first call to the back office loads the network (here to a closed
    // port of this machine: the answer does not matter).
    void firstTransferLoadsTheNetwork()
    {
        THttpTransport http;
        http.setTimeoutMs(5000);
        QVERIFY_THROWS_EXCEPTION(Soap::TSoapError, http.get(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
        QVERIFY(Net::ModuleLoaded());
        const QStringList loaded = mappedOf(kNetworkLibraries);
        QVERIFY2(loaded.size() == kNetworkLibraries.size(), qPrintable(loaded.join(u' ')));
    }

    // The pumps section without a pump to show draws no chart; the first pump
    // shown loads the charts.
    void firstPumpShownLoadsTheCharts()
    {
        QTemporaryDir folder;
        TServiceRecord record(folder.filePath(QStringLiteral("record.sqlite")));
        QVERIFY2(record.open(), qPrintable(record.errorString()));
        TPumpsPage page;
        page.setRecord(&record);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        QCOMPARE(mappedOf(kChartsLibraries), QStringList());
        QVERIFY(record.recordPump({QStringLiteral("12345"), QStringLiteral("VKLM6/POMPE/AUTO"), {}, {}},
                                  QDateTime::currentDateTime()));
        page.Reload();
        QVERIFY(page.SelectPump(QStringLiteral("12345")));
        QVERIFY(Charts::ModuleLoaded());
        QVERIFY(page.TrendChart());
        const QStringList loaded = mappedOf(kChartsLibraries);
        QVERIFY2(loaded.size() == kChartsLibraries.size(), qPrintable(loaded.join(u' ')));
    }

    // The first pump search loads them (and they stay).
    void pumpSearchLoadsThem()
    {
        TQtBTPlatform platform;
        TBTRadioList radios(platform);
        radios.GetRadioList(); // no radio on a test machine: the answer does not matter
        QVERIFY(Hardware::ModuleLoaded());
        const QStringList loaded = mappedOf(kLaterLibraries);
        QVERIFY2(loaded.size() == kLaterLibraries.size(), qPrintable(loaded.join(u' ')));
    }

    // A serial connection goes through the same module, on the link's thread.
    void serialConnectionUsesIt()
    {
        TPumpLink link;
        QSignalSpy errors(&link, &TPumpLink::errorOccurred);
        QVERIFY(link.connectTo(QStringLiteral("serial:/nonexistent/tty-brevion")));
        QVERIFY(errors.wait(5000));
        const QString message = errors.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Serial port /nonexistent/tty-brevion: ")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("hardware module")), qPrintable(message));
    }
};

QTEST_MAIN(TestStartupLibraries)
#include "tst_startup_libraries.moc"
