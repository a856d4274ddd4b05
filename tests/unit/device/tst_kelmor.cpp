/*
 * Tests the TKelmor stream decoder on hand-checked frames and on frames built with KelmorFrames.
 * Most tests push bytes, call EvalTrame, and compare the records and counters that KelmorRecorder
 * writes as lines. Together they cover hunting past garbage, checksum and length errors, the
 * history counter sequence that raises the header, and the clamping of fields. Property tests
 * require the same records whether a stream is pushed whole, in blocks of every size or of random
 * sizes, or appended from a second thread. Further tests cover a throwing callback, evaluation
 * called again from inside a callback, and agreement between the two checksum forms.
 */
#include "Crc8.h"
#include "KelmorClass.h"
#include "KelmorFrames.h"
#include "KelmorRecorder.h"
#include "Log.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

using TestSupport::fromHex;

namespace {

// 1B C0 starts the frame, 70 14 is the header, 40 is the type, then nineteen payload bytes and the
// checksum. The length byte 0x14 = 20 counts the type plus the payload. Timer 0C × 10 = 120,
// serial 39 30 00 00 = 12345, pressure F4 01 = 500 tenths = 50.
const char* const kMonitorHex = "1B C0 70 14 40 0C 39 30 00 00 01 D2 04 00 00 F4 01 2C 01 1E 01 00 01 01 04";
// Sub-kind 09 with bytes 2C 01 gives log number 300. The identifier is bytes 09 2C 01 00 read
// little-endian, 0x00012C09, and its upper half, 0x0001, is the event time. The type is 03 and the
// value 02.
const char* const kEventHex = "1B C0 70 07 22 09 2C 01 00 03 02 67";
// Counter index 09 with the value E8 03 = 1000. The length byte 06 covers the type plus five
// payload bytes.
const char* const kCounterHex = "1B C0 70 06 20 09 E8 03 00 00 99";

const QString kMonitorRecord =
    QStringLiteral("M timer=120 sn=12345 type=1 msn=1234 p=50 set=30 angle=30 mode=1 alarm=0 pompe=1 dist=1");

// Flips the lowest bit of the checksum byte, so the frame keeps its length and header but fails
// its check.
QByteArray withLastByteChanged(QByteArray frame)
{
    frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x01);
    return frame;
}

TMonitorTrame sampleMonitor(int i)
{
    // Mode cycles 0..3 and alarm 0..13, inside the ranges that clamps shows are kept unchanged.
    // nSN = 100000 + i identifies each frame in the order checks.
    TMonitorTrame m;
    m.nTimer = (i % 26) * 10;
    m.nSN = 100000 + i;
    m.nMastressType = i % 15;
    m.nMastressSN = 5000 + i;
    m.dPression = (i % 500) / 10.0;
    m.dpressureSet = 30.0;
    m.nAngle = i % 90;
    m.nMode = TMode(i % 4);
    m.nAlarm = TAlarm(i % 14);
    m.nPompe = i % 2;
    m.nDistributeur = i % 3;
    return m;
}

// A stream of every kind of frame, garbage, bad checksums, broken headers and a
// complete history upload, for the block-size property.
QByteArray mixedStream()
{
    QByteArray s;
    // The trailing 1B meets the next frame's 1B C0 to form 1B 1B C0, which loses that frame, as in
    // huntAndResync.
    s += QByteArray::fromHex("00FF1B");
    s += KelmorFrames::monitor(sampleMonitor(1), true);
    s += QByteArray::fromHex("1B1B");
    s += KelmorFrames::monitor(sampleMonitor(2));
    // One error frame.
    s += withLastByteChanged(KelmorFrames::monitor(sampleMonitor(3)));
    // A start followed by 70 99, which is no header, and a filler byte that must be hunted past.
    s += QByteArray::fromHex("1BC07099AA");
    // A complete sequence of counters 0..9, so the history header is raised, with counter 9 set to
    // 3.
    for (uint8_t i = 0; i < 10; ++i)
        s += KelmorFrames::historyCounter(i, uint16_t(i == 9 ? 3 : 1000 + i));
    // Builds the same bytes as kEventHex.
    s += KelmorFrames::historyEvent(KelmorFrames::eventId(9, 300, 0), 3, 2);
    s += QByteArray::fromHex("1BC0");
    s += KelmorFrames::historyEvent(KelmorFrames::eventId(0, 0x1234, 1), 0, 7);
    s += KelmorFrames::frame(0x00, 0x08, 0x40, QByteArray(7, '\x11'));  // monitoring type, too short
    s += KelmorFrames::frame(0x70, 0x0B, 0x55, QByteArray(10, '\x1B')); // unknown type
    s += KelmorFrames::historyEvent(KelmorFrames::eventId(1, 77, 2), 8, 13);
    s += KelmorFrames::monitor(sampleMonitor(4));
    // These four bytes stay pending at the end of the stream.
    s += QByteArray::fromHex("1BC07014");
    return s;
}

} // namespace

