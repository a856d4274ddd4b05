// The maintenance page of the main window offscreen, against the virtual pump
// on loopback: versions beside the update folder, the parameter diff with its
// folded rows, writes read back (a faulty cell named, a drop mid-write, a
// refused file), counters, firmware (a refused frame, a drop), the technician's
// authorisation, and a change of language while an operation runs.
#include "BTSimulated.h"
#include "Image.h"
#include "KelmorTest.h"
#include "LanguageBar.h"
#include "Log.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "ParamFile.h"
#include "ParamFixtures.h"
#include "Paths.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "Settings.h"
#include "TestSupport.h"
#include "UpdateRecord.h"
#include "VirtualPump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using TOutcome = TMaintenancePage::TOutcome;

// Device-search port handed to the window in open(): execModal reports Found at once without
// showing anything and Ferr reports 0, so the window's connect step never waits on a modal search;
// every other call is a no-op.
class TFakeDialog : public TDeviceDialogPort
{
public:
    // Radio() hands out the address of this member, so the pointer stays valid as long as the
    // dialog object does.
    TBTRadio radio = TSimulatedBTPlatform::Radio();
    void setAutomaticMode(bool) override {}
    TDeviceSearchOutcome execModal() override { return TDeviceSearchOutcome::Found; }
    int Ferr() const override { return 0; }
    const TBTRadio* Radio() const override { return &radio; }
    void ReleaseBTPeripheral() override {}
};

// Returns an empty string when the file cannot be opened, so log() and stats() on a file not yet
// written make the contains() checks fail instead of stopping the test.
QString readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Calls `poll` every 20 ms while it lives (also inside the page's blocking operations).
class TPoller
{
public:
    // The timer is a member, so the calls stop when the poller goes out of scope at the end of the
    // test function; a QTimer only fires while an event loop runs, which is why the page's
    // blocking operations must spin one for the poll to act during them.
    explicit TPoller(std::function<void()> poll)
    {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(poll));
        FTimer.start(20);
    }

private:
    QTimer FTimer;
};

} // namespace

// Lets TOutcome be a QTest data column (addColumn<TOutcome>, QFETCH) and be stored in a QVariant;
// initTestCase also registers it at run time.
Q_DECLARE_METATYPE(TOutcome)

class TestMaintenancePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TVirtualPump> pump;
    // Created anew by open() in each test and reset in cleanup before the pump, so the window
    // drops its connection while the server still exists.
    std::unique_ptr<TMainWindow> w;
    // Lives for the whole test object and is given to every window through setDeviceDialog.
    TFakeDialog dialog;
    // Non-owning pointer into w's maintenance page; valid only between open() and cleanup, which
    // nulls it.
    TMaintenancePage* page = nullptr;
    // Each confirmation text the page asked through OnConfirm, in order; tests count it to prove a
    // question was asked once or not at all.
    QStringList questions;
    // Filled alongside questions from ConfirmActionText at the moment of each question, so both
    // lists stay index-aligned.
    QStringList actions; // the action each question named on its button
    // The reply the replaced OnConfirm gives; init resets it to true so a declining test does not
    // leak into the next one.
    bool answer = true;
    // The page's own confirmation, saved by open() before it is replaced, so a test can put the
    // real message box back.
    std::function<bool(const QString&)> defaultConfirm;
    // Folder for files that are not in the update folder and so never recorded as downloaded;
    // removed with the test object.
    QTemporaryDir dir;

    QString updateFolder() const { return GetUpdateAppDataDirectory(); }

    // Creates the folder if needed and returns the full path, or an empty string if the file
    // cannot be opened; without QIODevice::Text the bytes are written exactly as given, so "\r\n"
    // in the content stays as written.
    QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
    {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return file.fileName();
    }
    // A file of the update folder as this account's login downloads it: recorded.
    QString downloaded(const QString& name, const QByteArray& content)
    {
        // The file is written before it is recorded with the same bytes; unrecordedFilesRefused
        // shows that changing the bytes after recording makes the page refuse the file.
        const QString path = writeFile(updateFolder(), name, content);
        RecordUpdateFile(name, content);
        return path;
    }

    // A valid mattress file: the pump's own values but `changed` (position -> value).
    QString mattressFile(const QString& name, const QMap<int, int>& changed = {})
    {
        // Every value is read from the pump's current mattress table, so the file differs from the
        // pump only at the positions listed in changed (plus whatever the text builder derives
        // from them).
        return writeFile(dir.path(), name,
                         TestSupport::mattressFileText([this](int i) { return pump->mattressParameter(i); }, changed));
    }

    // Shows the page of a window connected to the pump, the technician authorised or not.
    void open(bool authorised = true)
    {
        // The pump is named KELMOR-42; its number is in the technician's list only when
        // authorised, and the last check of open() requires WritesAllowed to follow that choice.
        KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"),
                                                       authorised ? QStringLiteral("7;42") : QStringLiteral("7"));
        // The default device is the virtual pump on its loopback port, so connecting needs no
        // radio search.
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort()));
        w = std::make_unique<TMainWindow>();
        w->setDeviceDialog(&dialog);
        // Messages the window would report are dropped, so nothing waits on a user in the
        // offscreen run.
        w->OnMessage = [](bool, const QString&) {};
        w->InitKelmor();
        w->ConnectToBT();
        // Waits up to 20 s for both ends to see the connection: the client connected and the pump
        // holding a client.
        QTRY_VERIFY_WITH_TIMEOUT(w->BTClient()->isConnected() && pump->hasClient(), 20000);
        // Once connected the window shows the Monitoring page first; the maintenance button is
        // clicked only after that, and must switch pages at once.
        QTRY_COMPARE_WITH_TIMEOUT(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring), 20000);
        w->findChild<QPushButton*>(QStringLiteral("btnMaintenance"))->click();
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Maintenance));
        page = w->MaintenancePage();
        // Saved before the replacement below, which records the question and its button's action
        // text and returns the test's chosen answer instead of showing a box.
        defaultConfirm = page->OnConfirm;
        page->OnConfirm = [this](const QString& question) {
            questions << question;
            actions << page->ConfirmActionText();
            return answer;
        };
        QCOMPARE(page->WritesAllowed(), authorised);
    }

    // Empty when no global log exists, so callers need not test gLog themselves.
    QString log() const { return gLog ? readAll(gLog->FileName()) : QString(); }
    // Static because it reads only the statistics folder's stats.csv, not any state of the test
    // object.
    static QString stats() { return readAll(QDir(GetStatsAppDataDirectory()).filePath(QStringLiteral("stats.csv"))); }

