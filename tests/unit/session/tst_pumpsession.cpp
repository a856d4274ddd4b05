/*
 * Exercises TPumpSession against simulated and local TCP pumps: how incoming bytes are routed
 * between the frame decoder and the test engine, how a disconnect is logged and reported, which
 * stored device address is used, the growing pause between reconnect attempts, and how a silent or
 * frozen link is declared lost and later found again. Log assertions read the shared general log
 * from a byte offset taken just before the step, so only lines written by that step are counted.
 * Settings and logs are created first, in initTestCase, since the sessions and these helpers use
 * gLog and KelmorSettings.
 */
#include "BTSimulated.h"
#include "Clock.h"
#include "KelmorClass.h"
#include "KelmorFrames.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "Settings.h"
#include "VirtualPump.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// Messages of the general log written since `from` bytes.
QStringList logMessagesSince(qint64 from)
{
    // Returns an empty list when the log cannot be opened; each line's message is the text after
    // its first tab, and lines without a tab are skipped.
    QFile file(gLog->FileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(from);
    QStringList messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype tab = text.indexOf(u'\t');
        if (tab >= 0)
            messages << text.mid(tab + 1);
    }
    return messages;
}

qint64 logSize()
{
    // The byte size taken here is the offset later passed to logMessagesSince.
    return QFile(gLog->FileName()).size();
}

QByteArray monitorFrame(int serial)
{
    TMonitorTrame trame;
    trame.nSN = serial;
    // Encodes a monitoring frame carrying the given serial, which the session reports back through
    // monitorFrame once decoded.
    return KelmorFrames::monitor(trame);
}

// A pump that can freeze with its sockets open, as a stopped process does: the
// system still accepts connections, nothing is sent.
class FrozenPump : public QObject
{
public:
    FrozenPump()
    {
        // Sockets are kept for the pump's lifetime and never read, so a client sees an open link
        // that only receives what the timer writes; each socket from nextPendingConnection is a
        // child of the server and goes with it.
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                FSockets << socket;
        });
        QObject::connect(&FTimer, &QTimer::timeout, this, [this]() {
            // While flowing is false the timer still runs but writes nothing, so the sockets stay
            // connected yet silent; setting it back to true resumes the frame on the next tick.
            if (!flowing)
                return;
            for (QTcpSocket* socket : std::as_const(FSockets))
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(countingDown);
        });
        FTimer.start(TClock::realInterval(1000));
    }
    bool listen() { return FServer.listen(QHostAddress::LocalHost); }
    // Link address in the tcp:host:port form that TPumpSession::ConnectToLink accepts in these
    // tests.
    QString linkAddress() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(FServer.serverPort()); }
    int connections() const { return int(FSockets.size()); }
    bool flowing = true;

private:
    // A pump that monitors counts its time down.
    const QByteArray countingDown = [] {
        TMonitorTrame trame;
        trame.nSN = 4242;
        trame.nTimer = 300;
        return KelmorFrames::monitor(trame);
    }();
    QTcpServer FServer;
    QTimer FTimer;
    QList<QTcpSocket*> FSockets;
};

} // namespace

class tst_PumpSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void routing_data();
    void routing();
    void disconnectHandler_data();
    void disconnectHandler();
    void connectsToStoredDevice();
    void retrySchedule_data();
    void retrySchedule();
    void findsThePumpAgain();
    void closedOnPurposeStaysClosed();
    void silentPumpIsLost();
    void frozenPumpIsNotLive();
    void reconnectNow();
};

void tst_PumpSession::initTestCase()
{
    // Both must exist before any session is built, because the sessions log through gLog and
    // connectsToStoredDevice stores its default device in KelmorSettings.
    CreateKelmorSettings();
    CreateLogs();
    QVERIFY(gLog && KelmorSettings);
}

void tst_PumpSession::routing_data()
{
    QTest::addColumn<bool>("modeTest");
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("decoderFrames");
    QTest::addColumn<QByteArray>("engineBytes");
    const QByteArray frame = monitorFrame(42);
    QTest::newRow("no test: decoder") << false << true << frame << 1 << QByteArray();
    QTest::newRow("test: engine") << true << true << frame << 0 << frame;
    QTest::newRow("test without engine: dropped") << true << false << frame << 0 << QByteArray();
    // Each row sends one frame, or nothing, split after its seventh byte: outside test mode the
    // decoder assembles it and reports serial 42; in test mode the raw bytes reach the engine
    // unchanged, or are dropped when no engine is set; an empty block gives two empty calls.
    QTest::newRow("empty block") << false << true << QByteArray() << 0 << QByteArray();
}

