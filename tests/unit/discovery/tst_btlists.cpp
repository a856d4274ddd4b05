/*
 * Tests the Bluetooth address helpers, the radio list and the device list against three platforms.
 * TFakeBTPlatform scripts radios, inquiry answers, names and pairings. TSimulatedBTPlatform
 * presents local TCP servers as devices. The Qt backend is run on a machine without Bluetooth.
 * TBTRadioList reads radios from a platform and keeps an active index. TBTDeviceList needs a radio
 * set before Discover, and reports found devices and the end of the inquiry through callbacks that
 * run later from the event loop, so tests wait with QTRY macros rather than checking right after
 * Discover. ApplySimulateOption is checked for how it parses arguments and replaces the global
 * platform.
 */
#include "BTDevice.h"
#include "BTPlatformQt.h"
#include "BTRadio.h"
#include "BTSimulated.h"
#include "FakeBTPlatform.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Fills name, address, visibility and stack in the order TBTRadio takes them.
TBTRadio radio(const QString& name, const QString& address, bool visible, TBTStack stack)
{
    return {name, address, visible, stack};
}

// Records the callbacks of a device list in the order they come.
struct TRecorder
{
    QStringList events;
    // Assigns all three callbacks, replacing any set before. Found events carry the device index.
    void attach(TBTDeviceList& list)
    {
        list.OnDeviceFound = [this](int n) { events << QStringLiteral("found %1").arg(n); };
        list.OnDiscoveryCompleted = [this] { events << QStringLiteral("completed"); };
        list.OnDiscoveryFailed = [this](const QString&) { events << QStringLiteral("failed"); };
    }
};

using TestSupport::closedPort;

} // namespace

class tst_BTLists : public QObject
{
    Q_OBJECT
private slots:
    void addressText_data();
    void addressText();
    void radioListWithoutBluetooth();
    void radioListWithoutRadio();
    void radioAnswers();
    void inquiriesAppend();
    void inquiryFailureAndRefusal();
    void neutralAnswers();
    void pairing();
    void simulatedPumps();
    void simulateOption_data();
    void simulateOption();
    void qtBackendWithoutBluetooth();
};

// Valid input is six colon-separated hex bytes, with both brackets or neither. The canonical text
// always has brackets and upper-case digits, so 00:11:22:33:44:aa becomes (00:11:22:33:44:AA).
void tst_BTLists::addressText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("bracketed") << "(00:11:22:33:44:AA)" << true << "(00:11:22:33:44:AA)";
    QTest::newRow("bare lower") << "00:11:22:33:44:aa" << true << "(00:11:22:33:44:AA)";
    QTest::newRow("one bracket") << "(00:11:22:33:44:AA" << false << "";
    QTest::newRow("five bytes") << "(00:11:22:33:44)" << false << "";
    QTest::newRow("not hex") << "(00:11:22:33:44:GG)" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void tst_BTLists::addressText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, canonical);
    quint64 value = 0;
    // The parsed number is checked only through its text form, so each row tests a round trip
    // rather than a numeric value.
    QCOMPARE(BTAddressValue(text, value), valid);
    if (valid)
        QCOMPARE(BTAddressText(value), canonical);
    // Independent of the row: the most significant byte comes first, so 0xA1B2C3D4E5F6 gives
    // (A1:B2:C3:D4:E5:F6).
    QCOMPARE(BTAddressText(0xA1B2C3D4E5F6ULL), QStringLiteral("(A1:B2:C3:D4:E5:F6)"));
}

void tst_BTLists::radioListWithoutBluetooth()
{
    TFakeBTPlatform platform;
    // A failed enumeration must hide the scripted radio: the list stays empty and no index is
    // current.
    platform.enumOk = false;
    platform.radios = {radio("A", "(00:00:00:00:00:01)", true, TBTStack::Microsoft)};
    TBTRadioList list(platform);
    QVERIFY(!list.GetRadioList());
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.ActiveRadio());
    QCOMPARE(list.CurrentRadio(), -1);
}

void tst_BTLists::radioListWithoutRadio()
{
    TFakeBTPlatform platform;
    platform.radios = {radio("A", "(00:00:00:00:00:01)", true, TBTStack::Microsoft)};
    TBTRadioList list(platform);
    QVERIFY(list.GetRadioList());
    QCOMPARE(list.CurrentRadio(), 0);
    // A later read that finds none leaves no active radio behind.
    platform.radios.clear();
    // The read succeeds with zero radios, yet the earlier selection of index 0 must be cleared.
    // The name getter without an index must return empty.
    QVERIFY(list.GetRadioList());
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.ActiveRadio());
    QCOMPARE(list.CurrentRadio(), -1);
    QCOMPARE(list.GetRadioName(), QString());
}

