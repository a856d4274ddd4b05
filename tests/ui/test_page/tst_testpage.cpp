// The main window's test and result pages driven by the guided test against
// the virtual pump: pictures and rows after a conform run and after a run
// whose pump rises too slowly, and the result file handed to the report.
#include "BTSimulated.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Main.h"
#include "Paths.h"
#include "PumpSession.h"
#include "ReportPage.h"
#include "Settings.h"
#include "StateImage.h"
#include "TestPage.h"
#include "TestSummary.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <functional>

namespace {

using TestSupport::child;

// A device dialog port that never searches. execModal reports NoneFound at once and the other
// calls do nothing, so no modal window is left waiting for a technician while the main window
// runs.
class TFakeDialog : public TDeviceDialogPort
{
public:
    // Kept as a member so that Radio() can return its address for as long as the dialog lives.
    TBTRadio radio = TSimulatedBTPlatform::Radio();
    void setAutomaticMode(bool) override {}
    TDeviceSearchOutcome execModal() override { return TDeviceSearchOutcome::NoneFound; }
    int Ferr() const override { return 0; }
    const TBTRadio* Radio() const override { return &radio; }
    void ReleaseBTPeripheral() override {}
};

// Image indices compared with ImageIndex(). The check rows use kConforme and kNonConforme. The two
// summary pictures use kSupportConforme and kSupportNonConforme.
constexpr int kConforme = 10;
constexpr int kNonConforme = 11;
constexpr int kSupportConforme = 13;
constexpr int kSupportNonConforme = 14;

} // namespace

using FaultSetup = std::function<void(TPumpFaults&)>;
// A type has to be a registered metatype before it can be a QTest data column, so
// addColumn<FaultSetup> needs this declaration.
Q_DECLARE_METATYPE(FaultSetup)

class TestTestPage : public QObject
{
    Q_OBJECT

    QThread FPumpThread;
    // A plain object moved to FPumpThread and used only as the context of invokeMethod, so the
    // lambdas run on that thread. Every virtual pump is created, queried and deleted there while
    // the test thread waits in the blocking call.
    QObject* FAnchor = nullptr;
    // The message texts the window would have shown, caught through OnMessage. Each test clears
    // the list before its window starts, so messages from one test never reach another test's
    // checks.
    QStringList FMessages;

private slots:
    void initTestCase()
    {
        // The trailing slash matters because the language root is joined directly to a language
        // code when the language files are read.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateLogs();
        CreateKelmorSettings();
        // The same name is paired with the pump's local address through setDefaultDevice in each
        // test that starts a run.
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
        // The thread is started before the anchor moves to it, so the first blocking invoke finds
        // an event loop that can run it.
        FPumpThread.start();
        FAnchor = new QObject;
        FAnchor->moveToThread(&FPumpThread);
    }

    void cleanupTestCase()
    {
        // The anchor is deleted on its own thread, and only then is that thread's loop quit and
        // joined.
        QMetaObject::invokeMethod(
            FAnchor, [this] { delete FAnchor; }, Qt::BlockingQueuedConnection);
        FPumpThread.quit();
        FPumpThread.wait();
    }

    void run_data()
    {
        // Each row gives the faults applied to the pump, the expected compressor and support
        // verdicts, the expected picture of the pump row, and whether the run starts from the
        // report page.
        QTest::addColumn<FaultSetup>("faults");
        QTest::addColumn<bool>("compressor");
        QTest::addColumn<bool>("support");
        QTest::addColumn<int>("pumpRow");
        QTest::addColumn<bool>("fromReport");
        // Asked from the report page: the saved test leads back there.
        QTest::newRow("conform") << FaultSetup() << true << true << kConforme << true;
        // The test ends at the pump check: the leak rows never start.
        QTest::newRow("pump rise below 2.0")
            << FaultSetup([](TPumpFaults& f) { f.weakPump = true; }) << false << false << kNonConforme << false;
    }

