/*
 * Runs the command-line program's devices and select subcommands against virtual pumps listening
 * on local TCP ports, and checks the printed lines, the exit codes, and what lands in the settings
 * and statistics files. initTestCase writes an installation file, registers technician "tech" with
 * id 7 as the last one logged in, and starts pumps 42 and 57. Every later slot relies on that
 * shared state. The tests expect exit code 0 on success, 1 when several pumps match and none is
 * chosen, and 2 on bad arguments.
 */
#include "BTSimulated.h"
#include "CliRunner.h"
#include "Installation.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "UsageStats.h"
#include "VirtualPump.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    void pumpListedUnderItsOwnName();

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
    // The variable is set before ReloadInstallation so that the reload reads this temporary file.
    qputenv("BREVION_INSTALLATION_FILE", installation.toUtf8());
    ReloadInstallation();
    CreateKelmorSettings();
    KelmorSettings->setTechnicianId(QStringLiteral("tech"), 7);
    // 0042 is authorised as a separate entry from 42; pumpListedUnderItsOwnName depends on it.
    KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"), QStringLiteral("42;57;0042"));
    // The last technician's id, 7, is the prefix every statistics line must carry in selectOne.
    KelmorSettings->setLastTechnician(QStringLiteral("tech"));

    TVirtualPump::Settings s;
    s.serial = 42;
    FPump42 = std::make_unique<TVirtualPump>(s);
    s.serial = 57;
    FPump57 = std::make_unique<TVirtualPump>(s);
    // Each pump must be listening before any run, because simulate() reads its serverPort.
    QVERIFY(FPump42->listen());
    QVERIFY(FPump57->listen());
}

void tst_CliDiscovery::devices()
{
    const TestSupport::TCliRun run = TestSupport::runCli(
        {QStringLiteral("devices"), QStringLiteral("--simulate"), simulate({FPump42.get(), FPump57.get()})});
    QCOMPARE(run.exitCode, 0);
    // This platform is built from the same endpoints, in the same order, as the --simulate list,
    // so DeviceAddress(i) gives the address the command prints for device i.
    TSimulatedBTPlatform platform({{"127.0.0.1", FPump42->serverPort()}, {"127.0.0.1", FPump57->serverPort()}}, {});
    QVERIFY2(run.lines().contains(
                 QStringLiteral("radio 0: Simulated radio (02:00:00:00:00:01) stack=Inconnu visible=yes (active)")),
             qPrintable(run.lines().join(u'\n')));
    QVERIFY(run.lines().contains(QStringLiteral("devices: 2")));
    QVERIFY(run.lines().contains(QStringLiteral("device 0: KELMOR-42 %1 paired=no").arg(platform.DeviceAddress(0))));
    QVERIFY(run.lines().contains(QStringLiteral("device 1: KELMOR-57 %1 paired=no").arg(platform.DeviceAddress(1))));
}

void tst_CliDiscovery::selectOne()
{
    const TestSupport::TCliRun run =
        TestSupport::runCli({QStringLiteral("select"), QStringLiteral("--simulate"), simulate({FPump57.get()})});
    QCOMPARE(run.exitCode, 0);
    TSimulatedBTPlatform platform({{"127.0.0.1", FPump57->serverPort()}}, {});
    QCOMPARE(
        run.lines(),
        QStringList{QStringLiteral("selected: KELMOR-57 %1 radio=Simulated radio").arg(platform.DeviceAddress(0))});
    // Stored in the settings file, as the dialog does.
    const TKelmorSettings stored(GetSettingsFileName());
    QCOMPARE(stored.getDefaultName(), QStringLiteral("KELMOR-57"));
    QCOMPARE(stored.getDefaultAddress(), platform.DeviceAddress(0));
    // The search's statistics go under the last technician who logged in, as in the window.
    const QStringList stats = TextCodec::splitLines(TextCodec::fromAnsi(TestSupport::readText(StatFileName())));
    QVERIFY(!stats.isEmpty());
    for (const QString& line : stats)
        QVERIFY2(line.startsWith(QStringLiteral("7;")), qPrintable(line));
    // The search must log exactly one successful connection.
    QVERIFY(stats.filter(QStringLiteral("7;BREVION FOUND AND CONNECTED;")).size() == 1);
}

void tst_CliDiscovery::selectSeveral()
{
    const QString both = simulate({FPump42.get(), FPump57.get()});
    TestSupport::TCliRun run = TestSupport::runCli({QStringLiteral("select"), QStringLiteral("--simulate"), both});
    // Two matching pumps and no --choose option: the command lists both names and exits with 1
    // without selecting.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(), QStringList{QStringLiteral("several: KELMOR-42, KELMOR-57")});

    // "kelmor-42" selects KELMOR-42, so the --choose name is matched regardless of case.
    run = TestSupport::runCli({QStringLiteral("select"), QStringLiteral("--simulate"), both, QStringLiteral("--choose"),
                               QStringLiteral("kelmor-42")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines().value(0).startsWith(QStringLiteral("selected: KELMOR-42 ")));
    // The settings file is read again from disk to confirm that the choice was saved.
    QCOMPARE(TKelmorSettings(GetSettingsFileName()).getDefaultName(), QStringLiteral("KELMOR-42"));
}

void tst_CliDiscovery::badArguments_data()
{
    // Every row must make the command exit with 2 and write something to stderr.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("devices, no list") << QStringList{"devices", "--simulate"};
    QTest::newRow("devices, bad port") << QStringList{"devices", "--simulate", "127.0.0.1:x"};
    QTest::newRow("devices, extra") << QStringList{"devices", "extra"};
    QTest::newRow("select, unknown option") << QStringList{"select", "--fast"};
}

void tst_CliDiscovery::badArguments()
{
    QFETCH(QStringList, args);
    const TestSupport::TCliRun run = TestSupport::runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

// A pump labelled 0042 calls itself KELMOR-0042 (its frames carry the number
// 42): the simulated search lists it so, as a real search does, and the pump
// authorised as 0042 is chosen.
void tst_CliDiscovery::pumpListedUnderItsOwnName()
{
    TVirtualPump::Settings s;
    s.serial = 42;
    // serialText "0042" differs from the numeric serial 42; the listed name comes from serialText.
    s.serialText = QStringLiteral("0042");
    // This pump lives only for this slot and is destroyed when the slot returns.
    TVirtualPump pump(s);
    QVERIFY(pump.listen());
    const QString where = simulate({&pump});
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}}, {});
    TestSupport::TCliRun run = TestSupport::runCli({QStringLiteral("devices"), QStringLiteral("--simulate"), where});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.lines().contains(QStringLiteral("device 0: KELMOR-0042 %1 paired=no").arg(platform.DeviceAddress(0))),
             qPrintable(run.lines().join(u'\n')));
    run = TestSupport::runCli({QStringLiteral("select"), QStringLiteral("--simulate"), where});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.lines().value(0).startsWith(QStringLiteral("selected: KELMOR-0042 ")), qPrintable(run.out + run.err));
    // The name saved to the settings keeps the leading zeros.
    QCOMPARE(TKelmorSettings(GetSettingsFileName()).getDefaultName(), QStringLiteral("KELMOR-0042"));
}

QTEST_GUILESS_MAIN(tst_CliDiscovery)
#include "tst_cli_discovery.moc"