void tst_BTLists::radioAnswers()
{
    TFakeBTPlatform platform;
    // Five radios, one per stack, and only the first is visible.
    platform.radios = {radio("Laptop", "(00:1A:7D:DA:71:13)", true, TBTStack::Microsoft),
                       radio("Dongle", "(00:15:83:0C:BF:EB)", false, TBTStack::Unknown),
                       radio("Old", "(00:10:60:AA:BB:CC)", false, TBTStack::WidComm),
                       radio("Sole", "(00:10:60:AA:BB:CD)", false, TBTStack::BlueSoleil),
                       radio("Toshi", "(00:10:60:AA:BB:CE)", false, TBTStack::Toshiba)};
    TBTRadioList list(platform);
    QVERIFY(list.GetRadioList());
    QCOMPARE(list.Count(), 5);
    // After the read, the active radio is index 0.
    QCOMPARE(list.ActiveRadio()->name, QStringLiteral("Laptop"));
    QCOMPARE(list.GetRadioName(1), QStringLiteral("Dongle"));
    QCOMPARE(list.GetRadioAddress(1), QStringLiteral("(00:15:83:0C:BF:EB)"));
    QVERIFY(list.GetRadioVisible(0));
    QVERIFY(!list.GetRadioVisible(1));
    const QStringList apis = {list.GetRadioAPI(0), list.GetRadioAPI(1), list.GetRadioAPI(2), list.GetRadioAPI(3),
                              list.GetRadioAPI(4)};
    // TBTStack::Unknown is shown as Inconnu, and the other stacks keep their names.
    QCOMPARE(apis, (QStringList{"Microsoft", "Inconnu", "WidComm", "BlueSoleil", "Toshiba"}));
    // -1 and Count() lie just outside the valid range, and every getter answers empty or false
    // there.
    for (int bad : {-1, 5}) {
        QCOMPARE(list.GetRadioName(bad), QString());
        QCOMPARE(list.GetRadioAddress(bad), QString());
        QVERIFY(!list.GetRadioVisible(bad));
        QCOMPARE(list.GetRadioAPI(bad), QString());
    }
    list.SetActiveRadio(1);
    QCOMPARE(list.GetRadioName(), QStringLiteral("Dongle"));
    // Out-of-range selections are ignored, so the previous choice, 1, stays current.
    list.SetActiveRadio(list.Count());
    QCOMPARE(list.CurrentRadio(), 1);
    list.SetActiveRadio(-1);
    QCOMPARE(list.CurrentRadio(), 1);
}

void tst_BTLists::inquiriesAppend()
{
    TFakeBTPlatform platform;
    const TBTRadio r = radio("R", "(00:00:00:00:00:01)", true, TBTStack::Unknown);
    // Each Discover consumes the next scripted answer: no devices, then three addresses, then two
    // addresses including (00:00:00:00:00:0A) again.
    platform.inquiries = {
        {TFakeBTPlatform::TInquiry::Complete, {}},
        {TFakeBTPlatform::TInquiry::Complete, {"(00:00:00:00:00:0A)", "(00:00:00:00:00:0B)", "(00:00:00:00:00:0C)"}},
        {TFakeBTPlatform::TInquiry::Complete, {"(00:00:00:00:00:0D)", "(00:00:00:00:00:0A)"}}};
    TBTDeviceList list(platform);
    TRecorder recorder;
    recorder.attach(list);

    // Without a radio nothing starts.
    QVERIFY(!list.Discover());
    // The refused call never reached the platform.
    QCOMPARE(platform.discoverCalls, 0);
    list.setRadio(&r);

    QVERIFY(list.Discover());
    QVERIFY(recorder.events.isEmpty()); // the completion never runs inside Discover
    // QTRY_COMPARE runs the event loop until the completion arrives.
    QTRY_COMPARE(recorder.events, QStringList{"completed"});

    recorder.events.clear();
    QVERIFY(list.Discover());
    QTRY_COMPARE(recorder.events, (QStringList{"found 0", "found 1", "found 2", "completed"}));

    recorder.events.clear();
    QVERIFY(list.Discover());
    // Indexes continue at 3, because a new discovery appends to the list instead of clearing it.
    QTRY_COMPARE(recorder.events, (QStringList{"found 3", "found 4", "completed"}));
    QCOMPARE(list.Count(), 5);
    QCOMPARE(list.GetAddress(0), QStringLiteral("(00:00:00:00:00:0A)"));
    QCOMPARE(list.GetAddress(3), QStringLiteral("(00:00:00:00:00:0D)"));
    // The repeated address is kept as a separate entry at index 4, with no de-duplication.
    QCOMPARE(list.GetAddress(4), QStringLiteral("(00:00:00:00:00:0A)"));
}

