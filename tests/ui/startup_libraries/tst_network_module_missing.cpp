// When the network module cannot be loaded (a file missing or damaged), every
// need of it ends in a clear answer: a call to the back office fails as a
// transfer with the reason, a virtual pump's connection fails with it, and the
// machine is taken as online (the calls then say why they fail).
#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "Log.h"
#include "NetworkModule.h"
#include "PumpLink.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestNetworkModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateLogs();
        CreateKelmorSettings();
        // Not a library at all: the loader must say so, not crash.
        FDamaged = QDir(TestSupport::dataDir()).filePath(QStringLiteral("brevion-network.so"));
        TestSupport::writeText(FDamaged, "not a library\n");
        Net::SetModuleFile(FDamaged);
        FReason =
            QStringLiteral("the network module (back office, virtual pumps) cannot be loaded from ") + FDamaged + u':';
    }

    void backOfficeCallsFailWithTheReason_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("soap") << 0;
        QTest::newRow("get") << 1;
        QTest::newRow("download") << 2;
    }
    void backOfficeCallsFailWithTheReason()
    {
        QFETCH(int, call);
        const QUrl url(QStringLiteral("http://127.0.0.1:1/service"));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("update.bin"));
        THttpTransport http;
        try {
            if (call == 0)
                http.postSoap(url, QStringLiteral("urn#Login"), QByteArrayLiteral("<x/>"));
            else if (call == 1)
                http.get(url);
            else
                http.download(url, file);
            QFAIL("the call did not fail");
        } catch (const Soap::TSoapError& e) {
            QCOMPARE(e.kind(), Soap::TSoapError::Transport);
            // (The address follows the reason, unless the long reason cut the text short.)
            QVERIFY2(e.message().startsWith(FReason), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(file));
        QVERIFY(!Net::ModuleLoaded());
    }

    void virtualPumpConnectionFailsWithTheReason()
    {
        TPumpLink link;
        QSignalSpy errors(&link, &TPumpLink::errorOccurred);
        QSignalSpy connected(&link, &TPumpLink::connected);
        QVERIFY(link.connectTo(QStringLiteral("tcp:127.0.0.1:1")));
        QVERIFY(errors.count() > 0 || errors.wait(5000));
        const QString message = errors.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("TCP 127.0.0.1:1: ") + FReason), qPrintable(message));
        QCOMPARE(connected.count(), 0);
    }

    void machineTakenAsOnline()
    {
        qunsetenv("BREVION_OFFLINE");
        QVERIFY(isConnectToNetwork());
    }

private:
    QString FDamaged;
    QString FReason;
};

QTEST_MAIN(TestNetworkModuleMissing)
#include "tst_network_module_missing.moc"
