/*
 * Drives the Bluetooth device dialog TfrmConfig end to end. Virtual pumps listen on loopback ports
 * and TSimulatedBTPlatform presents them as Bluetooth devices; TSilentPlatform stands in for
 * radios that fail or never answer. initTestCase writes an installation with PIN 1234 and a power
 * user, then registers technician 7, authorised for pumps 42 and 57. init() records the sizes of
 * the log and statistics files, so each test reads only its own lines. Tests check the dialog's
 * result, log lines, statistics, message boxes and the stored default device.
 */
#include "BTSimulated.h"
#include "Configuration.h"
#include "DialogDriver.h"
#include "ExListBox.h"
#include "IniDocument.h"
#include "Installation.h"
#include "Log.h"
#include "PasswordHash.h"
#include "Settings.h"
#include "TestSupport.h"
#include "UsageStats.h"
#include "VirtualPump.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using TestSupport::linesSince;
using TestSupport::messageText;
using TestSupport::runDialog;
using TestSupport::TBoxCloser;

namespace {

// A platform without Bluetooth, or whose inquiries never answer.
class TSilentPlatform : public TBTPlatform
{
public:
    // What EnumRadios answers. False makes radio enumeration fail, as noBluetooth needs.
    bool enumOk = true;
    // The radios EnumRadios hands out; none unless a test appends some.
    QList<TBTRadio> radios;
    class TDiscovery : public TBTDiscovery
    {
    public:
        explicit TDiscovery(TSilentPlatform& p) : FP(p) {}
        bool EnumRadios(QList<TBTRadio>& list) override
        {
            list = FP.radios;
            return FP.enumOk;
        }
        // Reports success but never delivers a reply. The searches in neverWaitsForEver and
        // closedDuringSearch rely on this.
        bool Discover(const TBTRadio&, int, bool) override { return true; }
        TSilentPlatform& FP;
    };
    std::unique_ptr<TBTDiscovery> CreateDiscovery() override { return std::make_unique<TDiscovery>(*this); }
    // Every remote-device query and every pairing request answers false.
    bool RemoteName(const TBTRadio&, const QString&, QString&) override { return false; }
    bool RemotePaired(const TBTRadio&, const QString&, bool&) override { return false; }
    bool Pair(const TBTRadio&, const QString&, const QString&) override { return false; }
    bool UnPair(const TBTRadio&, const QString&) override { return false; }
    QString Description() const override { return QStringLiteral("silent"); }
};

// QFile::size of a missing file is 0, so reading starts from the file's beginning.
qint64 fileSize(const QString& name)
{
    return QFile(name).size();
}

} // namespace

class tst_DeviceDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void onePumpPairedAndStored();
    void twoPumpsChosenByDoubleClick();
    void twoPumpsChosenByKeyboard_data();
    void twoPumpsChosenByKeyboard();
    void noneFound();
    void refusedPin();
    void powerUser();
    void noBluetooth();
    void neverWaitsForEver_data();
    void neverWaitsForEver();
    void closedDuringSearch();
    void titleIsTheDialogsName_data();
    void titleIsTheDialogsName();

private:
    // Messages of the general log since init().
    QStringList logMessages() const { return TestSupport::logMessagesSince(gLog->FileName(), FLogFrom); }
    // "action;detail" of the statistics since init(), with the identifier checked.
    QStringList stats() const
    {
        QStringList result;
        for (const QString& line : linesSince(StatFileName(), FStatFrom)) {
            const QStringList fields = line.split(u';');
            // Keeps fields 1 and 3, e.g. "BT OK;Simulated radio/Inconnu". value() gives empty text
            // for missing fields.
            result << fields.value(1) + u';' + fields.value(3);
            // Field 0 must be 7, the id set in initTestCase. A mismatch adds an extra entry, so
            // any comparison of the list fails.
            if (fields.value(0) != QLatin1String("7"))
                result << QStringLiteral("wrong id ") + fields.value(0);
        }
        return result;
    }
    std::unique_ptr<TVirtualPump> startPump(quint32 serial)
    {
        TVirtualPump::Settings s;
        s.serial = serial;
        auto pump = std::make_unique<TVirtualPump>(s);
        // A pump that cannot listen yields null, which each test checks with QVERIFY before using
        // it.
        if (!pump->listen())
            return nullptr;
        return pump;
    }
    static QList<TSimulatedBTPlatform::TEndpoint> endpoints(const QList<TVirtualPump*>& pumps)
    {
        QList<TSimulatedBTPlatform::TEndpoint> list;
        for (TVirtualPump* p : pumps)
            list.append({QStringLiteral("127.0.0.1"), p->serverPort()});
        return list;
    }

    QTemporaryDir FDir;
    // Byte offset of the general log when the current test began.
    qint64 FLogFrom = 0;
    // Byte offset of the statistics file when the current test began.
    qint64 FStatFrom = 0;
};