void tst_BTLists::inquiryFailureAndRefusal()
{
    TFakeBTPlatform platform;
    const TBTRadio r = radio("R", "(00:00:00:00:00:01)", true, TBTStack::Unknown);
    // Script: one successful answer, then a failure after starting, then a refusal to start.
    platform.inquiries = {{TFakeBTPlatform::TInquiry::Complete, {"(00:00:00:00:00:0A)"}},
                          {TFakeBTPlatform::TInquiry::Fail, {}},
                          {TFakeBTPlatform::TInquiry::Refuse, {}}};
    TBTDeviceList list(platform);
    list.setRadio(&r);
    TRecorder recorder;
    recorder.attach(list);
    QVERIFY(list.Discover());
    // The two events are found 0 and completed.
    QTRY_COMPARE(recorder.events.size(), 2);

    recorder.events.clear();
    QVERIFY(list.Discover());
    // A failed inquiry reports only failed and keeps the device found earlier.
    QTRY_COMPARE(recorder.events, QStringList{"failed"});
    QCOMPARE(list.Count(), 1);

    recorder.events.clear();
    // A refused start makes Discover return false. The failure is still reported, but later from
    // the event loop rather than inside the call.
    QVERIFY(!list.Discover());
    QVERIFY(recorder.events.isEmpty());
    QTRY_COMPARE(recorder.events, QStringList{"failed"});
    QCOMPARE(list.Count(), 1);
}

void tst_BTLists::neutralAnswers()
{
    TFakeBTPlatform platform;
    const TBTRadio r = radio("R", "(00:00:00:00:00:01)", true, TBTStack::Unknown);
    const QStringList addresses = {"(00:00:00:00:00:0A)", "(00:00:00:00:00:0B)", "(00:00:00:00:00:0C)",
                                   "(00:00:00:00:00:0D)"};
    platform.inquiries = {{TFakeBTPlatform::TInquiry::Complete, addresses}};
    // Addresses 0 and 3 share a name, address 1 has an empty name and address 2 fails its name
    // query.
    platform.names = {{addresses[0], "KELMOR-0042"}, {addresses[1], ""}, {addresses[3], "KELMOR-0042"}};
    platform.nameErrors = {addresses[2]};
    TBTDeviceList list(platform);
    list.setRadio(&r);
    bool done = false;
    list.OnDiscoveryCompleted = [&] { done = true; };
    list.Discover();
    QTRY_VERIFY(done);

    QCOMPARE(list.GetName(0), QStringLiteral("KELMOR-0042"));
    // The name query went to the radio set on the list.
    QCOMPARE(platform.lastRadio, r);
    QCOMPARE(list.GetName(1), QString());
    // A name error gives NoName, while an empty name stays empty.
    QCOMPARE(list.GetName(2), QStringLiteral("NoName"));
    // Index 4 is past the end and gives an empty name, but -1 gives NoName. Both give an empty
    // address.
    QCOMPARE(list.GetName(4), QString());
    QCOMPARE(list.GetName(-1), QStringLiteral("NoName"));
    QCOMPARE(list.GetAddress(4), QString());
    QCOMPARE(list.GetAddress(-1), QString());

    // Names are asked again at every call: a renamed device answers its new name.
    platform.names[addresses[0]] = QStringLiteral("KELMOR-0057");
    QCOMPARE(list.GetName(0), QStringLiteral("KELMOR-0057"));
    // The lookup ignores case, so kelmor-0057 finds KELMOR-0057.
    QCOMPARE(list.GetDeviceIndex(QStringLiteral("kelmor-0057")), 0);
    // Two devices of the same name: the first one.
    platform.names[addresses[0]] = QStringLiteral("KELMOR-0042");
    QCOMPARE(list.GetDeviceIndex(QStringLiteral("kelmor-0042")), 0);
    QCOMPARE(list.GetDeviceIndex(QStringLiteral("KELMOR-0099")), -1);

    QVERIFY(!list.IsPaired(2)); // error
    QVERIFY(!list.IsPaired(4));
    QVERIFY(!list.IsPaired(-1));
}

