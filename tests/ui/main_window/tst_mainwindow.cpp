// The main window offscreen: start-up against the virtual pump, one monitoring
// frame on every control, the countdown, the section buttons, history uploads
// with their file, tree and export, the hand animation geometry, and the
// background instance without a technician.
#include "BTSimulated.h"
#include "BackOfficeConfig.h"
#include "Clock.h"
#include "DeviceHeader.h"
#include "DialogDriver.h"
#include "FileIo.h"
#include "FlatGauge.h"
#include "HandPage.h"
#include "HistoryPage.h"
#include "HistoryTimeline.h"
#include "HistoryView.h"
#include "KelmorFrames.h"
#include "KelmorHistory.h"
#include "LanguageBar.h"
#include "Log.h"
#include "Main.h"
#include "MonitoringPage.h"
#include "Panel.h"
#include "PressureTrend.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "PumpsPage.h"
#include "RoundGauge.h"
#include "RoundTimer.h"
#include "SendModeInstance.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "StateImage.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

// Lets QTest data columns and QVariant hold a history event and a list of search outcomes.
Q_DECLARE_METATYPE(THistoryTrame)
Q_DECLARE_METATYPE(QList<TDeviceSearchOutcome>)

namespace {

using TestSupport::child;

// Builds a monitoring frame with fixed serials and values. knownFrameOnEveryControl reads them
// back: pressure set 32.7 shows as gauge position 32, the measure 0.9 as 0, the angle 30 as 30°,
// and the mattress serial -7001 as written.
TMonitorTrame frame(int pompe, int dist, int alarm = 0, int mode = 1, int mattressType = 2, int timer = 300)
{
    TMonitorTrame t;
    t.nTimer = timer;
    t.nSN = 12345;
    t.nMastressType = mattressType;
    t.nMastressSN = -7001;
    t.dPression = 0.9;
    t.dpressureSet = 32.7;
    t.nAngle = 30;
    t.nMode = TMode(mode);
    t.nAlarm = TAlarm(alarm);
    t.nPompe = pompe;
    t.nDistributeur = dist;
    return t;
}

THistoryTrame histEvent(int time, int type, int value)
{
    THistoryTrame e;
    e.EventTime = time;
    e.EventType = type;
    e.EventValue = value;
    return e;
}

// The device selection dialog as the main window sees it: answers a scripted
// result per showing.
class TFakeDialog : public TDeviceDialogPort
{
public:
    // One scripted outcome per showing of the dialog, used in order.
    QList<TDeviceSearchOutcome> results;
    // Counts every showing, including those after the script has run out.
    int shown = 0;
    // Returned by Ferr. In deviceSearchOutcomes, a nonzero value ends the search without a second
    // showing.
    int err = 0;
    bool automatic = false;
    int released = 0;
    TBTRadio radio = TSimulatedBTPlatform::Radio();

    void setAutomaticMode(bool value) override { automatic = value; }
    TDeviceSearchOutcome execModal() override
    {
        // Past the end of the script it answers NoneFound, and the comma still counts the showing.
        // With {Closed, Found}, the calls return Closed (shown 1), Found (shown 2), then NoneFound
        // (shown 3).
        return shown < results.size() ? results.at(shown++) : (++shown, TDeviceSearchOutcome::NoneFound);
    }
    int Ferr() const override { return err; }
    const TBTRadio* Radio() const override { return &radio; }
    // Counts releases; startupMonitorsTheVirtualPump expects one after the window closes.
    void ReleaseBTPeripheral() override { ++released; }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMainWindow> makeWindow()
    {
        // A window that is never shown and has no dialog set; frames reach it only through feed.
        auto w = std::make_unique<TMainWindow>();
        w->OnMessage = [this](bool, const QString& text) { FMessages << text; };
        // Takes the messages before InitKelmor, so a message it raises is captured too.
        w->InitKelmor();
        return w;
    }

    void feed(TMainWindow& w, const TMonitorTrame& t, bool first = false)
    {
        // Bypasses the link: the frame is encoded to bytes and handed to the window as if it had
        // been received. first is passed to the encoder unchanged.
        w.BTClientData(KelmorFrames::monitor(t, first));
    }

    // Texts of every message the window raises; cleared before each test function.
    QStringList FMessages;

private slots:
    void initTestCase()
    {
        // The settings are shared by all test functions; those that clear the stored name set it
        // again before ending.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
    }

    void init() { FMessages.clear(); }

