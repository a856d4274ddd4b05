#include "EngineLog.h"
#include "KelmorTest.h"
#include "OrderTable.h"
#include "TestLimits.h"

#include <cstring>

// The receive side of the engine: the buffer the link's bytes are pushed into,
// and the recognisers that find the pump's answers at its front. The answers to
// the test orders are described by the order table.

namespace {

// Heads of the parameter answers (read and acknowledgement, both tables).
constexpr uint8_t kParamHeads[][4] = {
    {0x1B, 0xC0, 0x10, 0x04}, {0x1B, 0xC0, 0x11, 0x02}, {0x1B, 0xC0, 0x13, 0x04}, {0x1B, 0xC0, 0x14, 0x02}};

// Whether the buffered bytes and `head` agree on their common length, i.e. the
// buffer may hold (or be the beginning of) a frame starting with `head`.
bool agrees(const uint8_t* data, int size, const uint8_t* head, int headSize)
{
    const int common = size < headSize ? size : headSize;
    for (int i = 0; i < common; ++i)
        if (data[i] != head[i])
            return false;
    return common > 0;
}

} // namespace

// ---------------------------------------------------------------- receive buffer

void TKelmorTest::PushData(const uint8_t* Buffer, int Size)
{
    if (Buffer == nullptr || Size <= 0)
        return;
    {
        QMutexLocker locker(&FLock);
        FCurrentBuffer.append(reinterpret_cast<const char*>(Buffer), Size);
    }
    std::vector<std::shared_ptr<TWorkerThread>> listeners;
    {
        std::lock_guard<std::mutex> lock(FListenLock);
        if (FListeners.empty())
            return;
        listeners = FListeners;
    }
    for (const auto& worker : listeners)
        worker->offer();
}

void TKelmorTest::listen(const std::shared_ptr<TWorkerThread>& worker)
{
    std::lock_guard<std::mutex> lock(FListenLock);
    FListeners.push_back(worker);
}

void TKelmorTest::unlisten(const TWorkerThread* worker)
{
    std::lock_guard<std::mutex> lock(FListenLock);
    std::erase_if(FListeners, [worker](const std::shared_ptr<TWorkerThread>& w) { return w.get() == worker; });
}

void TKelmorTest::PushData(const QByteArray& Buffer)
{
    PushData(reinterpret_cast<const uint8_t*>(Buffer.constData()), static_cast<int>(Buffer.size()));
}

void TKelmorTest::ClearBuffer()
{
    QMutexLocker locker(&FLock);
    FCurrentBuffer.clear();
    FStart = 0;
}

QByteArray TKelmorTest::BufferedData() const
{
    QMutexLocker locker(&FLock);
    return FCurrentBuffer.mid(FStart);
}

int TKelmorTest::BufferedSize() const
{
    QMutexLocker locker(&FLock);
    return available();
}

const uint8_t* TKelmorTest::front() const
{
    return reinterpret_cast<const uint8_t*>(FCurrentBuffer.constData()) + FStart;
}

int TKelmorTest::available() const
{
    return static_cast<int>(FCurrentBuffer.size()) - FStart;
}

void TKelmorTest::consume(int count)
{
    FStart += count < available() ? count : available();
    if (FStart == FCurrentBuffer.size()) {
        FCurrentBuffer.resize(0); // keeps its memory for the next block
        FStart = 0;
    } else if (FStart >= 4096 && FStart * 2 >= FCurrentBuffer.size()) {
        // The consumed front is cut only once it outweighs the rest: linear overall.
        FCurrentBuffer.remove(0, FStart);
        FStart = 0;
    }
}

// Drops leading bytes that cannot begin any answer the engine recognises: a
// byte that is not 1B, or a start that disagrees with every known answer head
// (and with `extraHead`). It only ever drops up to the next 1B, and stops at
// any position where a recognised answer could begin, so no valid answer is
// lost; an answer still arriving agrees with its head and is kept. The
// parameter and command recognisers, which cannot take the pump's unsolicited
// frame 1B 40 08 01 02 xx, also drop it once it is whole.
void TKelmorTest::resync(const TCommand* extraHead, bool dropUnsolicited)
{
    for (;;) {
        const int size = available();
        if (size == 0)
            return;
        const uint8_t* data = front();
        const TOrderSpec& unsolicited = *OrderTable::find(TOrder::IgnoreTrame);
        if (dropUnsolicited && size >= unsolicited.answerLength &&
            std::memcmp(data, unsolicited.answerHead, static_cast<size_t>(unsolicited.answerHeadSize)) == 0) {
            if (EngineLog::active())
                EngineLog::trame(QStringLiteral("Ignoring : ") + String2Hex(data, unsolicited.answerLength - 1));
            consume(unsolicited.answerLength);
            continue;
        }
        if (extraHead && !extraHead->isEmpty() &&
            agrees(data, size, reinterpret_cast<const uint8_t*>(extraHead->constData()),
                   static_cast<int>(extraHead->size())))
            return;
        // A whole answer head, the usual case (a test-mode head still has to agree in full).
        if (size >= 6) {
            const TOrderSpec* row = OrderTable::findAnswer(data);
            if (row && row->recogniser != TRecogniser::WholeAnswer)
                return;
        }
        // Heads are compared only where their first three bytes can agree.
        const auto mayAgree = [data, size](const uint8_t* head) {
            return data[0] == head[0] && (size < 2 || data[1] == head[1]) && (size < 3 || data[2] == head[2]);
        };
        bool alive = false;
        for (const TOrderSpec& row : OrderTable::rows()) {
            if (alive || row.answerHeadSize == 0)
                continue;
            if (row.recogniser == TRecogniser::WholeAnswer)
                alive = mayAgree(OrderTable::TestModeAnswer) &&
                        agrees(data, size, OrderTable::TestModeAnswer, int(sizeof OrderTable::TestModeAnswer));
            else
                alive = mayAgree(row.answerHead) && agrees(data, size, row.answerHead, row.answerHeadSize);
        }
        for (const auto& head : kParamHeads)
            alive = alive || (mayAgree(head) && agrees(data, size, head, 4));
        if (alive)
            return;
        int skip = 1;
        while (skip < size && data[skip] != KelmorOrders::StartByte)
            ++skip;
        if (EngineLog::active())
            EngineLog::trame(QStringLiteral("Octets ignorés : ") + String2Hex(data, skip - 1));
        consume(skip);
    }
}

