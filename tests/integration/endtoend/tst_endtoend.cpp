// A technician's visit from end to end, offscreen, against the virtual pump
// program and the PHP stub back office: log in, find and pair the pump, watch
// it, download its history, run the conformity test and produce the
// intervention report. Then a second visit with the back office away: the
// report is queued, and the background program sends it at its next pass.
#include "BTPlatform.h"
#include "BackOfficeConfig.h"
#include "Configuration.h"
#include "DialogDriver.h"
#include "HttpTransport.h"
#include "ImageButton.h"
#include "Installation.h"
#include "KelmorReport.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "PumpsPage.h"
#include "ReportPage.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestPage.h"
#include "TestSequence.h"
#include "TestSupport.h"
#include "UsageStats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using TestSupport::child;

using TestSupport::readText;
using TestSupport::writeText;

// The main window and its device dialog, as the program builds them.
struct TProgramWindows
{
    TMainWindow main;
    TfrmConfig dialog{&main};
    TConfigurationPort port{dialog};
    TProgramWindows() { main.setDeviceDialog(&port); }
};

// The customer of a visit, typed field by field as the technician does.
struct TCustomer
{
    QString place, address, postcode, city, phone, mail;
};

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList queuedFiles()
{
    return QDir(GetDataWaitAppDataDirectory()).entryList(QDir::Files, QDir::Name);
}

// The number of calls of `operation` the stub logged.
int callCount(const TStubServer& stub, const QString& operation)
{
    const QString calls = QString::fromUtf8(stub.get(QStringLiteral("/stub/calls")));
    const QRegularExpression re(QStringLiteral("^%1=(\\d+)$").arg(operation), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(calls);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    TStubServer FStub;
    QProcess FPump;
    quint16 FPumpPort = 0;
    QStringList FMessages;
    QStringList FWarnings;
    QList<QUrl> FOpened;

    void pump(const QByteArray& command)
    {
        FPump.write(command + '\n');
        FPump.waitForBytesWritten(5000);
    }

    // The login window as start-up shows it; true when it closed with OK.
    bool logIn()
    {
        TFormLogin login(false);
        QStringList errors;
        login.OnMessageBox = [&](bool, const QString& text) { errors << text; };
        login.OnOfferUpdate = [](const QString&, const QString&) { return false; };
        login.FillFromSettings();
        login.show();
        if (!QTest::qWaitForWindowExposed(&login))
            return false;
        typeInto(login.cxTextEditLogin, QStringLiteral("demo"));
        typeInto(login.cxTextEditPassword, QStringLiteral("brevion-demo"));
        QTest::keyClick(login.cxTextEditPassword, Qt::Key_Return);
        if (!errors.isEmpty())
            qWarning() << "login messages:" << errors;
        return login.result() == QDialog::Accepted;
    }

    // From the window's first display to a history saved and a conform test
    // done; the report page then holds both files. `beforeTest` runs between
    // the two (the conformity test ends with the pump restarted, out of test mode).
    void monitorHistoryAndTest(TMainWindow& w, const std::function<void()>& beforeTest = {})
    {
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient() && w.BTClient()->isConnected(), 60000);
        QCOMPARE(KelmorSettings->getDefaultName(), QStringLiteral("KELMOR-12345"));
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 30000);
        QCOMPARE(child<QLabel>(w, "lblKelmorSN")->text(), QStringLiteral("12345"));

        // History: the section, then the upload started on the pump.
        QTest::mouseClick(child<QPushButton>(w, "btnHistoric"), Qt::LeftButton);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::History));
        pump("upload-history");
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 60000);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::HistoryResult));
        const QString history = saved.at(0).at(0).toString();
        QVERIFY(QFileInfo::exists(history));
        QVERIFY(child<QTreeView>(w, "HistoryTree")->model()->rowCount() > 0);

        if (beforeTest) {
            beforeTest();
            if (QTest::currentTestFailed())
                return;
        }

        // The conformity test: the technician's manipulation on the pump, then start.
        pump("test-mode");
        QTest::mouseClick(child<TImageButton>(w, "ImageButtonStartTest"), Qt::LeftButton);
        TTestSequence* sequence = w.TestPage()->Sequence();
        QVERIFY(sequence->ModeTest());
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult), 180000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 600000);
        QVERIFY(sequence->CompressorConform());
        QVERIFY(sequence->SupportConform());
        QVERIFY(QFileInfo::exists(sequence->LastFile()));

        // The report page names both files by their date.
        QTest::mouseClick(child<QPushButton>(w, "btnReport"), Qt::LeftButton);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));
        TReportPage* page = w.ReportPage();
        QCOMPARE(QFileInfo(igKelmorReport->HistoricFilename).fileName(), QFileInfo(history).fileName());
        QCOMPARE(QFileInfo(igKelmorReport->TestFilename).fileName(), QFileInfo(sequence->LastFile()).fileName());
        const QString noFile = StrTranslate(QStringLiteral("StrNoFile"), QString());
        QVERIFY(page->cxLabelReportHistoricFilename->text() != noFile);
        QVERIFY(page->cxLabelReportTestFilename->text() != noFile);
    }

    void fillCustomer(TReportPage* page, const TCustomer& c)
    {
        typeInto(page->cxTextEditName, c.place);
        typeInto(page->cxTextEditAdress, c.address);
        typeInto(page->cxTextEditCP, c.postcode);
        typeInto(page->cxTextEditCity, c.city);
        typeInto(page->cxTextEditPhone, c.phone);
        typeInto(page->cxTextEditMail, c.mail);
    }

    void captureWindow(TMainWindow& w)
    {
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.ReportPage()->OnWarning = [this](const QString& text) { FWarnings << text; };
        w.ReportPage()->OnOpenUrl = [this](const QUrl& url) {
            FOpened << url;
            return true;
        };
    }

