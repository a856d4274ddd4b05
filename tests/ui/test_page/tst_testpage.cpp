// The main window's test and result pages driven by the guided test against
// the virtual pump: pictures and rows after a conform run and after a run
// whose pump rises too slowly, and the result file handed to the report.
#include "BTSimulated.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Main.h"
#include "PumpSession.h"
#include "ReportPage.h"
#include "Settings.h"
#include "StateImage.h"
#include "TestPage.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

using TestSupport::child;

class TFakeDialog : public TDeviceDialogPort
{
public:
    TBTRadio radio = TSimulatedBTPlatform::Radio();
    void setAutomaticMode(bool) override {}
    TDeviceSearchOutcome execModal() override { return TDeviceSearchOutcome::NoneFound; }
    int Ferr() const override { return 0; }
    const TBTRadio* Radio() const override { return &radio; }
    void ReleaseBTPeripheral() override {}
};

constexpr int kConforme = 10;
constexpr int kNonConforme = 11;
constexpr int kSupportConforme = 13;
constexpr int kSupportNonConforme = 14;

} // namespace

using FaultSetup = std::function<void(TPumpFaults&)>;
Q_DECLARE_METATYPE(FaultSetup)

class TestTestPage : public QObject
{
    Q_OBJECT

    QThread FPumpThread;
    QObject* FAnchor = nullptr;
    QStringList FMessages;

private slots:
    void initTestCase()
    {
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
        FPumpThread.start();
        FAnchor = new QObject;
        FAnchor->moveToThread(&FPumpThread);
    }

    void cleanupTestCase()
    {
        QMetaObject::invokeMethod(
            FAnchor, [this] { delete FAnchor; }, Qt::BlockingQueuedConnection);
        FPumpThread.quit();
        FPumpThread.wait();
    }

    void run_data()
    {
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

        TVirtualPump* pump = nullptr;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            FAnchor,
            [&] {
                TVirtualPumpSettings settings;
                if (faults)
                    faults(settings.faults);
                pump = new TVirtualPump(settings);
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
            TTestPage* page = w.TestPage();
            QVERIFY(page);
            QVERIFY(child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            if (fromReport) {
                w.ReportPage()->ImgBtnTestRefreshClick();
                QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Test));
            }

            w.StartTestClick();
            QVERIFY(w.Connection()->ModeTest());
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->isEnabled());
            QVERIFY(!child<TImageButton>(w, "ImageButtonStartTest")->toolTip().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult), 120000);
            QVERIFY(page->lblTestWarning1->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));
            // The phase and the time it may still take, in the window's language.
            QVERIFY(!page->lblTestProgress->text().isEmpty());
            QVERIFY2(!page->lblTestProgress->text().contains(u'%'), qPrintable(page->lblTestProgress->text()));
            QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 600000);

            TTestSequence* sequence = page->Sequence();
            QCOMPARE(sequence->CompressorConform(), compressor);
            QCOMPARE(sequence->SupportConform(), support);
            QCOMPARE(page->Picture(TTestIndicator::CompressorSummary)->ImageIndex(),
                     compressor ? kSupportConforme : kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::SupportSummary)->ImageIndex(),
                     support ? kSupportConforme : kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::Pump)->ImageIndex(), pumpRow);
            const TTestIndicator rows[] = {TTestIndicator::SoftVersion, TTestIndicator::CompParamVersion,
                                           TTestIndicator::Distributor, TTestIndicator::MatCom,
                                           TTestIndicator::MatParamVersion};
            for (TTestIndicator row : rows) {
                QCOMPARE(page->Picture(row)->ImageIndex(), kConforme);
                QVERIFY(page->Picture(row)->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));
                QVERIFY2(!page->Value(row)->text().isEmpty(), qPrintable(page->Picture(row)->objectName()));
            }
            for (TTestIndicator row : {TTestIndicator::CompressorLeak, TTestIndicator::SupportLeak}) {
                QCOMPARE(page->Picture(row)->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)), compressor);
                QCOMPARE(page->Value(row)->text().isEmpty(), !compressor);
                if (compressor)
                    QCOMPARE(page->Picture(row)->ImageIndex(), kConforme);
            }
            // Only a failed test is told in a message box.
            QCOMPARE(FMessages.isEmpty(), compressor && support);
            QVERIFY(page->Value(TTestIndicator::Pump)->text().contains(QStringLiteral(">= 2")));
            QCOMPARE(page->Value(TTestIndicator::Pump)->text().contains(QChar(0x2717)), !compressor);
            QVERIFY(!page->lblTestWarning1->isVisibleTo(w.Page(TMainWindow::TPage::TestResult)));

            // The file is written and handed to the report.
            QVERIFY(!sequence->LastFile().isEmpty());
            QVERIFY(QFileInfo::exists(sequence->LastFile()));
            QCOMPARE(w.ReportPage()->EnsureReport().TestFilename, sequence->LastFile());
            QVERIFY(!w.ReportPage()->EnsureReport().TestFromReport);
            QCOMPARE(w.ShownPage(),
                     fromReport ? w.Page(TMainWindow::TPage::Report) : w.Page(TMainWindow::TPage::TestResult));
        }

        QMetaObject::invokeMethod(
            FAnchor, [&] { delete pump; }, Qt::BlockingQueuedConnection);
    }

    // The link drops once the pump has confirmed test mode: every picture turns
    // not conform, the technician is told once, the window leaves test mode and
    // the start button stays disabled with its reason.
    void runningChecksAreAnimated()
    {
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
            QMetaObject::invokeMethod(
                FAnchor, [&] { pump->disconnectClient(); }, Qt::BlockingQueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 120000);

            TTestPage* page = w.TestPage();
            QCOMPARE(page->Picture(TTestIndicator::CompressorSummary)->ImageIndex(), kSupportNonConforme);
            QCOMPARE(page->Picture(TTestIndicator::SupportSummary)->ImageIndex(), kSupportNonConforme);
            for (TTestIndicator row :
                 {TTestIndicator::SoftVersion, TTestIndicator::CompParamVersion, TTestIndicator::Distributor,
                  TTestIndicator::Pump, TTestIndicator::CompressorLeak, TTestIndicator::MatCom,
                  TTestIndicator::MatParamVersion, TTestIndicator::SupportLeak})
                QCOMPARE(page->Picture(row)->ImageIndex(), kNonConforme);
            QCOMPARE(FMessages.size(), 1);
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
