// The Bluetooth path a technician runs on Linux (QtBluetooth discovery, the
// BlueZ PIN agent, pairing and unpairing), against a BlueZ double on a private
// system bus: radios, discovery, pairing, the device dialog and
// `brevion-cli select`.
#include "BTDevice.h"
#include "BTPlatformQt.h"
#include "BTRadio.h"
#include "BlueZDouble.h"
#include "CliRunner.h"
#include "Configuration.h"
#include "DialogDriver.h"
#include "IniDocument.h"
#include "Installation.h"
#include "Log.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"
#include "UsageStats.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using TestSupport::linesSince;
using TestSupport::messageText;
using TestSupport::runDialog;
using TestSupport::TBoxCloser;

namespace {

// Runs the technician's Bluetooth flow through the real platform wrappers against the in-process
// BlueZ double, then inspects what the double recorded. initTestCase starts the double once,
// writes an installation file whose pairing PIN is 1234, and authorises serials 0042 and 0057 for
// the technician. init empties the double, builds a fresh TQtBTPlatform and clears the default
// device. It also notes the current sizes of the log and stat files, so logMessages() and stats()
// see only what the running test wrote. Each test fills the double with radios and devices, drives
// TfrmConfig in automatic mode or the CLI, and then checks the message boxes caught by TBoxCloser,
// the double's call and agent logs, the stats and the stored default device.
const QString kRadio = QStringLiteral("00:1A:7D:DA:71:13");
// The last two digits of each pump address repeat the serial in its KELMOR name. cliSelect
// rebuilds addresses with name.right(2), so it relies on this. kPump77 is the unauthorised pump,
// because only 0042 and 0057 are authorised.
const QString kPump42 = QStringLiteral("00:80:25:00:00:42");
const QString kPump57 = QStringLiteral("00:80:25:00:00:57");
const QString kPump77 = QStringLiteral("00:80:25:00:00:77");
const QString kHeadset = QStringLiteral("00:1B:66:AA:BB:CC");
// Reply the double logs when the agent refuses a request. agentLog entries read "<request> <path>
// -> <reply>".
const QString kRejected = QStringLiteral("error:org.bluez.Error.Rejected");

// Object path the double gives a device on hci0, which is the only adapter the pairing and
// unpairing checks use.
QString path(const QString& address)
{
    return TBlueZDouble::devicePath(QStringLiteral("hci0"), address);
}

// Parenthesised form that GetAddress and getDefaultAddress return, e.g. "(00:80:25:00:00:42)".
QString text(const QString& address)
{
    return u'(' + address + u')';
}

} // namespace

// Fixture: one double and one temporary directory live for the whole run, while the platform and
// the log and stat offsets are renewed before each test.
class tst_BlueZDouble : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void radios();
    void noAdapterSaysNoBluetooth();
    void discoveryKeepsClassicDevicesAndTheirNames();
    void failedSearchIsNoVerdict_data();
    void failedSearchIsNoVerdict();
    void closingDuringSearchStopsIt();
    void pairingAnswersThePinOfThePumpOnly();
    void refusedPairing_data();
    void refusedPairing();
    void twoPumpsChosenByDoubleClick();
    void noneFound();
    void cliSelect_data();
    void cliSelect();

private:
    // Only messages appended after the offset recorded in init, so earlier tests cannot satisfy or
    // spoil a check.
    QStringList logMessages() const { return TestSupport::logMessagesSince(gLog->FileName(), FLogFrom); }
    // Keeps fields 1 and 3 of each new stat line, joined by ';', e.g. "BT OK;atelier/Inconnu". A
    // short line gives empty fields through value() rather than failing.
    QStringList stats() const
    {
        QStringList result;
        for (const QString& line : linesSince(StatFileName(), FStatFrom)) {
            const QStringList fields = line.split(u';');
            result << fields.value(1) + u';' + fields.value(3);
        }
        return result;
    }
    // Names in list order. Callers sort them because the order of discovery is not fixed.
    QStringList searchedNames(TBTDeviceList& list) const
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetName(i);
        return names;
    }

    TBlueZDouble FDouble;
    // Holds installation.ini, which must outlive every test because BREVION_INSTALLATION_FILE
    // points at it.
    QTemporaryDir FDir;
    // Rebuilt in init and destroyed in cleanup, so no platform state crosses from one test to the
    // next.
    std::unique_ptr<TQtBTPlatform> FPlatform;
    // Byte sizes of the log and stat files taken in init. They are the starting points for
    // logMessages() and stats().
    qint64 FLogFrom = 0;
    qint64 FStatFrom = 0;
};