TOrder TKelmorTest::detectLocked()
{
    const int size = available();
    if (size > 0 && EngineLog::active())
        EngineLog::trame(QStringLiteral("Analyse de la trame : ") + String2Hex(front(), size - 1));
    if (size < 6)
        return TOrder::IsInTestMode;
    const TOrderSpec* row = OrderTable::findAnswer(front());
    return row ? row->order : TOrder::IsInTestMode;
}

TOrder TKelmorTest::DetectResponse()
{
    QMutexLocker locker(&FLock);
    return detectLocked();
}

void TKelmorTest::BeginWaiting(TOrder order)
{
    const auto i = size_t(order);
    if (i >= FWaiting.size())
        return;
    QMutexLocker locker(&FLock);
    ++FWaiting[i];
    FMailbox[i] = 0;
}

void TKelmorTest::EndWaiting(TOrder order)
{
    const auto i = size_t(order);
    if (i >= FWaiting.size())
        return;
    QMutexLocker locker(&FLock);
    if (FWaiting[i] > 0 && --FWaiting[i] == 0)
        FMailbox[i] = 0;
}

bool TKelmorTest::TrameOk(TOrder AOrder)
{
    QMutexLocker locker(&FLock);
    // An answer another worker's poll took out of the buffer for this order.
    if (size_t(AOrder) < FMailbox.size() && FMailbox[size_t(AOrder)] > 0) {
        --FMailbox[size_t(AOrder)];
        if (EngineLog::active())
            EngineLog::trame(
                QStringLiteral("Ordre reçu/attendu : %1/%1 (reçu pendant une autre attente)").arg(OrderStr(AOrder)));
        return true;
    }
    // True once the awaited answer has been consumed in this pass, even when
    // more bytes follow it: an answer taken out of the buffer must not be lost.
    bool awaitedSeen = false;
    // Texts are only built when a log takes them: a long answer stream stays cheap.
    const bool logging = EngineLog::active();
    for (;;) {
        resync(nullptr, false);
        const int size = available();
        if (size < 5) {
            if (logging)
                EngineLog::trame(QStringLiteral("Pas assez de données. Longueur buffer : ") + QString::number(size));
            return awaitedSeen;
        }
        FCurrentOrder = detectLocked();
        if (logging)
            EngineLog::trame(QStringLiteral("Trame détéctée : ") + OrderStr(FCurrentOrder));
        // No pattern matched: the verdict is the test-mode answer's, compared whole.
        const TOrderSpec& row = *OrderTable::find(FCurrentOrder);
        const uint8_t* b = front();
        if (row.recogniser == TRecogniser::Unsolicited) {
            if (logging)
                EngineLog::trame(QStringLiteral("Ignoring : ") + String2Hex(b, size - 1));
            consume(row.answerLength);
            return awaitedSeen;
        }
        bool result = false;
        if (row.recogniser == TRecogniser::WholeAnswer) {
            result =
                size >= row.answerLength && std::memcmp(b, OrderTable::TestModeAnswer, size_t(row.answerLength)) == 0;
        } else {
            // An index answer still arriving reads as index 1 until it is whole.
            if (row.value == TAnswerValue::DistributorIndex)
                FCurrentDistributorIndex = 1;
            result = size >= row.answerLength;
            if (result)
                takeValue(row.value, b);
        }
        if (!result)
            return awaitedSeen;
        const bool same = FCurrentOrder == AOrder;
        awaitedSeen = awaitedSeen || same;
        // Another live worker waits for this answer: it is kept for that worker.
        const auto other = size_t(FCurrentOrder);
        if (!same && other < FWaiting.size() && FWaiting[other] > 0)
            ++FMailbox[other];
        if (logging)
            EngineLog::trame(QStringLiteral("%1Ordre reçu/attendu : %2/%3")
                                 .arg(same ? QString() : QStringLiteral("CHEVAUCHEMENT-"), OrderStr(FCurrentOrder),
                                      OrderStr(AOrder)));
        if (logging)
            EngineLog::trame(String2Hex(b, size - 1));
        consume(row.answerLength);
        if (available() < 5)
            return awaitedSeen;
        if (logging)
            EngineLog::trame(QStringLiteral("Il reste du contenu à traiter. Longueur buffer : ") +
                             QString::number(available()));
    }
}