void tst_DeviceDialog::initTestCase()
{
    QVERIFY(FDir.isValid());
    const QString installation = FDir.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Installation with pairing PIN 1234, a scramble key, and power user "boss" stored as the hash
    // of "chef"; powerUser() logs in with "chef".
    file.write(QStringLiteral("[Bluetooth]\r\nPairingPin=1234\r\n[Security]\r\nScrambleKey=QWERTY\r\n"
                              "[PowerUsers]\r\nboss=%1\r\n")
                   .arg(HashPassword(QStringLiteral("chef")))
                   .toUtf8());
    file.close();
    // Loaded before the dialog or the settings read the installation. The QCOMPARE after it checks
    // that the PIN came through.
    ReloadInstallation(installation);
    QCOMPARE(TDeviceSelection::PairingPin(), QStringLiteral("1234"));
    // The language files supply the texts of messageText() and of the dialog titles.
    TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang/")));
    CreateKelmorSettings();
    CreateLogs();
    KelmorSettings->setTechnicianId(QStringLiteral("tech"), 7);
    // Authorises tech for pumps 42 and 57 only. Pump 99 is never authorised, which noneFound and
    // powerUser rely on.
    KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"), QStringLiteral("42;57"));
    KelmorSettings->setLastTechnician(QStringLiteral("tech"));
    QCOMPARE(KelmorSettings->UserID(), 7);
}

void tst_DeviceDialog::init()
{
    KelmorSettings->IsPowerUser(QString(), QString());
    // Clears the default device, so an empty getDefaultName() after a test means that test stored
    // none.
    KelmorSettings->setDefaultDevice(QString(), QString());
    // Offsets taken here limit logMessages() and stats() to this test's lines.
    // onePumpPairedAndStored calls init() again to restart them before a second showing.
    FLogFrom = fileSize(gLog->FileName());
    FStatFrom = fileSize(StatFileName());
}

void tst_DeviceDialog::onePumpPairedAndStored()
{
    auto pump = startPump(42);
    QVERIFY(pump);
    TSimulatedBTPlatform platform(endpoints({pump.get()}), QStringLiteral("1234"));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    // Ferr() is 0 after construction, since the simulated platform enumerated its radio.
    QCOMPARE(dialog.Ferr(), 0);
    QCOMPARE(dialog.Radio()->name, QStringLiteral("Simulated radio"));
    QCOMPARE(dialog.ExListBox1->count(), 1);
    // A radio is listed as its name followed by its stack in parentheses, "Inconnu" here. The same
    // text is stored as the default radio.
    QCOMPARE(dialog.ExListBox1->item(0)->text(), QStringLiteral("Simulated radio(Inconnu)"));
    QCOMPARE(KelmorSettings->getDefaultRadio(), QStringLiteral("Simulated radio(Inconnu)"));

    // Only pump 42 is found and it is authorised, so the dialog pairs it with PIN 1234 and accepts
    // without a choice.
    QCOMPARE(runDialog(dialog), int(QDialog::Accepted));
    QVERIFY(dialog.Outcome() == TDeviceSearchOutcome::Found);
    QCOMPARE(logMessages(),
             (QStringList{"Mode automatique", "Détection des périphériques", "Fin de la découverte des périphériques",
                          "Périphérique :KELMOR-42", "=> Autorisé", "Un seul périphérique trouvé",
                          "Périphérique non appairé", "Périphérique appairé", "Périphérique appairé avec succes"}));
    // Two statistics lines, each "action;radio/stack".
    QCOMPARE(stats(),
             (QStringList{"BREVION FOUND AND CONNECTED;Simulated radio/Inconnu", "BT OK;Simulated radio/Inconnu"}));
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-42"));
    QCOMPARE(KelmorSettings->getDefaultAddress(), platform.DeviceAddress(0));
    QVERIFY(boxes.texts.isEmpty());

    // A second showing: the first search's device comes first and is already listed.
    init();
    QCOMPARE(runDialog(dialog), int(QDialog::Accepted));
    QCOMPARE(logMessages(),
             (QStringList{"Mode automatique", "Détection des périphériques", "Fin de la découverte des périphériques",
                          "Périphérique KELMOR-42 déjà dans la liste des périphériques",
                          "Périphérique KELMOR-42 déjà dans la liste des périphériques", "Un seul périphérique trouvé",
                          "Périphérique appairé avec succes"}));
    QCOMPARE(dialog.Selection().DeviceList()->Count(), 2);

    // Closing the main window removes the pairings.
    QVERIFY(dialog.Selection().DeviceList()->IsPaired(0));
    dialog.ReleaseBTPeripheral();
    QVERIFY(!dialog.Selection().DeviceList()->IsPaired(0));
}

