/*
 * Checks how TBTConnection routes incoming bytes to the TKelmor decoder or a TKelmorTest engine,
 * how it reacts when the link drops, and that it connects to the device stored in the settings.
 * Each test builds a fresh decoder, a TSimulatedBTPlatform and a connection. It then calls the
 * connection's handlers directly or drives them through virtual pumps on local TCP ports. Log
 * effects are checked by recording the general log's size before an action and reading only what
 * was written after it. For that reason initTestCase must create the settings and logs before any
 * test runs.
 */
#include "BTConnection.h"
#include "BTSimulated.h"
#include "KelmorClass.h"
#include "KelmorFrames.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "Settings.h"
#include "VirtualPump.h"

#include <QFile>
#include <QTest>

namespace {

// Messages of the general log written since `from` bytes.
QStringList logMessagesSince(qint64 from)
{
    // An unreadable log gives an empty list, so a check for a message fails instead of erroring.
    QFile file(gLog->FileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Starting at the recorded byte offset skips every line written before the action under test.
    file.seek(from);
    QStringList messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        // The message is the text after the first tab. A line without a tab is dropped, such as
        // the empty piece after the last newline.
        const qsizetype tab = text.indexOf(u'\t');
        if (tab >= 0)
            messages << text.mid(tab + 1);
    }
    return messages;
}

// Byte size of the log file, taken before an action and passed to logMessagesSince afterwards.
qint64 logSize()
{
    return QFile(gLog->FileName()).size();
}

// Encodes a monitor frame whose only set field is the serial, so a decoder reading it reports that
// serial.
QByteArray monitorFrame(int serial)
{
    TMonitorTrame trame;
    trame.nSN = serial;
    return KelmorFrames::monitor(trame);
}

} // namespace

class tst_BTConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void routing_data();
    void routing();
    void disconnectHandler_data();
    void disconnectHandler();
    void connectsToStoredDevice();
};

// Settings and logs are globals that every test below reads, so both must exist first.
void tst_BTConnection::initTestCase()
{
    CreateKelmorSettings();
    CreateLogs();
    QVERIFY(gLog && KelmorSettings);
}

// In monitoring the decoder gets the frame. In test mode with an engine, the engine buffers the
// raw bytes and the decoder gets none. In test mode without an engine, the bytes reach neither. An
// empty block reaches nothing.
void tst_BTConnection::routing_data()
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
    QTest::newRow("empty block") << false << true << QByteArray() << 0 << QByteArray();
}

void tst_BTConnection::routing()
{
    QFETCH(bool, modeTest);
    QFETCH(bool, withEngine);
    QFETCH(QByteArray, block);
    QFETCH(int, decoderFrames);
    QFETCH(QByteArray, engineBytes);

    TKelmor decoder;
    int serial = -1;
    decoder.OnMonitorTrameReceived = [&](const TMonitorTrame& t) { serial = t.nSN; };
    TKelmorTest engine;
    TSimulatedBTPlatform platform({}, QString());
    TBTConnection connection(decoder, platform);
    // Both settings are applied before any data arrives. A null engine is allowed and leaves
    // test-mode bytes with nowhere to go.
    connection.setModeTest(modeTest);
    connection.setKelmorTest(withEngine ? &engine : nullptr);

    // Delivered in two blocks, as the link may cut a frame anywhere.
    connection.BTClientData(block.left(7));
    // The second half completes the frame. In the empty row both calls pass an empty array.
    connection.BTClientData(block.mid(7));
    QCOMPARE(decoder.NbTrame(), decoderFrames);
    QCOMPARE(serial, decoderFrames ? 42 : -1);
    // No bytes are left over in the decoder: either the whole frame was decoded or nothing reached
    // it.
    QCOMPARE(decoder.PendingSize(), size_t(0));
    // The engine is compared even when it was not attached, in which case it must still be empty.
    QCOMPARE(engine.BufferedData(), engineBytes);

    // Back to monitoring: the decoder gets the bytes again.
    connection.setModeTest(false);
    // Serial 57 differs from 42, so this proves a fresh decode, even in the row where the engine
    // is still attached.
    connection.BTClientData(monitorFrame(57));
    QCOMPARE(serial, 57);
}