    // Start-up: the stored pump is connected at first display and its frames
    // bring the monitoring page; the status line follows.
    void startupMonitorsTheVirtualPump()
    {
        TVirtualPump pump;
        // The virtual pump listens on local TCP, and the stored device address points at its port.
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        // The first search finds nothing and the second finds the pump, so the dialog is shown
        // twice.
        dialog.results = {TDeviceSearchOutcome::NoneFound, TDeviceSearchOutcome::Found};
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        QCOMPARE(w.windowTitle(), QStringLiteral("Brevion® Connect ") + ApplicationVersion(QStringLiteral("short")));
        // Before the first display the welcome page is shown and no connection exists.
        QCOMPARE(w.ShownArea(), w.Page(TMainWindow::TPage::Welcome));
        w.show();
        // The connection to the stored pump starts at first display, not at construction.
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient()->isConnected(), 20000);
        QCOMPARE(dialog.shown, 2); // nothing found once, then OK
        QVERIFY(dialog.automatic);
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownArea(), w.Page(TMainWindow::TPage::WorkArea), 20000);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring));
        QCOMPARE(child<QLabel>(w, "lblKelmorSN")->text(), QStringLiteral("42"));
        QCOMPARE(child<QLabel>(w, "lblKelmorRef")->text(), QStringLiteral("VKLM6/POMPE/AUTO"));
        QVERIFY(child<QLabel>(w, "lblStatusLink")->property("connected").toBool());
        QVERIFY(
            child<QLabel>(w, "lblStatusLink")->property("plainText").toString().contains(QStringLiteral("KELMOR-42")));
        QVERIFY(w.Header()->Countdown()->Position() > 0);
        // Two trend samples show that frames keep arriving, not only the first one.
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitoringPage()->Trend()->samples().size() >= 2, 20000);
        // The status line follows the language, with the pump's name kept.
        QTest::mouseClick(w.LanguageBar()->Flag(1), Qt::LeftButton);
        const QString english = child<QLabel>(w, "lblStatusLink")->property("plainText").toString();
        QTest::mouseClick(w.LanguageBar()->Flag(0), Qt::LeftButton);
        QCOMPARE(english, QStringLiteral("Compressor KELMOR-42 connected"));
        QVERIFY(child<QLabel>(w, "lblStatusLink")
                    ->property("plainText")
                    .toString()
                    .startsWith(QStringLiteral("Compresseur")));

        // Dropping the client makes the window lose the link; it must report nothing.
        pump.disconnectClient();
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(w, "lblStatusLink")->property("connected").toBool(), 20000);
        QVERIFY(FMessages.isEmpty()); // a drop outside a test shows nothing
        w.close();
        // Closing the window releases the dialog's peripheral exactly once.
        QCOMPARE(dialog.released, 1);
    }

    // The pump drops and comes back: nothing looks live meanwhile, the status
    // line tells the attempt, and monitoring resumes without a click.
    void pumpDropsAndComesBack()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.InitKelmor();
        // Connects without showing the window, so no search dialog is involved.
        w.ConnectToBT();
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(w.CountdownTimer()->isActive(), 20000);
        QVERIFY(w.MonitoringPage()->Live());
        QLabel* status = child<QLabel>(w, "lblStatusLink");
        // What the window shows once it has taken each event (its handlers run first).
        bool liveWhenLost = true;
        bool countdownWhenLost = true;
        int announcedWhenLost = 0;
        QStringList attemptTexts;
        // Connected after the window's own handlers, so this reads the state they left behind.
        connect(w.Connection(), &TPumpSession::lost, this, [&] {
            liveWhenLost = w.MonitoringPage()->Live();
            countdownWhenLost = w.CountdownTimer()->isActive();
            announcedWhenLost = w.LastAnnouncedTime();
        });
        connect(w.Connection(), &TPumpSession::reconnecting, this, [&] {
            attemptTexts << status->property("plainText").toString();
            QVERIFY(!status->property("connected").toBool());
        });
        // Back on the link but before its first frame, the page still shows the old values.
        bool back = false;
        bool liveWhenBack = true;
        // Only the first connection after a reconnect attempt is recorded; the first connection of
        // all comes before any attempt.
        connect(w.Connection(), &TPumpSession::connected, this, [&] {
            if (attemptTexts.isEmpty() || back)
                return;
            back = true;
            liveWhenBack = w.MonitoringPage()->Live();
        });

        pump.disconnectClient();
        QTRY_COMPARE_WITH_TIMEOUT(attemptTexts.size(), 1, 20000);
        QVERIFY(!liveWhenLost);
        QVERIFY(!countdownWhenLost);
        // -1 marks that no countdown time has been announced since the link was lost.
        QCOMPARE(announcedWhenLost, -1);
        // The status line numbers attempts from 1.
        QVERIFY2(attemptTexts.first().contains(QStringLiteral("tentative de reconnexion 1")),
                 qPrintable(attemptTexts.first()));

        QTRY_VERIFY_WITH_TIMEOUT(w.MonitoringPage()->Live(), 30000);
        QVERIFY(back);
        // Back on the link but before any frame, the page must not yet read live.
        QVERIFY(!liveWhenBack);
        QTRY_VERIFY_WITH_TIMEOUT(status->property("connected").toBool(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(w.CountdownTimer()->isActive(), 20000);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring));
        QVERIFY(FMessages.isEmpty());
    }

    // A pump frozen with its link open: within the silence limit nothing reads
    // live (status line, header, countdown, page), the link is tried again and
    // "reconnect now" offered; the link opening again is still not "connected";
    // only its frames are.
    void frozenPumpIsNotLiveAnywhere()
    {
        // A bare TCP server plays the pump, so frames can stop while the socket stays open.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> sockets;
        bool flowing = true;
        // Every accepted socket is kept; their count shows how many connections the window made.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                sockets << socket;
        });
        // A minimal frame: only the serial and the countdown are set.
        TMonitorTrame frame;
        frame.nSN = 42;
        frame.nTimer = 300;
        QTimer frames;
        // While flowing is set, each tick writes one frame to every connected socket.
        connect(&frames, &QTimer::timeout, this, [&] {
            if (flowing)
                for (QTcpSocket* socket : std::as_const(sockets))
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->write(KelmorFrames::monitor(frame));
        });
        // One frame per second, through the same TClock conversion used for every interval here.
        frames.start(TClock::realInterval(1000));
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.InitKelmor();
        w.ConnectToBT();
        QLabel* status = child<QLabel>(w, "lblStatusLink");
        const auto connectedShown = [&] { return status->property("connected").toBool(); };
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitoringPage()->Live() && connectedShown(), 20000);
        QVERIFY(w.Header()->Live());
        QVERIFY(w.CountdownTimer()->isActive());
        QVERIFY(w.ReconnectButton()->isHidden());

        // When the status line stopped reading "connected": taken on the session's
        // signals the window answers, not when a poll of the test sees it, so the
        // bound below does not lose 50 real ms to polling.
        int64_t notShownAt = -1;
        // Records only the first moment the status line stopped reading connected.
        const auto noteNotShown = [&] {
            if (notShownAt < 0 && !connectedShown())
                notShownAt = TClock::now();
        };
        // Hooked to both signals the window answers, so the moment is taken when it changes, not
        // when a poll sees it.
        connect(w.Connection(), &TPumpSession::liveChanged, this, noteNotShown);
        connect(w.Connection(), &TPumpSession::lost, this, noteNotShown);
        flowing = false; // as kill -STOP: the socket stays open
        const int64_t frozen = TClock::now();
        QTRY_VERIFY_WITH_TIMEOUT(!connectedShown(), 20000);
        QVERIFY(notShownAt >= 0);
        // The slack over SilenceLimitMs is 1500 ms.
        QVERIFY2(notShownAt - frozen <= TPumpSession::SilenceLimitMs + 1500,
                 qPrintable(QString::number(notShownAt - frozen)));
        QVERIFY(!w.Header()->Live());
        QVERIFY(!w.MonitoringPage()->Live());
        QVERIFY(!w.CountdownTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!w.ReconnectButton()->isHidden(), 20000);
        // The system takes the link again: still nothing live, ever, until frames come.
        bool connectedWhileFrozen = false;
        // Catches any instant, while no frames flow, at which the session reports live or the line
        // reads connected.
        const auto watch = connect(w.Connection(), &TPumpSession::liveChanged, this, [&](bool live) {
            connectedWhileFrozen = connectedWhileFrozen || live || connectedShown();
        });
        // A second socket with the button hidden shows the window tried the link again on its own.
        QTRY_VERIFY_WITH_TIMEOUT(sockets.size() >= 2 && w.ReconnectButton()->isHidden(), 20000);
        QVERIFY(!connectedShown());
        // Silent on its new link too: lost again, the button comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!w.ReconnectButton()->isHidden(), 40000);
        QVERIFY(!connectedWhileFrozen);
        QVERIFY(!connectedShown());
        // The watch is removed before frames flow again, so going live later does not count as a
        // fault.
        disconnect(watch);

        const qsizetype before = sockets.size();
        w.ReconnectButton()->click(); // at once, not after the pause
        QTRY_VERIFY_WITH_TIMEOUT(sockets.size() > before, 5000);
        flowing = true;
        // The long timeout covers the pause before frames bring the link back to live.
        QTRY_VERIFY_WITH_TIMEOUT(connectedShown(), 60000);
        QVERIFY(w.Header()->Live());
        QVERIFY(w.MonitoringPage()->Live());
        QTRY_VERIFY_WITH_TIMEOUT(w.CountdownTimer()->isActive(), 20000);
        QVERIFY(w.ReconnectButton()->isHidden());
        QVERIFY(FMessages.isEmpty());
    }

    // The status line is written again from its keys after a change of
    // language, while the pump is away and once it is back; the values put in
    // are kept as they are, even a name holding "%2".
    void statusLineFollowsTheLanguageWhilePumpIsAway()
    {
        KelmorSettings->setLanguage(0);
        // Restores the language and the stored name even when a check fails.
        const auto restore = qScopeGuard([] {
            KelmorSettings->setLanguage(0);
            KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
        });
        auto pump = std::make_unique<TVirtualPump>();
        QVERIFY(pump->listen());
        const quint16 port = pump->serverPort();
        // A pump name containing %2. If the window built its text with chained arg calls, the %2
        // in the name would be replaced; here it must appear unchanged in every language.
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-4%2"), QStringLiteral("tcp:127.0.0.1:%1").arg(port));
        TMainWindow w;
        TFakeDialog dialog;
        dialog.results = {TDeviceSearchOutcome::Found};
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.show();
        QLabel* link = child<QLabel>(w, "lblStatusLink");
        QLabel* activity = child<QLabel>(w, "lblStatusActivity");
        QTRY_COMPARE_WITH_TIMEOUT(activity->text(), QStringLiteral("Surveillance en direct"), 20000);
        QCOMPARE(link->property("plainText").toString(), QStringLiteral("Compresseur KELMOR-4%2 connecté"));

        // Switched off: the attempts fail, one after the other.
        pump.reset();
        // Group 1 is the attempt number and group 2 the seconds until the next attempt.
        const QRegularExpression french(
            QStringLiteral(R"(^Compresseur KELMOR-4%2 perdu : tentative de reconnexion (\d+) dans (\d+) s$)"));
        // Waits until an attempt other than the first is announced, so at least one attempt has
        // failed.
        QTRY_VERIFY_WITH_TIMEOUT(french.match(link->property("plainText").toString()).hasMatch() &&
                                     french.match(link->property("plainText").toString()).captured(1) != u"1",
                                 20000);
        const QRegularExpressionMatch shown = french.match(link->property("plainText").toString());
        QTest::mouseClick(w.LanguageBar()->Flag(1), Qt::LeftButton);
        // The English line keeps the same attempt number and seconds, so the text is rebuilt from
        // stored values in the new language.
        QCOMPARE(link->property("plainText").toString(),
                 QStringLiteral("Compressor KELMOR-4%2 lost: reconnection attempt ") + shown.captured(1) +
                     QStringLiteral(" in ") + shown.captured(2) + QStringLiteral(" s"));
        QCOMPARE(activity->text(), QStringLiteral("Link to the compressor lost"));
        QVERIFY(!link->property("connected").toBool());

        // Switched on again: found at the next attempt, told in English.
        pump = std::make_unique<TVirtualPump>();
        // The new pump listens on the same port, so the stored address finds it at the next
        // attempt.
        QVERIFY(pump->listen(QHostAddress::LocalHost, port));
        QTRY_COMPARE_WITH_TIMEOUT(activity->text(), QStringLiteral("Live monitoring"), 60000);
        QCOMPARE(link->property("plainText").toString(), QStringLiteral("Compressor KELMOR-4%2 connected"));
        // Switching back to French rewrites the connected line too.
        QTest::mouseClick(w.LanguageBar()->Flag(0), Qt::LeftButton);
        QCOMPARE(link->property("plainText").toString(), QStringLiteral("Compresseur KELMOR-4%2 connecté"));
        QCOMPARE(activity->text(), QStringLiteral("Surveillance en direct"));
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(u'|')));
        w.close();
    }

    // A history upload the link cuts ends as a failure: nothing saved, told.
    void historyCutByTheLinkFails()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        w.InitKelmor();
        w.ConnectToBT();
        // The lost spy can only be set up after ConnectToBT, once the session exists.
        QSignalSpy lost(w.Connection(), &TPumpSession::lost);
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient()->isConnected() && pump.hasClient(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 20000);
        child<QPushButton>(w, "btnHistoric")->click();
        // The link drops as soon as the upload has begun.
        connect(w.Connection(), &TPumpSession::historyHeader, &pump, [&pump] { pump.disconnectClient(); });
        pump.uploadHistory();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.HistoryPage()->Downloading(), 20000);
        QVERIFY(!w.HistoryPage()->Downloaded());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(FMessages.size(), 1);
        // Exactly one message, saying the history is incomplete.
        QVERIFY(FMessages.first().contains(QStringLiteral("historique incomplet")));
    }

    // Escape or the stop button during an upload: the upload ends at once,
    // nothing is saved, no lost link is reported, the page goes back to its
    // instructions and the events the pump still sends are ignored.
    void historyUploadStopped_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("escape") << true;
    }

    void historyUploadStopped()
    {
        QFETCH(bool, escape);
        TVirtualPump pump;
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        // Snapshot of the data folder's files; a stopped upload must not add any.
        const QStringList before = QDir(GetDataAppDataDirectory()).entryList(QDir::Files);
        TMainWindow w;
        TFakeDialog dialog;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        // Made before the handler below is connected, so its count already includes the event
        // being handled when that handler runs.
        QSignalSpy events(w.Connection(), &TPumpSession::historyFrame);
        w.InitKelmor();
        w.ConnectToBT();
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient()->isConnected(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 20000);
        child<QPushButton>(w, "btnHistoric")->click();
        auto* stop = child<QPushButton>(w, "btnStopHistory");
        QVERIFY(!stop->isVisibleTo(&w));
        // The technician stops as soon as the first event has come.
        connect(w.Connection(), &TPumpSession::historyFrame, &w, [&] {
            // Acts only on the first event of the upload.
            if (events.count() != 1)
                return;
            QVERIFY(w.HistoryPage()->Downloading());
            QVERIFY(stop->isVisibleTo(&w));
            // Queued, so the stop happens after this emission has reached the window, not in the
            // middle of its handling.
            QMetaObject::invokeMethod(
                &w,
                [&] {
                    if (escape)
                        QTest::keyClick(&w, Qt::Key_Escape);
                    else
                        stop->click();
                },
                Qt::QueuedConnection);
        });
        pump.uploadHistory();
        QTRY_VERIFY_WITH_TIMEOUT(!w.HistoryPage()->Downloading(), 20000);
        // The rest of the upload still comes and is dropped.
        QTRY_COMPARE_WITH_TIMEOUT(events.count(), TVirtualPump::HistoryEventCount, 30000);
        // Lets the last queued events be handled before the state is checked.
        QCoreApplication::processEvents();
        QVERIFY(!w.HistoryPage()->Downloaded());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(QDir(GetDataAppDataDirectory()).entryList(QDir::Files), before);
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(u'|')));
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::History));
        QVERIFY(!child<QWidget>(w, "imgHistoric")->isHidden());
        QVERIFY(stop->isHidden());
        QCOMPARE(child<QLabel>(w, "lblStatusActivity")->text(),
                 QStringLiteral("Téléchargement de l'historique arrêté : rien n'est enregistré"));
        w.close();
    }

    // After a closed search the welcome page offers to search again, and Enter does it.
    void searchAgainAfterClosedSearch()
    {
        // No stored pump, so closing the search leaves nothing to connect to.
        KelmorSettings->setDefaultName(QString());
        TMainWindow w;
        TFakeDialog dialog;
        dialog.results = {TDeviceSearchOutcome::Closed, TDeviceSearchOutcome::Found};
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.shown, 1, 10000);
        auto* again = child<QPushButton>(w, "btnSearchAgain");
        QTRY_VERIFY_WITH_TIMEOUT(again->isVisible(), 10000);
        QCOMPARE(w.ShownArea(), w.Page(TMainWindow::TPage::Welcome));
        QCOMPARE(again->text(), QStringLiteral("&Rechercher à nouveau le compresseur"));
        // The button holds focus, so Enter in the focused widget triggers it.
        QVERIFY(again->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.shown, 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!again->isVisible(), 10000);
        QVERIFY(FMessages.isEmpty());
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
    }

    // F1 opens a short help for the page shown, in the window's language.
    void helpFollowsPageAndLanguage()
    {
        auto w = makeWindow();
        w->show();
        // One frame brings the monitoring page, so the help below is for it.
        feed(*w, frame(1, 1));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
        const QString monitoring = w->HelpText();
        QVERIFY(monitoring.startsWith(QStringLiteral("Monitoring : ")));
        child<QPushButton>(*w, "btnReport")->click();
        const QString report = w->HelpText();
        QVERIFY(report.startsWith(QStringLiteral("Rapport : ")));
        // Flag 2 is German, emitted directly through clicked().
        child<TLanguageBar>(*w, "pnlLanguage")->Flag(2)->clicked();
        QVERIFY(w->HelpText().startsWith(QStringLiteral("Bericht: ")));
        QVERIFY(w->HelpText().contains(QStringLiteral("Umschalt+Tab")));
        // Switches back to French even when a check fails.
        const auto french = qScopeGuard([&] { child<TLanguageBar>(*w, "pnlLanguage")->Flag(0)->clicked(); });
        // Closes the boxes that F1 opens and records their texts.
        TestSupport::TBoxCloser boxes(20);
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts.first(), w->HelpText());
    }

    // Every section button takes the keyboard focus in the bar's order, and in
    // each language the section bar and each page's buttons have distinct
    // mnemonics.
    void sectionBarKeyboard_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(TfBase::LanguageCode(i))) << i;
    }

    void sectionBarKeyboard()
    {
        QFETCH(int, language);
        auto w = makeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        feed(*w, frame(1, 1));
        child<TLanguageBar>(*w, "pnlLanguage")->Flag(language)->clicked();
        const auto french = qScopeGuard([&] { child<TLanguageBar>(*w, "pnlLanguage")->Flag(0)->clicked(); });
        // The upper-case letter after the first &. For &Report it is R; a text with no & or ending
        // in & gives a null QChar.
        const auto mnemonic = [](const QString& text) {
            const qsizetype at = text.indexOf(u'&');
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
        };
        const char* const sections[] = {"btnMonitoring", "btnHistoric", "btnPumps", "btnMaintenance", "btnReport"};
        QSet<QChar> bar;
        for (const char* name : sections) {
            auto* button = child<QPushButton>(*w, name);
            // The Tab bit of the focus policy must be set.
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
            const QChar letter = mnemonic(button->text());
            QVERIFY2(!letter.isNull(), qPrintable(button->text()));
            // Each section letter must differ from the others already in the bar.
            QVERIFY2(!bar.contains(letter), qPrintable(button->text()));
            bar.insert(letter);
        }
        // Tab goes along the bar from left to right.
        child<QPushButton>(*w, "btnMonitoring")->setFocus();
        // Four Tab presses from the first section must land on the other four in order.
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(*w, sections[i]));
        }
        // Each page's own buttons beside the bar.
        const QList<QWidget*> pages = {w->Page(TMainWindow::TPage::TestResult), w->Page(TMainWindow::TPage::History),
                                       w->Page(TMainWindow::TPage::Maintenance)};
        for (QWidget* page : pages) {
            QMap<QChar, QString> used;
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                const QChar letter = mnemonic(button->text());
                if (letter.isNull())
                    continue;
                // A page button must not reuse a section bar letter.
                QVERIFY2(!bar.contains(letter), qPrintable(button->text()));
                // Buttons of one tab of the maintenance page share their parent.
                const QString key = QString(letter) + QString::number(quintptr(button->parentWidget()));
                QVERIFY2(!used.contains(letter) || used.value(letter) != key, qPrintable(button->text()));
                used.insert(letter, key);
            }
        }
        // Alt + the section's letter shows it.
        QTest::keyClick(w.get(), mnemonic(child<QPushButton>(*w, "btnReport")->text()).toLower().toLatin1(),
                        Qt::AltModifier);
        // A mnemonic clicks after the button's short pressed look.
        QTRY_COMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Report));
    }

    // Only a second search that completed without an authorised pump ends the
    // program with "no pump found"; a dialog error ends it without a second
    // showing; a failed search or a closed dialog leaves the window open and
    // says so in the status line.
    void deviceSearchOutcomes_data()
    {
        using O = TDeviceSearchOutcome;
        // Per row: the scripted outcomes, the dialog's error, the expected number of showings,
        // whether the no-pump message ends the program, and the expected status text.
        QTest::addColumn<QList<TDeviceSearchOutcome>>("outcomes");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("noPumpMessage");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing found twice") << QList<O>{O::NoneFound, O::NoneFound} << 0 << 2 << true << "";
        QTest::newRow("failed, then nothing found") << QList<O>{O::Failed, O::NoneFound} << 0 << 2 << true << "";
        QTest::newRow("no Bluetooth") << QList<O>{O::Failed} << 1 << 1 << false << "";
        QTest::newRow("failed twice") << QList<O>{O::Failed, O::Failed} << 0 << 2 << false
                                      << "La recherche du compresseur a échoué";
        QTest::newRow("nothing found, then failed")
            << QList<O>{O::NoneFound, O::Failed} << 0 << 2 << false << "La recherche du compresseur a échoué";
        QTest::newRow("closed") << QList<O>{O::Closed} << 0 << 1 << false << "Recherche du compresseur interrompue";
        QTest::newRow("nothing found, then closed")
            << QList<O>{O::NoneFound, O::Closed} << 0 << 2 << false << "Recherche du compresseur interrompue";
    }

    void deviceSearchOutcomes()
    {
        QFETCH(QList<TDeviceSearchOutcome>, outcomes);
        QFETCH(int, err);
        QFETCH(int, shown);
        QFETCH(bool, noPumpMessage);
        QFETCH(QString, status);
        KelmorSettings->setDefaultName(QString()); // no stored pump: nothing to connect to afterwards
        TMainWindow w;
        TFakeDialog dialog;
        dialog.results = outcomes;
        dialog.err = err;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.shown, shown, 10000);
        // A short wait confirms no further showing follows once the expected count is reached.
        QTest::qWait(100);
        QCOMPARE(dialog.shown, shown);
        QCOMPARE(FMessages.size(), noPumpMessage ? 1 : 0);
        if (noPumpMessage)
            QVERIFY(FMessages.first().startsWith(QStringLiteral("Aucun compresseur")));
        // The link is never opened, whatever the outcome.
        QVERIFY(w.BTClient()->state() == TPumpLink::State::Disconnected);
        // The no-pump message closes the window. With a dialog error, nothing more is checked
        // about the window.
        if (noPumpMessage || err != 0) {
            if (noPumpMessage)
                QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
        } else {
            QVERIFY(w.isVisible());
            QCOMPARE(w.ShownArea(), w.Page(TMainWindow::TPage::Welcome));
            QCOMPARE(child<QLabel>(w, "lblStatusActivity")->text(), status);
        }
        // The stored name is set back for the tests that follow.
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
    }

    // A change of language rewrites every text the code set: the status line
    // (with the values put in), the history tree headers, the tooltips, the title.
    void languageChangeRewritesEverything()
    {
        KelmorSettings->setDefaultName(QString());
        KelmorSettings->setLanguage(0);
        TMainWindow w;
        TFakeDialog dialog;
        dialog.results = {TDeviceSearchOutcome::Closed};
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.shown, 1, 10000);
        // The window is left on the welcome page with a known status text to translate.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "lblStatusActivity")->text(),
                                  QStringLiteral("Recherche du compresseur interrompue"), 5000);
        auto* tree = child<QTreeView>(w, "HistoryTree");
        // Column 1 of the history tree holds the time, with a French header at first.
        QCOMPARE(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Temps (h)"));

        QTest::mouseClick(w.LanguageBar()->Flag(1), Qt::LeftButton);
        QCOMPARE(w.Language(), 1);
        QCOMPARE(child<QLabel>(w, "lblStatusActivity")->text(), QStringLiteral("Search for the compressor stopped"));
        QCOMPARE(child<QLabel>(w, "lblStatusLink")->property("plainText").toString(),
                 QStringLiteral("Compressor not connected"));
        QCOMPARE(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time (h)"));
        QCOMPARE(tree->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Alarm"));
        // The tooltip of the history refresh button.
        QCOMPARE(child<QWidget>(w, "ImageButton2")->toolTip(), QStringLiteral("Downloads the history again"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Brevion® Connect ") + ApplicationVersion(QStringLiteral("short")));

        QTest::mouseClick(w.LanguageBar()->Flag(2), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "lblStatusActivity")->text(),
                 QStringLiteral("Suche nach dem Kompressor abgebrochen"));
        QCOMPARE(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zeit (h)"));
        // The settings are reset directly, since the window itself is discarded.
        KelmorSettings->setLanguage(0);
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-42"));
        w.close();
    }

    // One frame applied in one pass: the texts, gauges and pictures.
    void knownFrameOnEveryControl()
    {
        auto w = makeWindow();
        // Pump on, distributor 2, no alarm, mode 3, mattress type 2, countdown at 120.
        feed(*w, frame(1, 2, 0, 3, 2, 120));
        QCOMPARE(w->ShownArea(), w->Page(TMainWindow::TPage::WorkArea));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
        QCOMPARE(child<QLabel>(*w, "lblKelmorSN")->text(), QStringLiteral("12345"));
        QCOMPARE(child<QLabel>(*w, "lblMastressSN")->text(), QStringLiteral("-7001"));
        QCOMPARE(child<QLabel>(*w, "lblMastressRef")->text(), MastressLabelStr(2));
        // Pressure set 32.7 gives 32 and the measure 0.9 gives 0: the gauges keep the integer
        // part.
        QCOMPARE(child<TFlatGauge>(*w, "ConsigneGauge")->Position(), 32);
        QCOMPARE(child<TFlatGauge>(*w, "MesureGauge")->Position(), 0);
        QCOMPARE(child<TRoundGauge>(*w, "AngleGauge")->Position(), 30);
        QCOMPARE(child<TRoundGauge>(*w, "AngleGauge")->Text(), QStringLiteral("30°"));
        QCOMPARE(child<TStateImage>(*w, "imgDynamic")->ImageIndex(), 0);
        QCOMPARE(child<TStateImage>(*w, "imgCare")->ImageIndex(), 1);
        QCOMPARE(child<TStateImage>(*w, "imgStatic")->ImageIndex(), 0);
        QCOMPARE(child<TStateImage>(*w, "imgPump")->ImageIndex(), 1);
        QCOMPARE(child<TStateImage>(*w, "imgDistributeur")->ImageIndex(), 0);
        QCOMPARE(child<TStateImage>(*w, "imgPositionState")->ImageIndex(), 1);
        QCOMPARE(child<TStateImage>(*w, "imgPosition")->ImageIndex(), 2);
        QVERIFY(!child<QLabel>(*w, "lblA")->isHidden());
        QVERIFY(!child<QLabel>(*w, "lblB")->isHidden());
        QCOMPARE(child<TStateImage>(*w, "imgCellule")->ImageIndex(), 5);
        QCOMPARE(child<TStateImage>(*w, "imgCelluleState")->ImageIndex(), 1);
        // The alarm panel shows the alarm number itself.
        QCOMPARE(child<TPanel>(*w, "pnlAlarm")->Caption(), QStringLiteral("0"));
        QCOMPARE(child<TPanel>(*w, "pnlAlarmType")->Caption(), AlarmStr(TAlarm::Ok));
        QCOMPARE(w->Header()->Countdown()->Position(), 120);
        QVERIFY(w->CountdownTimer()->isActive());
        // One frame adds exactly one sample to the trend.
        QCOMPARE(w->MonitoringPage()->Trend()->samples().size(), std::size_t(1));
    }

    void pumpAndDistributorPictures_data()
    {
        QTest::addColumn<int>("pompe");
        QTest::addColumn<int>("dist");
        QTest::addColumn<int>("pumpPicture");
        QTest::addColumn<int>("distPicture");
        QTest::addColumn<int>("positionState");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<int>("cellule");
        QTest::addColumn<int>("celluleState");
        // Each row follows a frame with pump 1 and distributor 1 (position 1/3, cells 4/1).
        QTest::newRow("pump on, A") << 1 << 1 << 1 << 0 << 1 << 3 << true << 4 << 1;
        QTest::newRow("pump on, B") << 1 << 2 << 1 << 0 << 1 << 2 << true << 5 << 1;
        QTest::newRow("pump off, A") << 0 << 1 << 0 << 0 << 1 << 3 << true << 6 << 1;
        QTest::newRow("pump off, B") << 0 << 2 << 0 << 0 << 1 << 2 << true << 7 << 1;
        QTest::newRow("all off") << 0 << 0 << 0 << 1 << 8 << 9 << false << 9 << 8;
        QTest::newRow("pump on, no distributor") << 1 << 0 << 1 << 1 << 8 << 9 << false << 4 << 1;
        // Distributor 7 is no known position: the position pictures keep what the frame before
        // set, and the letters hide.
        QTest::newRow("unknown position") << 0 << 7 << 0 << 0 << 1 << 3 << false << 4 << 1;
    }

    void pumpAndDistributorPictures()
    {
        QFETCH(int, pompe);
        QFETCH(int, dist);
        auto w = makeWindow();
        // Each row starts from the same earlier frame, so values a row leaves untouched keep that
        // frame's values.
        feed(*w, frame(1, 1));
        feed(*w, frame(pompe, dist));
        QTEST(child<TStateImage>(*w, "imgPump")->ImageIndex(), "pumpPicture");
        QTEST(child<TStateImage>(*w, "imgDistributeur")->ImageIndex(), "distPicture");
        QTEST(child<TStateImage>(*w, "imgPositionState")->ImageIndex(), "positionState");
        QTEST(child<TStateImage>(*w, "imgPosition")->ImageIndex(), "position");
        QTEST(!child<QLabel>(*w, "lblA")->isHidden(), "letters");
        QTEST(!child<QLabel>(*w, "lblB")->isHidden(), "letters");
        QTEST(child<TStateImage>(*w, "imgCellule")->ImageIndex(), "cellule");
        QTEST(child<TStateImage>(*w, "imgCelluleState")->ImageIndex(), "celluleState");
    }

    // Mode 0 keeps the icons but resets the memory, so mode 2 redraws.
    void modeIcons()
    {
        auto w = makeWindow();
        feed(*w, frame(1, 1, 0, 2));
        QCOMPARE(child<TStateImage>(*w, "imgStatic")->ImageIndex(), 1);
        // The picture is cleared by hand, so the checks below show whether a frame redraws it.
        child<TStateImage>(*w, "imgStatic")->SetImage(0); // prove a redraw happens later
        feed(*w, frame(1, 1, 0, 2));
        QCOMPARE(child<TStateImage>(*w, "imgStatic")->ImageIndex(), 0); // same mode: nothing redrawn
        feed(*w, frame(1, 1, 0, 0));
        // Mode 0 resets the stored last mode, so the next mode 2 frame counts as a change.
        QCOMPARE(w->MonitoringPage()->Memory().lastMode, 0);
        QCOMPARE(child<TStateImage>(*w, "imgStatic")->ImageIndex(), 0);
        feed(*w, frame(1, 1, 0, 2));
        QCOMPARE(child<TStateImage>(*w, "imgStatic")->ImageIndex(), 1);
        QCOMPARE(child<TStateImage>(*w, "imgDynamic")->ImageIndex(), 0);
    }

    // Alarm 0, 5, 5, 0; alarm 1 hides the mattress, a type-4 mattress comes back small.
    void alarmsAndMattress()
    {
        auto w = makeWindow();
        QStringList squares;
        // Alarm 0, 5, 5 and 0 in turn; the panel follows each frame, repeated values included.
        for (int alarm : {0, 5, 5, 0}) {
            feed(*w, frame(1, 1, alarm));
            squares << child<TPanel>(*w, "pnlAlarm")->Caption();
            QCOMPARE(child<TPanel>(*w, "pnlAlarmType")->Caption(), AlarmStr(TAlarm(alarm)));
        }
        QCOMPARE(squares, QStringList({"0", "5", "5", "0"}));
        QVERIFY(!child<QWidget>(*w, "imgMastress")->isHidden());

        // Alarm 1 with a type-4 mattress: every mattress picture and label hides.
        feed(*w, frame(1, 1, 1, 1, 4));
        QCOMPARE(child<TPanel>(*w, "pnlAlarm")->Caption(), QStringLiteral("1"));
        for (QWidget* hidden :
             std::initializer_list<QWidget*>{child<QWidget>(*w, "imgMastress"), child<QWidget>(*w, "imgMastressSmall"),
                                             child<QWidget>(*w, "imgLinkCom"), child<QWidget>(*w, "lblRefMastress"),
                                             child<QWidget>(*w, "lblSNMastress"), child<QLabel>(*w, "lblMastressRef"),
                                             child<QLabel>(*w, "lblMastressSN")})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        // Without the alarm, a type-4 mattress shows the small picture, and the large one stays
        // hidden.
        feed(*w, frame(1, 1, 0, 1, 4));
        QVERIFY(!child<QWidget>(*w, "imgMastressSmall")->isHidden());
        QVERIFY(child<QWidget>(*w, "imgMastress")->isHidden());
        QVERIFY(!child<QWidget>(*w, "imgLinkCom")->isHidden());
        QVERIFY(!child<QLabel>(*w, "lblMastressSN")->isHidden());

        // Type 11 shows as its raw number.
        feed(*w, frame(1, 1, 0, 1, 11));
        QCOMPARE(child<QLabel>(*w, "lblMastressRef")->text(), QStringLiteral("11"));
    }

    // 120 then 110: set once and counting by itself; 300 restarts; the end of
    // the countdown shows the wait page with its hand.
    void countdownToWaitPage()
    {
        auto w = makeWindow();
        // An hour's interval keeps the timer from ticking by itself, so CountdownTick drives it.
        w->CountdownTimer()->setInterval(60 * 60 * 1000); // ticks driven by hand below
        feed(*w, frame(1, 1, 0, 1, 2, 120));
        QCOMPARE(w->Header()->Countdown()->Position(), 120);
        // 120 ticks down to 119. The 110 that arrives next is recorded but does not reset the
        // countdown; 300 restarts it.
        w->CountdownTick();
        feed(*w, frame(1, 1, 0, 1, 2, 110));
        QCOMPARE(w->Header()->Countdown()->Position(), 119);
        QCOMPARE(w->LastAnnouncedTime(), 110);
        feed(*w, frame(1, 1, 0, 1, 2, 300));
        QCOMPARE(w->Header()->Countdown()->Position(), 300);

        w->CountdownTimer()->setInterval(TClock::realInterval(1000));
        // A new value restarts the countdown at real speed.
        feed(*w, frame(1, 1, 0, 1, 2, 310)); // restarts from 310 at real speed
        // Two ticks from 2 reach zero and end the countdown.
        w->Header()->Countdown()->setPosition(2);
        QTRY_COMPARE_WITH_TIMEOUT(w->ShownPage(), w->Page(TMainWindow::TPage::MonitoringWait), 20000);
        QCOMPARE(w->Header()->Countdown()->Position(), 0);
        QVERIFY(!w->CountdownTimer()->isActive());
        QVERIFY(child<QTimer>(*w, "tsMonitoringWaitHandTimer")->isActive());
        // Ending the countdown clears the announced time back to -1.
        QCOMPARE(w->LastAnnouncedTime(), -1);
    }

    // The end of the countdown leaves the report page to the technician typing
    // there; the monitoring button then shows the waiting page, and frames bring
    // the live values back.
    void countdownEndKeepsOtherPages()
    {
        auto w = makeWindow();
        feed(*w, frame(1, 1, 0, 1, 2, 120));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
        w->ReportButtonClick();
        w->Header()->Countdown()->setPosition(1);
        // Position 1 with one tick ends the countdown while the report page is shown.
        w->CountdownTick();
        QVERIFY(!w->CountdownTimer()->isActive());
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Report));
        QVERIFY(child<QPushButton>(*w, "btnReport")->isChecked());

        child<QPushButton>(*w, "btnMonitoring")->click();
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::MonitoringWait));
        QVERIFY(child<QTimer>(*w, "tsMonitoringWaitHandTimer")->isActive());
        feed(*w, frame(1, 1, 0, 1, 2, 300));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
        QVERIFY(w->CountdownTimer()->isActive());
        // With frames flowing again, the monitoring button goes straight to the live page.
        w->ReportButtonClick();
        child<QPushButton>(*w, "btnMonitoring")->click();
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
    }

    void sectionButtons()
    {
        auto w = makeWindow();
        feed(*w, frame(1, 1));
        child<QPushButton>(*w, "btnHistoric")->click();
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::History));
        QVERIFY(!child<QWidget>(*w, "imgHistoric")->isHidden());
        QVERIFY(child<QProgressBar>(*w, "pbHistoric")->isHidden());
        QVERIFY(child<QWidget>(*w, "lblWaitHistoric")->isHidden());
        // The picture indices of the two buttons swap as one section is checked and the other
        // released.
        QCOMPARE(child<QPushButton>(*w, "btnHistoric")->property("ImageIndex").toInt(), 3);
        QCOMPARE(child<QPushButton>(*w, "btnMonitoring")->property("ImageIndex").toInt(), 0);
        // Frames keep coming: the history section stays.
        feed(*w, frame(1, 2));
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::History));
        child<QPushButton>(*w, "btnMonitoring")->click();
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::Monitoring));
        QCOMPARE(child<QPushButton>(*w, "btnMonitoring")->property("ImageIndex").toInt(), 1);
        QCOMPARE(child<QPushButton>(*w, "btnHistoric")->property("ImageIndex").toInt(), 2);

        // While a download runs, both buttons leave the history section pressed.
        THistoryHeader header{};
        // A nonzero entry at index 9 makes the header start a download.
        header[9] = 5;
        w->OnHistoryHeaderReceive(header);
        // While the download runs, monitoring cannot take the section from history.
        child<QPushButton>(*w, "btnMonitoring")->click();
        QVERIFY(child<QPushButton>(*w, "btnHistoric")->isChecked());
        QVERIFY(!child<QPushButton>(*w, "btnMonitoring")->isChecked());
        // The new upload shows its progress, whatever page showed before.
        QCOMPARE(w->ShownPage(), w->Page(TMainWindow::TPage::History));
        QVERIFY(!child<QProgressBar>(*w, "pbHistoric")->isHidden());
    }

    // A whole upload from the virtual pump: progress, file, tree, durations;
    // a second upload replaces the list and keeps the first file; export.
    void historyUploads()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        w.InitKelmor();
        w.ConnectToBT();
        QTRY_VERIFY_WITH_TIMEOUT(w.BTClient()->isConnected(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring), 20000);
        child<QPushButton>(w, "btnHistoric")->click();

        pump.uploadHistory();
        // Waits for the historySaved signal, which carries the file name.
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 30000);
        QVERIFY(!w.HistoryPage()->Downloading());
        QVERIFY(w.HistoryPage()->Downloaded());
        QCOMPARE(w.HistoryPage()->Total(), TVirtualPump::HistoryEventCount);
        QCOMPARE(w.HistoryPage()->Events().size(), qsizetype(TVirtualPump::HistoryEventCount));
        QCOMPARE(child<QProgressBar>(w, "pbHistoric")->value(), TVirtualPump::HistoryEventCount);
        QCOMPARE(child<QProgressBar>(w, "pbHistoric")->maximum(), TVirtualPump::HistoryEventCount);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::HistoryResult));
        const QString first = saved.at(0).at(0).toString();
        QCOMPARE(first, w.HistoryPage()->LastFileName());
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("History-KELMOR-42-")));
        QVERIFY(QFile::exists(first));
        THistoryList loaded;
        THistoryHeader header{};
        // The saved file is read back: the same number of events and the same index-9 entry as the
        // page holds.
        LoadHistory(first, loaded, header);
        QCOMPARE(loaded.size(), w.HistoryPage()->Events().size());
        QCOMPARE(header[9], w.HistoryPage()->Header()[9]);
        // Header entries 0, 1 and 2 show as whole hours; qint64 truncates, so 56.9 would read 56
        // h.
        QCOMPARE(child<QLabel>(w, "lblDureeTotalDeFonctionnement")->text(),
                 QString::number(qint64(w.HistoryPage()->Header()[0])) + QStringLiteral(" h"));
        QCOMPARE(child<QLabel>(w, "lblDureeDepuisMaintenance")->text(),
                 QString::number(qint64(w.HistoryPage()->Header()[1])) + QStringLiteral(" h"));
        QCOMPARE(child<QLabel>(w, "lblTimeSinceReset")->text(),
                 QString::number(qint64(w.HistoryPage()->Header()[2])) + QStringLiteral(" h"));

        // Computes the rows the tree should show from the page's own events and header.
        const auto expected = BuildHistoryRows(w.HistoryPage()->Events(), w.HistoryPage()->Header());
        QVERIFY(!expected.empty());
        QCOMPARE(child<QTreeView>(w, "HistoryTree")->model()->rowCount(), int(expected.size()));
        for (int r = 0; r < int(expected.size()); ++r) {
            // Column 0 numbers the rows from 1.
            QCOMPARE(w.HistoryPage()->CellText(r, 0), QString::number(r + 1));
            QCOMPARE(w.HistoryPage()->CellText(r, 1), QString::number(expected[std::size_t(r)].displaytime));
            QCOMPARE(w.HistoryPage()->CellText(r, 2), expected[std::size_t(r)].Alarm);
            QCOMPARE(child<QTreeView>(w, "HistoryTree")
                         ->model()
                         ->data(child<QTreeView>(w, "HistoryTree")->model()->index(r, 3), Qt::DisplayRole)
                         .toString(),
                     expected[std::size_t(r)].Mode);
        }

        // Section buttons now lead to the result page and to the wait page.
        child<QPushButton>(w, "btnMonitoring")->click();
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::MonitoringWait));
        child<QPushButton>(w, "btnHistoric")->click();
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::HistoryResult));

        // A new upload takes the old table off the screen at once and shows its
        // progress; the old one can be neither exported nor refreshed meanwhile.
        bool looked = false;
        int rowsDuring = -1;
        QWidget* pageDuring = nullptr;
        bool refreshDuring = true, exportDuring = true, progressDuring = false;
        const auto look = connect(w.Connection(), &TPumpSession::historyFrame, this, [&] {
            if (looked)
                return;
            looked = true;
            rowsDuring = child<QTreeView>(w, "HistoryTree")->model()->rowCount();
            pageDuring = w.ShownPage();
            refreshDuring = child<QWidget>(w, "ImageButton2")->isEnabled();
            exportDuring = child<QWidget>(w, "ImgButtonHistoricExport")->isEnabled();
            progressDuring = !child<QProgressBar>(w, "pbHistoric")->isHidden();
        });
        pump.uploadHistory();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 30000);
        // The lambda captures locals, so it is disconnected before the upload's end.
        disconnect(look);
        QVERIFY(looked);
        QCOMPARE(rowsDuring, 0);
        QCOMPARE(pageDuring, w.Page(TMainWindow::TPage::History));
        QVERIFY(!refreshDuring);
        QVERIFY(!exportDuring);
        QVERIFY(progressDuring);
        QVERIFY(child<QWidget>(w, "ImageButton2")->isEnabled());
        QVERIFY(child<QWidget>(w, "ImgButtonHistoricExport")->isEnabled());
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::HistoryResult));
        QCOMPARE(w.HistoryPage()->Events().size(), qsizetype(TVirtualPump::HistoryEventCount));
        // Each upload gets a new file name, and the first file is kept.
        QVERIFY(w.HistoryPage()->LastFileName() != first);
        QVERIFY(QFile::exists(first));
        QVERIFY(QFile::exists(w.HistoryPage()->LastFileName()));

        // "Reset" has no action here: it is not offered.
        QVERIFY(child<QWidget>(w, "ImgButtonHistoricReset")->isHidden());
        QVERIFY(child<QWidget>(w, "lblCaptionReset")->isHidden());

        // Export offers the history file's own name, then remembers the folder.
        QTemporaryDir dir;
        // A path with no extension, to show the copy is written under exactly the name given.
        const QString exported = dir.filePath(QStringLiteral("export-without-extension"));
        QString proposal;
        w.HistoryPage()->OnAskExportFileName = [&](const QString& offered) {
            proposal = offered;
            return exported;
        };
        QVERIFY(w.HistoryPage()->Export());
        // The file name offered is the history file's own name; it is the folder that is
        // remembered.
        QCOMPARE(QFileInfo(proposal).fileName(), QFileInfo(w.HistoryPage()->LastFileName()).fileName());
        QCOMPARE(QFileInfo(w.HistoryPage()->ExportProposal()).absolutePath(), QFileInfo(exported).absolutePath());
        // The folder goes into the settings under GENERAL/EXPORT_FOLDER.
        QCOMPARE(KelmorSettings->ReadString(QStringLiteral("GENERAL"), QStringLiteral("EXPORT_FOLDER"), QString()),
                 QFileInfo(exported).absolutePath());
        {
            TMainWindow next; // the folder outlives the window
            QCOMPARE(next.HistoryPage()->ExportFolder(), QFileInfo(exported).absolutePath());
        }
        QFile a(exported), b(w.HistoryPage()->LastFileName());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        // An empty answer means the export was dropped: false with no message.
        w.HistoryPage()->OnAskExportFileName = [](const QString&) { return QString(); };
        QVERIFY(!w.HistoryPage()->Export());
        // The path lies under a file, so writing fails. This is the one failure message counted
        // below.
        w.HistoryPage()->OnAskExportFileName = [&](const QString&) { return exported + QStringLiteral("/x.csv"); };
        QVERIFY(!w.HistoryPage()->Export());
        QCOMPARE(FMessages.size(), 1);

        // "Actualiser" returns to the instruction page.
        w.HistoryRefreshClick();
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::History));
        QVERIFY(!child<QWidget>(w, "imgHistoric")->isHidden());
        QVERIFY(child<QProgressBar>(w, "pbHistoric")->isHidden());
    }

    // A header announcing no event completes at once with an empty history.
    // The window writes each upload to the service record, in the day's visit
    // of the pump; the timeline draws it; Alt+P opens the pumps section on
    // the pump at hand.
    void uploadGoesToTheRecordAndThePumpsSection()
    {
        TVirtualPump pump;
        QVERIFY(pump.listen());
        KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-42"),
                                         QStringLiteral("tcp:127.0.0.1:%1").arg(pump.serverPort()));
        TMainWindow w;
        TFakeDialog dialog;
        dialog.results = {TDeviceSearchOutcome::Found};
        w.setDeviceDialog(&dialog);
        w.OnMessage = [this](bool, const QString& text) { FMessages << text; };
        QVERIFY(w.Record());
        // -1 when the pump is unknown to the record or its last visit cannot be read; before
        // clamps that to 0.
        const auto uploads = [&]() {
            const QList<TRecordPumpSummary> pumps = w.Record()->pumps(QStringLiteral("42"));
            if (pumps.isEmpty())
                return qsizetype(-1);
            const std::optional<TRecordVisit> visit = w.Record()->visit(pumps.first().lastVisit.id);
            return visit ? visit->historyUploads.size() : qsizetype(-1);
        };
        const qsizetype before = std::max<qsizetype>(uploads(), 0);
        QSignalSpy saved(&w, &TMainWindow::historySaved);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE_WITH_TIMEOUT(w.ShownArea(), w.Page(TMainWindow::TPage::WorkArea), 20000);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Monitoring));
        child<QPushButton>(w, "btnHistoric")->click();
        pump.uploadHistory();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 30000);

        QCOMPARE(uploads(), before + 1);
        const TRecordPumpSummary summary = w.Record()->pumps(QStringLiteral("42")).first();
        QCOMPARE(summary.pump.serial, QStringLiteral("42"));
        QCOMPARE(summary.pump.compressorRef, QStringLiteral("VKLM6/POMPE/AUTO"));
        // The window's last visit is the pump's latest visit in the record.
        QCOMPARE(summary.lastVisit.id, w.LastVisit());
        const std::optional<TRecordVisit> visit = w.Record()->visit(w.LastVisit());
        QCOMPARE(visit->historyUploads.last().fileName, saved.at(0).at(0).toString());
        QCOMPARE(visit->historyUploads.last().events, TVirtualPump::HistoryEventCount);

        // The picture of the same upload above its table, the dates known.
        const TTimelineData& picture = w.HistoryPage()->Timeline()->data();
        // The timeline has mode bands for the upload, and the date column is shown and filled.
        QVERIFY(!picture.bands[TTimelineData::LaneMode].empty());
        QVERIFY(!child<QTreeView>(w, "HistoryTree")->isColumnHidden(THistoryModel::ColDate));
        QVERIFY(!w.HistoryPage()->CellText(0, THistoryModel::ColDate).isEmpty());

        // Alt mnemonics need an active window.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
        // A mnemonic presses the button as a click shows it, a moment later.
        QTRY_COMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Pumps));
        QVERIFY(child<QPushButton>(w, "btnPumps")->isChecked());
        // The pumps section opens on the pump and visit of the connection at hand.
        QCOMPARE(w.PumpsPage()->CurrentSerial(), QStringLiteral("42"));
        QCOMPARE(w.PumpsPage()->CurrentVisit(), w.LastVisit());
        child<QPushButton>(w, "btnMonitoring")->click();
        QVERIFY(!child<QPushButton>(w, "btnPumps")->isChecked());
        w.close();
    }

    void emptyHistoryCompletesAtOnce()
    {
        auto w = makeWindow();
        QSignalSpy saved(w.get(), &TMainWindow::historySaved);
        // A leftover event, which the empty upload must clear.
        w->HistoryPage()->Events().append(histEvent(5, 0, 1));
        QByteArray bytes;
        const uint16_t values[10] = {1234, 56, 78, 0, 0, 0, 0, 0, 0, 0};
        // All ten counters arrive in one buffer. With the last counter zero, the history completes
        // without any event frame.
        for (uint8_t i = 0; i < 10; ++i)
            bytes += KelmorFrames::historyCounter(i, values[i]);
        w->BTClientData(bytes);
        QCOMPARE(saved.count(), 1);
        QVERIFY(w->HistoryPage()->Downloaded());
        QVERIFY(!w->HistoryPage()->Downloading());
        QVERIFY(w->HistoryPage()->Events().isEmpty());
        QCOMPARE(child<QTreeView>(*w, "HistoryTree")->model()->rowCount(), 0);
        // Counters 0, 1 and 2 show as hours.
        QCOMPARE(child<QLabel>(*w, "lblDureeTotalDeFonctionnement")->text(), QStringLiteral("1234 h"));
        QCOMPARE(child<QLabel>(*w, "lblDureeDepuisMaintenance")->text(), QStringLiteral("56 h"));
        QCOMPARE(child<QLabel>(*w, "lblTimeSinceReset")->text(), QStringLiteral("78 h"));
    }

    void historyRows_data()
    {
        QTest::addColumn<QList<THistoryTrame>>("events");
        // Each expected row is the time, alarm, mode, angle and support texts joined by |, newest
        // first.
        QTest::addColumn<QStringList>("rows"); // "time|alarm|mode|angle|support"
        QTest::newRow("one entry lists nothing") << QList<THistoryTrame>{histEvent(950, 0, 2)} << QStringList();
        QTest::newRow("time since reset, stop before it")
            << QList<THistoryTrame>{histEvent(1, 0, 0), histEvent(899, 0, 3), histEvent(950, 0, 2),
                                    histEvent(990, 2, 1)}
            << QStringList{QStringLiteral("90|-|-|%1|0").arg(AngleStr(1)),
                           QStringLiteral("50|%1|-|%2|0").arg(AlarmStr(TAlarm(2)), AngleStr(1))};
        QTest::newRow("unknown alarm, mode 5")
            << QList<THistoryTrame>{histEvent(1, 0, 0), histEvent(950, 0, 99), histEvent(960, 1, 5)}
            << QStringList{QStringLiteral("60|-|%1|-|0").arg(ModeStr(TMode(5))),
                           QStringLiteral("50|-|%1|-|0").arg(ModeStr(TMode(5)))};
        // The support serial is built from the events' values; the expected text is 0x011234
        // written in decimal.
        QTest::newRow("support serial from the last support1")
            << QList<THistoryTrame>{histEvent(1, 4, 9), histEvent(1, 4, 0x34), histEvent(1, 5, 0x12),
                                    histEvent(1, 6, 1), histEvent(1, 7, 0),    histEvent(950, 8, 0)}
            << QStringList{QStringLiteral("50|-|-|-|%1").arg(0x011234)};
        QTest::newRow("zero time after a timed event is skipped")
            << QList<THistoryTrame>{histEvent(1, 0, 0), histEvent(950, 0, 1), histEvent(0, 0, 2)}
            << QStringList{QStringLiteral("50|%1|-|-|0").arg(AlarmStr(TAlarm(1)))};
        QTest::newRow("mode 0 clears the alarm")
            << QList<THistoryTrame>{histEvent(1, 0, 0), histEvent(960, 1, 0), histEvent(950, 0, 4)}
            << QStringList{QStringLiteral("50|%1|-|-|0").arg(AlarmStr(TAlarm(4))),
                           QStringLiteral("60|-|%1|-|0").arg(ModeStr(TMode(0)))};
    }

    void historyRows()
    {
        QFETCH(QList<THistoryTrame>, events);
        QFETCH(QStringList, rows);
        THistoryHeader header{};
        header[0] = 1000;
        // Fixed header values, so every row computes its times against the same header.
        header[2] = 100.9L;
        // The tree lists from the newest entry down, as the table above does.
        QStringList actual;
        for (const THistoryData& d : BuildHistoryRows(events, header))
            actual << QStringList{QString::number(d.displaytime), d.Alarm, d.Mode, d.Angle, d.Support}.join(u'|');
        QCOMPARE(actual, rows);
    }

    void handGeometry()
    {
        THandGeometry g;
        // Arguments are the area size, the hot point and the hand size. With size 890 by 624 the
        // start position is 934, 624.
        g.init(QSize(890, 624), QPoint(560, 250), QSize(0, 0));
        QCOMPARE(g.handStartPos, QPoint(934, 624));
        QPoint pos = g.handStartPos;
        int ticks = 0;
        do {
            pos = g.Step(pos);
            ++ticks;
        } while (pos != g.handStartPos && ticks < 1000);
        // One full pass of the path takes 187 steps.
        QCOMPARE(ticks, 187);
        g.resize(QSize(1780, 1248));
        // Doubling the area doubles the hot point: 560, 250 becomes 1120, 500.
        QCOMPARE(g.hotPoint, QPoint(1120, 500));
        QVERIFY(g.handStartPos.x() >= 1780 && g.handStartPos.y() >= 1248);

        THandGeometry wait;
        wait.init(QSize(890, 450), QPoint(536, 190), QSize(96, 96));
        // With a 96 by 96 hand the start position differs from the one without a hand size.
        QCOMPARE(wait.handStartPos, QPoint(794, 448));
    }

    // The window is resized by the technician and comes back the same.
    void geometryIsRemembered()
    {
        {
            TMainWindow w;
            // A size the test screen holds: the window is never larger than its screen.
            w.resize(760, 580);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The sections from left to right, each with its picture and the room
            // its text needs; the same room for each once the bar has it.
            const char* const order[] = {"btnMonitoring", "btnHistoric", "btnPumps", "btnMaintenance", "btnReport"};
            QWidget* bar = child<QWidget>(w, "pnlSections");
            QVERIFY(bar->width() > w.width() / 2);
            // Checks the buttons sit side by side with no gap, each wider than its text plus icon,
            // and together fill the bar. With equal set, each is within one pixel of a fifth of
            // the bar, as with a 2000-pixel bar giving 400 each.
            const auto layOut = [&](bool equal) {
                int x = 0;
                for (const char* name : order) {
                    auto* button = child<QPushButton>(w, name);
                    QString shown = button->text();
                    shown.remove(u'&');
                    const int text = button->fontMetrics().horizontalAdvance(shown) + button->iconSize().width();
                    QVERIFY2(button->width() > text, name);
                    if (equal)
                        QVERIFY2(std::abs(button->width() - bar->width() / 5) <= 1, name);
                    QCOMPARE(button->x(), x);
                    QVERIFY2(!button->icon().isNull(), name);
                    x += button->width();
                }
                QCOMPARE(x, bar->width());
            };
            layOut(false);
            bar->resize(2000, bar->height());
            // The buttons are laid out again for the new bar width.
            w.LayOutSectionButtons();
            layOut(true);
            w.LayOutSectionButtons();
            w.close();
        }
        // A new window takes the size the first one stored when it was destroyed.
        TMainWindow again;
        QCOMPARE(again.size(), QSize(760, 580));
    }

    // The background instance: no window at all, its send timer runs a pass
    // and starts again; without network the pass sends nothing.
    void backgroundInstance()
    {
        // No network, so the pass sends nothing.
        setNetworkStateOverride(false);
        TSendModeInstance w;
        w.Start();
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        QVERIFY(w.SendTimer->isActive());
        // Five minutes through the TClock conversion.
        QCOMPARE(w.SendTimer->interval(), TClock::realInterval(300000));
        // Nor is a main window made and kept hidden: nothing would run its countdown.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TMainWindow*>(window));
        // One pass by hand; the timer must be running again afterwards.
        w.SendTimerTimer();
        QVERIFY(w.SendTimer->isActive());
        w.Quitter1Click();
        QVERIFY(!w.SendTimer->isActive());
        // nullopt returns to the real network state for the tests that follow.
        setNetworkStateOverride(std::nullopt);
    }

    // "sendmode" without a last technician ends at once, whatever the case.
    void sendModeWithoutTechnician_data()
    {
        QTest::addColumn<QString>("sw");
        QTest::newRow("-sendmode") << QStringLiteral("-sendmode");
        QTest::newRow("/SendMode") << QStringLiteral("/SendMode");
    }

    void sendModeWithoutTechnician()
    {
        QFETCH(QString, sw);
        // An empty data folder, passed through the environment, so no last technician is stored.
        QTemporaryDir data;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVION_DATA_DIR"), data.path());
        p.setProcessEnvironment(env);
        p.start(TestSupport::binaryPath(QStringLiteral("bin/brevion-connect")), {sw});
        QVERIFY2(p.waitForFinished(30000), "the background instance did not end");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Ending without a technician is a normal exit with code 0.
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