    // A whole run from the start button: the result page comes to the front,
    // every row ends with its picture and its measured value, the verdicts
    // follow the rows, the file goes to the report and the window leaves test mode.
    void run()
    {
        QFETCH(FaultSetup, faults);
        QFETCH(bool, compressor);
        QFETCH(bool, support);
        QFETCH(int, pumpRow);
        QFETCH(bool, fromReport);

        // Both variables are written inside the blocking lambda and read only after it returns, so
        // the references captured by [&] stay valid.
        TVirtualPump* pump = nullptr;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            FAnchor,
            [&] {
                TVirtualPumpSettings settings;
                // The conform row holds an empty FaultSetup, and calling an empty std::function
                // throws, hence the test before the call.
                if (faults)
                    faults(settings.faults);
                pump = new TVirtualPump(settings);
                // If listen fails the port stays 0, and the QVERIFY below stops the test before
                // any window tries to connect.
                if (pump->listen())
                    port = pump->serverPort();
                pump->enterTestMode();
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"), QStringLiteral("tcp:127.0.0.1:%1").arg(port));

        {
            // The window lives only in this block, so it is destroyed before the pump is deleted
            // on the pump thread at the end of the test.
            TMainWindow w;
            TFakeDialog dialog;
            w.setDeviceDialog(&dialog);
            FMessages.clear();
            // Collects each message text instead of showing a box. A run with failed checks can
            // then assert that no message appeared at all.
            w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
            w.InitKelmor();
            TTestPage* page = w.TestPage();
            QVERIFY(page);
            QVERIFY(child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            if (fromReport) {
                // A test asked from the report page must bring the test page to the front before
                // the start button is used.
                w.ReportPage()->ImgBtnTestRefreshClick();
                QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Test));
            }

            // Right after the start, the connection is in test mode and the start button is
            // disabled, with a tooltip that gives the reason.
            w.StartTestClick();
            QVERIFY(w.Connection()->ModeTest());
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->toolTip().isEmpty());
            // Waits up to 120000 ms for the result page. The whole run is then given up to 600000
            // ms to leave test mode.
            QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult), 120000);
            QVERIFY(page->lblTestWarning1->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));
            // The phase and the time it may still take, in the window's language.
            QVERIFY(!page->lblTestProgress->text().isEmpty());
            // A '%' left in the text would be an argument marker that QString::arg never filled.
            // The text is printed if the check fails.
            QVERIFY2(!page->lblTestProgress->text().contains(u'%'), qPrintable(page->lblTestProgress->text()));
            QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 600000);

            TTestSequence* sequence = page->Sequence();
            QCOMPARE(sequence->CompressorConform(), compressor);
            QCOMPARE(sequence->SupportConform(), support);
            // Both summary pictures use the kSupport indices: 13 when conform and 14 when not, for
            // the compressor and the support alike.
            QCOMPARE(page->Picture(TTestIndicator::CompressorSummary)->ImageIndex(),
                     compressor ? kSupportConforme : kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::SupportSummary)->ImageIndex(),
                     support ? kSupportConforme : kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::Pump)->ImageIndex(), pumpRow);
            // In both data rows these five rows end conform, each with a value, and each is hidden
            // on the result page.
            const TTestIndicator rows[] = {TTestIndicator::SoftVersion, TTestIndicator::CompParamVersion,
                                           TTestIndicator::Distributor, TTestIndicator::MatCom,
                                           TTestIndicator::MatParamVersion};
            for (TTestIndicator row : rows) {
                QCOMPARE(page->Picture(row)->ImageIndex(), kConforme);
                // The summary below the verdicts takes the rows' place once the test ends.
                QVERIFY(!page->Picture(row)->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));
                QVERIFY2(!page->Value(row)->text().isEmpty(), qPrintable(page->Picture(row)->objectName()));
            }
            // Leak rows get a value only when the run reaches them. Their value is therefore
            // expected to be empty exactly when the compressor failed.
            for (TTestIndicator row : {TTestIndicator::CompressorLeak, TTestIndicator::SupportLeak}) {
                QCOMPARE(page->Value(row)->text().isEmpty(), !compressor);
                if (compressor)
                    QCOMPARE(page->Picture(row)->ImageIndex(), kConforme);
            }
            // A failed test is told by the summary on the page, not by a box over it.
            QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(u'|')));
            // Values with their unit, limits in words.
            QVERIFY2(page->Value(TTestIndicator::Pump)->text().contains(QStringLiteral(" mbar  (au moins 2 mbar)")),
                     qPrintable(page->Value(TTestIndicator::Pump)->text()));
            QVERIFY2(page->Value(TTestIndicator::SoftVersion)->text().contains(QStringLiteral("lue  (acceptées : ")),
                     qPrintable(page->Value(TTestIndicator::SoftVersion)->text()));
            // The pump row's value contains the character U+2717 exactly when the compressor is
            // not conform.
            QCOMPARE(page->Value(TTestIndicator::Pump)->text().contains(QChar(0x2717)), !compressor);
            QVERIFY(!page->lblTestWarning1->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));

            // The file is written and handed to the report.
            QVERIFY(!sequence->LastFile().isEmpty());
            QVERIFY(QFileInfo::exists(sequence->LastFile()));
            // The report page receives the path the sequence wrote. TestFromReport stays false in
            // both data rows, including the one started from the report page.
            QCOMPARE(w.ReportPage()->EnsureReport().TestFilename, sequence->LastFile());
            QVERIFY(!w.ReportPage()->EnsureReport().TestFromReport);

            // The results stay, with the summary of every check, failed ones first.
            QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult));
            QWidget* result = w.Page(TMainWindow::TPage::TestResult);
            QVERIFY(page->Summary()->isVisibleTo(result));
            QVERIFY(page->Verdict()->isVisibleTo(result));
            QCOMPARE(page->Verdict()->text().contains(QStringLiteral("n'est pas conforme")), !(compressor && support));
            // The ordered rows behind the summary tree. The first row is failed whenever any check
            // failed, and in the weak pump run it is the pump check.
            const QList<TTestCheckText>& summary = page->SummaryRows();
            QVERIFY(!summary.isEmpty());
            QCOMPARE(summary.first().conform, compressor && support);
            if (!compressor)
                QCOMPARE(summary.first().check, TTestCheck::Pump);
            // passedSeen becomes true at the first conform row. A failed row after that point
            // breaks the failed-first order.
            bool passedSeen = false;
            for (const TTestCheckText& row : summary) {
                QVERIFY(!row.name.isEmpty() && !row.value.isEmpty() && !row.limit.isEmpty());
                QVERIFY2(!(passedSeen && !row.conform), "a failed check after a passed one");
                passedSeen = passedSeen || row.conform;
            }
            // Every check is listed; those the run did not reach say so.
            QCOMPARE(page->Summary()->topLevelItemCount(), TestCheckCount);
            // The tree's first item matches the first summary row: its name in column 0 and its
            // limit in column 2.
            QCOMPARE(page->Summary()->topLevelItem(0)->text(0), summary.first().name);
            QCOMPARE(page->Summary()->topLevelItem(0)->text(2), summary.first().limit);
            // Once the test is over, the stop button is gone from the result page.
            QVERIFY(!page->StopButton()->isVisibleTo(result));
            // Enter goes on to the report.
            QVERIFY(page->ReportButton()->isVisibleTo(result));
            // Return pressed on the window shows the report page and leaves the btnReport section
            // button checked.
            QTest::keyClick(&w, Qt::Key_Return);
            QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));
            QVERIFY(child<QPushButton>(w, "btnReport")->isChecked());
        }

        // Deleted on the pump thread, where it was created, and only after the window is gone.
        QMetaObject::invokeMethod(
            FAnchor, [&] { delete pump; }, Qt::BlockingQueuedConnection);
    }

    // The technician stops a running test (the stop button, or Escape), after
    // saying so when the pump is in test mode: the pump is switched off and
    // leaves test mode, no result file is written, the page says why. A "no" to
    // the question lets the test run on.
    void stopByTheTechnician_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("escape") << true;
    }

    void stopByTheTechnician()
    {
        QFETCH(bool, escape);
        TVirtualPump* pump = nullptr;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            FAnchor,
            [&] {
                pump = new TVirtualPump;
                if (pump->listen())
                    port = pump->serverPort();
                pump->enterTestMode();
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"), QStringLiteral("tcp:127.0.0.1:%1").arg(port));
        // Reads the pump's test mode and compressor state on the pump thread. It blocks until both
        // values are written into the caller's variables.
        const auto pumpState = [&](bool& testMode, bool& compressor) {
            QMetaObject::invokeMethod(
                FAnchor,
                [&] {
                    testMode = pump->inTestMode();
                    compressor = pump->physics().pump();
                },
                Qt::BlockingQueuedConnection);
        };
        // The data directory's files before the run. Finding the same list after the stop shows
        // that no result file was added.
        const QStringList before = QDir(GetDataAppDataDirectory()).entryList(QDir::Files);
        {
            TMainWindow w;
            TFakeDialog dialog;
            w.setDeviceDialog(&dialog);
            FMessages.clear();
            w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
            QStringList questions;
            bool answer = false;
            // Records each question and returns the current value of answer, so the test chooses
            // whether a stop is confirmed.
            w.OnConfirm = [&](const QString& question, const QString& action, const QString& cancel) {
                questions << question;
                // QCOMPARE returns from the enclosing function when it fails, and that function
                // here is a lambda returning bool. The inner void lambda gives the macro a
                // function it can return from. A failure is still recorded, and the confirm still
                // returns answer.
                [&] {
                    QCOMPARE(action, QStringLiteral("Arrêter le test"));
                    QCOMPARE(cancel, QStringLiteral("Continuer le test"));
                }();
                return answer;
            };
            w.InitKelmor();
            w.StartTestClick();
            TTestPage* page = w.TestPage();
            QWidget* result = w.Page(TMainWindow::TPage::TestResult);
            // The same two-minute wait for the result page as in run.
            QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), result, 120000);
            QVERIFY(page->StopButton()->isVisibleTo(result));
            QVERIFY2(page->lblTestProgress->text().contains(QStringLiteral("test en cours depuis")),
                     qPrintable(page->lblTestProgress->text()));
            // Wait for the compressor to run (the pump check or the inflation).
            bool testMode = false;
            bool compressor = false;
            // The comma operator calls pumpState first and then tests compressor. Each poll of
            // QTRY_VERIFY therefore reads the pump afresh, for up to 300000 ms.
            QTRY_VERIFY_WITH_TIMEOUT((pumpState(testMode, compressor), compressor), 300000);
            QVERIFY(testMode);
            // The check that runs says so in words beside its moving picture.
            QStringList running;
            for (int i = 0; i < TestIndicatorCount; ++i)
                if (page->Value(TTestIndicator(i))->text().contains(QStringLiteral("contrôle en cours…")))
                    running << page->Picture(TTestIndicator(i))->objectName();
            QVERIFY(!running.isEmpty());
            QVERIFY(page->Picture(TTestIndicator::Pump)->Stretch());

            // Both ways of stopping are driven through one lambda, chosen by the data row, so both
            // must ask the same question.
            const auto stop = [&] {
                if (escape)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    page->StopButton()->click();
            };
            // "Continue the test": nothing changes.
            answer = false;
            // With answer false the question is asked once. After 50 ms for any queued stop to
            // act, the connection and the sequence are both still in test mode.
            stop();
            QCOMPARE(questions.size(), 1);
            QTest::qWait(50);
            QVERIFY(w.Connection()->ModeTest());
            QVERIFY(page->Sequence()->ModeTest());

            // Confirmed this time. The second question takes the window out of test mode within
            // 60000 ms, and then the pump itself leaves test mode with its compressor off.
            answer = true;
            stop();
            QCOMPARE(questions.size(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 60000);
            QVERIFY(!page->Sequence()->ModeTest());
            QTRY_VERIFY_WITH_TIMEOUT((pumpState(testMode, compressor), !testMode), 30000);
            QVERIFY(!compressor);
            // No path is recorded, and the directory list equals the one taken before the run.
            QVERIFY(page->Sequence()->LastFile().isEmpty());
            QCOMPARE(QDir(GetDataAppDataDirectory()).entryList(QDir::Files), before);
            QVERIFY(!page->StopButton()->isVisibleTo(result));
            QVERIFY(!page->Summary()->isVisibleTo(result));
            QVERIFY(page->lblTestProgress->text().contains(QStringLiteral("aucun résultat n'est enregistré")));
            // The status line gives the full reason while FMessages stays empty, so the stop is
            // reported on the page and not in a box.
            QCOMPARE(child<QLabel>(w, "lblStatusActivity")->text(),
                     QStringLiteral("Test arrêté par le technicien : aucun résultat enregistré"));
            QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(u'|')));
            QVERIFY(child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
        }
        QMetaObject::invokeMethod(
            FAnchor, [&] { delete pump; }, Qt::BlockingQueuedConnection);
    }

    // The words of each check: value with its unit at the unit's precision,
    // the limit in words, in the window's language.
    void describeChecks_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("limit");
        // Worked examples, all in fr_FR. 34012 ms becomes seconds with one decimal, 34,0 s. 2.44
        // and 16.05 round to one decimal, 2,4 and 16,1 mbar. A plain 7 becomes 7,0 mbar. The link
        // count 1 and the inflation time 13 s stay whole numbers.
        QTest::newRow("distributor") << int(TTestCheck::Distributor) << "34012 ms"
                                     << "fr_FR"
                                     << "34,0 s"
                                     << "entre 33 s et 35 s";
        // The measured pressure is written with the system locale's decimal mark, while the
        // expected words use the French comma.
        QTest::newRow("pump") << int(TTestCheck::Pump) << QLocale::system().toString(2.44) << "fr_FR"
                              << "2,4 mbar"
                              << "au moins 2 mbar";
        QTest::newRow("inflate") << int(TTestCheck::Inflate) << "13 s"
                                 << "fr_FR"
                                 << "13 s"
                                 << "au plus 300 s";
        QTest::newRow("leak") << int(TTestCheck::Leak) << QLocale::system().toString(16.05) << "fr_FR"
                              << "16,1 mbar"
                              << "au plus 15 mbar";
        QTest::newRow("deflate") << int(TTestCheck::Deflate) << "7"
                                 << "fr_FR"
                                 << "7,0 mbar"
                                 << "au moins 5 mbar";
        QTest::newRow("link") << int(TTestCheck::MattressLink) << "1"
                              << "fr_FR"
                              << "1 erreurs de liaison"
                              << "au plus 3 erreurs de liaison";
        // The expected limit joins the accepted versions with ", ", so this row follows TestLimits
        // instead of copying its list.
        QTest::newRow("software") << int(TTestCheck::Software) << "41387"
                                  << "fr_FR"
                                  << "version 41387 lue"
                                  << "acceptées : " + TestLimits::acceptedSoftVersions().join(QStringLiteral(", "));
    }

    void describeChecks()
    {
        QFETCH(int, check);
        QFETCH(QString, measured);
        QFETCH(QString, locale);
        QFETCH(QString, value);
        QFETCH(QString, limit);
        // The record's pressures are in the workstation's format; the words in the window's.
        const TTestCheckText t = TestSummary::Describe(
            TTestCheck(check), measured, QStringLiteral("1"), true,
            [](const QString&, const QString& french) { return french; }, QLocale(locale));
        QCOMPARE(t.value, value);
        QCOMPARE(t.limit, limit);
        QVERIFY(!t.name.isEmpty());
    }

    // Failed checks come first, each group in the order the checks ran.
    void failedChecksFirst()
    {
        QList<TTestCheckText> checks;
        // Software and Pump pass; Distributor and Leak fail. The expected order puts the failed
        // pair first and keeps each pair in its input order: Distributor before Leak, and Software
        // before Pump.
        for (TTestCheck c : {TTestCheck::Software, TTestCheck::Distributor, TTestCheck::Pump, TTestCheck::Leak}) {
            TTestCheckText t;
            t.check = c;
            t.conform = c == TTestCheck::Software || c == TTestCheck::Pump;
            checks << t;
        }
        const QList<TTestCheckText> sorted = TestSummary::FailedFirst(checks);
        QList<TTestCheck> order;
        for (const TTestCheckText& t : sorted)
            order << t.check;
        QCOMPARE(order, (QList<TTestCheck>{TTestCheck::Distributor, TTestCheck::Leak, TTestCheck::Software,
                                           TTestCheck::Pump}));
    }

    // The link drops once the pump has confirmed test mode: every picture turns
    // not conform, the technician is told once, the window leaves test mode and
    // the start button stays disabled with its reason.
    void runningChecksAreAnimated()
    {
        // SetImage with 12 or 15 starts an animation and 10 stops it, while ImageIndex keeps
        // whichever index was set. Frames gives index 12 eight non-null frames and index 10 none.
        TStateImage image;
        image.SetImage(12);
        QVERIFY(image.isAnimated());
        QCOMPARE(image.ImageIndex(), 12);
        image.SetImage(15);
        QVERIFY(image.isAnimated());
        image.SetImage(10);
        QVERIFY(!image.isAnimated());
        QCOMPARE(image.ImageIndex(), 10);
        QCOMPARE(StateImages::Frames(12).size(), 8);
        QVERIFY(!StateImages::Frames(12).first().isNull());
        QVERIFY(StateImages::Frames(10).isEmpty());
    }

    // Starts a run and waits for the result page with the sequence in test mode. It then closes
    // the pump's client connection from the pump thread and checks how the window reacts.
    void connectionDroppedAfterTestMode()
    {
        TVirtualPump* pump = nullptr;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            FAnchor,
            [&] {
                pump = new TVirtualPump;
                if (pump->listen())
                    port = pump->serverPort();
                pump->enterTestMode();
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"), QStringLiteral("tcp:127.0.0.1:%1").arg(port));
        {
            TMainWindow w;
            TFakeDialog dialog;
            w.setDeviceDialog(&dialog);
            FMessages.clear();
            w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
            w.InitKelmor();
            w.StartTestClick();
            QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult), 120000);
            QVERIFY(w.TestPage()->Sequence()->TestMode());
            // disconnectClient runs on the pump thread, like every other call on the pump.
            QMetaObject::invokeMethod(
                FAnchor, [&] { pump->disconnectClient(); }, Qt::BlockingQueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 120000);

            TTestPage* page = w.TestPage();
            // After the drop, both summaries show 14 and all eight check rows show 11, however far
            // the run had got.
            QCOMPARE(page->Picture(TTestIndicator::CompressorSummary)->ImageIndex(), kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::SupportSummary)->ImageIndex(), kSupportNonConforme);
            for (TTestIndicator row :
                 {TTestIndicator::SoftVersion, TTestIndicator::CompParamVersion, TTestIndicator::Distributor,
                  TTestIndicator::Pump, TTestIndicator::CompressorLeak, TTestIndicator::MatCom,
                  TTestIndicator::MatParamVersion, TTestIndicator::SupportLeak})
                QCOMPARE(page->Picture(row)->ImageIndex(), kNonConforme);
            QCOMPARE(FMessages.size(), 1);
            // The one message must not begin with "Str", the prefix of keys such as those passed
            // to Translate, so a key shown in place of its text fails here.
            QVERIFY2(!FMessages.first().startsWith(QStringLiteral("Str")), qPrintable(FMessages.first()));
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->toolTip().isEmpty());
            QVERIFY(page->Sequence()->LastFile().isEmpty());
            // A section button lets the technician start again.
            child<QPushButton>(w, "btnMonitoring")->click();
            QVERIFY(child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            QVERIFY(child<TImageButton>(w, "ImageButtonStartTest")->toolTip().isEmpty());
        }
        QMetaObject::invokeMethod(
            FAnchor, [&] { delete pump; }, Qt::BlockingQueuedConnection);
    }
};

QTEST_MAIN(TestTestPage)
#include "tst_testpage.moc"