void tst_PumpSession::routing()
{
    QFETCH(bool, modeTest);
    QFETCH(bool, withEngine);
    QFETCH(QByteArray, block);
    QFETCH(int, decoderFrames);
    QFETCH(QByteArray, engineBytes);

    int serial = -1;
    TKelmorTest engine;
    TSimulatedBTPlatform platform({}, QString());
    TPumpSession connection(platform);
    TKelmor& decoder = connection.Decoder();
    QObject::connect(&connection, &TPumpSession::monitorFrame, [&](const TMonitorTrame& t) { serial = t.nSN; });
    connection.setModeTest(modeTest);
    connection.setKelmorTest(withEngine ? &engine : nullptr);

    // Delivered in two blocks, as the link may cut a frame anywhere.
    connection.BTClientData(block.left(7));
    connection.BTClientData(block.mid(7));
    QCOMPARE(decoder.NbTrame(), decoderFrames);
    QCOMPARE(serial, decoderFrames ? 42 : -1);
    // In every row the decoder is left with no partial bytes, so the split frame is either
    // consumed whole or never handed to it.
    QCOMPARE(decoder.PendingSize(), size_t(0));
    QCOMPARE(engine.BufferedData(), engineBytes);

    // Back to monitoring: the decoder gets the bytes again.
    connection.setModeTest(false);
    // Serial 57 shows bytes reach the decoder again once test mode is off, even after an engine
    // took the previous block.
    connection.BTClientData(monitorFrame(57));
    QCOMPARE(serial, 57);
}

void tst_PumpSession::disconnectHandler_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("aborted");
    QTest::newRow("unbound, monitoring") << false << false << false << false;
    QTest::newRow("unbound, confirmed test") << false << true << false << false;
    QTest::newRow("bound, test not confirmed") << true << false << true << false;
    // The disconnect line is logged only while the handler is bound, and OnTestConnectionLost runs
    // only when it is bound and both test flags are set; an unbound session does neither.
    QTest::newRow("bound, confirmed test") << true << true << true << true;
}

void tst_PumpSession::disconnectHandler()
{
    QFETCH(bool, bound);
    QFETCH(bool, testMode);
    QFETCH(bool, logged);
    QFETCH(bool, aborted);
    TSimulatedBTPlatform platform({}, QString());
    TPumpSession connection(platform);
    QVERIFY(connection.DisconnectBound()); // bound at creation
    if (!bound)
        connection.UnbindDisconnect();
    connection.setModeTest(testMode);
    // The row's testMode drives both setModeTest and setTestMode, so the unconfirmed row leaves
    // both false.
    connection.setTestMode(testMode);
    int aborts = 0;
    connection.OnTestConnectionLost = [&] { ++aborts; };
    const qint64 from = logSize();
    connection.BTClientDisconnect();
    QCOMPARE(logMessagesSince(from).contains(QStringLiteral("=====> Déconnexion")), logged);
    QCOMPARE(aborts, aborted ? 1 : 0);
}

void tst_PumpSession::connectsToStoredDevice()
{
    TVirtualPump::Settings settings;
    settings.serial = 4242;
    TVirtualPump pump(settings);
    QVERIFY(pump.listen());
    TVirtualPump other;
    QVERIFY(other.listen());
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}, {"127.0.0.1", other.serverPort()}},
                                  QStringLiteral("1234"));
    // Only the first pump is stored as the default device; the second exists to show that the
    // session never connects to it.
    KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-4242"), platform.DeviceAddress(0));

    int serial = -1;
    TPumpSession connection(platform);
    QObject::connect(&connection, &TPumpSession::monitorFrame, [&](const TMonitorTrame& t) { serial = t.nSN; });
    const TBTRadio radio = TSimulatedBTPlatform::Radio();
    // With a radio the session picks up the stored default, so its address is the first device's.
    QVERIFY(connection.ConnectToBT(&radio));
    QCOMPARE(connection.Address(), platform.DeviceAddress(0));
    QTRY_COMPARE_WITH_TIMEOUT(serial, 4242, 20000);

    // The pump goes away: one log line, the link is down.
    const qint64 from = logSize();
    pump.disconnectClient();
    QTRY_VERIFY_WITH_TIMEOUT(logMessagesSince(from).contains(QStringLiteral("=====> Déconnexion")), 20000);

    // Without a radio the previous settings are used again, whatever is stored now.
    KelmorSettings->setDefaultAddress(platform.DeviceAddress(1));
    serial = -1;
    QVERIFY(connection.ConnectToBT(nullptr));
    QCOMPARE(connection.Address(), platform.DeviceAddress(0));
    QTRY_COMPARE_WITH_TIMEOUT(serial, 4242, 20000);
    // The second pump never saw a client, so no attempt went to the newly stored address.
    QVERIFY(!other.hasClient());
}

