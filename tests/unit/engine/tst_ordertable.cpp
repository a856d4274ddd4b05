#include "Crc8.h"
#include "KelmorTest.h"
#include "OrderTable.h"
#include "VirtualPump.h"

#include <QTcpSocket>
#include <QTest>

// The order table checked against itself and against the two sides that read
// it: every order's answer, as the table describes it and as the virtual pump
// sends it, is recognised as that order's answer and taken whole.
class TstOrderTable : public QObject
{
    Q_OBJECT

    static QByteArray withCrc(QByteArray bytes)
    {
        bytes.append(char(Crc8::maxim(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))));
        return bytes;
    }

    // The answer the table describes: the head, zero bytes up to the checksum, the checksum.
    static QByteArray describedAnswer(const TOrderSpec& row)
    {
        if (row.recogniser == TRecogniser::WholeAnswer)
            return QByteArray(reinterpret_cast<const char*>(OrderTable::TestModeAnswer),
                              qsizetype(sizeof OrderTable::TestModeAnswer));
        QByteArray bytes = row.answerHeadBytes();
        bytes.resize(row.answerLength - 1, '\0');
        return withCrc(bytes);
    }

    static void addRows(bool answeredOnly)
    {
        QTest::addColumn<int>("order");
        for (const TOrderSpec& row : OrderTable::rows()) {
            if (answeredOnly &&
                (row.recogniser == TRecogniser::NotAnswered || row.recogniser == TRecogniser::Unsolicited))
                continue;
            QTest::newRow(qPrintable(OrderStr(row.order) + u'/' + QString::number(int(row.order)))) << int(row.order);
        }
    }

private slots:
    void rowsInOrder()
    {
        int expected = 0;
        for (const TOrderSpec& row : OrderTable::rows())
            QCOMPARE(int(row.order), expected++);
        QCOMPARE(expected, int(TOrder::IgnoreTrame) + 1);
    }

    // The request and its answer agree: same command (answer = request minus 0x80),
    // the payload length byte matches the frame, the answer's length byte matches
    // its length, and a reading names the same value in both.
    void requestAndAnswerAgree_data() { addRows(true); }
    void requestAndAnswerAgree()
    {
        QFETCH(int, order);
        const TOrderSpec& row = *OrderTable::find(TOrder(order));
        const QByteArray frame = KelmorOrders::orderFrame(row.order);
        QCOMPARE(frame, row.frameBytes());
        QVERIFY(frame.size() >= 4);
        QCOMPARE(uint8_t(frame[0]), KelmorOrders::StartByte);
        QCOMPARE(uint8_t(frame[1]), KelmorOrders::RequestByte);
        QCOMPARE(int(uint8_t(frame[3])), frame.size() - 4);
        QCOMPARE(row.answerHead[0], KelmorOrders::StartByte);
        QCOMPARE(row.answerHead[1], KelmorOrders::AnswerByte);
        QCOMPARE(row.answerHead[2], uint8_t(uint8_t(frame[2]) & 0x7F));
        QCOMPARE(row.answerLength, 4 + row.answerHead[3] + 1);
        // The answer names what the request asked for (the value read, the switch and its state).
        for (int i = 4; i < row.answerHeadSize && i < frame.size(); ++i)
            QCOMPARE(row.answerHead[i], uint8_t(frame[i]));
        QCOMPARE(OrderTable::findRequest(KelmorOrders::withChecksum(frame)), &row);
    }

    // The answer the table describes is recognised as its own order's, taken whole,
    // and not before its last byte is there.
    void describedAnswerRecognised_data() { addRows(true); }
    void describedAnswerRecognised()
    {
        QFETCH(int, order);
        const TOrderSpec& row = *OrderTable::find(TOrder(order));
        const QByteArray answer = describedAnswer(row);
        QCOMPARE(answer.size(), row.answerLength);
        QCOMPARE(OrderTable::findAnswer(reinterpret_cast<const uint8_t*>(answer.constData())), &row);

        TKelmorTest engine;
        engine.PushData(answer.left(answer.size() - 1));
        QVERIFY(!engine.TrameOk(row.order));
        QCOMPARE(engine.BufferedSize(), answer.size() - 1);
        engine.PushData(answer.right(1));
        QCOMPARE(engine.DetectResponse(), row.order);
        QVERIFY(engine.TrameOk(row.order));
        QCOMPARE(engine.BufferedSize(), 0);
    }

    // The virtual pump's reply to each order's frame is that order's answer.
    void pumpReplyRecognised_data() { addRows(true); }
    void pumpReplyRecognised()
    {
        QFETCH(int, order);
        const TOrderSpec& row = *OrderTable::find(TOrder(order));
        TVirtualPump pump;
        pump.enterTestMode(); // no monitoring stream, and the test-mode order is answered
        QVERIFY(pump.listen());
        QTcpSocket socket;
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(5000));
        QTRY_VERIFY(pump.hasClient());
        socket.write(KelmorOrders::withChecksum(row.frameBytes()));
        QTRY_COMPARE(received.size(), qsizetype(row.answerLength));
        QTest::qWait(50); // nothing more follows
        QCOMPARE(received.size(), qsizetype(row.answerLength));
        QCOMPARE(received, withCrc(received.left(received.size() - 1)));

        TKelmorTest engine;
        engine.PushData(received);
        QVERIFY(engine.TrameOk(row.order));
        QCOMPARE(engine.BufferedSize(), 0);
    }

    // The restart order is never answered, and the pump leaves test mode.
    void restartNotAnswered()
    {
        TVirtualPump pump;
        pump.enterTestMode();
        QVERIFY(pump.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pump.serverPort());
        QVERIFY(socket.waitForConnected(5000));
        QTRY_VERIFY(pump.hasClient());
        socket.write(KelmorOrders::withChecksum(KelmorOrders::orderFrame(TOrder::Reboot)));
        QTRY_VERIFY(!pump.inTestMode());
        QCOMPARE(socket.bytesAvailable(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TstOrderTable)
#include "tst_ordertable.moc"