// Any failure here stops the whole run. Every test needs the double on the bus and the settings
// and logs created below.
void tst_BlueZDouble::initTestCase()
{
    QString error;
    QVERIFY2(FDouble.start(error), qPrintable(error));
    QVERIFY(FDir.isValid());
    const QString installation = FDir.filePath(QStringLiteral("installation.ini"));
    // PIN 1234 is what the agent answers. Tests set a pump's PIN to 1234 to make pairing succeed,
    // or to 9999 to make it fail.
    TestSupport::writeText(installation, "[Bluetooth]\r\nPairingPin=1234\r\n[Security]\r\nScrambleKey=QWERTY\r\n");
    // Exports the path as well as loading it in this process, so both read the same installation
    // file.
    qputenv("BREVION_INSTALLATION_FILE", installation.toUtf8());
    ReloadInstallation(installation);
    TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang/")));
    CreateKelmorSettings();
    CreateLogs();
    KelmorSettings->setTechnicianId(QStringLiteral("tech"), 7);
    // Serial numbers are text: the zeros matter.
    KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"), QStringLiteral("0042;0057"));
    // Makes "tech" the last technician, so the dialog and CLI work with the authorised list above.
    KelmorSettings->setLastTechnician(QStringLiteral("tech"));
}

void tst_BlueZDouble::init()
{
    // Empties the double, so each test's radios and devices start from nothing.
    QVERIFY(FDouble.reset());
    FPlatform = std::make_unique<TQtBTPlatform>();
    KelmorSettings->IsPowerUser(QString(), QString());
    // Clears any default device left by a previous test, so isEmpty checks on getDefaultName mean
    // nothing was chosen in this test.
    KelmorSettings->setDefaultDevice(QString(), QString());
    // Sizes are taken after the resets above, so lines those resets may log are not counted.
    FLogFrom = QFile(gLog->FileName()).size();
    FStatFrom = QFile(StatFileName()).size();
}

void tst_BlueZDouble::cleanup()
{
    // Destroys the platform before the next init resets the double.
    FPlatform.reset();
}

void tst_BlueZDouble::radios()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    // hci1 is added with the trailing false, yet it is still listed: the count is 2.
    FDouble.addRadio(QStringLiteral("hci1"), QStringLiteral("00:1A:7D:DA:71:14"), QStringLiteral("dongle"), false);
    TBTRadioList radios(*FPlatform);
    QVERIFY(radios.GetRadioList());
    QCOMPARE(radios.Count(), 2);
    QStringList seen;
    for (int i = 0; i < radios.Count(); ++i)
        seen << radios.GetRadioName(i) + u' ' + radios.GetRadioAddress(i) + u' ' + radios.GetRadioAPI(i);
    // Sorted because the order of the radios is not fixed. Both report the API as "Inconnu".
    seen.sort();
    QCOMPARE(seen, (QStringList{"atelier (00:1A:7D:DA:71:13) Inconnu", "dongle (00:1A:7D:DA:71:14) Inconnu"}));
    QCOMPARE(radios.CurrentRadio(), 0);
}

void tst_BlueZDouble::noAdapterSaysNoBluetooth()
{
    // BlueZ runs, but the machine has no adapter: no Bluetooth for the technician.
    TBTRadioList radios(*FPlatform);
    QVERIFY(!radios.GetRadioList());
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    int ends = 0;
    dialog.OnProgramEnd = [&] { ++ends; };
    // The adapter lookup already reports 1 straight after construction, before the dialog runs.
    QCOMPARE(dialog.Ferr(), 1);
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    // OnProgramEnd fires exactly once, and exactly one box is shown, with the StrNoBT text.
    QCOMPARE(ends, 1);
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrNoBT"))});
}