void tst_PumpSession::retrySchedule_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<qint64>("delayMs");
    QTest::newRow("first") << 1 << qint64(1000);
    QTest::newRow("second") << 2 << qint64(2000);
    QTest::newRow("third") << 3 << qint64(4000);
    QTest::newRow("fifth") << 5 << qint64(16000);
    QTest::newRow("sixth: capped") << 6 << qint64(30000);
    // The rows follow a doubling from 1000 ms capped at 30000: attempt 5 gives 16000, attempt 6
    // would give 32000 and is cut to 30000, as is every later attempt.
    QTest::newRow("hundredth: capped") << 100 << qint64(30000);
}

void tst_PumpSession::retrySchedule()
{
    QFETCH(int, attempt);
    QFETCH(qint64, delayMs);
    QCOMPARE(TPumpSession::RetryDelayMs(attempt), delayMs);
}

void tst_PumpSession::findsThePumpAgain()
{
    TVirtualPump::Settings settings;
    settings.serial = 777;
    TVirtualPump pump(settings);
    QVERIFY(pump.listen());
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}}, QStringLiteral("1234"));
    TPumpSession session(platform);
    int frames = 0;
    int losses = 0;
    int connections = 0;
    QList<int> attempts;
    connect(&session, &TPumpSession::monitorFrame, this, [&](const TMonitorTrame&) { ++frames; });
    connect(&session, &TPumpSession::lost, this, [&] { ++losses; });
    connect(&session, &TPumpSession::connected, this, [&] { ++connections; });
    connect(&session, &TPumpSession::reconnecting, this, [&](int attempt, qint64) { attempts << attempt; });
    // ConnectToLink takes a link address directly instead of a radio, here the simulated
    // platform's only device.
    QVERIFY(session.ConnectToLink(platform.LinkAddress(platform.DeviceAddress(0))));
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 20000);
    QCOMPARE(connections, 1);

    const qint64 from = logSize();
    pump.disconnectClient();
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 20000);
    QVERIFY(session.Lost());
    // The reconnecting signal reports attempt 1 for the first try after the loss.
    QCOMPARE(attempts.value(0), 1);
    // The listener takes the pump back: the session finds it without being asked.
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, 20000);
    QVERIFY(!session.Lost());
    frames = 0;
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 20000);
    const QStringList lines = logMessagesSince(from);
    // Exactly one loss line and one found line: neither the drop nor the return may be logged
    // twice; the joined lines are printed if the check fails.
    QVERIFY2(lines.filter(QStringLiteral("Liaison perdue")).size() == 1, qPrintable(lines.join(u'|')));
    QVERIFY2(lines.filter(QStringLiteral("Compresseur retrouvé")).size() == 1, qPrintable(lines.join(u'|')));
}

void tst_PumpSession::closedOnPurposeStaysClosed()
{
    TVirtualPump pump;
    QVERIFY(pump.listen());
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}}, QStringLiteral("1234"));
    TPumpSession session(platform);
    int losses = 0;
    connect(&session, &TPumpSession::lost, this, [&] { ++losses; });
    QVERIFY(session.ConnectToLink(platform.LinkAddress(platform.DeviceAddress(0))));
    QVERIFY(session.BTClient()->waitForConnected());
    session.Close();
    // The wait spans more than the first retry pause of 1000 ms given by RetryDelayMs, so a loss
    // wrongly reported after Close would have been counted.
    QTest::qWait(TClock::realInterval(3000));
    QCOMPARE(losses, 0);
    QVERIFY(!session.BTClient()->isConnected());
}

// A link that stays open while monitoring frames stop is a lost pump too.
void tst_PumpSession::silentPumpIsLost()
{
    TVirtualPump pump;
    QVERIFY(pump.listen());
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}}, QStringLiteral("1234"));
    TPumpSession session(platform);
    int frames = 0;
    int losses = 0;
    int connections = 0;
    connect(&session, &TPumpSession::monitorFrame, this, [&](const TMonitorTrame&) { ++frames; });
    connect(&session, &TPumpSession::lost, this, [&] { ++losses; });
    connect(&session, &TPumpSession::connected, this, [&] { ++connections; });
    QVERIFY(session.ConnectToLink(platform.LinkAddress(platform.DeviceAddress(0))));
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 20000);

    const qint64 from = logSize();
    const int64_t quiet = TClock::now();
    pump.enterTestMode(); // the pump stops monitoring, the socket stays open
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 20000);
    // The loss must not come early: no sooner than SilenceLimitMs after frames stop, less 1000 ms
    // of slack because the last frame may have arrived before quiet was taken.
    QVERIFY(TClock::now() - quiet >= TPumpSession::SilenceLimitMs - 1000);
    QVERIFY(logMessagesSince(from).filter(QStringLiteral("Aucune trame de surveillance")).size() == 1);
    // After a silence loss the session reconnects, as after a dropped link.
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, 20000);
}