private slots:
    void initTestCase()
    {
        // Transfers are clock time: give the stub real seconds at this time scale.
        THttpTransport::setDefaultTimeoutMs(30000 * 20);
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice("[Bluetooth]\r\nPairingPin=1234\r\n");
        setNetworkStateOverride(true);
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateKelmorSettings();
        CreateLogs();

        const QString program = TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim"));
        FPump.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FPump.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--serial"),
                              QStringLiteral("12345")});
        QVERIFY2(FPump.waitForStarted(30000), qPrintable(program));
        QTRY_VERIFY_WITH_TIMEOUT(FPump.canReadLine(), 30000);
        const QString first = QString::fromUtf8(FPump.readLine()).trimmed();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$")).match(first);
        QVERIFY2(m.hasMatch(), qPrintable(first));
        FPumpPort = quint16(m.captured(1).toUInt());

        // The virtual pump stands for the Bluetooth radio, as --simulate does.
        QStringList args{QStringLiteral("brevion-connect"), QStringLiteral("--simulate"),
                         QStringLiteral("127.0.0.1:%1").arg(FPumpPort)};
        QVERIFY2(ApplySimulateOption(args, error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        if (FPump.state() != QProcess::NotRunning) {
            pump("quit");
            if (!FPump.waitForFinished(10000)) {
                FPump.kill();
                FPump.waitForFinished(10000);
            }
        }
    }

    void init()
    {
        FMessages.clear();
        FWarnings.clear();
        FOpened.clear();
    }

    // The whole visit with the back office answering: the report comes back,
    // the stub holds the history and the test, its page shows the verdicts,
    // and the address opens in the browser.
    void visitWithBackOffice()
    {
        TestSupport::TBoxCloser boxes(50);
        QVERIFY(logIn());
        QCOMPARE(KelmorSettings->UserID(), 42);
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("demo")), QStringLiteral("12345"));

        TProgramWindows windows;
        TMainWindow& w = windows.main;
        captureWindow(w);
        // Maintenance: the versions and the counters read, after the
        // technician's manipulation on the pump.
        monitorHistoryAndTest(w, [&]() {
            pump("test-mode");
            QVERIFY(w.MaintenancePage()->ReadVersions());
            QVERIFY(w.MaintenancePage()->ReadCounters());
        });
        if (QTest::currentTestFailed())
            return;

        TReportPage* page = w.ReportPage();
        fillCustomer(page, {QStringLiteral("Clinique du Parc"), QStringLiteral("1 rue des Lilas"),
                            QStringLiteral("69003"), QStringLiteral("Lyon"), QStringLiteral("04 72 00 00 00"),
                            QStringLiteral("soins@example.invalid")});
        QVERIFY(!page->ImageButtonDownloadReport->isEnabled());
        QTest::mouseClick(page->ImageButtonGenerate, Qt::LeftButton);
        QVERIFY2(FWarnings.isEmpty(), qPrintable(FWarnings.join(u'\n')));
        QVERIFY(queuedFiles().isEmpty());
        QVERIFY(page->ImageButtonDownloadReport->isEnabled());

        const QString uploads = QString::fromUtf8(FStub.get(QStringLiteral("/stub/uploads")));
        QVERIFY2(uploads.contains(QStringLiteral(";History;42;")), qPrintable(uploads));
        QVERIFY2(uploads.contains(QStringLiteral(";Test;42;")), qPrintable(uploads));
        QVERIFY(uploads.contains(QStringLiteral(";12345")));
        const QString url = igKelmorReport->ReportDownloadUrl;
        QVERIFY2(url.startsWith(FStub.base() + QStringLiteral("/reports/")), qPrintable(url));
        const QString report = QString::fromUtf8(FStub.get(QUrl(url).path()));
        QVERIFY(report.contains(QStringLiteral("Clinique du Parc")));
        QVERIFY2(report.contains(QStringLiteral("<strong class=\"verdict-compressor\">Conforme</strong>")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("<strong class=\"verdict-mattress\">Conforme</strong>")));

        QTest::mouseClick(page->ImageButtonDownloadReport, Qt::LeftButton);
        QCOMPARE(FOpened, QList<QUrl>{QUrl(url)});
        QVERIFY(FMessages.isEmpty());
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
        const QByteArray stats = readText(StatFileName());
        QVERIFY(stats.contains("42;REPORT GENERATION;"));
        QVERIFY(stats.contains("42;REPORT DOWNLOAD;"));

        // The service record holds the visit whole, as one visit.
        TServiceRecord* record = w.Record();
        QVERIFY(record);
        const QList<TRecordPumpSummary> pumps = record->pumps(QStringLiteral("12345"));
        QCOMPARE(pumps.size(), 1);
        QCOMPARE(pumps.at(0).visits, 1);
        QCOMPARE(pumps.at(0).pump.compressorRef, QStringLiteral("VKLM6/POMPE/AUTO"));
        const std::optional<TRecordVisit> visit = record->visit(pumps.at(0).lastVisit.id);
        QVERIFY(visit);
        QCOMPARE(visit->summary.technician.id, QStringLiteral("42"));
        QCOMPARE(visit->summary.technician.name, QStringLiteral("demo"));
        QCOMPARE(visit->summary.verdict, TRecordVerdict::Conform);
        QCOMPARE(visit->historyUploads.size(), 1);
        QCOMPARE(QFileInfo(visit->historyUploads.at(0).fileName).fileName(),
                 QFileInfo(igKelmorReport->HistoricFilename).fileName());
        QVERIFY(visit->historyUploads.at(0).events > 0);
        QCOMPARE(visit->tests.size(), 1);
        QCOMPARE(visit->tests.at(0).verdict, TRecordVerdict::Conform);
        QVERIFY(visit->tests.at(0).checks.size() >= 8);
        QCOMPARE(visit->versions.size(), 1);
        QCOMPARE(visit->versions.at(0).software, w.MaintenancePage()->PumpVersions().Software);
        QCOMPARE(visit->maintenances.size(), 1);
        QCOMPARE(visit->maintenances.at(0).what, QStringLiteral("counterRead"));
        QCOMPARE(visit->maintenances.at(0).verdict, TRecordVerdict::Conform);
        QCOMPARE(visit->reports.size(), 1);
        QCOMPARE(visit->reports.at(0).state, TReportState::Produced);
        QCOMPARE(visit->reports.at(0).reportUrl, url);

        // The pumps section shows the pump at hand; both visit sheet buttons
        // write the visit's sheet.
        QTest::mouseClick(child<QPushButton>(w, "btnPumps"), Qt::LeftButton);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Pumps));
        QCOMPARE(w.PumpsPage()->CurrentSerial(), QStringLiteral("12345"));
        QCOMPARE(w.PumpsPage()->CurrentVisit(), visit->summary.id);
        QTemporaryDir sheets;
        QStringList proposals;
        w.OnAskVisitSheetFileName = [&](const QString& proposal) {
            proposals << proposal;
            return sheets.filePath(QString::number(proposals.size()) + QStringLiteral(".pdf"));
        };
        QTest::mouseClick(child<QPushButton>(w, "btnPumpVisitSheet"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "btnTestVisitSheet"), Qt::LeftButton);
        QCOMPARE(proposals.size(), 2);
        QVERIFY2(QFileInfo(proposals.at(0)).fileName().startsWith(QStringLiteral("Fiche-visite-12345-")),
                 qPrintable(proposals.at(0)));
        for (const QString& name : {QStringLiteral("1.pdf"), QStringLiteral("2.pdf")})
            QVERIFY2(readText(sheets.filePath(name)).startsWith("%PDF"), qPrintable(name));
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(u'\n')));
        w.close();
    }

    // The same visit with the back office stopped: the technician logs in
    // offline and the report is queued. The background program sends it at its
    // next pass once the back office is back, deletes the queued report and its
    // history and test files, sends and deletes the statistics, and keeps a line
    // this (interactive) instance appends while the statistics go out.
    void visitOfflineThenBackgroundSending()
    {
        const QString program = TestSupport::binaryPath(QStringLiteral("bin/brevion-connect"));
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        TestSupport::TBoxCloser boxes(50);
        FStub.stop();
        QVERIFY(logIn());

        TProgramWindows windows;
        TMainWindow& w = windows.main;
        captureWindow(w);
        monitorHistoryAndTest(w);
        if (QTest::currentTestFailed())
            return;
        const QString history = GetDataAppDataDirectory() + QFileInfo(igKelmorReport->HistoricFilename).fileName();
        const QString test = GetDataAppDataDirectory() + QFileInfo(igKelmorReport->TestFilename).fileName();

        TReportPage* page = w.ReportPage();
        QSignalSpy queued(page, &TReportPage::reportQueued);
        fillCustomer(page, {QStringLiteral("EHPAD Les Tilleuls"), QStringLiteral("8 avenue Foch"),
                            QStringLiteral("44000"), QStringLiteral("Nantes"), QStringLiteral("02 40 00 00 00"),
                            QStringLiteral("accueil@example.invalid")});
        QTest::mouseClick(page->ImageButtonGenerate, Qt::LeftButton);
        QCOMPARE(queued.count(), 1);
        QCOMPARE(FWarnings, QStringList{StrTranslate(QStringLiteral("StrHistoricNotSent"), QString())});
        const QString queuedFile = page->LastQueuedFile();
        QVERIFY(QFileInfo::exists(queuedFile));
        // The queued request is in the visit's record under its waiting file's key.
        QVERIFY(w.Record());
        const std::optional<TRecordVisit> visit = w.Record()->visit(w.LastVisit());
        QVERIFY(visit);
        QCOMPARE(visit->summary.serial, QStringLiteral("12345"));
        QVERIFY(std::any_of(visit->reports.begin(), visit->reports.end(), [&](const TRecordReport& r) {
            return r.key == TServiceRecord::reportKeyOfQueuedFile(queuedFile) && r.state == TReportState::Queued;
        }));
        QVERIFY(readText(queuedFile).contains("EHPAD Les Tilleuls"));
        QVERIFY(QFileInfo::exists(history) && QFileInfo::exists(test));
        const QByteArray statsBefore = readText(StatFileName());
        QVERIFY(statsBefore.contains("42;TEST OK;"));

        // The back office is back (slow enough that the statistics upload can be
        // seen), and the settings reach the disk for the other program.
        QString error;
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice("[Bluetooth]\r\nPairingPin=1234\r\n");
        FStub.setSwitches("{\"slowMs\":500}");
        KelmorSettings->UpdateFile();
        const int reportsBefore = callCount(FStub, QStringLiteral("WS_GetReport"));

        QProcess background;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_TIME_SCALE"), QStringLiteral("20")); // the first pass after 15 s
        env.insert(QStringLiteral("BREVION_OFFLINE"), QStringLiteral("0"));
        background.setProcessEnvironment(env);
        background.setProcessChannelMode(QProcess::ForwardedChannels);
        background.start(program, {QStringLiteral("-sendmode")});
        QVERIFY(background.waitForStarted(30000));

        // This instance goes on writing statistics during the pass.
        bool appended = false;
        QTimer appender;
        connect(&appender, &QTimer::timeout, this, [&] {
            if (!appended && !StatFilesAwaitingUpload().isEmpty()) {
                AddStat(42, QStringLiteral("DURING PASS"), QString());
                appended = true;
            }
        });
        appender.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(queuedFile) && StatFilesAwaitingUpload().isEmpty() && appended,
                                 180000);
        appender.stop();

        QCOMPARE(background.state(), QProcess::Running); // it waits for its next pass
        background.terminate();
        if (!background.waitForFinished(10000)) {
            background.kill();
            background.waitForFinished(10000);
        }

        QVERIFY(queuedFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(history));
        QVERIFY(!QFileInfo::exists(test));
        QCOMPARE(callCount(FStub, QStringLiteral("WS_GetReport")), reportsBefore + 1);
        const QByteArray sent = FStub.get(QStringLiteral("/stub/stats"));
        QVERIFY2(sent.contains("42;TEST OK;"), sent.constData());
        QVERIFY(sent.contains("42;REPORT GENERATION;"));
        QVERIFY(!sent.contains("DURING PASS"));
        const QByteArray left = readText(StatFileName());
        QVERIFY2(left.contains("42;DURING PASS;"), left.constData());
        QVERIFY(!left.contains("42;TEST OK;"));
        QVERIFY(FMessages.isEmpty());
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
        w.close();
    }

    // The same visit with the keyboard alone, as a technician without a mouse
    // does it: every step is a key pressed in the window that has the focus.
    // The pump leaks, so the test fails and its summary stays on screen.
    void keyboardOnlyVisit()
    {
        // A back office of its own, whatever the visits before left.
        FStub.stop();
        QString started;
        QVERIFY2(FStub.start(&started), qPrintable(started));
        FStub.installAsBackOffice("[Bluetooth]\r\nPairingPin=1234\r\n");
        FStub.setSwitches("{}");
        setNetworkStateOverride(true);
        QProcess leaking;
        leaking.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        leaking.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-pump-sim")),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--serial"),
                       QStringLiteral("12345"), QStringLiteral("--leak")});
        QVERIFY(leaking.waitForStarted(30000));
        const auto stopLeaking = qScopeGuard([&] {
            leaking.write("quit\n");
            if (!leaking.waitForFinished(10000)) {
                leaking.kill();
                leaking.waitForFinished(10000);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(leaking.canReadLine(), 30000);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$"))
                                              .match(QString::fromUtf8(leaking.readLine()).trimmed());
        QVERIFY(m.hasMatch());
        const auto command = [&](const QByteArray& line) {
            leaking.write(line + '\n');
            leaking.waitForBytesWritten(5000);
        };
        QStringList args{QStringLiteral("brevion-connect"), QStringLiteral("--simulate"),
                         QStringLiteral("127.0.0.1:") + m.captured(1)};
        QString error;
        QVERIFY2(ApplySimulateOption(args, error), qPrintable(error));
        const auto restorePump = qScopeGuard([&] {
            QStringList original{QStringLiteral("brevion-connect"), QStringLiteral("--simulate"),
                                 QStringLiteral("127.0.0.1:%1").arg(FPumpPort)};
            QString ignored;
            ApplySimulateOption(original, ignored);
        });
        TestSupport::TBoxCloser boxes(50);
        const auto focused = [] { return QApplication::focusWidget(); };
        const auto type = [&](const QString& text) {
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(), Qt::Key_Delete);
            QTest::keyClicks(focused(), text);
        };
        // Tab until `target` has the focus; false when it never comes.
        const auto tabTo = [&](QWidget* target) {
            for (int i = 0; i < 60 && focused() != target; ++i)
                QTest::keyClick(focused(), Qt::Key_Tab);
            return focused() == target;
        };

        // Login: the password field, then Enter.
        {
            TFormLogin login(false);
            login.OnMessageBox = [](bool, const QString& text) { qWarning() << text; };
            login.OnOfferUpdate = [](const QString&, const QString&) { return false; };
            login.FillFromSettings();
            login.show();
            QVERIFY(QTest::qWaitForWindowActive(&login));
            QVERIFY(tabTo(login.cxTextEditLogin));
            type(QStringLiteral("demo"));
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(login.cxTextEditPassword));
            type(QStringLiteral("brevion-demo"));
            QTest::keyClick(focused(), Qt::Key_Return);
            QCOMPARE(login.result(), int(QDialog::Accepted));
        }

        // The pump: found and paired by the search at first display, then watched.
        TProgramWindows windows;
        TMainWindow& w = windows.main;
        captureWindow(w);
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient() && w.BTClient()->isConnected(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 30000);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // History: Alt + the section's letter, then the upload started on the pump.
        QTest::keyClick(focused() ? focused() : &w, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::History));
        command("upload-history");
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 60000);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::HistoryResult));

        // The test, asked from the report page: Tab to its refresh button, Space,
        // the manipulation on the pump, then Enter starts it.
        QTest::keyClick(focused(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));
        QVERIFY(tabTo(w.ReportPage()->ImgBtnTestRefresh));
        QTest::keyClick(focused(), Qt::Key_Space);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Test));
        command("test-mode");
        QTest::keyClick(focused(), Qt::Key_Return);
        TTestSequence* sequence = w.TestPage()->Sequence();
        QVERIFY(sequence->ModeTest());
        QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 600000);
        QVERIFY(!sequence->SupportConform());
        // The summary stays, the failed check first, and the focus on the way on.
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::TestResult));
        QVERIFY(w.TestPage()->Summary()->isVisible());
        QVERIFY(!w.TestPage()->SummaryRows().first().conform);
        QCOMPARE(w.TestPage()->SummaryRows().first().check, TTestCheck::Leak);
        QCOMPARE(focused(), static_cast<QWidget*>(w.TestPage()->ReportButton()));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));

        // Maintenance: the versions, read with the pump in test mode.
        QTest::keyClick(focused(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Maintenance));
        QTRY_VERIFY_WITH_TIMEOUT(!w.Connection()->ModeTest(), 30000);
        command("test-mode");
        auto* read = child<QPushButton>(w, "btnReadVersions");
        QVERIFY(tabTo(read));
        QTest::keyClick(focused(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(child<QTableWidget>(w, "tblMaintenanceVersions")->rowCount() > 0, 60000);

        // The report: the fields by Tab, then Enter in the last one requests it.
        QTest::keyClick(focused(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));
        TReportPage* page = w.ReportPage();
        QVERIFY(tabTo(page->cxTextEditName));
        const QStringList customer = {QStringLiteral("Clinique des Érables"),
                                      QStringLiteral("3 quai Sud"),
                                      QStringLiteral("33000"),
                                      QStringLiteral("Bordeaux"),
                                      QStringLiteral("05 56 00 00 00"),
                                      QStringLiteral("accueil@example.invalid")};
        for (int i = 0; i < customer.size(); ++i) {
            type(customer.at(i));
            if (i + 1 < customer.size())
                QTest::keyClick(focused(), Qt::Key_Tab);
        }
        QCOMPARE(page->cxTextEditMail->text(), customer.last());
        QCOMPARE(page->cxTextEditPhone->text(), customer.at(4));
        QTest::keyClick(focused(), Qt::Key_Return);
        QVERIFY2(FWarnings.isEmpty(), qPrintable(FWarnings.join(u'\n')));
        QVERIFY(page->lblReportResult->text().startsWith(QStringLiteral("Rapport créé.")));
        QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
        QCOMPARE(FOpened, QList<QUrl>{QUrl(igKelmorReport->ReportDownloadUrl)});
        const QString report = QString::fromUtf8(FStub.get(QUrl(igKelmorReport->ReportDownloadUrl).path()));
        QVERIFY(report.contains(QStringLiteral("Clinique des Érables")));
        QVERIFY(FMessages.isEmpty());
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
        w.close();
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