// A disconnect is logged whenever the handler is bound, whatever the mode. The test-lost callback
// fires only when the handler is bound and the test flags are set.
void tst_BTConnection::disconnectHandler_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("aborted");
    QTest::newRow("unbound, monitoring") << false << false << false << false;
    QTest::newRow("unbound, confirmed test") << false << true << false << false;
    QTest::newRow("bound, test not confirmed") << true << false << true << false;
    QTest::newRow("bound, confirmed test") << true << true << true << true;
}

void tst_BTConnection::disconnectHandler()
{
    QFETCH(bool, bound);
    QFETCH(bool, testMode);
    QFETCH(bool, logged);
    QFETCH(bool, aborted);
    TKelmor decoder;
    TSimulatedBTPlatform platform({}, QString());
    TBTConnection connection(decoder, platform);
    QVERIFY(connection.DisconnectBound()); // bound at creation
    if (!bound)
        connection.UnbindDisconnect();
    connection.setModeTest(testMode);
    // Both test flags take the same row value.
    connection.setTestMode(testMode);
    int aborts = 0;
    connection.OnTestConnectionLost = [&] { ++aborts; };
    const qint64 from = logSize();
    connection.BTClientDisconnect();
    QCOMPARE(logMessagesSince(from).contains(QStringLiteral("=====> Déconnexion")), logged);
    QCOMPARE(aborts, aborted ? 1 : 0);
}

// The stored default points at the first of two pumps. Changing the stored address later must not
// send a radio-less reconnect to the second pump.
void tst_BTConnection::connectsToStoredDevice()
{
    TVirtualPump::Settings settings;
    settings.serial = 4242;
    TVirtualPump pump(settings);
    QVERIFY(pump.listen());
    TVirtualPump other;
    QVERIFY(other.listen());
    TSimulatedBTPlatform platform({{"127.0.0.1", pump.serverPort()}, {"127.0.0.1", other.serverPort()}},
                                  QStringLiteral("1234"));
    KelmorSettings->setDefaultDevice(QStringLiteral("KELMOR-4242"), platform.DeviceAddress(0));

    TKelmor decoder;
    int serial = -1;
    decoder.OnMonitorTrameReceived = [&](const TMonitorTrame& t) { serial = t.nSN; };
    TBTConnection connection(decoder, platform);
    // The simulated platform's radio. Passing it makes ConnectToBT use the stored device.
    const TBTRadio radio = TSimulatedBTPlatform::Radio();
    QVERIFY(connection.ConnectToBT(&radio));
    QCOMPARE(connection.Address(), platform.DeviceAddress(0));
    // Frames come over real local sockets, so the serial is polled for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(serial, 4242, 20000);

    // The pump goes away: one log line, the link is down.
    const qint64 from = logSize();
    pump.disconnectClient();
    QTRY_VERIFY_WITH_TIMEOUT(logMessagesSince(from).contains(QStringLiteral("=====> Déconnexion")), 20000);

    // Without a radio the previous settings are used again, whatever is stored now.
    KelmorSettings->setDefaultAddress(platform.DeviceAddress(1));
    // Reset so the next check proves a fresh frame after the reconnect.
    serial = -1;
    QVERIFY(connection.ConnectToBT(nullptr));
    // Still the first device: a null radio reuses the previous connection's settings.
    QCOMPARE(connection.Address(), platform.DeviceAddress(0));
    QTRY_COMPARE_WITH_TIMEOUT(serial, 4242, 20000);
    // The second pump never saw a client, so nothing tried the newly stored address.
    QVERIFY(!other.hasClient());
}

QTEST_GUILESS_MAIN(tst_BTConnection)
#include "tst_btconnection.moc"