// A pump frozen with its socket open: not live within the silence limit, lost,
// and after the link opens again still not live (and lost again) until its
// frames flow; only then is it found again.
void tst_PumpSession::frozenPumpIsNotLive()
{
    FrozenPump pump;
    QVERIFY(pump.listen());
    TPumpSession session;
    int losses = 0;
    int connections = 0;
    QList<bool> live;
    // When the session stopped reading live: taken as it happens, not when a poll
    // of the test sees it, so the bound below does not lose 50 real ms to polling.
    int64_t notLiveAt = -1;
    connect(&session, &TPumpSession::lost, this, [&] { ++losses; });
    connect(&session, &TPumpSession::connected, this, [&] { ++connections; });
    connect(&session, &TPumpSession::liveChanged, this, [&](bool value) {
        live << value;
        // Only the first false is recorded, so later changes cannot move the measured moment.
        if (!value && notLiveAt < 0)
            notLiveAt = TClock::now();
    });
    QVERIFY(session.ConnectToLink(pump.linkAddress()));
    QTRY_VERIFY_WITH_TIMEOUT(session.Live(), 20000);
    // The list holds exactly one true, so Live is reported once on the first frames and not on
    // each frame.
    QCOMPARE(live, QList<bool>{true});

    const qint64 from = logSize();
    pump.flowing = false;
    const int64_t frozen = TClock::now();
    QTRY_VERIFY_WITH_TIMEOUT(!session.Live(), 20000);
    // Within the silence limit and one frame period (the last frame may have just gone).
    QVERIFY(notLiveAt >= 0);
    QVERIFY2(notLiveAt - frozen <= TPumpSession::SilenceLimitMs + 1500,
             qPrintable(QString::number(notLiveAt - frozen)));
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 20000);
    // The system accepts the link again; the pump says nothing.
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, 20000);
    // A link that connects but carries no frames is not live, so connected alone does not make the
    // session live.
    QVERIFY(!session.Live());
    // The silence check runs on the returned link too.
    QTRY_COMPARE_WITH_TIMEOUT(losses, 2, 40000);
    // Live changed only twice, so the second loss and the reconnect emitted no repeated false.
    QCOMPARE(live, (QList<bool>{true, false}));
    QVERIFY(logMessagesSince(from).filter(QStringLiteral("Compresseur retrouvé")).isEmpty());
    // Its pauses keep growing: the second loss is not a first attempt again.
    QVERIFY(session.Attempt() >= 2);

    pump.flowing = true;
    QTRY_VERIFY_WITH_TIMEOUT(session.Live(), 60000);
    QVERIFY(!session.Lost());
    QCOMPARE(live, (QList<bool>{true, false, true}));
    // The pump counts as found again only when frames flow, and that is logged once even after two
    // losses.
    QCOMPARE(logMessagesSince(from).filter(QStringLiteral("Compresseur retrouvé")).size(), 1);
}

void tst_PumpSession::reconnectNow()
{
    FrozenPump pump;
    QVERIFY(pump.listen());
    TPumpSession session;
    int connections = 0;
    bool asked = false;
    TPumpLink::State stateAfter = TPumpLink::State::Disconnected;
    connect(&session, &TPumpSession::connected, this, [&] { ++connections; });
    // Asked for as soon as the pump is lost, while the session waits out its pause.
    connect(&session, &TPumpSession::lost, this, [&] {
        // The zero-delay single shot runs ReconnectNow from the event loop after the lost emission
        // has returned, not inside the session's own handler.
        QTimer::singleShot(0, this, [&] {
            asked = session.ReconnectNow();
            stateAfter = session.BTClient()->state();
        });
    });
    QVERIFY(!session.ReconnectNow()); // nothing to find again
    QVERIFY(session.ConnectToLink(pump.linkAddress()));
    QTRY_VERIFY_WITH_TIMEOUT(session.Live(), 20000);
    // It also returns false while the link is live; only a lost session is reconnected at once.
    QVERIFY(!session.ReconnectNow());
    pump.flowing = false;
    QTRY_VERIFY_WITH_TIMEOUT(asked, 20000);
    // Right after the call the link is already Connecting, so the pause was cut short rather than
    // waited out.
    QCOMPARE(stateAfter, TPumpLink::State::Connecting);
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, 20000);
}

QTEST_GUILESS_MAIN(tst_PumpSession)
#include "tst_pumpsession.moc"
