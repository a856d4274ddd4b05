#include "BTSimulated.h"
#include "Installation.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TRun
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Runs brevion-cli while this process keeps serving the virtual pumps.
TRun runCli(const QStringList& args)
{
    QProcess process;
    process.setProgram(TestSupport::binaryPath(QStringLiteral("bin/brevion-cli")));
    process.setArguments(QStringList{QStringLiteral("--lang"), QStringLiteral("gb")} +
                         args); // the English messages asserted
    process.start();
    TRun run;
    if (!process.waitForStarted(30000))
        return run;
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 120000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString simulate(const QList<TVirtualPump*>& pumps)
{
    QStringList list;
    for (TVirtualPump* p : pumps)
        list << QStringLiteral("127.0.0.1:%1").arg(p->serverPort());
    return list.join(u',');
}

} // namespace

class tst_CliDiscovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void devices();
    void selectOne();
    void selectSeveral();
    void badArguments_data();
    void badArguments();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TVirtualPump> FPump42;
    std::unique_ptr<TVirtualPump> FPump57;
};

void tst_CliDiscovery::initTestCase()
{
    const QString installation = FDir.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Bluetooth]\r\nPairingPin=1234\r\n[Security]\r\nScrambleKey=QWERTY\r\n");
    file.close();
    qputenv("BREVION_INSTALLATION_FILE", installation.toUtf8());
    ReloadInstallation();
    CreateKelmorSettings();
    KelmorSettings->setTechnicianId(QStringLiteral("tech"), 7);
    KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"), QStringLiteral("42;57"));
    KelmorSettings->setLastTechnician(QStringLiteral("tech"));

    TVirtualPump::Settings s;
    s.serial = 42;
    FPump42 = std::make_unique<TVirtualPump>(s);
    s.serial = 57;
    FPump57 = std::make_unique<TVirtualPump>(s);
    QVERIFY(FPump42->listen());
    QVERIFY(FPump57->listen());
}

void tst_CliDiscovery::devices()
{
    const TRun run =
        runCli({QStringLiteral("devices"), QStringLiteral("--simulate"), simulate({FPump42.get(), FPump57.get()})});
    QCOMPARE(run.exitCode, 0);
    TSimulatedBTPlatform platform({{"127.0.0.1", FPump42->serverPort()}, {"127.0.0.1", FPump57->serverPort()}}, {});
    QVERIFY2(run.out.contains(
                 QStringLiteral("radio 0: Simulated radio (02:00:00:00:00:01) stack=Inconnu visible=yes (active)")),
             qPrintable(run.out.join(u'\n')));
    QVERIFY(run.out.contains(QStringLiteral("devices: 2")));
    QVERIFY(run.out.contains(QStringLiteral("device 0: KELMOR-42 %1 paired=no").arg(platform.DeviceAddress(0))));
    QVERIFY(run.out.contains(QStringLiteral("device 1: KELMOR-57 %1 paired=no").arg(platform.DeviceAddress(1))));
}

void tst_CliDiscovery::selectOne()
{
    const TRun run = runCli({QStringLiteral("select"), QStringLiteral("--simulate"), simulate({FPump57.get()})});
    QCOMPARE(run.exitCode, 0);
    TSimulatedBTPlatform platform({{"127.0.0.1", FPump57->serverPort()}}, {});
    QCOMPARE(
        run.out,
        QStringList{QStringLiteral("selected: KELMOR-57 %1 radio=Simulated radio").arg(platform.DeviceAddress(0))});
    // Stored in the settings file, as the dialog does.
    const TKelmorSettings stored(GetSettingsFileName());
    QCOMPARE(stored.getDefaultName(), QStringLiteral("KELMOR-57"));
    QCOMPARE(stored.getDefaultAddress(), platform.DeviceAddress(0));
}

void tst_CliDiscovery::selectSeveral()
{
    const QString both = simulate({FPump42.get(), FPump57.get()});
    TRun run = runCli({QStringLiteral("select"), QStringLiteral("--simulate"), both});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringList{QStringLiteral("several: KELMOR-42, KELMOR-57")});

    run = runCli({QStringLiteral("select"), QStringLiteral("--simulate"), both, QStringLiteral("--choose"),
                  QStringLiteral("kelmor-42")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.value(0).startsWith(QStringLiteral("selected: KELMOR-42 ")));
    QCOMPARE(TKelmorSettings(GetSettingsFileName()).getDefaultName(), QStringLiteral("KELMOR-42"));
}

void tst_CliDiscovery::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("devices, no list") << QStringList{"devices", "--simulate"};
    QTest::newRow("devices, bad port") << QStringList{"devices", "--simulate", "127.0.0.1:x"};
    QTest::newRow("devices, extra") << QStringList{"devices", "extra"};
    QTest::newRow("select, unknown option") << QStringList{"select", "--fast"};
}

void tst_CliDiscovery::badArguments()
{
    QFETCH(QStringList, args);
    const TRun run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliDiscovery)
#include "tst_cli_discovery.moc"