private slots:
    // Runs once: language files come from the source tree's lang folder, and language 0 is set,
    // the one whose French texts the checks compare; the last technician tech is the operator the
    // log lines name.
    void initTestCase()
    {
        qRegisterMetaType<TOutcome>();
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setLanguage(0);
        KelmorSettings->setLastTechnician(QStringLiteral("tech"));
    }

    // Runs before each test: the update folder is emptied so no downloaded file leaks between
    // tests, and a fresh pump starts listening, so each test begins with the pump's default values
    // and no faults.
    void init()
    {
        questions.clear();
        actions.clear();
        answer = true;
        QDir(updateFolder()).removeRecursively();
        pump = std::make_unique<TVirtualPump>();
        QVERIFY(pump->listen());
    }

    // Language 0 is restored because some tests switch to English through the language bar.
    void cleanup()
    {
        w.reset();
        pump.reset();
        page = nullptr;
        KelmorSettings->setLanguage(0);
    }

    // The versions read in test mode beside the folder's newest files. The
    // technician's manipulation is shown with the time left until the pump
    // answers. The pump reports software 41387, compressor 168, mattress 226.
    void versions_data()
    {
        // Files are written and recorded as downloads before the page opens; each expected row is
        // kind|file|state, split on '|'.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("rows"); // kind, file, state
        QTest::newRow("up to date") << QStringList{"KELMOR6_V41387.enc", "KELMOR6_V40000.enc",
                                                   "VKLM6_POMPE_AUTO_V168.csv", "VKLM6_MA_MAX_V226.csv"}
                                    << QStringList{"Logiciel|KELMOR6_V41387.enc|À jour",
                                                   "Paramètres compresseur|VKLM6_POMPE_AUTO_V168.csv|À jour",
                                                   "Paramètres support MAX|VKLM6_MA_MAX_V226.csv|À jour"};
        // Dotted numbers: 168.10 is newer than 168.9, which a decimal reading gets wrong.
        QTest::newRow("newer available")
            << QStringList{"KELMOR6_V41387.1.enc", "VKLM6_POMPE_AUTO_V168.9.csv", "VKLM6_POMPE_AUTO_V168.10.csv",
                           "VKLM6_MA_MAX_V226.csv", "VKLM6_MA_DEMO_V300.csv"}
            << QStringList{"Logiciel|KELMOR6_V41387.1.enc|Plus récent disponible",
                           "Paramètres compresseur|VKLM6_POMPE_AUTO_V168.10.csv|Plus récent disponible",
                           "Paramètres support MAX|VKLM6_MA_MAX_V226.csv|À jour",
                           "Paramètres support DEMO|VKLM6_MA_DEMO_V300.csv|Plus récent disponible"};
    }
    // Reading needs no authorisation, so the page is opened with writes refused; the poller plays
    // the technician, entering test mode only once the page shows its guide, which proves
    // ReadVersions asks before it succeeds.
    void versions()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, rows);
        // Content "x" is enough: only the names are read for versions, and each is recorded so the
        // page accepts it.
        for (const QString& name : files)
            downloaded(name, "x");
        open(false); // reading is for every technician
        QStringList guides;
        TPoller poller([&] {
            const QString guide = page->GuideText();
            if (guide.isEmpty())
                return;
            guides << guide;
            pump->enterTestMode(); // the technician's manipulation, once asked for
        });
        QVERIFY(page->ReadVersions());
        QVERIFY(!guides.isEmpty());
        // The first guide must name the Test key and show a countdown ending in " s).".
        QVERIFY2(guides.first().contains(QStringLiteral("touche Test")) &&
                     guides.first().contains(QStringLiteral(" s).")),
                 qPrintable(guides.first()));
        QCOMPARE(page->Outcome(), TOutcome::Success);
        // The newest compressor file is the one proposed for a write.
        QCOMPARE(QFileInfo(page->ParameterFile()).fileName(), rows.at(1).section(u'|', 1, 1));
        QTableWidget* table = page->VersionTable();
        QStringList shown;
        // Columns 0, 2 and 4 hold kind, file and state; columns 1 and 3 hold the two version
        // numbers checked below.
        for (int r = 0; r < table->rowCount(); ++r)
            shown << QStringLiteral("%1|%2|%3")
                         .arg(table->item(r, 0)->text(), table->item(r, 2)->text(), table->item(r, 4)->text());
        QCOMPARE(shown, rows);
        // Which number each column compares: the pump's, then the newest file's own.
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Version du compresseur"));
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Version du fichier"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("41387"));
        // The file's version is its base name after the 9 characters "KELMOR6_V":
        // "KELMOR6_V41387.1.enc" gives completeBaseName "KELMOR6_V41387.1" and mid(9) gives
        // "41387.1".
        QCOMPARE(table->item(0, 3)->text(), QFileInfo(rows.at(0).section(u'|', 1, 1)).completeBaseName().mid(9));
        QVERIFY(log().contains(QStringLiteral("Maintenance - opérateur : tech - pompe : KELMOR-42 - lecture des "
                                              "versions : OK")));
        QVERIFY(stats().contains(QStringLiteral(";MAINTENANCE VERSIONS;")));
        // Reading versions must leave the pump's parameters untouched.
        QCOMPARE(pump->parameterWrites(), 0);
    }

    // A button is offered only when it can act: no compare or write without a
    // parameter file, no firmware without a file, no counter write before the
    // counters were read (their fields are empty until then); the counters the
    // pump does not name say so; a declined write shows the pump's values again.
    void buttonsOnlyWhenTheyCanAct()
    {
        // No file was downloaded, so open() proposes neither a parameter nor a firmware file.
        open(); // an empty update folder: no file proposed
        const auto button = [this](const char* name) {
            return page->findChild<QPushButton*>(QString::fromLatin1(name));
        };
        QVERIFY(page->ParameterFile().isEmpty());
        QVERIFY(!button("btnParamCompare")->isEnabled());
        QVERIFY(!button("btnParamWrite")->isEnabled());
        QVERIFY(!button("btnFirmwareSend")->isEnabled());
        QVERIFY(!button("btnCountersWrite")->isEnabled());
        QVERIFY(button("btnCountersRead")->isEnabled());
        auto* counter = page->findChild<QSpinBox*>(QStringLiteral("spnCounter1"));
        // Before a read the counter field shows no value, so no 0 can be taken for the pump's.
        QVERIFY(!counter->text().contains(u'0'));
        // The first counter's tooltip must say the pump does not name it and give its address 103.
        QVERIFY2(counter->toolTip().contains(QStringLiteral("ne nomme pas")) &&
                     counter->toolTip().contains(QStringLiteral("103")),
                 qPrintable(counter->toolTip()));
        page->setParameterFile(mattressFile(QStringLiteral("VKLM6_MA_MAX_V226.csv")));
        QVERIFY(button("btnParamCompare")->isEnabled());
        QVERIFY(button("btnParamWrite")->isEnabled());
        page->setFirmwareFile(writeFile(dir.path(), QStringLiteral("KELMOR6_V41388.enc"), "0001AA\n"));
        QVERIFY(button("btnFirmwareSend")->isEnabled());

        // Test mode is entered before the read, so ReadCounters does not wait for the technician.
        pump->enterTestMode();
        QVERIFY(page->ReadCounters());
        QVERIFY(button("btnCountersWrite")->isEnabled());
        // Counter 0 maps to compressor address 103, so held is what the field shows after the
        // read.
        const int held = pump->compressorParameter(103);
        page->setCounterValue(0, held + 7);
        // Declining must ask exactly once, put the field back to the pump's value and write
        // nothing.
        answer = false;
        QVERIFY(!page->WriteCounters());
        QCOMPARE(questions.size(), 1);
        QCOMPARE(page->CounterValue(0), held);
        QCOMPARE(pump->compressorParameter(103), held);
    }

    // A refused firmware file says where and what is wrong in words, never
    // with the file's raw bytes.
    void firmwareFileProblems_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("said");
        // The byte literal is split before "abc" because a hex escape would otherwise take the
        // letters a, b and c as more hex digits; the explicit size 8 keeps all eight bytes.
        QTest::newRow("encrypted") << QByteArray("\xCE\xCF\x01\x80\xFF"
                                                 "abc",
                                                 8)
                                   << "ligne 1 : ce n'est pas un fichier texte";
        // Each row's second column is the exact wording the refusal must contain, with its line
        // and, where given, column.
        QTest::newRow("letter") << QByteArray("0001AA\n00Z1BB\n") << "ligne 2, colonne 3 : « Z »";
        QTest::newRow("odd") << QByteArray("0001AA\n0001B") << "ligne 2 : le dernier octet n'a qu'un chiffre";
        QTest::newRow("cut frame") << QByteArray("0001AA\n0003BB") << "ligne 2 : la dernière trame est incomplète";
        QTest::newRow("two lines") << QByteArray("0001AA\r\n0001BB\r\n")
                                   << "ligne 1 : l'image doit tenir sur une seule ligne";
    }

    void firmwareFileProblems()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, said);
        open();
        page->setFirmwareFile(writeFile(dir.path(), QStringLiteral("KELMOR6_V41388.enc"), image));
        QVERIFY(!page->SendFirmware());
        const QString result = page->ResultText();
        QVERIFY2(result.contains(QStringLiteral("Fichier refusé KELMOR6_V41388.enc")) && result.contains(said),
                 qPrintable(result));
        // The verdict must show no escape sequences, no character made from the file's first byte
        // and no quotes.
        for (const QString& raw : {QStringLiteral("\\x"), QStringLiteral("\u00CE"), QStringLiteral("\"")})
            QVERIFY2(!result.contains(raw), qPrintable(result));
        // The file is refused before any frame reaches the pump.
        QCOMPARE(pump->firmwareFrames(), 0);
    }

    // A verdict stays on the tab of its operation.
    void verdictOnItsOwnTab()
    {
        open();
        // Tab 2 is current when the operation starts; ReadVersions fails because test mode is
        // never entered, and its verdict must land on tab 0 and bring that tab forward.
        page->Tabs()->setCurrentIndex(2);
        QVERIFY(!page->ReadVersions()); // no test mode
        QCOMPARE(page->ResultTab(), 0);
        QCOMPARE(page->Tabs()->currentIndex(), 0);
        QVERIFY(page->ResultShown());
        // ResultShown follows the current tab: hidden while tab 2 is shown, visible again on tab
        // 0.
        page->Tabs()->setCurrentIndex(2);
        QVERIFY(!page->ResultShown());
        page->Tabs()->setCurrentIndex(0);
        QVERIFY(page->ResultShown());
    }

    // No test mode: the wait ends without a verdict of success.
    void noTestModeFails()
    {
        // Nobody enters test mode, so ReadVersions returns only after its wait runs out.
        open();
        QVERIFY(!page->ReadVersions());
        QCOMPARE(page->Outcome(), TOutcome::Failure);
        QVERIFY2(page->ResultText().contains(QStringLiteral("mode test n'a pas été détecté")),
                 qPrintable(page->ResultText()));
    }

    // The diff reads the table and writes nothing; unchanged rows are folded
    // into one line until asked for.
    void diffFoldsUnchangedRows()
    {
        // Test mode comes first so the compare does not stop on the guide.
        open();
        pump->enterTestMode();
        const int pump10 = pump->mattressParameter(10);
        // The name gives the kind, so ParameterNature is the support table without
        // setParameterKind.
        page->setParameterFile(mattressFile(QStringLiteral("VKLM6_MA_MAX_V300.csv"), {{10, 1234}, {20, 4321}}));
        QCOMPARE(page->ParameterNature(), eSupport);
        QVERIFY(page->CompareParameters());
        // The table has 55 positions, 0 to 54, and each one is a diff row even when folded.
        QCOMPARE(page->DiffRows().size(), 55);
        QTableWidget* table = page->DiffTable();
        QStringList changed;
        int folded = 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            // A folded row has no item in column 2; its column 1 carries in Qt::UserRole how many
            // rows it hides.
            if (table->item(r, 2))
                changed << QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text(),
                                    table->item(r, 3)->text(), table->item(r, 4)->text());
            else
                folded += table->item(r, 1)->data(Qt::UserRole).toInt();
        }
        // The transfer checksum (position 54) follows the changed values.
        QCOMPARE(changed.mid(0, 2),
                 (QStringList{QStringLiteral("10 M10 10 %1 1234").arg(pump10),
                              QStringLiteral("20 M20 20 %1 4321").arg(pump->mattressParameter(20))}));
        // Three changed rows: positions 10 and 20 and the checksum at 54, which follows from them.
        QCOMPARE(changed.size(), 3);
        QVERIFY2(changed.at(2).startsWith(QStringLiteral("54 M54 54 ")), qPrintable(changed.at(2)));
        // 55 rows minus the three changed ones leave 52 folded: 10 before M10, 9 between M10 and
        // M20, 33 between M20 and M54.
        QCOMPARE(folded, 52);
        QCOMPARE(table->rowCount(), 6); // folded, M10, folded, M20, folded, M54
        page->ShowUnchanged()->setChecked(true);
        // Checking ShowUnchanged unfolds every row in place, giving all 55.
        QCOMPARE(table->rowCount(), 55);
        // Comparing only reads: no parameter write and position 10 still holds the pump's value.
        QCOMPARE(pump->parameterWrites(), 0);
        QCOMPARE(pump->mattressParameter(10), pump10);
    }

    // Writes: the confirmation says what changes; every address is read back.
    void writeParameters_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("stuckAddress");
        QTest::addColumn<int>("dropOnWrite");
        QTest::addColumn<TOutcome>("outcome");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("written");
        // written says whether position 10 ends at 1234; verdict is the tail of the log line.
        QTest::addColumn<QString>("verdict"); // in the log
        QTest::newRow("verified") << true << true << -1 << 0 << TOutcome::Success << "55 paramètres écrits et relus"
                                  << true << "OK (relu)";
        // Address 20 keeps its value, yet the write goes on, so M10 is written and only M20 is
        // named as not retained.
        QTest::newRow("faulty cell") << true << true << 20 << 0 << TOutcome::Failure
                                     << "M20 (adresse 20) : écrit 4321, le compresseur contient" << true
                                     << "ECHEC (valeurs non retenues : M20 (20))";
        // The link drops on the 5th write, after M0 to M3; M4 is the parameter named and M10 is
        // never reached, so written is false.
        QTest::newRow("drop mid-write") << true << true << -1 << 5 << TOutcome::Failure
                                        << "L'écriture a échoué au paramètre M4 (adresse 4)" << false
                                        << "ECHEC au paramètre M4 (adresse 4) après 4 écritures (liaison perdue)";
        // A declined write leaves no outcome, only the note that nothing changed, and the log
        // records ANNULE.
        QTest::newRow("declined") << true << false << -1 << 0 << TOutcome::None << "Rien n'a été changé." << false
                                  << "ANNULE";
        // Without authorisation nothing is asked and the pump gets no write.
        QTest::newRow("not authorised") << false << true << -1 << 0 << TOutcome::Failure
                                        << "réservé aux techniciens autorisés" << false << "REFUSE";
    }
    void writeParameters()
    {
        QFETCH(bool, authorised);
        QFETCH(bool, confirmed);
        QFETCH(int, stuckAddress);
        QFETCH(int, dropOnWrite);
        QFETCH(TOutcome, outcome);
        QFETCH(QString, result);
        QFETCH(bool, written);
        QFETCH(QString, verdict);
        open(authorised);
        pump->enterTestMode();
        // -1 and 0 leave the fault off; the rows set them to fail one address or drop the link on
        // a given write.
        pump->faults().stuckMattressAddress = stuckAddress;
        pump->faults().disconnectOnParameterWrite = dropOnWrite;
        answer = confirmed;
        // Kind 1 is set before the file because the name write.csv carries no kind.
        page->setParameterKind(1); // a mattress kind; the file's name says none
        const int before10 = pump->mattressParameter(10);
        page->setParameterFile(mattressFile(QStringLiteral("write.csv"), {{10, 1234}, {20, 4321}}));
        // What the page showed at every moment: never a success before the read-back.
        QStringList seen;
        // Collects every text shown while the page is busy, so a success shown before the
        // read-back ended would be caught below.
        TPoller poller([&] {
            if (page->Busy())
                seen << page->ResultText();
        });
        QCOMPARE(page->WriteParameters(), outcome == TOutcome::Success);
        QCOMPARE(page->Outcome(), outcome);
        QVERIFY2(page->ResultText().contains(result), qPrintable(page->ResultText()));
        for (const QString& text : std::as_const(seen))
            QVERIFY2(!text.contains(QStringLiteral("relus")), qPrintable(text));
        if (authorised) {
            QCOMPARE(questions.size(), 1);
            // Three parameters change: the two edited values and the checksum that follows them;
            // each change is shown as old → new with its address.
            QVERIFY2(questions.first().contains(QStringLiteral("write.csv")) &&
                         questions.first().contains(QStringLiteral("3 paramètre(s) changeront")) &&
                         questions.first().contains(QStringLiteral("M10 (adresse 10) : %1 → 1234").arg(before10)),
                     qPrintable(questions.first()));
        } else {
            QVERIFY(questions.isEmpty());
            QCOMPARE(pump->parameterWrites(), 0);
        }
        // Where written is false position 10 must still differ from 1234.
        QCOMPARE(pump->mattressParameter(10) == 1234, written);
        if (dropOnWrite > 0)
            QVERIFY2(page->ResultText().contains(QStringLiteral("Liaison perdue")), qPrintable(page->ResultText()));
        // The name carries no version, so the log line shows "version ?" and the file's full path.
        QVERIFY2(log().contains(QStringLiteral("pompe : KELMOR-42 - écriture des paramètres support depuis %1 (version "
                                               "?) : %2")
                                    .arg(dir.filePath(QStringLiteral("write.csv")), verdict)),
                 qPrintable(log().right(600)));
        QVERIFY(stats().contains(QStringLiteral(";MAINTENANCE PARAMETERS;")));
    }

    // The question before a write names the action on its button, and Cancel,
    // the default, is what Enter or Escape choose: nothing is written.
    void writeConfirmationNamesTheAction()
    {
        // The first part uses the recording OnConfirm, which declines, so each action text is
        // captured without a box.
        open();
        pump->enterTestMode();
        page->setParameterKind(1);
        page->setParameterFile(mattressFile(QStringLiteral("named.csv"), {{10, 1234}, {20, 4321}}));
        answer = false;
        QVERIFY(!page->WriteParameters());
        // Two edited values plus the checksum make three parameters on the button.
        QCOMPARE(actions, QStringList{QStringLiteral("Écrire 3 paramètres")});
        QVERIFY(page->ReadCounters());
        // Two counters are changed, and the button must count exactly those two.
        page->setCounterValue(0, page->CounterValue(0) + 1);
        page->setCounterValue(1, page->CounterValue(1) + 1);
        QVERIFY(!page->WriteCounters());
        QCOMPARE(actions.last(), QStringLiteral("Écrire 2 compteurs"));

        // The box itself, as the technician sees it.
        page->OnConfirm = defaultConfirm;
        // Count before the real box so the check below proves that pressing Return wrote nothing.
        const int writes = pump->parameterWrites();
        QStringList buttons;
        QString byDefault;
        // Once the page's message box is modal and visible the poller notes its buttons and
        // default, then presses Return, which activates the default button.
        TPoller poller([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!page->WriteParameters());
        QCOMPARE(byDefault, QStringLiteral("Annuler"));
        QVERIFY2(buttons.contains(QStringLiteral("Écrire 3 paramètres")), qPrintable(buttons.join(u'|')));
        // Only two buttons: the named action and Cancel.
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(pump->parameterWrites(), writes);
        QCOMPARE(page->ResultText(), QStringLiteral("Rien n'a été changé."));
        // The same box in English.
        QTest::mouseClick(w->LanguageBar()->Flag(1), Qt::LeftButton);
        buttons.clear();
        QVERIFY(!page->WriteParameters());
        QCOMPARE(byDefault, QStringLiteral("Cancel"));
        QVERIFY2(buttons.contains(QStringLiteral("Write 3 parameters")), qPrintable(buttons.join(u'|')));
        // French is put back so the texts left for cleanup are in language 0.
        QTest::mouseClick(w->LanguageBar()->Flag(0), Qt::LeftButton);
    }

    // A file the loader refuses: the line and the reason, and the pump is not asked.
    void refusedParameterFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The entries lack the checksum row M54, so each test row adds it or leaves it out.
        const QByteArray good = TestSupport::mattressEntriesWithoutChecksum();
        QByteArray badValue = good;
        badValue.replace("M3;3;0", "M3;3;x");
        QTest::newRow("bad value") << badValue + "M54;54;0\r\n"
                                   << "Fichier refusé refused.csv, ligne 5 : Le fichier n'est pas valide. (Paramètre)";
        QTest::newRow("too few") << good << "Fichier refusé refused.csv, ligne 55 : Le fichier n'est pas valide.";
        QTest::newRow("checksum") << good + "M54;54;77\r\n"
                                  << "Fichier refusé refused.csv, ligne 56 : Le fichier n'est pas valide. (CRC)";
    }
    void refusedParameterFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        open();
        pump->enterTestMode();
        page->setParameterKind(1); // a mattress kind
        page->setParameterFile(writeFile(dir.path(), QStringLiteral("refused.csv"), content));
        QCOMPARE(page->ParameterNature(), eSupport);
        // Both operations are called through pointers to members and must fail the same way before
        // any question or pump order.
        for (const auto& operation : {&TMaintenancePage::CompareParameters, &TMaintenancePage::WriteParameters}) {
            QVERIFY(!(page->*operation)());
            QCOMPARE(page->Outcome(), TOutcome::Failure);
            QVERIFY2(page->ResultText().startsWith(message), qPrintable(page->ResultText()));
        }
        QVERIFY(questions.isEmpty());
        QCOMPARE(pump->parameterWrites(), 0);
        // Not even a read order reaches the pump, so the file is checked before any transfer.
        QCOMPARE(pump->orderCount(0x90), 0); // not a single read
    }

    // The four counters, set and read back; a counter that keeps its value is named.
    void counters_data()
    {
        QTest::addColumn<int>("stuckAddress");
        QTest::addColumn<TOutcome>("outcome");
        QTest::addColumn<QString>("result");
        QTest::newRow("read back") << -1 << TOutcome::Success << "Compteurs écrits et relus.";
        // Address 104 is the second counter, USER_2, so its 600 is reported as not retained.
        QTest::newRow("faulty cell") << 104 << TOutcome::Failure
                                     << "USER_2 (adresse 104) : écrit 600, le compresseur contient";
    }
    void counters()
    {
        QFETCH(int, stuckAddress);
        QFETCH(TOutcome, outcome);
        QFETCH(QString, result);
        open();
        pump->enterTestMode();
        pump->faults().stuckCompressorAddress = stuckAddress;
        QVERIFY(page->ReadCounters());
        // The third counter, address 105, is never edited and must keep its value through the
        // write.
        const int third = page->CounterValue(2);
        QCOMPARE(third, pump->compressorParameter(105));
        page->setCounterValue(0, 500);
        page->setCounterValue(1, 600);
        QCOMPARE(page->WriteCounters(), outcome == TOutcome::Success);
        QCOMPARE(page->Outcome(), outcome);
        QVERIFY2(page->ResultText().contains(result), qPrintable(page->ResultText()));
        // The single question lists only changed counters: Counter 1 appears and Counter 3 does
        // not.
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(QStringLiteral("Compteur 1 : ")) &&
                     !questions.first().contains(QStringLiteral("Compteur 3")),
                 qPrintable(questions.first()));
        // Address 103 is written in both rows, whether or not address 104 keeps its value.
        QCOMPARE(pump->compressorParameter(103), 500);
        QCOMPARE(pump->compressorParameter(105), third);
        // After the write the field shows what the pump holds, so a stuck cell shows its old
        // value.
        QCOMPARE(page->CounterValue(1), pump->compressorParameter(104)); // what the pump holds is shown
    }

    // Firmware: checked whole first, sent with its progress, the pump checked again.
    void firmware_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("refuseFrame");
        QTest::addColumn<int>("dropAtFrame");
        QTest::addColumn<TOutcome>("outcome");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("frames");
        // One line holding three frames, which the result and the frame count expect.
        const QByteArray three = "0001AA0001BB0001CC\n";
        QTest::newRow("accepted") << three << 0 << 0 << TOutcome::Success
                                  << "3 trames acceptées. Le compresseur indique maintenant le logiciel 41387" << 3;
        // Frame 2 is refused, so the pump counts 2 frames and the transfer stops there.
        QTest::newRow("refused frame") << three << 2 << 0 << TOutcome::Failure
                                       << "Trame 2 sur 3 refusée par le compresseur" << 2;
        // The link drops at frame 2: again 2 frames reach the pump.
        QTest::newRow("drop mid-transfer")
            << three << 0 << 2 << TOutcome::Failure << "Liaison perdue à la trame 2 sur 3" << 2;
        // Refused as a whole before sending: no frame and no question.
        QTest::newRow("not a whole image") << QByteArray("0001DD0003AABB") << 0 << 0 << TOutcome::Failure
                                           << "Fichier refusé KELMOR6_V41388.enc : ce n'est pas une image" << 0;
    }
    void firmware()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, refuseFrame);
        QFETCH(int, dropAtFrame);
        QFETCH(TOutcome, outcome);
        QFETCH(QString, result);
        QFETCH(int, frames);
        // Downloaded before open(), so the page proposes it when it opens, as the next check
        // requires.
        downloaded(QStringLiteral("KELMOR6_V41388.enc"), image);
        open();
        QCOMPARE(QFileInfo(page->FirmwareFile()).fileName(), QStringLiteral("KELMOR6_V41388.enc"));
        pump->enterTestMode();
        pump->faults().refuseFirmwareFrame = refuseFrame;
        pump->faults().disconnectAfterFirmwareFrames = dropAtFrame;
        QCOMPARE(page->SendFirmware(), outcome == TOutcome::Success);
        QCOMPARE(page->Outcome(), outcome);
        QVERIFY2(page->ResultText().contains(result), qPrintable(page->ResultText()));
        QCOMPARE(pump->firmwareFrames(), frames);
        // The confirmation comes only once the file passed its checks; it names the file, its
        // version, the frame count and the software the pump reports now.
        QCOMPARE(questions.size(), frames > 0 ? 1 : 0);
        if (frames > 0)
            QVERIFY2(questions.first().contains(QStringLiteral("KELMOR6_V41388.enc (version 41388, 3 trames)")) &&
                         questions.first().contains(QStringLiteral("logiciel actuel est 41387")),
                     qPrintable(questions.first()));
        // The statistic's last line: action, time, file and verdict.
        const QString last = stats().trimmed().split(QStringLiteral("\r\n")).last();
        QVERIFY2(last.contains(QStringLiteral(";MAINTENANCE FIRMWARE;")) &&
                     last.endsWith(outcome == TOutcome::Success ? QStringLiteral(";KELMOR6_V41388.enc OK")
                                                                : QStringLiteral(";KELMOR6_V41388.enc FAILED")),
                 qPrintable(last));
    }

    // A file of the shared update folder that this account did not download, or
    // that changed since, is neither proposed nor written to the pump.
    void unrecordedFilesRefused()
    {
        const QByteArray image("0001AA0001BB0001CC");
        downloaded(QStringLiteral("KELMOR6_V41388.enc"), image);
        // Written to the same folder but never recorded; its higher version must not make it the
        // proposal.
        writeFile(updateFolder(), QStringLiteral("KELMOR6_V99999.enc"), image);
        open();
        QCOMPARE(QFileInfo(page->FirmwareFile()).fileName(), QStringLiteral("KELMOR6_V41388.enc"));
        pump->enterTestMode();
        // Chosen by hand, the unrecorded file is refused before any frame or question.
        page->setFirmwareFile(updateFolder() + QStringLiteral("KELMOR6_V99999.enc"));
        QVERIFY(!page->SendFirmware());
        QCOMPARE(page->Outcome(), TOutcome::Failure);
        QVERIFY2(page->ResultText().contains(QStringLiteral("ce compte ne l'a pas téléchargé")),
                 qPrintable(page->ResultText()));
        QCOMPARE(pump->firmwareFrames(), 0);
        // Changed after its download: refused too.
        writeFile(updateFolder(), QStringLiteral("KELMOR6_V41388.enc"), "0001AA0001BB0001CD");
        page->setFirmwareFile(updateFolder() + QStringLiteral("KELMOR6_V41388.enc"));
        QVERIFY(!page->SendFirmware());
        QCOMPARE(pump->firmwareFrames(), 0);
        // Neither refusal asks the technician anything.
        QVERIFY(questions.isEmpty());
    }

    // The language changes while a write runs: the page follows it, and the
    // faulty cell's verdict comes in the new language, never as a success.
    void languageChangeDuringAWrite()
    {
        open();
        pump->enterTestMode();
        // Address 20 keeps its value, so the write ends in a failure naming M20.
        pump->faults().stuckMattressAddress = 20;
        // Answers 100 ms late: the write lasts long enough for the poller to click in it.
        pump->faults().slowMs = 100;
        page->setParameterKind(1);
        page->setParameterFile(mattressFile(QStringLiteral("lang.csv"), {{10, 1234}, {20, 4321}}));
        bool switched = false;
        QStringList seen;
        // The first time the busy page shows a text beginning "Écriture" the English flag is
        // clicked; every busy text is kept to prove no success appeared in either language.
        TPoller poller([&] {
            if (!page->Busy())
                return;
            seen << page->ResultText();
            if (!switched && page->ResultText().startsWith(QStringLiteral("Écriture"))) {
                switched = true;
                QTest::mouseClick(w->LanguageBar()->Flag(1), Qt::LeftButton);
            }
        });
        // The verdict arrives after the switch, so it must be in English and start with the list
        // of values that did not stick.
        QVERIFY(!page->WriteParameters());
        QVERIFY(switched);
        QCOMPARE(page->Outcome(), TOutcome::Failure);
        QVERIFY2(page->ResultText().startsWith(QStringLiteral("Values that did not stick after the write:")),
                 qPrintable(page->ResultText()));
        QVERIFY2(page->ResultText().contains(QStringLiteral("M20 (address 20): wrote 4321")),
                 qPrintable(page->ResultText()));
        for (const QString& text : std::as_const(seen))
            QVERIFY2(!text.contains(QStringLiteral("read back")) && !text.contains(QStringLiteral("relus")),
                     qPrintable(text));
        // The tab and the button were retranslated too, not only the verdict.
        QCOMPARE(page->Tabs()->tabText(1), QStringLiteral("Parameters"));
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("btnParamWrite"))->text(),
                 QStringLiteral("&Write to the compressor"));
    }

    // While an operation runs the other sections wait; the page's engine gets the pump's bytes.
    void sectionsWaitForTheOperation()
    {
        open();
        QPushButton* monitoring = w->findChild<QPushButton*>(QStringLiteral("btnMonitoring"));
        QLabel* activity = w->findChild<QLabel*>(QStringLiteral("lblStatusActivity"));
        bool routed = false;
        QString status;
        // On each tick while busy: record whether the connection is in test mode with its engine,
        // keep the status label, click Monitoring, and enter test mode once the guide asks for it.
        TPoller poller([&] {
            if (!page->Busy())
                return;
            routed = routed || (w->Connection()->ModeTest() && w->Connection()->KelmorTest() != nullptr);
            status = activity->text();
            // Clicked repeatedly during the operation; the page must stay on Maintenance
            // regardless.
            monitoring->click();
            if (!page->GuideText().isEmpty())
                pump->enterTestMode();
        });
        // ReadCounters waits for test mode here, which the poller supplies once the guide is
        // shown.
        QVERIFY(page->ReadCounters());
        QVERIFY(routed);
        QCOMPARE(status, QStringLiteral("Maintenance du compresseur en cours"));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Maintenance));
        // After the operation the connection leaves test mode and its engine is gone.
        QVERIFY(!w->Connection()->ModeTest());
        QCOMPARE(w->Connection()->KelmorTest(), nullptr);
    }
};

// Builds the application object and runs every private slot of the class, calling init and cleanup
// around each test function and once per data row.
QTEST_MAIN(TestMaintenancePage)
#include "tst_maintenancepage.moc"