void tst_BlueZDouble::discoveryKeepsClassicDevicesAndTheirNames()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    FDouble.addDevice(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"), 0x1F00);
    // A pump module that reports class 0 is still a classic device.
    FDouble.addDevice(QStringLiteral("hci0"), kPump57, QStringLiteral("KELMOR-0057"), 0);
    // Added with class 0 and the flags false, true. Unlike KELMOR-0057, it must not appear among
    // the found names.
    FDouble.addDevice(QStringLiteral("hci0"), QStringLiteral("C4:00:00:00:00:01"), QStringLiteral("KELMOR-0099"), 0,
                      false, true);
    // KELMOR-0077 shows up only once discovery runs, so finding it proves the search actually ran.
    FDouble.addDeviceOnDiscovery(QStringLiteral("hci0"), kPump77, QStringLiteral("KELMOR-0077"), 0x1F00, 300);
    TBTRadioList radios(*FPlatform);
    QVERIFY(radios.GetRadioList());
    TBTDeviceList list(*FPlatform);
    list.setRadio(radios.ActiveRadio());
    bool completed = false;
    list.OnDiscoveryCompleted = [&] { completed = true; };
    QVERIFY(list.Discover());
    // Waits up to 30 s for the completion callback rather than for a device count.
    QVERIFY(QTest::qWaitFor([&] { return completed; }, 30000));
    QStringList names = searchedNames(list);
    names.sort();
    QCOMPARE(names, (QStringList{"KELMOR-0042", "KELMOR-0057", "KELMOR-0077"}));
    // A lower-case name still finds KELMOR-0042, so GetDeviceIndex matches names without regard to
    // case.
    QCOMPARE(list.GetAddress(list.GetDeviceIndex(QStringLiteral("kelmor-0042"))), text(kPump42));
    QCOMPARE(FDouble.adapterCalls(QStringLiteral("hci0")).count(QStringLiteral("StartDiscovery")), 1);
}

void tst_BlueZDouble::failedSearchIsNoVerdict_data()
{
    QTest::addColumn<bool>("powered");
    QTest::addColumn<QString>("discoveryError");
    QTest::newRow("radio switched off") << false << QString();
    QTest::newRow("search refused") << true << QStringLiteral("org.bluez.Error.InProgress");
}

void tst_BlueZDouble::failedSearchIsNoVerdict()
{
    QFETCH(bool, powered);
    QFETCH(QString, discoveryError);
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"), powered);
    FDouble.addDevice(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"));
    if (!discoveryError.isEmpty())
        FDouble.setDiscoveryError(QStringLiteral("hci0"), discoveryError);
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    // 0 because an adapter exists even when it is off. The failure only shows up once the search
    // starts.
    QCOMPARE(dialog.Ferr(), 0);
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrSearchFailed"))});
    const QStringList log = logMessages();
    // A failed search must not be logged as "no authorised device found", must write no stat and
    // must leave no default device. It is no verdict on the pumps around.
    QVERIFY2(!log.contains(QStringLiteral("Aucun périphérique autorisé trouvé")), qPrintable(log.join(u'|')));
    QVERIFY(log.last().startsWith(QStringLiteral("Échec de la découverte des périphériques : ")));
    QCOMPARE(stats(), QStringList());
    QVERIFY(KelmorSettings->getDefaultName().isEmpty());
}

void tst_BlueZDouble::closingDuringSearchStopsIt()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    dialog.setAutomaticMode(true);
    // The technician closes the window while the radio searches.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitFor([&] { return dialog.Selection().Searching(); }, 5000));
        QTest::qWait(200);
        dialog.close();
    });
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    // StopDiscovery may reach the double after runDialog returns, so the check polls for up to 5
    // s.
    QVERIFY(QTest::qWaitFor(
        [&] { return FDouble.adapterCalls(QStringLiteral("hci0")).contains(QStringLiteral("StopDiscovery")); }, 5000));
    QVERIFY(!logMessages().contains(QStringLiteral("Aucun périphérique autorisé trouvé")));
    QCOMPARE(stats(), QStringList());

    // The next showing searches again and finds the pump that came in range.
    FDouble.addDeviceOnDiscovery(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"), 0x1F00, 200);
    FDouble.setPin(kPump42, QStringLiteral("1234"));
    dialog.setAutomaticMode(true);
    // Same dialog object shown again. A StartDiscovery count of 2 shows it searched afresh instead
    // of reusing the interrupted search.
    QCOMPARE(runDialog(dialog), int(QDialog::Accepted));
    QCOMPARE(FDouble.adapterCalls(QStringLiteral("hci0")).count(QStringLiteral("StartDiscovery")), 2);
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-0042"));
    QCOMPARE(boxes.texts, QStringList());
}