void TKelmorTest::takeValue(TAnswerValue value, const uint8_t* b)
{
    switch (value) {
    case TAnswerValue::None:
        break;
    case TAnswerValue::SoftwareVersion:
        TestResult.actualSoftVersion = QString::number(b[8] + 256 * b[9]);
        break;
    case TAnswerValue::CompParamVersion:
        TestResult.actualCompParamVersion = QString::number(b[5] + 256 * b[6]);
        break;
    case TAnswerValue::ComErrors:
        TestResult.comErrorNb = QString::number(b[6]);
        break;
    case TAnswerValue::MattressType:
        TestResult.matType = QString::number(b[6] + 256 * b[7]);
        TestResult.newestMatParamVersion = TestLimits::newestMatParamVersion(TestResult.matType);
        break;
    case TAnswerValue::MatParamVersion:
        TestResult.actualMatParamVersion = QString::number(b[5] + 256 * b[6]);
        break;
    case TAnswerValue::DistributorIndex:
        FCurrentDistributorIndex = b[5] & 0x01;
        break;
    case TAnswerValue::Pressure:
        FCurrentPressure = (b[5] + 256 * b[6]) / 10.0;
        break;
    }
}

bool TKelmorTest::paramResponseLocked(uint8_t command, uint8_t length, int address, bool read, int minimum)
{
    resync(nullptr, true);
    const int size = available();
    if (size < minimum) {
        EngineLog::trame(QStringLiteral("Pas assez de données. Longueur buffer : ") + QString::number(size));
        return false;
    }
    const uint8_t* b = front();
    if (b[0] != 0x1B || b[1] != 0xC0 || b[2] != command || b[3] != length || int(b[4]) != address)
        return false;
    if (read) {
        if (b[5] != 0x00 || size != 9)
            return false;
        ParamResult = b[6] + 256 * b[7];
        consume(9);
        return true;
    }
    if (size < 7)
        return false;
    consume(7);
    return true;
}

bool TKelmorTest::ParamCompResponseOk(const TParam& iParam)
{
    QMutexLocker locker(&FLock);
    const bool read = Mode == eRead;
    return paramResponseLocked(read ? 0x10 : 0x11, read ? 0x04 : 0x02, iParam.Address, read, 6);
}

bool TKelmorTest::ParamSupportResponseOk(const TParam& iParam)
{
    QMutexLocker locker(&FLock);
    const bool read = Mode == eRead;
    return paramResponseLocked(read ? 0x13 : 0x14, read ? 0x04 : 0x02, iParam.Address, read, 6);
}

bool TKelmorTest::paramFixLocked(uint8_t valueId)
{
    resync(nullptr, true);
    const int size = available();
    if (size < 8) {
        EngineLog::trame(QStringLiteral("Pas assez de données. Longueur buffer : ") + QString::number(size));
        return false;
    }
    const uint8_t* b = front();
    if (b[0] != 0x1B || b[1] != 0xC0 || b[2] != 0x12 || b[3] != 0x03 || b[4] != valueId)
        return false;
    ParamResult = b[5] + 256 * b[6];
    consume(8);
    return true;
}

bool TKelmorTest::ParamFixCompResponseOk(const TParam&)
{
    QMutexLocker locker(&FLock);
    return paramFixLocked(0x10);
}

bool TKelmorTest::ParamFixSupportResponseOk(const TParam&)
{
    QMutexLocker locker(&FLock);
    return paramFixLocked(0x11);
}

bool TKelmorTest::CommandResponseOk(const TCommand& ExpectedAnswer)
{
    QMutexLocker locker(&FLock);
    resync(&ExpectedAnswer, true);
    const int size = available();
    if (size < ExpectedAnswer.size()) {
        EngineLog::trame(QStringLiteral("Pas assez de données. Longueur buffer : ") + QString::number(size));
        return false;
    }
    if (std::memcmp(front(), ExpectedAnswer.constData(), static_cast<size_t>(ExpectedAnswer.size())) != 0)
        return false;
    consume(static_cast<int>(ExpectedAnswer.size()));
    return true;
}

int TKelmorTest::ResponseReceive()
{
    QMutexLocker locker(&FLock);
    const int size = available();
    if (size == 0) {
        EngineLog::trame(QStringLiteral("Pas de données"));
        return -1;
    }
    if (EngineLog::active())
        EngineLog::general(QStringLiteral("Buffer réception : ") + String2Hex(front(), size - 1));
    const int value = front()[0];
    consume(1);
    return value;
}