class TestKelmor : public QObject
{
    Q_OBJECT

private slots:
    void workedFrames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("frames");
        QTest::newRow("monitoring") << fromHex(kMonitorHex) << QStringList{kMonitorRecord} << 1;
        QTest::newRow("history event")
            << fromHex(kEventHex) << QStringList{"E time=1 type=3 value=2 used=0 service=0 log=300 id=00012C09 count=1"}
            << 1;
        // Counter 9 alone is out of sequence: a good frame, but no header yet.
        QTest::newRow("counter out of sequence") << fromHex(kCounterHex) << QStringList{} << 1;
        QTest::newRow("three frames in one block")
            << fromHex(kMonitorHex) + fromHex(kEventHex) + fromHex(kMonitorHex)
            << QStringList{kMonitorRecord, "E time=1 type=3 value=2 used=0 service=0 log=300 id=00012C09 count=1",
                           kMonitorRecord}
            << 3;
        // The only row without a good frame, so it expects one error.
        QTest::newRow("last byte changed") << withLastByteChanged(fromHex(kMonitorHex)) << QStringList{} << 0;
    }

    void workedFrames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        QFETCH(int, frames);
        QStringList records = KelmorRecorder::decode(stream);
        const QString summary = records.takeLast();
        QCOMPARE(records, expected);
        // frames == 0 happens only in the damaged row, which is why it stands for one error and
        // zero otherwise.
        QCOMPARE(summary, QStringLiteral("S frames=%1 errors=%2 pending=0").arg(frames).arg(frames == 0 ? 1 : 0));
    }

    void counterValueIsStored()
    {
        TKelmor kelmor;
        for (uint8_t i = 0; i < 9; ++i)
            kelmor.PushData(KelmorFrames::historyCounter(i, 0));
        kelmor.PushData(fromHex(kCounterHex));
        THistoryHeader received{};
        int calls = 0;
        kelmor.OnHistoryHeaderReceived = [&](const THistoryHeader& h) {
            received = h;
            ++calls;
        };
        kelmor.EvalTrame();
        QCOMPARE(calls, 1);
        QCOMPARE(double(received[9]), 1000.0);
    }

    void builderMatchesWorkedFrames()
    {
        TMonitorTrame m;
        m.nTimer = 120;
        m.nSN = 12345;
        m.nMastressType = 1;
        m.nMastressSN = 1234;
        m.dPression = 50.0;
        m.dpressureSet = 30.0;
        m.nAngle = 30;
        m.nMode = TMode::Dynamic;
        m.nPompe = 1;
        m.nDistributeur = 1;
        // The builder has to reproduce the hand-checked bytes, so the frames it builds elsewhere
        // in these tests share the same layout and checksum.
        QCOMPARE(KelmorFrames::monitor(m), fromHex(kMonitorHex));
        QCOMPARE(KelmorFrames::historyEvent(KelmorFrames::eventId(9, 300, 0), 3, 2), fromHex(kEventHex));
        QCOMPARE(KelmorFrames::historyCounter(9, 1000), fromHex(kCounterHex));
    }

    // Each row: bytes fed in one block, records raised, then frames/errors/pending.
    void huntAndResync_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("pending");

        const QByteArray monitor = fromHex(kMonitorHex);
        const QByteArray counter0 = KelmorFrames::historyCounter(0, 5);
        // Garbage is dropped from the front only while more than four bytes remain, so the last
        // four stay pending in case they begin a header.
        QTest::newRow("four bytes stay untouched") << fromHex("00 11 22 33") << QStringList{} << 0 << 0 << 4;
        QTest::newRow("garbage hunted down to four bytes")
            << fromHex("00 11 22 33 44 55") << QStringList{} << 0 << 0 << 4;
        // C0 70 14 without a leading 1B is no start, so it is hunted past and the frame after it
        // decodes.
        QTest::newRow("garbage before a frame")
            << fromHex("00 11 C0 70 14") + monitor << QStringList{kMonitorRecord} << 1 << 0 << 0;
        // After 1B 1B C0 the frame start is lost. Its remaining bytes are hunted down to the last
        // four.
        QTest::newRow("1B 1B C0 loses the frame start") << fromHex("1B") + monitor << QStringList{} << 0 << 0 << 4;
        QTest::newRow("1B 1B C0 then a good frame")
            << fromHex("1B") + monitor + monitor << QStringList{kMonitorRecord} << 1 << 0 << 0;
        QTest::newRow("1B C0 with an unknown header hunts on")
            << fromHex("1B C0 70 99") + monitor << QStringList{kMonitorRecord} << 1 << 0 << 0;
        // Of the five header pairs used in these tests, only 70 06 ends in 06, so 00 06 is hunted
        // past.
        QTest::newRow("1B C0 00 06 is no header")
            << fromHex("1B C0 00 06") + monitor << QStringList{kMonitorRecord} << 1 << 0 << 0;
        // The damaged frame is dropped whole by its length and counted as one error, and decoding
        // resumes right after it.
        QTest::newRow("wrong checksum dropped whole, next frame decoded")
            << withLastByteChanged(monitor) + monitor << QStringList{kMonitorRecord} << 1 << 1 << 0;
        // A counter frame hidden in the bytes of a frame dropped for its checksum raises nothing.
        QTest::newRow("no search inside a bad frame")
            << withLastByteChanged(KelmorFrames::frame(0x70, 0x14, 0x40, fromHex("00 00") + counter0)) << QStringList{}
            << 0 << 1 << 0;
        // Type 40 under the 00 08 header is too short for monitoring, so it is counted as an error
        // and the next frame still decodes.
        QTest::newRow("monitoring type under a short header")
            << KelmorFrames::frame(0x00, 0x08, 0x40, QByteArray(7, '\x01')) + monitor << QStringList{kMonitorRecord}
            << 1 << 1 << 0;
        // An event needs a length of at least 7, so under 70 06 it is an error.
        QTest::newRow("event type under the 6 header")
            << KelmorFrames::frame(0x70, 0x06, 0x22, QByteArray(5, '\x01')) << QStringList{} << 0 << 1 << 0;
        // The 00 08 header gives the six event bytes plus a spare byte, and the record is the same
        // as under 70 07.
        QTest::newRow("event type under the 8 header is long enough")
            << KelmorFrames::frame(0x00, 0x08, 0x22, fromHex("09 2C 01 00 03 02 00"))
            << QStringList{"E time=1 type=3 value=2 used=0 service=0 log=300 id=00012C09 count=1"} << 1 << 0 << 0;
        // Type 55 counts as a good frame, which makes frames=2, but it raises nothing.
        QTest::newRow("unknown type consumed silently")
            << KelmorFrames::frame(0x70, 0x0B, 0x55, QByteArray(10, '\x33')) + monitor << QStringList{kMonitorRecord}
            << 2 << 0 << 0;
        // 24 of the 25 bytes wait for the last one.
        QTest::newRow("incomplete frame waits") << monitor.left(24) << QStringList{} << 0 << 0 << 24;
        QTest::newRow("frame then a partial one")
            << monitor + monitor.left(7) << QStringList{kMonitorRecord} << 1 << 0 << 7;
        QTest::newRow("empty") << QByteArray() << QStringList{} << 0 << 0 << 0;
    }

    void huntAndResync()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        QFETCH(int, frames);
        QFETCH(int, errors);
        QFETCH(int, pending);
        QStringList records = KelmorRecorder::decode(stream);
        const QString summary = records.takeLast();
        QCOMPARE(records, expected);
        QCOMPARE(summary, QStringLiteral("S frames=%1 errors=%2 pending=%3").arg(frames).arg(errors).arg(pending));
    }

    // A probe's view of a stream: the first whole monitoring frame, whatever came
    // before it; none while it is still incomplete or damaged.
    void firstMonitorTrame_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("serial"); // 0: none
        // The first frame is built with the first-frame flag set.
        const QByteArray first = KelmorFrames::monitor(sampleMonitor(1), true);
        const QByteArray second = KelmorFrames::monitor(sampleMonitor(2));
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("first frame") << first << 100001;
        QTest::newRow("two frames: the first") << first + second << 100001;
        QTest::newRow("incomplete") << first.left(first.size() - 1) << 0;
        QTest::newRow("bad checksum, then a frame") << withLastByteChanged(first) + second << 100002;
        // The counter frame is a whole good frame, but only a monitoring frame answers the probe.
        QTest::newRow("noise and a history counter first")
            << fromHex("00 55 1B 33") + KelmorFrames::historyCounter(0, 5) + second << 100002;
    }
    void firstMonitorTrame()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, serial);
        const auto trame = TKelmor::FirstMonitorTrame(stream);
        QCOMPARE(trame ? trame->nSN : 0, serial);
        // The same record a streaming decoder raises first.
        TKelmor kelmor;
        QList<TMonitorTrame> raised;
        kelmor.OnMonitorTrameReceived = [&raised](const TMonitorTrame& m) { raised.append(m); };
        kelmor.PushData(stream);
        kelmor.EvalTrame();
        // The static probe has to agree with the first record that a streaming decoder raises from
        // the same bytes.
        QCOMPARE(trame.has_value(), !raised.isEmpty());
        if (trame)
            QVERIFY(*trame == raised.first());
    }

    void checkHeaderKeepsShortBuffers()
    {
        TKelmor kelmor;
        kelmor.PushData(fromHex("00 11 22"));
        // With three bytes there is no header to judge, so it returns -1 and keeps them.
        QCOMPARE(kelmor.CheckHeader(), -1);
        QCOMPARE(kelmor.PendingSize(), size_t(3));
        kelmor.PushData(fromHex("1B C0 70 14 40"));
        // Once a header follows, the three garbage bytes in front are dropped and the type 0x40 is
        // returned, with the five header bytes still pending.
        QCOMPARE(kelmor.CheckHeader(), 0x40);
        QCOMPARE(kelmor.PendingSize(), size_t(5));
    }

    void clamps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("timerByte");
        QTest::addColumn<int>("modeByte");
        QTest::addColumn<int>("alarmByte");
        QTest::addColumn<int>("timer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("alarm");
        // Type 41 ignores the timer byte and gives 300 s.
        QTest::newRow("first frame forces 300 s") << 0x41 << 12 << 1 << 0 << 300 << 1 << 0;
        QTest::newRow("timer in tens of seconds") << 0x40 << 12 << 1 << 0 << 120 << 1 << 0;
        // 255 × 10 = 2550.
        QTest::newRow("timer byte 255") << 0x40 << 255 << 0 << 0 << 2550 << 0 << 0;
        QTest::newRow("mode 3 kept") << 0x40 << 0 << 3 << 0 << 0 << 3 << 0;
        QTest::newRow("mode 4 stays 4") << 0x40 << 0 << 4 << 0 << 0 << 4 << 0;
        // Any mode above 4 becomes 4.
        QTest::newRow("mode 7 becomes 4") << 0x40 << 0 << 7 << 0 << 0 << 4 << 0;
        QTest::newRow("mode 255 becomes 4") << 0x40 << 0 << 255 << 0 << 0 << 4 << 0;
        QTest::newRow("alarm 13 kept") << 0x40 << 0 << 0 << 13 << 0 << 0 << 13;
        // Any alarm above 13 becomes 99.
        QTest::newRow("alarm 14 becomes 99") << 0x40 << 0 << 0 << 14 << 0 << 0 << 99;
        QTest::newRow("alarm 200 becomes 99") << 0x40 << 0 << 0 << 200 << 0 << 0 << 99;
    }

    void clamps()
    {
        QFETCH(int, type);
        QFETCH(int, timerByte);
        QFETCH(int, modeByte);
        QFETCH(int, alarmByte);
        QFETCH(int, timer);
        QFETCH(int, mode);
        QFETCH(int, alarm);
        // The payload of kMonitorHex: byte 0 is the timer, 15 the mode and 16 the alarm.
        QByteArray payload = fromHex("00 39 30 00 00 01 D2 04 00 00 F4 01 2C 01 1E 01 00 01 01");
        payload[0] = char(timerByte);
        payload[15] = char(modeByte);
        payload[16] = char(alarmByte);
        TKelmor kelmor;
        int calls = 0;
        TMonitorTrame got;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& m) {
            got = m;
            ++calls;
        };
        kelmor.PushData(KelmorFrames::frame(0x70, 0x14, uint8_t(type), payload));
        kelmor.EvalTrame();
        QCOMPARE(calls, 1);
        QCOMPARE(got.nTimer, timer);
        QCOMPARE(int(got.nMode), mode);
        QCOMPARE(int(got.nAlarm), alarm);
        QCOMPARE(got.dPression, 50.0);
        // The record raised is also what MonitorTrame returns afterwards.
        QCOMPARE(got, kelmor.MonitorTrame());
    }

    void serialNumbersAreSigned32Bit()
    {
        TMonitorTrame m = sampleMonitor(0);
        // -2 and 0x80000000 round-trip as signed 32-bit values. 6553.5 is 65535 tenths, the
        // largest value two bytes can hold.
        m.nSN = -2;
        m.nMastressSN = int32_t(0x80000000u);
        m.dPression = 6553.5;
        TKelmor kelmor;
        TMonitorTrame got;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& t) { got = t; };
        kelmor.PushData(KelmorFrames::monitor(m));
        kelmor.EvalTrame();
        QCOMPARE(got, m);
    }

    void historyCounterSequence()
    {
        TKelmor kelmor;
        QList<THistoryHeader> headers;
        kelmor.OnHistoryHeaderReceived = [&](const THistoryHeader& h) { headers << h; };
        const auto push = [&](uint8_t index) {
            kelmor.PushData(KelmorFrames::historyCounter(index, uint16_t(100 + index)));
            kelmor.EvalTrame();
        };
        QCOMPARE(kelmor.LastHistoryCounter(), -1);
        // Index 4 after 2 is out of sequence, so it is not stored and the last counter stays 2.
        for (uint8_t i : {0, 1, 2, 4})
            push(i);
        QCOMPARE(kelmor.LastHistoryCounter(), 2);
        QCOMPARE(double(kelmor.HistoryCounter()[4]), 0.0);
        push(3);
        QCOMPARE(kelmor.LastHistoryCounter(), 3);
        push(0); // ignored until 9 has been reached
        QCOMPARE(kelmor.LastHistoryCounter(), 3);
        // Events before the header count up from creation.
        kelmor.PushData(fromHex(kEventHex));
        kelmor.EvalTrame();
        QCOMPARE(kelmor.HistoryLogCounter(), 1);
        // Finishing 4..9 raises the header once, then resets the last counter to -1 and the log
        // count to 0.
        for (uint8_t i = 4; i <= 9; ++i)
            push(i);
        QCOMPARE(headers.size(), 1);
        QCOMPARE(kelmor.LastHistoryCounter(), -1);
        QCOMPARE(kelmor.HistoryLogCounter(), 0);
        for (int i = 0; i < HistoryHeaderSize; ++i)
            QCOMPARE(double(headers[0][size_t(i)]), 100.0 + i);
        // Twelve counter pushes, including the out-of-sequence 4 and 0, plus one event. Counters
        // ignored by the sequence still count as good frames.
        QCOMPARE(kelmor.NbTrame(), 12 + 1);

        int counted = 0;
        // The count read inside the callback already includes the event being raised.
        kelmor.OnHistoryTrameReceived = [&](const THistoryTrame&) { counted = kelmor.HistoryLogCounter(); };
        kelmor.PushData(fromHex(kEventHex));
        kelmor.EvalTrame();
        QCOMPARE(counted, 1);
        kelmor.PushData(fromHex(kEventHex));
        kelmor.EvalTrame();
        QCOMPARE(counted, 2);

        // A second complete sequence raises the header again and resets the count.
        for (uint8_t i = 0; i <= 9; ++i)
            push(i);
        QCOMPARE(headers.size(), 2);
        QCOMPARE(kelmor.HistoryLogCounter(), 0);
    }

    void eventSubKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes5to10");
        QTest::addColumn<QString>("expected");
        // Sub-kind 09 fills only the log number, from bytes 6-7.
        QTest::newRow("log number") << fromHex("09 2C 01 00 03 02")
                                    << "E time=1 type=3 value=2 used=0 service=0 log=300 id=00012C09 count=1";
        // Sub-kind 00: 34 12 gives usedTime 0x1234 = 4660, and the event time is the identifier's
        // upper half, 0x0512 = 1298.
        QTest::newRow("used time") << fromHex("00 34 12 05 00 07")
                                   << "E time=1298 type=0 value=7 used=4660 service=0 log=0 id=05123400 count=1";
        // Sub-kind 01 fills only usedTimeSinceService.
        QTest::newRow("used time since service")
            << fromHex("01 FF FF FF 08 0D")
            << "E time=65535 type=8 value=13 used=0 service=65535 log=0 id=FFFFFF01 count=1";
        QTest::newRow("other sub-kind fills none")
            << fromHex("05 AB CD EF 02 03") << "E time=61389 type=2 value=3 used=0 service=0 log=0 id=EFCDAB05 count=1";
    }

    void eventSubKinds()
    {
        QFETCH(QByteArray, bytes5to10);
        QFETCH(QString, expected);
        QStringList records = KelmorRecorder::decode(KelmorFrames::frame(0x70, 0x07, 0x22, bytes5to10));
        // The event line plus the S summary.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.first(), expected);
    }

    // Feeding a stream in blocks of any size gives the records of feeding it whole.
    void blockSizeDoesNotMatter()
    {
        // The second copy drops the three leading bytes of mixedStream, so the 1B C0 70 14 at the
        // end of the first copy runs straight into the second copy's first frame.
        const QByteArray stream = mixedStream() + mixedStream().mid(3);
        const QStringList whole = KelmorRecorder::decode(stream);
        // Every kind of record is in it. Of the 34 good frames, the first monitoring
        // frame of each copy is lost (behind 1B 1B, then inside the broken header at the
        // end of the first copy, which also costs an error frame).
        for (const char* kind : {"M ", "E ", "H "})
            QVERIFY2(whole.filter(QRegularExpression(QStringLiteral("^") + QLatin1String(kind))).size() >= 2, kind);
        QCOMPARE(whole.last(), QStringLiteral("S frames=32 errors=5 pending=4"));
        // Every block size from 1 up to the whole stream, so each frame is split at every offset.
        for (qsizetype block = 1; block <= stream.size(); ++block) {
            const QStringList chunked = KelmorRecorder::decode(stream, block);
            if (chunked != whole)
                QFAIL(qPrintable(QStringLiteral("block size %1 differs").arg(block)));
        }
    }

    void randomBlocksMatchWhole()
    {
        // The fixed seed makes the stream and the random splits the same on every run.
        QRandomGenerator rng(42);
        QByteArray stream;
        for (int i = 0; i < 400; ++i) {
            switch (rng.bounded(6)) {
            case 0:
                stream += KelmorFrames::monitor(sampleMonitor(i), i % 7 == 0);
                break;
            case 1:
                stream += KelmorFrames::historyCounter(uint8_t(i % 10), uint16_t(i));
                break;
            case 2:
                stream += KelmorFrames::historyEvent(rng.generate(), uint8_t(i % 9), uint8_t(i));
                break;
            case 3:
                stream += withLastByteChanged(KelmorFrames::monitor(sampleMonitor(i)));
                break;
            case 4:
                // Runs in which about half the bytes are 1B, to create false starts.
                for (int g = int(rng.bounded(1, 12)); g > 0; --g)
                    stream += char(rng.bounded(2) ? 0x1B : rng.bounded(256));
                break;
            default:
                // An event cut to 1..11 of its 12 bytes, never whole.
                stream += KelmorFrames::historyEvent(uint32_t(i), 1, 2).left(int(rng.bounded(1, 12)));
                break;
            }
        }
        const QStringList whole = KelmorRecorder::decode(stream);
        for (int round = 0; round < 50; ++round) {
            TKelmor kelmor;
            KelmorRecorder recorder(kelmor);
            for (qsizetype at = 0; at < stream.size();) {
                const qsizetype step = qsizetype(rng.bounded(1, 64));
                kelmor.PushData(stream.mid(at, step));
                kelmor.EvalTrame();
                at += step;
            }
            // The same summary line that decode writes, built here because the block sizes vary.
            recorder.records << QStringLiteral("S frames=%1 errors=%2 pending=%3")
                                    .arg(kelmor.NbTrame())
                                    .arg(kelmor.NbErrTrame())
                                    .arg(kelmor.PendingSize());
            QCOMPARE(recorder.records, whole);
        }
    }

    // A failing callback ends the evaluation, which the log says; its frame stays
    // and is decoded again.
    void failingCallbackKeepsTheFrame()
    {
        // The log's size is taken before the test so that only the lines written during it are
        // searched.
        CreateLogs();
        const qint64 logged = QFileInfo(gLog->FileName()).size();
        TKelmor kelmor;
        int calls = 0;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame&) {
            if (++calls == 1)
                throw std::runtime_error("window gone");
        };
        const QByteArray monitor = fromHex(kMonitorHex);
        kelmor.PushData(monitor + monitor);
        kelmor.EvalTrame();
        QCOMPARE(calls, 1);
        // Evaluation stops at the throwing frame, with both frames still pending.
        QCOMPARE(kelmor.PendingSize(), size_t(2 * monitor.size()));
        QVERIFY(QString::fromUtf8(TestSupport::readText(gLog->FileName()).mid(logged))
                    .contains(QStringLiteral("\tTrame non traitée : window gone\r\n")));
        // The kept frame is decoded again as call 2, and the second frame as call 3.
        kelmor.EvalTrame();
        QCOMPARE(calls, 3);
        QCOMPARE(kelmor.PendingSize(), size_t(0));
        // Three frames are counted for two in the stream, because the one that threw is counted as
        // well.
        QCOMPARE(kelmor.NbTrame(), 3);
    }

    // A callback that pushes bytes and evaluates again (as a wait loop processing
    // link events would) neither repeats nor reorders records.
    void reentrantEvaluation()
    {
        TKelmor kelmor;
        QStringList seen;
        int pushes = 0;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& m) {
            seen << QString::number(m.nSN);
            if (pushes < 3) {
                TMonitorTrame next = sampleMonitor(++pushes);
                kelmor.PushData(KelmorFrames::monitor(next));
                // Each nested evaluation raises only the frame just pushed, so the serials come
                // once each and in order.
                kelmor.EvalTrame();
            }
        };
        kelmor.PushData(KelmorFrames::monitor(sampleMonitor(0)));
        kelmor.EvalTrame();
        QCOMPARE(seen, (QStringList{"100000", "100001", "100002", "100003"}));
        QCOMPARE(kelmor.PendingSize(), size_t(0));
    }

    // Bytes appended from another thread while this one evaluates are all decoded.
    void appendsFromAnotherThread()
    {
        constexpr int frameCount = 3000;
        QByteArray stream;
        for (int i = 0; i < frameCount; ++i)
            stream += KelmorFrames::monitor(sampleMonitor(i));
        TKelmor kelmor;
        int received = 0;
        int lastSn = 0;
        bool inOrder = true;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& m) {
            inOrder = inOrder && m.nSN > lastSn;
            lastSn = m.nSN;
            ++received;
        };
        // The writer pushes slices of 1..99 bytes while the main thread keeps evaluating, so
        // pushes and evaluations overlap.
        std::unique_ptr<QThread> writer(QThread::create([&] {
            QRandomGenerator rng(7);
            for (qsizetype at = 0; at < stream.size();) {
                const qsizetype step = qsizetype(rng.bounded(1, 100));
                kelmor.PushData(stream.mid(at, step));
                at += step;
            }
        }));
        writer->start();
        while (!writer->isFinished())
            kelmor.EvalTrame();
        writer->wait();
        // A last evaluation picks up bytes pushed after the loop's final pass.
        kelmor.EvalTrame();
        QCOMPARE(received, frameCount);
        QVERIFY(inOrder);
        QCOMPARE(kelmor.PendingSize(), size_t(0));
    }

    // Each of the five headers with each frame type, checksum right and wrong:
    // what is counted, what is raised, and that a record does not depend on the
    // length of the frame that carried it.
    void everyHeaderWithEveryType_data()
    {
        QTest::addColumn<int>("byte2");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("damaged");
        // The five header pairs, each paired below with five types and whole or damaged, giving 50
        // rows.
        const int headers[][2] = {{0x70, 0x06}, {0x70, 0x07}, {0x00, 0x08}, {0x70, 0x0B}, {0x70, 0x14}};
        for (const auto& header : headers)
            for (const int type : {0x40, 0x41, 0x20, 0x22, 0x55})
                for (const bool damaged : {false, true})
                    QTest::addRow("%02X %02X type %02X%s", header[0], header[1], type, damaged ? " damaged" : "")
                        << header[0] << header[1] << type << damaged;
    }

    void everyHeaderWithEveryType()
    {
        QFETCH(int, byte2);
        QFETCH(int, length);
        QFETCH(int, type);
        QFETCH(bool, damaged);
        // Counter index 0, then bytes that differ from one offset to the next.
        QByteArray payload = fromHex("00 39 30 12 9A 01 D2 04 00 00 F4 01 2C 01 1E 07 0E 01 02");
        QByteArray frame = KelmorFrames::frame(uint8_t(byte2), uint8_t(length), uint8_t(type), payload);
        if (damaged)
            frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x01);
        // Between two whole monitoring frames, so that the next frame is found
        // whatever this one was.
        TMonitorTrame m;
        m.nSN = 4242;
        m.dPression = 12.5;
        const QByteArray around = KelmorFrames::monitor(m);

        TKelmor kelmor;
        QList<TMonitorTrame> monitors;
        QList<THistoryTrame> events;
        kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& t) { monitors.append(t); };
        kelmor.OnHistoryTrameReceived = [&](const THistoryTrame& t) { events.append(t); };
        // The monitoring frame on each side must decode whatever the middle frame was, which is
        // what the first and last checks rely on.
        kelmor.PushData(around + frame + around);
        kelmor.EvalTrame();

        const bool isMonitor = type == 0x40 || type == 0x41;
        // The minimum lengths are 20 for monitoring, 4 for a counter and 7 for an event. Type 55
        // has none, so it counts whenever its checksum holds.
        const bool tooShort =
            (isMonitor && length < 20) || (type == 0x20 && length < 4) || (type == 0x22 && length < 7);
        const bool counted = !damaged && !tooShort;
        QCOMPARE(kelmor.NbTrame(), counted ? 3 : 2);
        QCOMPARE(kelmor.NbErrTrame(), counted ? 0 : 1);
        QCOMPARE(kelmor.PendingSize(), size_t(0));
        QCOMPARE(kelmor.LastHistoryCounter(), counted && type == 0x20 ? 0 : -1);
        QCOMPARE(events.size(), counted && type == 0x22 ? 1 : 0);
        QCOMPARE(monitors.size(), counted && isMonitor ? 3 : 2);
        QCOMPARE(monitors.first().nSN, 4242);
        QCOMPARE(monitors.last().nSN, 4242);
        if (monitors.size() == 3) {
            const TMonitorTrame& got = monitors.at(1);
            // Only the 70 14 header is long enough for monitoring. Timer byte 00 gives 0 except
            // under type 41, and mode 07 and alarm 0E clamp to 4 and 99.
            QCOMPARE(got.nTimer, type == 0x41 ? 300 : 0);
            QCOMPARE(got.nSN, int32_t(0x9A123039));
            QCOMPARE(got.nMastressType, 1);
            QCOMPARE(got.dPression, 50.0);
            QCOMPARE(int(got.nMode), 4);
            QCOMPARE(int(got.nAlarm), 99);
        }
        if (!events.isEmpty()) {
            // Every header long enough for an event gives the same record from payload bytes 0..5.
            // Sub-kind 00 puts 39 30 into usedTime, and the identifier 0x12303900 gives the time
            // 0x1230.
            QCOMPARE(events.first().usedTime, 0x3039);
            QCOMPARE(events.first().EventTime, 0x1230);
            QCOMPARE(events.first().EventType, 0x9A);
            QCOMPARE(events.first().EventValue, 0x01);
            QCOMPARE(events.first().eventIdText(), QStringLiteral("12303900"));
        }
    }

    // Both checksum forms (carry-less multiplication where the processor has it,
    // tables elsewhere) accept and refuse the same frames: each header with each
    // decoded type, whole and with every single bit changed, each followed by a
    // whole monitoring frame, after a stream of every kind of frame and garbage.
    void checksumFormsAgree()
    {
        if (!Crc8::hasClmul())
            QSKIP("this processor has only the table form");
        QByteArray stream = mixedStream();
        const QByteArray payload = fromHex("00 39 30 12 9A 01 D2 04 00 00 F4 01 2C 01 1E 07 0E 01 02");
        const int headers[][2] = {{0x70, 0x06}, {0x70, 0x07}, {0x00, 0x08}, {0x70, 0x0B}, {0x70, 0x14}};
        int next = 0;
        for (const auto& header : headers) {
            for (const int type : {0x40, 0x20, 0x22, 0x55}) {
                // The payload is cut to the header's length minus the type byte, so each frame
                // fits its header exactly.
                const QByteArray frame = KelmorFrames::frame(uint8_t(header[0]), uint8_t(header[1]), uint8_t(type),
                                                             payload.left(header[1] - 1));
                stream += frame + KelmorFrames::monitor(sampleMonitor(++next));
                // Every single bit is flipped, header and start bytes included, each copy followed
                // by a whole monitoring frame to resynchronise on.
                for (qsizetype bit = 0; bit < frame.size() * 8; ++bit) {
                    QByteArray changed = frame;
                    changed[bit / 8] = char(changed[bit / 8] ^ (1 << (bit % 8)));
                    stream += changed + KelmorFrames::monitor(sampleMonitor(++next));
                }
            }
        }
        // Forces the table form, and the run in 5-byte blocks also tests it on split input, before
        // multiplication is allowed again.
        Crc8::allowClmul(false);
        const QStringList tables = KelmorRecorder::decode(stream);
        const QStringList tablesInBlocks = KelmorRecorder::decode(stream, 5);
        Crc8::allowClmul(true);
        const QStringList multiplied = KelmorRecorder::decode(stream);
        QVERIFY(tables.size() > next);
        QCOMPARE(tablesInBlocks, tables);
        QCOMPARE(multiplied, tables);
    }

    // The event identifier is the 32-bit number at offset 5 in 8 upper-case
    // hexadecimal digits, the most significant first.
    void eventIdDigits_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint32(0) << QStringLiteral("00000000");
        QTest::newRow("all ones") << quint32(0xFFFFFFFF) << QStringLiteral("FFFFFFFF");
        QTest::newRow("every digit once") << quint32(0x0123ABCD) << QStringLiteral("0123ABCD");
        QTest::newRow("letters and digits mixed") << quint32(0x9A5F10E7) << QStringLiteral("9A5F10E7");
        QTest::newRow("9 beside A") << quint32(0xA99AA99A) << QStringLiteral("A99AA99A");
    }

    void eventIdDigits()
    {
        QFETCH(quint32, id);
        QFETCH(QString, text);
        TKelmor kelmor;
        QString got;
        kelmor.OnHistoryTrameReceived = [&](const THistoryTrame& t) { got = t.eventIdText(); };
        kelmor.PushData(KelmorFrames::historyEvent(id, 3, 2));
        kelmor.EvalTrame();
        QCOMPARE(got, text);
        // HistoryTrame still holds the last event after the callback.
        QCOMPARE(kelmor.HistoryTrame().eventIdText(), text);
    }

    void serialAlwaysAccepted()
    {
        // Any text is accepted, the empty one included.
        QVERIFY(TKelmor::IsSerialOk(QString()));
        QVERIFY(TKelmor::IsSerialOk(QStringLiteral("KELMOR-12345")));
        QVERIFY(TKelmor::IsSerialOk(QStringLiteral("anything")));
    }

    void pushIgnoresEmptyBlocks()
    {
        TKelmor kelmor;
        // A null pointer, a zero size and a negative size each add nothing.
        kelmor.PushData(nullptr, 5);
        const uint8_t byte = 0x1B;
        kelmor.PushData(&byte, 0);
        kelmor.PushData(&byte, -3);
        QCOMPARE(kelmor.PendingSize(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestKelmor)
#include "tst_kelmor.moc"
