#include "KelmorTest.h"

#include "BoundedInput.h"
#include "Clock.h"
#include "EngineLog.h"
#include "FileIo.h"
#include "ParamFile.h"
#include "PumpLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cmath>
#include <cstring>

namespace {

// One answer to a test order: the bytes DetectResponse looks for at the front
// of the buffer, the length at which TrameOk decides, and how many it removes.
struct TAnswerPattern
{
    TOrder order;
    uint8_t bytes[6];
    int size;
    int needs;
};

constexpr TAnswerPattern kPatterns[] = {
    {TOrder::IsInTestMode, {0x1B, 0xC0, 0x00, 0x08}, 4, 13},
    {TOrder::SoftwareTest, {0x1B, 0xC0, 0x01, 0x06}, 4, 11},
    {TOrder::CompressorSettings, {0x1B, 0xC0, 0x12, 0x03, 0x10}, 5, 8},
    {TOrder::Communication, {0x1B, 0xC0, 0x12, 0x03, 0x06}, 5, 8},
    {TOrder::SupportSettings, {0x1B, 0xC0, 0x13, 0x04, 0x03, 0x00}, 6, 9},
    {TOrder::SupportSettingsVersion, {0x1B, 0xC0, 0x12, 0x03, 0x11}, 5, 8},
    {TOrder::DistributorIndex, {0x1B, 0xC0, 0x12, 0x03, 0x0E}, 5, 8},
    {TOrder::DistributorOn, {0x1B, 0xC0, 0x0F, 0x02, 0x02, 0x01}, 6, 7},
    {TOrder::DistributorOff, {0x1B, 0xC0, 0x0F, 0x02, 0x02, 0x00}, 6, 7},
    {TOrder::Pressure, {0x1B, 0xC0, 0x12, 0x03, 0x03}, 5, 8},
    {TOrder::PumpOn, {0x1B, 0xC0, 0x0F, 0x02, 0x01, 0x01}, 6, 7},
    {TOrder::PumpOff, {0x1B, 0xC0, 0x0F, 0x02, 0x01, 0x00}, 6, 7},
    {TOrder::IgnoreTrame, {0x1B, 0x40, 0x08, 0x01, 0x02}, 5, 6},
};

// The whole test-mode answer: "MD09_000" and its checksum.
constexpr uint8_t kTestModeAnswer[13] = {0x1B, 0xC0, 0x00, 0x08, 0x4D, 0x44, 0x30, 0x39, 0x5F, 0x30, 0x30, 0x30, 0x13};

// Heads of the parameter answers (read and acknowledgement, both tables).
constexpr uint8_t kParamHeads[][4] = {
    {0x1B, 0xC0, 0x10, 0x04}, {0x1B, 0xC0, 0x11, 0x02}, {0x1B, 0xC0, 0x13, 0x04}, {0x1B, 0xC0, 0x14, 0x02}};

const TAnswerPattern& patternOf(TOrder order)
{
    // kPatterns holds the orders 0 to 11 at their own index, then IgnoreTrame.
    const int index = static_cast<int>(order);
    return index >= 0 && index <= static_cast<int>(TOrder::PumpOff) ? kPatterns[index] : kPatterns[12];
}

// The order whose answer pattern begins `d` (at least 6 bytes), by its bytes
// rather than by trying each pattern: this runs once or twice per answer.
const TAnswerPattern* findPattern(const uint8_t* d)
{
    if (d[0] != 0x1B)
        return nullptr;
    if (d[1] == 0x40)
        return d[2] == 0x08 && d[3] == 0x01 && d[4] == 0x02 ? &patternOf(TOrder::IgnoreTrame) : nullptr;
    if (d[1] != 0xC0)
        return nullptr;
    switch (d[2]) {
    case 0x00:
        return d[3] == 0x08 ? &patternOf(TOrder::IsInTestMode) : nullptr;
    case 0x01:
        return d[3] == 0x06 ? &patternOf(TOrder::SoftwareTest) : nullptr;
    case 0x0F:
        if (d[3] != 0x02 || d[5] > 0x01)
            return nullptr;
        if (d[4] == 0x01)
            return &patternOf(d[5] == 0x01 ? TOrder::PumpOn : TOrder::PumpOff);
        if (d[4] == 0x02)
            return &patternOf(d[5] == 0x01 ? TOrder::DistributorOn : TOrder::DistributorOff);
        return nullptr;
    case 0x12:
        if (d[3] != 0x03)
            return nullptr;
        switch (d[4]) {
        case 0x03:
            return &patternOf(TOrder::Pressure);
        case 0x06:
            return &patternOf(TOrder::Communication);
        case 0x0E:
            return &patternOf(TOrder::DistributorIndex);
        case 0x10:
            return &patternOf(TOrder::CompressorSettings);
        case 0x11:
            return &patternOf(TOrder::SupportSettingsVersion);
        default:
            return nullptr;
        }
    case 0x13:
        return d[3] == 0x04 && d[4] == 0x03 && d[5] == 0x00 ? &patternOf(TOrder::SupportSettings) : nullptr;
    default:
        return nullptr;
    }
}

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

QString newestMatParamVersion(const QString& matType)
{
    static const std::pair<const char*, const char*> table[] = {{"1", "9"},   {"2", "226"}, {"3", "22"},  {"4", "182"},
                                                                {"6", "128"}, {"7", "177"}, {"8", "110"}, {"9", "154"}};
    for (const auto& [type, version] : table)
        if (matType == QLatin1String(type))
            return QString::fromLatin1(version);
    return QStringLiteral("-1");
}

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

// ================================================================ engine

TKelmorTest::TKelmorTest() : FContext(std::make_unique<QObject>()) {}

TKelmorTest::~TKelmorTest()
{
    std::vector<std::shared_ptr<TWorkerThread>> live;
    for (const auto& weak : FWorkers)
        if (auto worker = weak.lock())
            live.push_back(worker);
    for (const auto& worker : live)
        worker->requestStop();
    // A worker whose callback is running (this destructor was called from it)
    // cannot end first; it no longer touches the engine once the callback returns.
    for (const auto& worker : live)
        while (worker->isAlive() && !worker->inCallback())
            PassiveSleep(10, 10);
}

// ---------------------------------------------------------------- sending

int TKelmorTest::WriteRaw(const QByteArray& bytes)
{
    TPumpLink* link = FBTClient;
    return link ? link->write(bytes) : TPumpLink::WriteNotConnected;
}

void TKelmorTest::SendOrder(TOrder AOrder)
{
    EngineLog::trame(QStringLiteral("Envoie ordre : ") + OrderStr(AOrder));
    const QByteArray frame = KelmorOrders::orderFrame(AOrder);
    if (frame.isEmpty())
        return;
    // Built in storage of its own and written whole: two workers may send at once.
    const QByteArray whole = KelmorOrders::withChecksum(frame);
    {
        QMutexLocker locker(&FLock);
        FCurrentTrame = whole;
    }
    EngineLog::trame(QStringLiteral("Ecriture trame : ") + String2Hex(whole));
    const int code = WriteRaw(whole);
    if (code != 0)
        EngineLog::general(QStringLiteral("Erreur d'ecriture de la commande BT : ") + QString::number(code));
}

void TKelmorTest::WriteTrame()
{
    QByteArray whole;
    {
        QMutexLocker locker(&FLock);
        FCurrentTrame = KelmorOrders::withChecksum(FCurrentTrame);
        whole = FCurrentTrame;
    }
    EngineLog::trame(QStringLiteral("Ecriture trame : ") + String2Hex(whole));
    const int code = WriteRaw(whole);
    if (code != 0)
        EngineLog::general(QStringLiteral("Erreur d'ecriture de la commande BT : ") + QString::number(code));
}

QByteArray TKelmorTest::CurrentTrame() const
{
    QMutexLocker locker(&FLock);
    return FCurrentTrame;
}

void TKelmorTest::writeLogged(const QByteArray& frame, const QString& prefix, bool stars)
{
    const QByteArray whole = KelmorOrders::withChecksum(frame);
    const QString star = stars ? QStringLiteral("*") : QString();
    EngineLog::trame(prefix + star + String2Hex(whole) + star);
    WriteRaw(whole);
}

void TKelmorTest::WriteParamComp(const TParam& iParam)
{
    writeLogged(KelmorOrders::paramFrame(eCompresseur, Mode, iParam),
                QStringLiteral("TKelmorTest.WriteParamComp => Trame : "), true);
}

void TKelmorTest::WriteParamSupport(const TParam& iParam)
{
    writeLogged(KelmorOrders::paramFrame(eSupport, Mode, iParam),
                QStringLiteral("TKelmorTest.WriteParamSupport => Trame : "), true);
}

void TKelmorTest::WriteParamFixComp()
{
    writeLogged(KelmorOrders::paramFrame(eReadParamFixComp, Mode, TParam{}),
                QStringLiteral("TKelmorTest.WriteParamFixComp => Trame : "), false);
}

void TKelmorTest::WriteParamFixSupport()
{
    writeLogged(KelmorOrders::paramFrame(eReadParamFixSupport, Mode, TParam{}),
                QStringLiteral("TKelmorTest.WriteParamFixSupport => Trame : "), true);
}

void TKelmorTest::WriteCommand(const TCommand& Command)
{
    writeLogged(Command, QStringLiteral("TKelmorTest.WriteCommand => Trame : "), true);
}

// ---------------------------------------------------------------- receive buffer

void TKelmorTest::PushData(const uint8_t* Buffer, int Size)
{
    if (Buffer == nullptr || Size <= 0)
        return;
    QMutexLocker locker(&FLock);
    FCurrentBuffer.append(reinterpret_cast<const char*>(Buffer), Size);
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
        const TAnswerPattern& unsolicited = patternOf(TOrder::IgnoreTrame);
        if (dropUnsolicited && size >= unsolicited.needs &&
            std::memcmp(data, unsolicited.bytes, static_cast<size_t>(unsolicited.size)) == 0) {
            if (EngineLog::active())
                EngineLog::trame(QStringLiteral("Ignoring : ") + String2Hex(data, unsolicited.needs - 1));
            consume(unsolicited.needs);
            continue;
        }
        if (extraHead && !extraHead->isEmpty() &&
            agrees(data, size, reinterpret_cast<const uint8_t*>(extraHead->constData()),
                   static_cast<int>(extraHead->size())))
            return;
        // A whole answer head, the usual case (a test-mode head still has to agree in full).
        if (size >= 6) {
            const TAnswerPattern* pattern = findPattern(data);
            if (pattern && pattern->order != TOrder::IsInTestMode)
                return;
        }
        // Heads are compared only where their first three bytes can agree.
        const auto mayAgree = [data, size](const uint8_t* head) {
            return data[0] == head[0] && (size < 2 || data[1] == head[1]) && (size < 3 || data[2] == head[2]);
        };
        bool alive = mayAgree(kTestModeAnswer) && agrees(data, size, kTestModeAnswer, 13);
        for (const TAnswerPattern& pattern : kPatterns)
            alive = alive || (pattern.order != TOrder::IsInTestMode && mayAgree(pattern.bytes) &&
                              agrees(data, size, pattern.bytes, pattern.size));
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
    const TAnswerPattern* pattern = findPattern(front());
    return pattern ? pattern->order : TOrder::IsInTestMode;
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
        const TAnswerPattern& pattern = patternOf(FCurrentOrder);
        const uint8_t* b = front();
        bool result = false;
        switch (FCurrentOrder) {
        case TOrder::IgnoreTrame:
            if (logging)
                EngineLog::trame(QStringLiteral("Ignoring : ") + String2Hex(b, size - 1));
            consume(pattern.needs);
            return awaitedSeen;
        case TOrder::IsInTestMode:
            result = size >= 13 && std::memcmp(b, kTestModeAnswer, 13) == 0;
            break;
        case TOrder::DistributorIndex:
            FCurrentDistributorIndex = 1;
            if (size >= pattern.needs) {
                FCurrentDistributorIndex = b[5] & 0x01;
                result = true;
            }
            break;
        default:
            result = size >= pattern.needs;
            if (!result)
                break;
            switch (FCurrentOrder) {
            case TOrder::SoftwareTest:
                TestResult.actualSoftVersion = QString::number(b[8] + 256 * b[9]);
                break;
            case TOrder::CompressorSettings:
                TestResult.actualCompParamVersion = QString::number(b[5] + 256 * b[6]);
                break;
            case TOrder::Communication:
                TestResult.comErrorNb = QString::number(b[6]);
                break;
            case TOrder::SupportSettings:
                TestResult.matType = QString::number(b[6] + 256 * b[7]);
                TestResult.newestMatParamVersion = newestMatParamVersion(TestResult.matType);
                break;
            case TOrder::SupportSettingsVersion:
                TestResult.actualMatParamVersion = QString::number(b[5] + 256 * b[6]);
                break;
            case TOrder::Pressure:
                FCurrentPressure = (b[5] + 256 * b[6]) / 10.0;
                break;
            default:
                break;
            }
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
        consume(FCurrentOrder == TOrder::IsInTestMode ? 13 : pattern.needs);
        if (available() < 5)
            return awaitedSeen;
        if (logging)
            EngineLog::trame(QStringLiteral("Il reste du contenu à traiter. Longueur buffer : ") +
                             QString::number(available()));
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

TOrder TKelmorTest::CurrentOrder() const
{
    QMutexLocker locker(&FLock);
    return FCurrentOrder;
}

int TKelmorTest::DistributorIndex() const
{
    QMutexLocker locker(&FLock);
    return FCurrentDistributorIndex;
}

void TKelmorTest::setDistributorIndex(int value)
{
    QMutexLocker locker(&FLock);
    FCurrentDistributorIndex = value;
}

double TKelmorTest::CurrentPressure() const
{
    QMutexLocker locker(&FLock);
    return FCurrentPressure;
}

TKelmorTestFileStructure TKelmorTest::Result() const
{
    QMutexLocker locker(&FLock);
    return TestResult;
}

// ---------------------------------------------------------------- workers

void TKelmorTest::PassiveSleep(int64_t Delay, int sliceMs)
{
    const bool ui = onUiThread();
    const int64_t end = TClock::now() + (Delay > 0 ? Delay : 0);
    for (;;) {
        if (ui)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int64_t left = end - TClock::now();
        if (left <= 0)
            return;
        TClock::sleep(left < sliceMs ? left : sliceMs);
    }
}

void TKelmorTest::track(const std::shared_ptr<TWorkerThread>& worker)
{
    // Forget the workers that have ended and been freed.
    std::erase_if(FWorkers, [](const std::weak_ptr<TWorkerThread>& weak) { return weak.expired(); });
    FWorkers.push_back(worker);
}

void TKelmorTest::startOrder(TOrder order, int maxTimeOutMs, int maxRetry, bool waitEvent)
{
    auto worker = std::make_shared<TOrderThread>(this, order, maxTimeOutMs, maxRetry);
    FThread = worker;
    track(worker);
    worker->start();
    if (!waitEvent)
        return;
    // The pause up to 258 ms lets the new worker end first. It runs no callback,
    // but the worker's frame, queued to this thread's link, goes out meanwhile.
    const int64_t end = TClock::now() + 258;
    for (int64_t left = 258; left > 0; left = end - TClock::now()) {
        if (WaitEvent().wait(left < 5 ? left : 5))
            return;
        if (FBTClient)
            FBTClient->flushPendingWrites();
    }
}

void TKelmorTest::DetectTestMode()
{
    startOrder(TOrder::IsInTestMode, 1000, 30, false);
}

void TKelmorTest::StartSoftwareConformity()
{
    startOrder(TOrder::SoftwareTest, 30000, 1);
}

void TKelmorTest::StartCompressorSettings()
{
    startOrder(TOrder::CompressorSettings, 30000, 1);
}

void TKelmorTest::StartCommunication()
{
    startOrder(TOrder::Communication, 30000, 1);
}

void TKelmorTest::StartSupportSettings()
{
    startOrder(TOrder::SupportSettings, 30000, 1);
}

void TKelmorTest::StartSupportSettingsVersion()
{
    startOrder(TOrder::SupportSettingsVersion, 30000, 1);
}

void TKelmorTest::StartDistributor()
{
    startOrder(TOrder::DistributorIndex, 30000, 1);
}

void TKelmorTest::StartDistributorOn()
{
    startOrder(TOrder::DistributorOn, 30000, 1);
}

void TKelmorTest::StartDistributorOff()
{
    startOrder(TOrder::DistributorOff, 30000, 1);
}

void TKelmorTest::StartPressure()
{
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartReboot()
{
    startOrder(TOrder::Reboot, 30000, 1);
}

void TKelmorTest::StartPumpOn()
{
    EngineLog::general(QStringLiteral("StartPumpOn"));
    startOrder(TOrder::PumpOn, 1000, 10);
}

void TKelmorTest::StartPumpOff()
{
    EngineLog::general(QStringLiteral("StartPumpOff"));
    startOrder(TOrder::PumpOff, 1000, 10);
}

void TKelmorTest::StartPumpTest()
{
    PumpStep = 0;
    InflateStep = -1;
    startOrder(TOrder::Pressure, 1000, 10);
}

void TKelmorTest::StartInflateTest()
{
    PumpStep = -1;
    InflateStep = 0;
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartDeflateTest()
{
    PumpStep = -1;
    InflateStep = -1;
    LeakStep = -1;
    DeflateStep = 0;
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartLeakTest()
{
    PumpStep = -1;
    InflateStep = -1;
    LeakStep = 0;
    WaitOrderThread();
    startOrder(TOrder::PumpOff, 30000, 10, false);
    WaitOrderThread();
    startOrder(TOrder::DistributorOff, 30000, 10, false);
    WaitOrderThread();
    startOrder(TOrder::Pressure, 30000, 1, false);
}

std::shared_ptr<TOrderThread> TKelmorTest::OrderThread() const
{
    return FThread.lock();
}

bool TKelmorTest::OrderThreadAlive() const
{
    const auto worker = FThread.lock();
    return worker && worker->isAlive();
}

void TKelmorTest::WaitOrderThread() const
{
    for (;;) {
        const auto worker = FThread.lock();
        // Inside that worker's own callback it cannot end before we return.
        if (!worker || !worker->isAlive() || worker->inCallback())
            return;
        PassiveSleep(10, 10);
    }
}

void TKelmorTest::StopThread()
{
    try {
        if (const auto worker = FThread.lock()) {
            worker->requestStop();
            WaitOrderThread();
        }
    } catch (...) {
        // Stopping is best effort: the caller goes on whatever happens.
    }
}

int TKelmorTest::runWorker(const std::shared_ptr<TWorkerThread>& worker, int sliceMs)
{
    track(worker);
    worker->start();
    worker->waitForEnd(sliceMs);
    return worker->returnValue();
}

// ---------------------------------------------------------------- transfers

int TKelmorTest::ReadParamComp(int, TParam& p)
{
    const int result = runWorker(std::make_shared<TParamThread>(this, p, 30000, eCompresseur), 100);
    if (result == 0) {
        p.Default = ParamResult;
        return ParamResult;
    }
    ParamResult = -1;
    return -1;
}

int TKelmorTest::ReadParamSupport(int nIndex, TParamFile& p)
{
    if (nIndex < 0 || nIndex >= p.Params().size())
        return -1;
    TParam& param = p.Params()[nIndex];
    const int result = runWorker(std::make_shared<TParamThread>(this, param, 30000, eSupport), 100);
    if (result == 0) {
        param.Default = ParamResult;
        return ParamResult;
    }
    ParamResult = -1;
    return -1;
}

bool TKelmorTest::UpdateUserCounter(TUserCounter User_Counter, int Value)
{
    TParam param;
    param.Index = User_Counter;
    param.Address = User_Counter;
    Mode = eRead;
    ReadParamComp(0, param);
    param.Default = Value;
    Mode = eWrite;
    return runWorker(std::make_shared<TParamThread>(this, param, 30000, eCompresseur), 100) == 0;
}

bool TKelmorTest::UpdateParameters(eNature nature, const QString& sFile)
{
    FLastError.clear();
    const bool compressor = nature == eCompresseur;
    TParamFile file(nature);
    try {
        file.setFileName(sFile);
    } catch (const TParamFileError& error) {
        FLastError = error.message();
        EngineLog::general(FLastError);
        return false;
    }
    Mode = eRead;
    const std::vector<int> fromPump = compressor ? std::vector<int>{1, 2, 4, 5} : std::vector<int>{1, 2};
    for (const int position : fromPump) {
        const int value =
            compressor ? ReadParamComp(position, file.Params()[position]) : ReadParamSupport(position, file);
        if (value == -1) {
            FLastError = QStringLiteral("Lecture du paramètre %1 impossible").arg(file.Params()[position].ParamName);
            return false;
        }
    }
    file.RecalcCRC();
    if (TransferStopRequested()) {
        FLastError = QStringLiteral("Transfert interrompu avant la première écriture");
        EngineLog::general(FLastError);
        return false;
    }
    const eNature versionRead = compressor ? eReadParamFixComp : eReadParamFixSupport;
    if (runWorker(std::make_shared<TParamThread>(this, TParam{}, 30000, versionRead), 100) != 0) {
        FLastError = QStringLiteral("Lecture de la version des paramètres impossible");
        return false;
    }
    Mode = eWrite;
    const int last = TParamFile::checksumPosition(nature);
    for (int position = 0; position <= last; ++position) {
        if (runWorker(std::make_shared<TParamThread>(this, file.Params()[position], 30000, nature), 100) != 0) {
            FLastError = QStringLiteral("Ecriture du paramètre %1 sans réponse").arg(file.Params()[position].ParamName);
            return false;
        }
    }
    return true;
}

bool TKelmorTest::UpdateCompressorParameters(const QString& sFile)
{
    return UpdateParameters(eCompresseur, sFile);
}

bool TKelmorTest::UpdateMastressParameters(const QString& sFile)
{
    return UpdateParameters(eSupport, sFile);
}

bool TKelmorTest::SendCommand(const TCommand& Command, const TCommand& ExpectedAnswer)
{
    return runWorker(std::make_shared<TSendCommandThread>(this, Command, ExpectedAnswer, 30000), 100) == 0;
}

int TKelmorTest::WriteDirect(const QByteArray& bytes)
{
    return runWorker(std::make_shared<TWriteThread>(this, bytes), 10);
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool TKelmorFirmwareImage::parse(const QByteArray& text, QString* error)
{
    FBytes.clear();
    FFrames.clear();
    auto fail = [error](const QString& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // One final line end, as any editor leaves it, is not part of the image.
    qsizetype size = text.size();
    if (text.endsWith("\r\n"))
        size -= 2;
    else if (text.endsWith('\n') || text.endsWith('\r'))
        size -= 1;
    for (qsizetype i = 0; i < size; ++i) {
        if (hexDigit(text.at(i)) < 0)
            return fail(QStringLiteral("Caractère non hexadécimal à l'octet %1 : \"%2\"")
                            .arg(i)
                            .arg(BoundedInput::Excerpt(QByteArrayView(text).sliced(i), 8)));
    }
    if (size % 2 != 0)
        return fail(QStringLiteral("Nombre impair de caractères (%1)").arg(size));
    FBytes.reserve(size / 2);
    for (qsizetype i = 0; i < size; i += 2)
        FBytes.append(char(hexDigit(text.at(i)) * 16 + hexDigit(text.at(i + 1))));
    // Every frame is its two length bytes and that many bytes more; the last must end
    // with the file.
    for (qsizetype at = 0; at < FBytes.size();) {
        if (at + 2 > FBytes.size())
            return fail(
                QStringLiteral("Fichier incomplet : dernière trame tronquée (octet %1 du fichier)").arg(at * 2));
        const qsizetype length = qsizetype(uint8_t(FBytes.at(at))) * 256 + uint8_t(FBytes.at(at + 1));
        if (at + 2 + length > FBytes.size())
            return fail(QStringLiteral("Fichier incomplet : la trame de l'octet %1 du fichier annonce %2 octets, "
                                       "il en reste %3")
                            .arg(at * 2)
                            .arg(length)
                            .arg(FBytes.size() - at - 2));
        FFrames.append({at, 2 + length});
        at += 2 + length;
    }
    return true;
}

bool TKelmorTest::UpdateFile(const QString& sFile)
{
    FLastError.clear();
    // The whole image is read and checked before the first frame goes out: a pump
    // must never receive part of a file that turns out to be damaged.
    TKelmorFirmwareImage image;
    try {
        if (!image.parse(BoundedInput::ReadFile(sFile, BoundedInput::FirmwareFileLimit), &FLastError)) {
            EngineLog::general(FLastError);
            EngineLog::general(QStringLiteral("========>  Mise à jour interrompue"));
            return false;
        }
    } catch (const TFileError& e) {
        FLastError = e.message();
        return false;
    }
    PassiveSleep(2000);

    bool error = false;
    bool interrupted = false; // the transfer stopped for want of an answer
    const QByteArray& bytes = image.bytes();
    const qsizetype total = bytes.size();
    int frameNumber = 0;
    for (const auto& [offset, frameSize] : image.frames()) {
        if (TransferStopRequested()) {
            FLastError = QStringLiteral("Mise à jour interrompue par l'opérateur");
            error = interrupted = true;
            break;
        }
        // Progress in pairs of characters, as the file is read.
        if (OnUpdateProgress) {
            for (qsizetype i = offset + 1; i <= offset + frameSize; ++i)
                OnUpdateProgress(static_cast<int>(std::nearbyint(double(i) * 100.0 / double(total))), 100);
        }
        ++frameNumber;
        if (OnFirmwareFrame)
            OnFirmwareFrame(frameNumber, int(image.frames().size()));
        EngineLog::general(QStringLiteral("FrameSize=") + QString::number(frameSize));
        const int response = WriteDirect(bytes.mid(offset, frameSize));
        EngineLog::general(QStringLiteral("Response : ") + QString::number(response));
        if (response == 17) {
            EngineLog::general(QStringLiteral("OK"));
            continue;
        }
        EngineLog::general(QStringLiteral("NOK"));
        FLastError = response == -1 ? QStringLiteral("Pas de réponse de la pompe")
                                    : QStringLiteral("Trame refusée (réponse %1)").arg(response);
        error = true;
        interrupted = response == -1;
        break;
    }
    if (interrupted)
        EngineLog::general(QStringLiteral("========>  Mise à jour interrompue"));
    return !error;
}
