// The technician's start, end to end: the login window against the stub back
// office, then the main window runs the device selection dialog over a
// simulated radio, which finds, pairs and stores the virtual pump, and the
// monitoring page shows the pump's frames. Closing releases the pairing.
#include "BTSimulated.h"
#include "BackOfficeConfig.h"
#include "Configuration.h"
#include "Installation.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Main.h"
#include "PumpLink.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "UsageStats.h"
#include "VirtualPump.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using TestSupport::child;

QString statsText()
{
    QFile f(StatFileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT

private slots:
    void loginSearchAndMonitor()
    {
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        TStubServer stub;
        QString error;
        QVERIFY2(stub.start(&error), qPrintable(error));
        stub.installAsBackOffice("[Bluetooth]\r\nPairingPin=1234\r\n");
        setNetworkStateOverride(true);
        CreateKelmorSettings();
        CreateLogs();

        TVirtualPump::Settings settings;
        settings.serial = 12345;
        TVirtualPump pump(settings);
        QVERIFY(pump.listen());
        TSimulatedBTPlatform platform({{QStringLiteral("127.0.0.1"), pump.serverPort()}}, QStringLiteral("1234"));

        QStringList messages;
        {
            TFormLogin login(false);
            login.OnMessageBox = [&](bool, const QString& text) { messages << text; };
            login.OnOfferUpdate = [](const QString&, const QString&) { return false; };
            login.FillFromSettings();
            login.show();
            login.cxTextEditLogin->setText(QStringLiteral("demo"));
            login.cxTextEditPassword->setText(QStringLiteral("brevion-demo"));
            login.cxButtonAvailable->click();
            QCOMPARE(login.result(), int(QDialog::Accepted));
        }
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));

        TMainWindow main(nullptr, &platform);
        main.OnMessage = [&](bool, const QString& text) { messages << text; };
        TfrmConfig dialog(&main, platform);
        TConfigurationPort port(dialog);
        main.setDeviceDialog(&port);
        main.show();
        QTRY_COMPARE_WITH_TIMEOUT(main.ShownPage(), main.Page(TMainWindow::TPage::Monitoring), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(main.ShownArea(), main.Page(TMainWindow::TPage::WorkArea), 60000);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-12345"));
        QCOMPARE(child<QLabel>(main, "lblKelmorSN")->text(), QStringLiteral("12345"));
        QVERIFY(statsText().contains(QStringLiteral("BREVION FOUND AND CONNECTED")));
        QVERIFY(main.BTClient()->isConnected());

        main.close();
        bool paired = true;
        QVERIFY(platform.RemotePaired(TSimulatedBTPlatform::Radio(), KelmorSettings->getDefaultAddress(), paired));
        QVERIFY(!paired);
    }
};

QTEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