void tst_DeviceDialog::twoPumpsChosenByDoubleClick()
{
    auto p42 = startPump(42);
    auto p57 = startPump(57);
    QVERIFY(p42 && p57);
    TSimulatedBTPlatform platform(endpoints({p42.get(), p57.get()}), QStringLiteral("1234"));
    const TBTRadio radio = TSimulatedBTPlatform::Radio();
    // Pump 42 is paired beforehand. Choosing 57 must unpair it, as the final checks show.
    QVERIFY(platform.Pair(radio, platform.DeviceAddress(0), QStringLiteral("1234")));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    QString label;
    QStringList listed;
    bool barHidden = false;
    // The callback runs during runDialog. Its findings are copied to locals and checked
    // afterwards, because a failing QVERIFY inside the lambda returns only from the lambda.
    const int result = runDialog(dialog, [&] {
        label = dialog.lblWaitHistoric->text();
        barHidden = !dialog.ProgressBar1->isVisible();
        for (int i = 0; i < dialog.lstDevices->count(); ++i)
            listed << dialog.lstDevices->item(i)->text();
        // No statistics line is written while the technician chooses, nor after this choice.
        QVERIFY(stats().isEmpty());
        // Row 1 is KELMOR-57, by the listed order checked below.
        QListWidgetItem* item = dialog.lstDevices->item(1);
        dialog.lstDevices->setCurrentItem(item);
        const QRect rect = dialog.lstDevices->visualItemRect(item);
        // A double-click as the mouse makes it: press, release, then the double-click.
        QTest::mouseClick(dialog.lstDevices->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(dialog.lstDevices->viewport(), Qt::LeftButton, {}, rect.center());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(listed, (QStringList{"KELMOR-42", "KELMOR-57"}));
    QCOMPARE(label, messageText(QStringLiteral("StrChooseDevice")));
    QVERIFY(barHidden);
    QVERIFY(logMessages().contains(QStringLiteral("Il y a plusieurs périphériques autorisés trouvé")));
    QVERIFY(stats().isEmpty());
    // The chosen pump, 57, becomes the default, with the second endpoint's address.
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-57"));
    QCOMPARE(KelmorSettings->getDefaultAddress(), platform.DeviceAddress(1));
    bool paired = false;
    QVERIFY(platform.RemotePaired(radio, platform.DeviceAddress(1), paired) && paired);
    QVERIFY(platform.RemotePaired(radio, platform.DeviceAddress(0), paired) && !paired); // the other one unpaired
    QVERIFY(boxes.texts.isEmpty());
}

// The list opens with the focus on its first pump: the arrows choose, Enter or
// Space pairs, as a double click does.
void tst_DeviceDialog::twoPumpsChosenByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void tst_DeviceDialog::twoPumpsChosenByKeyboard()
{
    QFETCH(int, key);
    auto p42 = startPump(42);
    auto p57 = startPump(57);
    QVERIFY(p42 && p57);
    TSimulatedBTPlatform platform(endpoints({p42.get(), p57.get()}), QStringLiteral("1234"));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    bool focused = false;
    int first = -1;
    const int result = runDialog(dialog, [&] {
        // Read before any key, to show that the list opens focused on row 0.
        focused = dialog.lstDevices->hasFocus();
        first = dialog.lstDevices->currentRow();
        // Down moves from 42 to 57. The key from the data row then pairs it.
        QTest::keyClick(dialog.lstDevices, Qt::Key_Down);
        QTest::keyClick(dialog.lstDevices, Qt::Key(key));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(focused);
    QCOMPARE(first, 0);
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-57"));
    QVERIFY(boxes.texts.isEmpty());
}

void tst_DeviceDialog::noneFound()
{
    auto p99 = startPump(99);
    QVERIFY(p99);
    TSimulatedBTPlatform platform(endpoints({p99.get()}), QStringLiteral("1234"));
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    // Pump 99 is not in tech's "42;57", so nothing is authorised and the dialog rejects.
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QVERIFY(dialog.Outcome() == TDeviceSearchOutcome::NoneFound);
    const QStringList log = logMessages();
    QVERIFY(log.contains(QStringLiteral("Périphérique :KELMOR-99")));
    QVERIFY(!log.contains(QStringLiteral("=> Autorisé")));
    QCOMPARE(log.last(), QStringLiteral("Aucun périphérique autorisé trouvé"));
    // Exactly one statistics line, for the search that found no authorised pump.
    QCOMPARE(stats(), QStringList{"NO BREVION FOUND;Simulated radio/Inconnu"});
    QCOMPARE(KelmorSettings->getDefaultName(), QString());
}

void tst_DeviceDialog::refusedPin()
{
    auto p42 = startPump(42);
    auto p99 = startPump(99);
    QVERIFY(p42 && p99);
    // The modules expect another PIN than the installation's.
    TSimulatedBTPlatform platform(endpoints({p99.get(), p42.get()}), QStringLiteral("9999"));
    const TBTRadio radio = TSimulatedBTPlatform::Radio();
    // Device 0 (pump 99) is paired with the modules' PIN beforehand. The dialog still leaves it
    // unpaired, as checked below.
    QVERIFY(platform.Pair(radio, platform.DeviceAddress(0), QStringLiteral("9999")));
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    // Pairing 42 with the installation's PIN 1234 fails against 9999. The result is one error box,
    // a rejection, and a "found but not paired" statistic.
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrImpossibleDappaire"))});
    const QStringList log = logMessages();
    QVERIFY(log.contains(QStringLiteral("Périphérique non appairé")));
    QVERIFY(log.contains(QStringLiteral("Erreur d'appairage")));
    QVERIFY(!log.contains(QStringLiteral("Périphérique appairé avec succes")));
    QCOMPARE(stats(), QStringList{"BREVION FOUND BUT NOT PAIRED;Simulated radio/Inconnu"});
    bool paired = true;
    QVERIFY(platform.RemotePaired(radio, platform.DeviceAddress(0), paired) && !paired); // unpaired all the same
    QCOMPARE(KelmorSettings->getDefaultName(), QString());
}

void tst_DeviceDialog::powerUser()
{
    auto p99 = startPump(99);
    QVERIFY(p99);
    TSimulatedBTPlatform platform(endpoints({p99.get()}), QStringLiteral("1234"));
    // Logs in as the power user from initTestCase. With that login, pump 99 is taken though it is
    // not authorised, and no "=> Autorisé" line is logged.
    QVERIFY(KelmorSettings->IsPowerUser(QStringLiteral("boss"), QStringLiteral("chef")));
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Accepted));
    const QStringList log = logMessages();
    QVERIFY(log.contains(QStringLiteral("Périphérique :KELMOR-99")));
    QVERIFY(!log.contains(QStringLiteral("=> Autorisé")));
    QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-99"));
}

void tst_DeviceDialog::noBluetooth()
{
    TSilentPlatform platform;
    // Radio enumeration then fails during construction, so Ferr() is 1 and there is no radio even
    // before automatic mode is set.
    platform.enumOk = false;
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    int ends = 0;
    // Counts program ends: exactly one when there is no Bluetooth.
    dialog.OnProgramEnd = [&] { ++ends; };
    QCOMPARE(dialog.Ferr(), 1);
    QVERIFY(!dialog.Radio());
    dialog.setAutomaticMode(true);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(ends, 1);
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrNoBT"))});
    QCOMPARE(logMessages(), (QStringList{"Mode automatique", "Pas de périphérique bluetooth"}));
}

void tst_DeviceDialog::neverWaitsForEver_data()
{
    QTest::addColumn<int>("radioCount");
    QTest::addColumn<QString>("storedRadio");
    QTest::addColumn<QString>("expectedLine");
    // Three rows: no radio, two radios with none stored, and two radios with the second stored.
    // Each expects the log line that explains the failure.
    QTest::newRow("no radio") << 0 << ""
                              << "Aucune radio Bluetooth : recherche impossible";
    QTest::newRow("two radios, none stored") << 2 << ""
                                             << "Aucune radio sélectionnée : recherche sur la première radio";
    QTest::newRow("two radios, second stored")
        << 2 << "B(Inconnu)"
        << "Échec de la découverte des périphériques : Pas de réponse de la recherche Bluetooth";
}

void tst_DeviceDialog::neverWaitsForEver()
{
    QFETCH(int, radioCount);
    QFETCH(QString, storedRadio);
    QFETCH(QString, expectedLine);
    TSilentPlatform platform; // inquiries never answer
    for (int i = 0; i < radioCount; ++i)
        platform.radios.append({QString(QChar(u'A' + i)), BTAddressText(quint64(i + 1)), true, TBTStack::Unknown});
    // Stored in the form the radio list uses, name then "(Inconnu)". An empty string means no
    // stored radio.
    KelmorSettings->setDefaultRadio(storedRadio);
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    dialog.setAutomaticMode(true);
    QCOMPARE(dialog.Ferr(), 0);
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QVERIFY2(logMessages().contains(expectedLine), qPrintable(logMessages().join(u'|')));
    // A search that did not happen is no verdict on the pumps around.
    QVERIFY(logMessages().last().startsWith(QStringLiteral("Échec de la découverte des périphériques : ")));
    QVERIFY(!logMessages().contains(QStringLiteral("Aucun périphérique autorisé trouvé")));
    QCOMPARE(stats(), QStringList());
    // Whatever the case, one "search failed" box and the Failed outcome.
    QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrSearchFailed"))});
    QVERIFY(dialog.Outcome() == TDeviceSearchOutcome::Failed);
    // The search ran on the first radio, even with another one stored.
    if (radioCount > 0)
        QCOMPARE(dialog.Radio()->name, QStringLiteral("A"));
}

// The technician closes the dialog while the search runs: the main window is
// told "closed", never "no pump found", and the next showing searches again.
void tst_DeviceDialog::closedDuringSearch()
{
    TSilentPlatform platform; // inquiries never answer: the search runs until closed
    platform.radios.append({QStringLiteral("A"), BTAddressText(1), true, TBTStack::Unknown});
    KelmorSettings->setDefaultRadio(QString());
    TBoxCloser boxes;
    TfrmConfig dialog(nullptr, platform);
    // execModal() answers a TDeviceSearchOutcome for each showing of the wrapped dialog.
    TConfigurationPort port(dialog);
    port.setAutomaticMode(true);
    for (int showing = 0; showing < 2; ++showing) {
        // Armed before execModal(), the timer fires inside its event loop 300 ms in and rejects
        // the dialog as a technician closing it would. This happens for both showings.
        QTimer::singleShot(300, &dialog, [&dialog] { dialog.reject(); });
        QVERIFY(port.execModal() == TDeviceSearchOutcome::Closed);
    }
    // A short wait lets late events of the abandoned searches be processed before the log is
    // checked.
    QTest::qWait(100);
    QVERIFY(!logMessages().contains(QStringLiteral("Aucun périphérique autorisé trouvé")));
    // One "Mode automatique" per showing shows that the second showing began a new search.
    QCOMPARE(logMessages().count(QStringLiteral("Mode automatique")), 2);
    QCOMPARE(stats(), QStringList());
    QCOMPARE(boxes.texts, QStringList());
}

// One name per title, in the technician's language, without a version.
void tst_DeviceDialog::titleIsTheDialogsName_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    // Languages are numbered 0 to 3; fr and gb share the title "Configuration".
    QTest::newRow("fr") << 0 << QStringLiteral("Configuration");
    QTest::newRow("gb") << 1 << QStringLiteral("Configuration");
    QTest::newRow("de") << 2 << QStringLiteral("Konfiguration");
    QTest::newRow("es") << 3 << QStringLiteral("Configuración");
}

void tst_DeviceDialog::titleIsTheDialogsName()
{
    QFETCH(int, language);
    // Set only for the construction, then reset to 0, so later rows and tests start from language
    // 0. The title, read after the reset, keeps the language it was built in.
    KelmorSettings->setLanguage(language);
    TSilentPlatform platform;
    TfrmConfig dialog(nullptr, platform);
    KelmorSettings->setLanguage(0);
    QTEST(dialog.windowTitle(), "title");
    QVERIFY(dialog.lblWaitHistoric->wordWrap());
}

QTEST_MAIN(tst_DeviceDialog)
#include "tst_devicedialog.moc"