void tst_BlueZDouble::pairingAnswersThePinOfThePumpOnly()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    FDouble.addDevice(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"));
    // Added with the trailing true, as is the headset. The later checks rely on both being paired
    // before the dialog runs.
    FDouble.addDevice(QStringLiteral("hci0"), kPump77, QStringLiteral("KELMOR-0077"), 0x1F00, true);
    FDouble.addDevice(QStringLiteral("hci0"), kHeadset, QStringLiteral("Casque"), 0x240404, true);
    FDouble.setPin(kPump42, QStringLiteral("1234"));
    // While the pump pairs, BlueZ also asks for things the agent must refuse.
    FDouble.setExtraAgentRequests(
        {QStringLiteral("RequestPinCode ") + path(kHeadset), QStringLiteral("RequestPasskey ") + path(kPump42),
         QStringLiteral("RequestConfirmation ") + path(kPump42),
         QStringLiteral("RequestAuthorization ") + path(kPump42), QStringLiteral("Cancel ") + path(kPump42)});
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    dialog.setAutomaticMode(true);
    const int result = runDialog(dialog);
    const QStringList agent = FDouble.agentLog();
    QVERIFY2(result == QDialog::Accepted, qPrintable(agent.join(u'|')));
    QCOMPARE(boxes.texts, QStringList());

    // Entry 0 is the registration. The capability is the third space-separated field, which
    // section(u' ', 2) picks out.
    const QString registered = agent.value(0);
    QVERIFY2(registered.startsWith(QStringLiteral("RegisterAgent ")), qPrintable(agent.join(u'|')));
    // A capability with a keyboard: BlueZ asks such an agent for a legacy PIN.
    const QString capability = registered.section(u' ', 2);
    QVERIFY2(capability == QLatin1String("KeyboardOnly") || capability == QLatin1String("KeyboardDisplay"),
             qPrintable(capability));
    QCOMPARE(capability, FPlatform->AgentCapability());
    // Entries 1 to 6: the headset's PIN request and the pump's passkey, confirmation and
    // authorisation requests are refused. Cancel is acknowledged with "ok:". The pump's own PIN
    // request is answered with the installation PIN 1234.
    QCOMPARE(agent.mid(1, 6), (QStringList{QStringLiteral("RequestPinCode ") + path(kHeadset) + " -> " + kRejected,
                                           QStringLiteral("RequestPasskey ") + path(kPump42) + " -> " + kRejected,
                                           QStringLiteral("RequestConfirmation ") + path(kPump42) + " -> " + kRejected,
                                           QStringLiteral("RequestAuthorization ") + path(kPump42) + " -> " + kRejected,
                                           QStringLiteral("Cancel - -> ok:"),
                                           QStringLiteral("RequestPinCode ") + path(kPump42) + " -> ok:1234"}));
    // Entry 7 unregisters the agent, so the agent lives only for the length of this pairing.
    QVERIFY(agent.value(7).startsWith(QStringLiteral("UnregisterAgent ")));
    // Outside its own pairing no agent of ours is left to answer.
    QCOMPARE(FDouble.agentCall(QStringLiteral("RequestPinCode"), path(kPump42)), QStringLiteral("error:no agent"));

    QCOMPARE(FDouble.deviceProperty(path(kPump42), QStringLiteral("Paired")).toBool(), true);
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-0042"));
    QCOMPARE(KelmorSettings->getDefaultAddress(), text(kPump42));
    // A successful automatic pairing writes two stat lines, in this order.
    QCOMPARE(stats(), (QStringList{"BREVION FOUND AND CONNECTED;atelier/Inconnu", "BT OK;atelier/Inconnu"}));
    const QStringList log = logMessages();
    QVERIFY(log.contains(QStringLiteral("Périphérique :KELMOR-0042")));
    // indexOf needs exact matches, so the plain "Périphérique appairé" line must come before the
    // success line.
    QVERIFY(log.indexOf(QStringLiteral("Périphérique appairé")) <
            log.indexOf(QStringLiteral("Périphérique appairé avec succes")));
    // The other pump lost its pairing; the headset is no pump and keeps its own.
    QVERIFY(!FDouble.deviceExists(path(kPump77)));
    QCOMPARE(FDouble.deviceProperty(path(kHeadset), QStringLiteral("Paired")).toBool(), true);

    // The main window closes: the pairings of the pumps are removed.
    dialog.ReleaseBTPeripheral();
    QVERIFY(!FDouble.deviceExists(path(kPump42)));
    QCOMPARE(FDouble.deviceProperty(path(kHeadset), QStringLiteral("Paired")).toBool(), true);
}