void tst_BTLists::pairing()
{
    TFakeBTPlatform platform;
    const TBTRadio r = radio("R", "(00:00:00:00:00:01)", true, TBTStack::Unknown);
    const QString a = QStringLiteral("(00:00:00:00:00:0A)");
    platform.inquiries = {{TFakeBTPlatform::TInquiry::Complete, {a}}};
    TBTDeviceList list(platform);
    list.setRadio(&r);
    bool done = false;
    list.OnDiscoveryCompleted = [&] { done = true; };
    list.Discover();
    QTRY_VERIFY(done);

    QVERIFY(!list.Pair(0, QStringLiteral("0000"))); // refused PIN
    QVERIFY(!list.IsPaired(0));
    // Index 1 is past the single device, so pairing fails whatever the PIN.
    QVERIFY(!list.Pair(1, QStringLiteral("1234")));
    QVERIFY(!list.Pair(-1, QStringLiteral("1234")));
    QVERIFY(list.Pair(0, QStringLiteral("1234")));
    QVERIFY(list.IsPaired(0));
    // Unpairing an out-of-range index fails, while unpairing index 0 clears its pairing.
    QVERIFY(!list.UnPair(1));
    QVERIFY(list.UnPair(0));
    QVERIFY(!list.IsPaired(0));
}

void tst_BTLists::simulatedPumps()
{
    TVirtualPump::Settings s42;
    s42.serial = 42;
    s42.serialText = QStringLiteral("0042"); // the label's digits: its frames carry 42
    TVirtualPump::Settings s57;
    s57.serial = 57;
    TVirtualPump::Settings s77;
    s77.serial = 77;
    TVirtualPump pump42(s42);
    TVirtualPump pump57(s57);
    TVirtualPump testMode(s77); // sends no frame, but its module still says its name
    testMode.enterTestMode();
    QTcpServer mute; // accepts and says nothing
    QVERIFY(pump42.listen());
    QVERIFY(pump57.listen());
    QVERIFY(testMode.listen());
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    // An endpoint that no device answers on: discovery finds only four of the five endpoints.
    const quint16 dead = closedPort();

    // Endpoint order is pump 57, the dead port, pump 42, the test-mode pump, then the silent
    // server.
    TSimulatedBTPlatform platform({{"127.0.0.1", pump57.serverPort()},
                                   {"127.0.0.1", dead},
                                   {"127.0.0.1", pump42.serverPort()},
                                   {"127.0.0.1", testMode.serverPort()},
                                   {"127.0.0.1", mute.serverPort()}},
                                  QStringLiteral("1234"));
    TBTRadioList radios(platform);
    QVERIFY(radios.GetRadioList());
    // The simulated platform offers a single radio, and its stack shows as unknown.
    QCOMPARE(radios.Count(), 1);
    QCOMPARE(radios.GetRadioName(0), QStringLiteral("Simulated radio"));
    QCOMPARE(radios.GetRadioAPI(0), QStringLiteral("Inconnu"));

    TBTDeviceList list(platform);
    list.setRadio(radios.ActiveRadio());
    TRecorder recorder;
    recorder.attach(list);
    QVERIFY(list.Discover());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("completed"), 30000);
    // The dead port is skipped and the rest keep their order, so pump 42 is index 1 and the silent
    // server index 3.
    QCOMPARE(recorder.events, (QStringList{"found 0", "found 1", "found 2", "found 3", "completed"}));
    QCOMPARE(list.GetName(0), QStringLiteral("KELMOR-57"));
    QCOMPARE(list.GetName(1), QStringLiteral("KELMOR-0042")); // as the pump names itself
    QCOMPARE(list.GetName(2), QStringLiteral("KELMOR-77"));
    QCOMPARE(list.GetName(3), QString()); // reachable, but nothing to name it
    const quint16 port42 = pump42.serverPort();
    QCOMPARE(list.GetAddress(1), QStringLiteral("(7F:00:00:01:%1:%2)")
                                     .arg(port42 >> 8, 2, 16, QLatin1Char('0'))
                                     .arg(port42 & 0xFF, 2, 16, QLatin1Char('0'))
                                     .toUpper());
    // LinkAddress turns a simulated address back into tcp:host:port and returns any other address
    // unchanged.
    QCOMPARE(platform.LinkAddress(list.GetAddress(1)), QStringLiteral("tcp:127.0.0.1:%1").arg(port42));
    QCOMPARE(platform.LinkAddress(QStringLiteral("(00:11:22:33:44:55)")), QStringLiteral("(00:11:22:33:44:55)"));

    QVERIFY(!list.IsPaired(1));
    // Only the platform's PIN 1234 pairs, and pairing index 1 leaves index 0 unpaired.
    QVERIFY(!list.Pair(1, QStringLiteral("9999")));
    QVERIFY(!list.IsPaired(1));
    QVERIFY(list.Pair(1, QStringLiteral("1234")));
    QVERIFY(list.IsPaired(1));
    QVERIFY(!list.IsPaired(0));
    QVERIFY(list.UnPair(1));
    QVERIFY(!list.IsPaired(1));

    // Another radio than the simulated one is gone for this platform.
    TBTDeviceList other(platform);
    const TBTRadio stranger = radio("X", "(00:00:00:00:00:09)", true, TBTStack::Unknown);
    other.setRadio(&stranger);
    bool failed = false;
    other.OnDiscoveryFailed = [&](const QString&) { failed = true; };
    // Discovery on a radio this platform does not offer is refused at once and reported as failed
    // later.
    QVERIFY(!other.Discover());
    QTRY_VERIFY(failed);
}