void tst_BlueZDouble::refusedPairing_data()
{
    QTest::addColumn<QString>("pairError");
    QTest::addColumn<QString>("expectedPin");
    QTest::newRow("authentication failed") << QStringLiteral("org.bluez.Error.AuthenticationFailed") << QString();
    QTest::newRow("another PIN expected") << QString() << QStringLiteral("9999");
}

void tst_BlueZDouble::refusedPairing()
{
    QFETCH(QString, pairError);
    QFETCH(QString, expectedPin);
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    FDouble.addDevice(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"));
    FDouble.addDevice(QStringLiteral("hci0"), kPump77, QStringLiteral("KELMOR-0077"), 0x1F00, true);
    if (!pairError.isEmpty())
        FDouble.setPairError(kPump42, pairError);
    if (!expectedPin.isEmpty())
        FDouble.setPin(kPump42, expectedPin);
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    // One box, one "FOUND BUT NOT PAIRED" stat and a logged pairing error. Nothing is stored as
    // the default device.
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrImpossibleDappaire"))});
    QCOMPARE(stats(), QStringList{"BREVION FOUND BUT NOT PAIRED;atelier/Inconnu"});
    QVERIFY(logMessages().contains(QStringLiteral("Erreur d'appairage")));
    QCOMPARE(FDouble.deviceProperty(path(kPump42), QStringLiteral("Paired")).toBool(), false);
    QVERIFY(KelmorSettings->getDefaultName().isEmpty());
    // The other pumps are unpaired all the same.
    QVERIFY(!FDouble.deviceExists(path(kPump77)));
}

void tst_BlueZDouble::twoPumpsChosenByDoubleClick()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    // Both pumps are authorised. kPump42 is there at once, and kPump57 appears only during
    // discovery. With two candidates the dialog waits for the technician.
    FDouble.addDevice(QStringLiteral("hci0"), kPump42, QStringLiteral("KELMOR-0042"));
    FDouble.addDeviceOnDiscovery(QStringLiteral("hci0"), kPump57, QStringLiteral("KELMOR-0057"), 0x1F00, 200);
    // Only kPump57 gets a PIN, so accepting depends on the double-clicked pump being the one
    // paired.
    FDouble.setPin(kPump57, QStringLiteral("1234"));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, *FPlatform);
    dialog.setAutomaticMode(true);
    QStringList shown;
    // The callback runs while the list is shown. It records every item, then selects KELMOR-0057
    // and emits the double-click signal the dialog reacts to.
    const int result = runDialog(dialog, [&] {
        for (int i = 0; i < dialog.lstDevices->count(); ++i)
            shown << dialog.lstDevices->item(i)->text();
        QListWidgetItem* item = dialog.lstDevices->findItems(QStringLiteral("KELMOR-0057"), Qt::MatchExactly).value(0);
        QVERIFY(item);
        item->setSelected(true);
        emit dialog.lstDevices->itemDoubleClicked(item);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    shown.sort();
    QCOMPARE(shown, (QStringList{"KELMOR-0042", "KELMOR-0057"}));
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-0057"));
    QCOMPARE(KelmorSettings->getDefaultAddress(), text(kPump57));
    QCOMPARE(FDouble.deviceProperty(path(kPump57), QStringLiteral("Paired")).toBool(), true);
    // A choice made by the technician writes no stat and shows no box.
    QCOMPARE(stats(), QStringList());
    QCOMPARE(boxes.texts, QStringList());
}

void tst_BlueZDouble::noneFound()
{
    FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    // Only an unauthorised pump and a non-pump are around, so the search ends with a "NO BREVION
    // FOUND" stat and this as the last log message.
    FDouble.addDevice(QStringLiteral("hci0"), kPump77, QStringLiteral("KELMOR-0077"));
    FDouble.addDevice(QStringLiteral("hci0"), kHeadset, QStringLiteral("Casque"), 0x240404);
    TfrmConfig dialog(nullptr, *FPlatform);
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(stats(), QStringList{"NO BREVION FOUND;atelier/Inconnu"});
    QCOMPARE(logMessages().last(), QStringLiteral("Aucun périphérique autorisé trouvé"));
}

void tst_BlueZDouble::cliSelect_data()
{
    QTest::addColumn<QStringList>("pumps"); // names of the devices around
    QTest::addColumn<bool>("radio");
    QTest::addColumn<QString>("discoveryError");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("one pump") << QStringList{"KELMOR-0042"} << true << QString() << 0
                              << QStringLiteral("selected: KELMOR-0042 (00:80:25:00:00:42) radio=atelier");
    QTest::newRow("two pumps") << QStringList{"KELMOR-0042", "KELMOR-0057"} << true << QString() << 1
                               << QStringLiteral("several: KELMOR-0042, KELMOR-0057");
    QTest::newRow("none") << QStringList{"KELMOR-0077"} << true << QString() << 1
                          << QStringLiteral("none: no authorised pump found");
    QTest::newRow("search refused") << QStringList{"KELMOR-0042"} << true << QStringLiteral("org.bluez.Error.Failed")
                                    << 3 << QStringLiteral("search failed: no verdict on the pumps around");
    QTest::newRow("no adapter") << QStringList() << false << QString() << 3 << QString();
}

void tst_BlueZDouble::cliSelect()
{
    QFETCH(QStringList, pumps);
    QFETCH(bool, radio);
    QFETCH(QString, discoveryError);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    if (radio)
        FDouble.addRadio(QStringLiteral("hci0"), kRadio, QStringLiteral("atelier"));
    for (const QString& name : pumps) {
        // "KELMOR-0042".right(2) is "42", which gives 00:80:25:00:00:42, the same as kPump42.
        const QString address = QStringLiteral("00:80:25:00:00:") + name.right(2);
        FDouble.addDevice(QStringLiteral("hci0"), address, name);
        FDouble.setPin(address, QStringLiteral("1234"));
    }
    if (!discoveryError.isEmpty())
        FDouble.setDiscoveryError(QStringLiteral("hci0"), discoveryError);
    const TestSupport::TCliRun run = TestSupport::runCli({QStringLiteral("select")});
    QCOMPARE(run.exitCode, exitCode);
    // With no adapter the CLI prints nothing on standard output and writes the "gb" StrNoBT text
    // on standard error.
    if (firstLine.isEmpty()) {
        QCOMPARE(run.lines(), QStringList());
        QVERIFY2(run.err.contains(messageText(QStringLiteral("StrNoBT"), QStringLiteral("gb"))), qPrintable(run.err));
    } else {
        QCOMPARE(run.lines().value(0), firstLine);
    }
    if (exitCode == 0) {
        QCOMPARE(FDouble.deviceProperty(path(kPump42), QStringLiteral("Paired")).toBool(), true);
        // Reads the settings file again instead of using the in-process KelmorSettings, so the
        // check sees what the CLI run wrote to disk.
        const TKelmorSettings stored(GetSettingsFileName());
        QCOMPARE(stored.getDefaultName(), QStringLiteral("KELMOR-0042"));
        QCOMPARE(stored.getDefaultAddress(), text(kPump42));
    }
}

QTEST_MAIN(tst_BlueZDouble)
#include "tst_bluez_double.moc"