void tst_BTLists::simulateOption_data()
{
    // Each row gives the arguments, whether parsing succeeds, what must remain once the option is
    // removed, and the expected description. An empty description means the fake platform stays.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("platform");
    QTest::newRow("absent") << QStringList{"--x"} << true << QStringList{"--x"} << "";
    QTest::newRow("two") << QStringList{"--simulate", "127.0.0.1:5000,localhost:5001", "a"} << true << QStringList{"a"}
                         << "simulated: 127.0.0.1:5000,localhost:5001";
    QTest::newRow("equals") << QStringList{"--simulate=127.0.0.1:7"} << true << QStringList{}
                            << "simulated: 127.0.0.1:7";
    // A missing value, a missing port, port 0 and a port above 65535 are each rejected.
    QTest::newRow("no value") << QStringList{"--simulate"} << false << QStringList{} << "";
    QTest::newRow("no port") << QStringList{"--simulate", "127.0.0.1"} << false << QStringList{} << "";
    QTest::newRow("port 0") << QStringList{"--simulate", "127.0.0.1:0"} << false << QStringList{} << "";
    QTest::newRow("port too big") << QStringList{"--simulate", "h:65536"} << false << QStringList{} << "";
}

void tst_BTLists::simulateOption()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QStringList, left);
    QFETCH(QString, platform);
    // The global platform is reset to a fake for every row, so an absent option must leave the
    // fake description.
    SetBTPlatform(std::make_unique<TFakeBTPlatform>());
    QString error;
    QCOMPARE(ApplySimulateOption(args, error), ok);
    // Failure always comes with an error text and success without one. On failure the remaining
    // arguments are not checked.
    QCOMPARE(error.isEmpty(), ok);
    if (!ok)
        return;
    QCOMPARE(args, left);
    QCOMPARE(BTPlatform().Description(), platform.isEmpty() ? QStringLiteral("fake") : platform);
}

void tst_BTLists::qtBackendWithoutBluetooth()
{
    TQtBTPlatform platform;
    // The test only applies without Bluetooth, so a machine whose service answers skips it.
    if (platform.ServiceAnswers())
        QSKIP("this machine has a Bluetooth stack");
    TBTRadioList radios(platform);
    // The timer covers every call below, which together must finish within 10 seconds.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!radios.GetRadioList());
    QCOMPARE(radios.Count(), 0);

    // Asked anyway on a radio that does not exist, every answer is neutral and quick.
    const TBTRadio ghost = radio("ghost", "(00:00:00:00:00:01)", false, TBTStack::Unknown);
    TBTDeviceList list(platform);
    list.setRadio(&ghost);
    bool ended = false;
    list.OnDiscoveryFailed = [&](const QString&) { ended = true; };
    list.OnDiscoveryCompleted = [&] { ended = true; };
    // Either ending is accepted, as long as one arrives.
    list.Discover();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    QCOMPARE(list.Count(), 0);
    // Direct platform calls on the missing radio all fail.
    QVERIFY(!platform.Pair(ghost, QStringLiteral("(00:00:00:00:00:02)"), QStringLiteral("1234")));
    QVERIFY(!platform.UnPair(ghost, QStringLiteral("(00:00:00:00:00:02)")));
    QString name;
    QVERIFY(!platform.RemoteName(ghost, QStringLiteral("(00:00:00:00:00:02)"), name));
    QVERIFY2(timer.elapsed() < 10000, "the Qt backend waited without Bluetooth");
}

QTEST_GUILESS_MAIN(tst_BTLists)
#include "tst_btlists.moc"
