/*
 * Emulates the pump end of the serial link. Bytes from a TCP socket or a pseudo-terminal collect
 * in one buffer. A first name request is answered apart; after that, the buffer is cut into
 * checksummed requests (starting 0x1B 0x40) or length-prefixed firmware frames. Requests are
 * answered from the order table or the two parameter tables, and every outgoing frame goes through
 * answer and sendRaw, where the fault knobs drop, corrupt, pad or delay it. A timer streams
 * monitoring frames until a request or firmware frame stops it, or the countdown falls below zero.
 * Pressure and switch states come from TPumpPhysics, advanced to the virtual clock before use.
 */
#include "VirtualPump.h"

#include "Clock.h"
#include "Crc8.h"
#include "KelmorClass.h"
#include "KelmorFrames.h"
#include "OrderTable.h"
#include "PtyServer.h"
#include "TestLimits.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A mattress parameter-set version the conformity test accepts for a type: the
// newest when it is accepted, else the first accepted; 1 (never accepted) for a
// type the test does not know.
int conformMattressVersion(int type)
{
    // Example: with accepted "3" and "5", a newest of "7" returns 3, and a newest of "5" returns
    // 5.
    const QString matType = QString::number(type);
    const QStringList accepted = TestLimits::acceptedMatParamVersions(matType);
    const QString newest = TestLimits::newestMatParamVersion(matType);
    if (accepted.contains(newest))
        return newest.toInt();
    return accepted.isEmpty() ? 1 : accepted.first().toInt();
}

// Each int keeps only its low byte, so `value >> 8` in a list gives the high byte: 300 is sent as
// 0x2C and 300 >> 8 as 0x01.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(static_cast<char>(value & 0xFF));
    return result;
}

} // namespace

TVirtualPump::TVirtualPump(const Settings& settings, QObject* parent)
    : QObject(parent), FSettings(settings), FMonitorTimer(new QTimer(this))
{
    // The pneumatic fault knobs are set on fresh physics settings before the physics is built.
    // Advancing to now starts its clock, since the first advance only records the time.
    TPumpPhysics::Settings physics;
    if (settings.faults.badDistributor)
        physics.indexZeroPhaseMs = 30000;
    if (settings.faults.weakPump)
        physics.pumpRate = 1.0;
    if (settings.faults.leak)
        physics.leakRate = 0.8;
    if (settings.faults.noDeflate)
        physics.deflateRate = 0.0;
    FPhysics = TPumpPhysics(physics);
    FPhysics.advance(now());
    // Parameter tables: believable values, the counters at 103-106 start at 0.
    for (int address = 0; address <= 100; ++address)
        FCompressor[address] = (address * 53 + 17) % 900;
    for (int address = 103; address <= 106; ++address)
        FCompressor[address] = 0;
    // Example: mattress address 2 starts at (2*29+5) % 400 = 63.
    for (int address = 0; address <= 54; ++address)
        FMattress[address] = (address * 29 + 5) % 400;
    // Address 3 of the mattress table holds the configured mattress type, overwriting the
    // formula's value.
    FMattress[3] = settings.mattressType;
    // The monitor period is one virtual second, turned into a real interval by TClock.
    FMonitorTimer->setInterval(TClock::realInterval(1000));
    connect(FMonitorTimer, &QTimer::timeout, this, &TVirtualPump::sendMonitor);
}

TVirtualPump::~TVirtualPump() = default;

int64_t TVirtualPump::now() const
{
    return TClock::now();
}

bool TVirtualPump::listen(const QHostAddress& address, quint16 port)
{
    FServer = new QTcpServer(this);
    if (!FServer->listen(address, port)) {
        FError = FServer->errorString();
        return false;
    }
    // All pending connections are taken at once; each replaces the previous one in attachSocket,
    // so only the last one stays.
    connect(FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer->nextPendingConnection())
            attachSocket(socket);
    });
    return true;
}

quint16 TVirtualPump::serverPort() const
{
    return FServer ? FServer->serverPort() : 0;
}

bool TVirtualPump::openPty()
{
    FPty = new TPtyServer(this);
    if (!FPty->open()) {
        FError = FPty->errorString();
        return false;
    }
    connect(FPty, &TPtyServer::dataReceived, this, &TVirtualPump::received);
    // A pseudo-terminal has no connection event, so the stream starts at once, and hasClient
    // counts it as a client from here on.
    startStream();
    return true;
}

QString TVirtualPump::slavePath() const
{
    return FPty ? FPty->slavePath() : QString();
}

void TVirtualPump::attachSocket(QTcpSocket* socket)
{
    // One client at a time, as a Bluetooth serial module: a new one replaces the old.
    if (FSocket) {
        // Breaking the old socket's connections to this pump first keeps its disconnected handler
        // from clearing the new client's state.
        FSocket->disconnect(this);
        FSocket->abort();
        FSocket->deleteLater();
    }
    FSocket = socket;
    // The new connection's first bytes are checked for a name request before any frame is parsed.
    FFreshClient = true;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Only the current socket clears the client state; a socket replaced earlier is just
        // deleted.
        if (socket == FSocket)
            onClientGone();
        socket->deleteLater();
    });
    startStream();
    emit clientConnected();
    emit note(QStringLiteral("client connected"));
}

void TVirtualPump::onClientGone()
{
    FSocket = nullptr;
    FFreshClient = false;
    FMonitorTimer->stop();
    // Partial frames from the gone client are discarded, so they cannot merge with the next
    // client's bytes.
    FBuffer.clear();
    emit clientDisconnected();
    emit note(QStringLiteral("client disconnected"));
}

bool TVirtualPump::hasClient() const
{
    return FSocket || FPty;
}

void TVirtualPump::disconnectClient()
{
    if (FSocket) {
        QTcpSocket* socket = FSocket;
        // If the graceful close leaves the socket still closing, abort closes it at once; the
        // client state is cleared by the disconnected handler set in attachSocket.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    }
}

void TVirtualPump::startStream()
{
    // Each stream starts with the first-monitor flag set and a countdown of 300. In test mode
    // nothing is streamed.
    FBuffer.clear();
    FFirstMonitor = true;
    FCountdown = 300;
    if (!FTestMode) {
        sendMonitor();
        FMonitorTimer->start();
    }
}

void TVirtualPump::sendMonitor()
{
    // The timer stops itself without a client, in test mode, or after the frame with countdown 0,
    // so a stream has at most 301 frames.
    if (!hasClient() || FTestMode || FCountdown < 0) {
        FMonitorTimer->stop();
        return;
    }
    FPhysics.advance(now());
    TMonitorTrame trame;
    trame.nTimer = FCountdown;
    trame.nSN = static_cast<int32_t>(FSettings.serial);
    trame.nMastressType = FSettings.mattressType;
    trame.nMastressSN = static_cast<int32_t>(FSettings.mattressSerial);
    // The pressure is rounded to one decimal: 23.46 mbar is sent as 23.5.
    trame.dPression = std::round(FPhysics.pressure() * 10.0) / 10.0;
    trame.dpressureSet = 25.0;
    trame.nAngle = 15;
    trame.nMode = TMode::Dynamic;
    trame.nAlarm = TAlarm::Ok;
    trame.nPompe = FPhysics.pump() ? 1 : 0;
    // The distributor field is 1 when it is stopped. While it runs, the field is 2 minus the
    // index: 1 during the index-1 phase and 2 for the rest of each turn.
    trame.nDistributeur = FPhysics.distributor() ? 2 - FPhysics.distributorIndex() : 1;
    sendRaw(KelmorFrames::monitor(trame, FFirstMonitor));
    FFirstMonitor = false;
    FCountdown -= 1;
}

void TVirtualPump::enterTestMode()
{
    FTestMode = true;
    FMonitorTimer->stop();
    emit note(QStringLiteral("test mode"));
}

void TVirtualPump::reboot()
{
    // Leaves test mode and switches both actuators off, which ends any held scripted reading. The
    // stream restarts a virtual second later only if a client remains and test mode was not
    // entered again in the meantime.
    FTestMode = false;
    switchPump(false, now());
    switchDistributor(false, now());
    emit note(QStringLiteral("reboot"));
    QTimer::singleShot(TClock::realInterval(1000), this, [this] {
        if (hasClient() && !FTestMode)
            startStream();
    });
}

std::pair<uint8_t, uint8_t> TVirtualPump::historyEventAt(int i) const
{
    // The mattress is fitted first (reference, then its serial byte by byte); then
    // the life of a pump in use: mode, angle and firmness changes, alarms raised
    // and cleared.
    const uint32_t serial = FSettings.mattressSerial;
    // Events 1 to 4 have types 4 to 7 and carry the mattress serial from the low byte up. For
    // serial 7001 (0x1B59), event 1 carries 0x59 and event 2 carries 0x1B.
    switch (i) {
    case 0:
        return {8, uint8_t(FSettings.mattressType)};
    case 1:
    case 2:
    case 3:
    case 4:
        return {uint8_t(3 + i), uint8_t(serial >> (8 * (i - 1)))};
    default:
        break;
    }
    static const std::pair<uint8_t, uint8_t> cycle[] = {
        {1, 1}, {2, 1}, {3, 2}, {0, 3}, {0, 0}, {1, 2}, {2, 2},  {0, 7}, {0, 0}, {3, 1},
        {1, 3}, {2, 0}, {0, 1}, {0, 0}, {1, 1}, {2, 3}, {0, 11}, {0, 0}, {3, 0}, {1, 0},
    };
    // From event 5 on, the 20-entry table repeats: event 5 takes its first entry, and event 25
    // wraps back to it.
    return cycle[size_t(i - 5) % std::size(cycle)];
}

void TVirtualPump::uploadHistory()
{
    if (!hasClient()) {
        emit note(QStringLiteral("no client: history not sent"));
        return;
    }
    // The stream stops for the upload and is not restarted here.
    FMonitorTimer->stop();
    // Operating hours: in total, since the last service and since the last reset.
    // Every event lies after the reset, so the history tree lists them all.
    const int total = 12345;
    const int sinceReset = 1500; // about nine weeks of use
    // The event count is clamped to 0..65535 so it fits the last 16-bit counter.
    const int events = std::max(0, std::min(FSettings.historyEvents, 0xFFFF));
    const uint16_t counters[10] = {uint16_t(total), 2100, uint16_t(sinceReset), 3, 0, 0, 0, 0, 0, uint16_t(events)};
    // Frames are spaced 20 virtual ms apart through delayed sends, with the counters first and
    // then the events.
    int64_t delay = 0;
    for (int index = 0; index < 10; ++index) {
        sendRaw(KelmorFrames::historyCounter(static_cast<uint8_t>(index), counters[index]), delay);
        delay += 20;
    }
    // Event hours run from first = 12345 - 1500 + 2 = 10847 to first + span = 12344.
    const int first = total - sinceReset + 2;
    const int span = total - 1 - first;
    const uint8_t subKinds[3] = {0, 1, 9};
    for (int i = 0; i < events; ++i) {
        const auto [type, value] = historyEventAt(i);
        // Oldest first, spread over the weeks since the reset.
        const int hour = first + (events > 1 ? int(int64_t(span) * i / (events - 1)) : 0);
        // The event time's low byte shares its byte with the sub-kind's value.
        const uint16_t subValue = static_cast<uint16_t>(((hour & 0xFF) << 8) | (i & 0xFF));
        // The sub-kinds cycle through 0, 1 and 9, and the hour's high byte is passed on its own.
        // Example: with 40 events, event 39 falls at hour 12344 (0x3038), so subValue is 0x3827,
        // the high byte is 0x30, and the sub-kind is 0.
        const uint32_t id = KelmorFrames::eventId(subKinds[i % 3], subValue, static_cast<uint8_t>(hour >> 8));
        sendRaw(KelmorFrames::historyEvent(id, type, value), delay);
        delay += 20;
    }
    emit note(QStringLiteral("history sent"));
}

QString TVirtualPump::status() const
{
    QStringList counts;
    // Each command is listed as two hex digits and its count, for example 90:3 for three 0x90
    // requests.
    for (auto it = FCommandCounts.cbegin(); it != FCommandCounts.cend(); ++it)
        counts.append(QStringLiteral("%1:%2").arg(it.key(), 2, 16, QLatin1Char('0')).arg(it.value()));
    return QStringLiteral("name=%1 client=%2 testmode=%3 pressure=%4 pump=%5 distributor=%6 index=%7 firmware=%8 "
                          "orders=%9")
        .arg(bluetoothName(), hasClient() ? QStringLiteral("yes") : QStringLiteral("no"),
             FTestMode ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(FPhysics.pressure(), 0, 'f', 1)
        .arg(FPhysics.pump() ? QStringLiteral("on") : QStringLiteral("off"),
             FPhysics.distributor() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(FPhysics.distributorIndex())
        .arg(FFirmwareFrames)
        .arg(counts.isEmpty() ? QStringLiteral("-") : counts.join(QLatin1Char(',')));
}

void TVirtualPump::received(const QByteArray& data)
{
    FBuffer.append(data);
    // While the first bytes could still become a name request, nothing is parsed. Once that is
    // decided, the buffer is processed as frames.
    if (FFreshClient && !answerNameRequest())
        return;
    processBuffer();
}

bool TVirtualPump::answerNameRequest()
{
    const QByteArray request(NameRequest);
    // Example: the buffer "AT+N" is a prefix of the request, so the pump waits. "AT+X" is not, so
    // the client stops being fresh and those bytes go on to frame parsing.
    if (FBuffer.size() < request.size() && request.startsWith(FBuffer))
        return false;
    FFreshClient = false;
    if (FBuffer.startsWith(request)) {
        FBuffer.remove(0, request.size());
        sendRaw(QByteArray(NameAnswer) + bluetoothName().toUtf8() + "\r\n");
        emit note(QStringLiteral("name asked"));
    }
    return true;
}

void TVirtualPump::processBuffer()
{
    while (!FBuffer.isEmpty()) {
        const auto* b = reinterpret_cast<const uint8_t*>(FBuffer.constData());
        const qsizetype size = FBuffer.size();
        // A request frame is 0x1B 0x40, a command, a length byte n, n payload bytes and a
        // Crc8::maxim over everything before it, so its size is n + 5. A frame with a bad checksum
        // is removed without an answer.
        if (size >= 2 && b[0] == 0x1B && b[1] == 0x40) {
            if (size < 4)
                return;
            const qsizetype total = b[3] + 5;
            if (size < total)
                return;
            const QByteArray frame = FBuffer.left(total);
            FBuffer.remove(0, total);
            if (Crc8::maxim(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(total - 1)) ==
                uint8_t(frame.at(total - 1)))
                handleRequest(frame);
            continue;
        }
        if (size < 2)
            return;
        // Anything else is a firmware frame: two length bytes (high first), then the data.
        const qsizetype total = b[0] * 256 + b[1] + 2;
        // Example: the length bytes 0x01 0x00 announce 256 data bytes, so the frame is 258 bytes
        // long.
        if (size < total)
            return;
        const QByteArray frame = FBuffer.left(total);
        FBuffer.remove(0, total);
        handleFirmwareFrame(frame);
    }
}

bool TVirtualPump::handleRequest(const QByteArray& frame)
{
    const auto* b = reinterpret_cast<const uint8_t*>(frame.constData());
    const uint8_t command = b[2];
    const int n = b[3];
    // Counted before any fault knob applies, so ignored and unanswered requests are counted too.
    FCommandCounts[command] += 1;
    // A pump being driven by the tool stops its monitoring stream until it restarts.
    FMonitorTimer->stop();
    // Counting by whole frame lets answerOnRetry ignore only the first identical send; a resent
    // copy is answered.
    const int sends = ++FFrameCounts[frame];
    const Faults& faults = FSettings.faults;
    if (faults.noAnswer || (faults.answerOnRetry && sends == 1))
        return false;
    const int64_t t = now();
    FPhysics.advance(t);
    // Payload bytes beyond the length byte's count read as 0.
    auto arg = [&](int i) { return i < n ? int(b[4 + i]) : 0; };
    // The test orders answer as the order table says; the parameter transfers below.
    if (const TOrderSpec* order = OrderTable::findRequest(frame)) {
        switch (order->reply) {
        case TPumpReply::TestModeName:
            if (!FTestMode)
                return false; // the pump answers only once put into test mode by hand
            answer(order->answerHead[2], QByteArray(OrderTable::TestModeName));
            return true;
        case TPumpReply::SoftwareVersion: {
            const int version = softwareVersion();
            // The answer is "MD09" followed by the version's low byte and then its high byte.
            answer(order->answerHead[2], bytes({'M', 'D', '0', '9', version, version >> 8}));
            return true;
        }
        case TPumpReply::Switch:
            // Argument 0x01 selects the pump and 0x02 the distributor; a second byte of 0x01
            // switches on and anything else switches off. Both arguments are echoed back.
            if (arg(0) == 0x01)
                switchPump(arg(1) == 0x01, t);
            else if (arg(0) == 0x02)
                switchDistributor(arg(1) == 0x01, t);
            answer(order->answerHead[2], bytes({arg(0), arg(1)}));
            return true;
        case TPumpReply::Reading:
            return answerReading(order->answerHead[2], arg(0));
        case TPumpReply::MattressParameter:
            break; // a parameter read like any other
        case TPumpReply::Restart:
            // Only the argument 0x88 reboots, and no answer is sent either way.
            if (arg(0) == 0x88)
                reboot();
            return false;
        case TPumpReply::Nothing:
            return false;
        }
    }
    switch (command) {
    case 0x90: {
        // Unknown addresses read as 0. The answer is the address, 0, the value's low byte and then
        // its high byte.
        const int value = FCompressor.value(arg(0));
        answer(0x10, bytes({arg(0), 0, value, value >> 8}));
        return true;
    }
    case 0x91:
        // The written value is little-endian in payload bytes 2 and 3: 0x2C then 0x01 gives 300.
        // No answer is sent when the link was dropped.
        if (!writeParameter(FCompressor, faults.stuckCompressorAddress, arg(0), arg(2) + 256 * arg(3)))
            return false;
        answer(0x11, bytes({arg(0), 0}));
        return true;
    case 0x93: {
        const int value = FMattress.value(arg(0));
        answer(0x13, bytes({arg(0), 0, value, value >> 8}));
        return true;
    }
    case 0x94:
        if (!writeParameter(FMattress, faults.stuckMattressAddress, arg(0), arg(2) + 256 * arg(3)))
            return false;
        answer(0x14, bytes({arg(0), 0}));
        return true;
    default:
        return false;
    }
}

bool TVirtualPump::answerReading(uint8_t answerCommand, int valueId)
{
    const Faults& faults = FSettings.faults;
    int value = 0;
    switch (valueId) {
    case 0x03:
        // The pressure is answered in tenths of a mbar, rounded: 23.46 gives 235.
        value = static_cast<int>(std::lround(pressureReading(now()) * 10.0));
        break;
    case 0x06:
        answer(answerCommand, bytes({0x06, 0, faults.comErrors}));
        return true;
    case 0x0E:
        value = FPhysics.distributorIndex();
        if (faults.slowIndexMs > 0) {
            // slowIndexMs delays only the index answer, on top of slowMs.
            answer(answerCommand, bytes({valueId, value, value >> 8}), faults.slowIndexMs);
            return true;
        }
        break;
    case 0x10:
        value = compressorVersion();
        break;
    case 0x11:
        value = mattressVersion();
        break;
    default:
        break;
    }
    // Any other id, known or not, is answered as the id, the value's low byte and its high byte;
    // an unknown id gets 0.
    answer(answerCommand, bytes({valueId, value, value >> 8}));
    return true;
}

double TVirtualPump::pressureReading(int64_t t)
{
    // A reading belongs to a time, not to a query: the air moves only while the
    // compressor runs or the distributor turns, and a switch ends the reading.
    QList<double>& script = FSettings.faults.pressureReads;
    // Example: with everything still, a scripted 30.0 read at 10000 ms is returned again up to
    // 24999 ms, and at 25000 ms the next script value is taken.
    const int64_t hold = FPhysics.pump() || FPhysics.distributor() ? MovingReadingMs : StillReadingMs;
    if (FScriptedHeld && t - FScriptedSince < hold)
        return FScriptedPressure;
    // A spent script clears the hold, so the physics answer from then on.
    FScriptedHeld = !script.isEmpty();
    if (!FScriptedHeld)
        return FPhysics.pressure();
    FScriptedPressure = script.takeFirst();
    FScriptedSince = t;
    return FScriptedPressure;
}

void TVirtualPump::switchPump(bool on, int64_t t)
{
    // Only a real change ends the held reading; switching to the state already in place keeps it.
    if (on != FPhysics.pump())
        FScriptedHeld = false;
    FPhysics.setPump(on, t);
}

void TVirtualPump::switchDistributor(bool on, int64_t t)
{
    if (on != FPhysics.distributor())
        FScriptedHeld = false;
    FPhysics.setDistributor(on, t);
}

bool TVirtualPump::writeParameter(QMap<int, int>& table, int stuckAddress, int address, int value)
{
    // Counted before the drop check, so the write that drops the link counts too.
    ++FParameterWrites;
    const int dropAt = FSettings.faults.disconnectOnParameterWrite;
    if (dropAt > 0 && FParameterWrites == dropAt) {
        emit note(QStringLiteral("disconnecting in the middle of a parameter write"));
        disconnectClient();
        return false;
    }
    // The stuck address keeps its value, yet the caller still acknowledges the write.
    if (address != stuckAddress)
        table[address] = value;
    return true;
}

void TVirtualPump::handleFirmwareFrame(const QByteArray& frame)
{
    // Counted before any fault applies. Every frame from the configured number on drops the link.
    ++FFirmwareFrames;
    FMonitorTimer->stop();
    const Faults& faults = FSettings.faults;
    if (faults.disconnectAfterFirmwareFrames > 0 && FFirmwareFrames >= faults.disconnectAfterFirmwareFrames) {
        emit note(QStringLiteral("disconnecting in the middle of the firmware transfer"));
        disconnectClient();
        return;
    }
    if (faults.noAnswer)
        return;
    // 0x06 refuses a frame and 0x11 accepts it. Only accepted frames join the image, without their
    // two length bytes.
    if (faults.refuseFirmware || FFirmwareFrames == faults.refuseFirmwareFrame) {
        sendRaw(QByteArray(1, '\x06'), faults.slowMs);
        return;
    }
    FFirmware.append(frame.mid(2));
    sendRaw(QByteArray(1, '\x11'), faults.slowMs);
}

void TVirtualPump::answer(uint8_t command, const QByteArray& payload, int64_t extraDelayMs)
{
    const Faults& faults = FSettings.faults;
    ++FAnswers;
    // The dropped answer still counts, so a dropFrame of 3 loses exactly the third answer.
    if (faults.dropFrame > 0 && FAnswers == faults.dropFrame)
        return;
    // The answer frame is 0x1B 0xC0, the command, the payload length, the payload and then a CRC
    // over all of these.
    QByteArray frame = bytes({0x1B, 0xC0, command, static_cast<int>(payload.size())}) + payload;
    uint8_t crc = Crc8::maxim(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size()));
    // XOR with a nonzero byte always changes the checksum.
    if (faults.wrongChecksum)
        crc ^= 0x5A;
    frame.append(static_cast<char>(crc));
    if (faults.garbage) {
        // Line noise, then the unsolicited frame the pump may put between answers.
        frame.prepend(bytes({0x55, 0x00, 0xFE, 0x7E, 0x1B, 0x33, 0x1B, 0x40, 0x08, 0x01, 0x02, FAnswers}));
    }
    sendRaw(frame, faults.slowMs + extraDelayMs);
}

void TVirtualPump::sendRaw(const QByteArray& data, int64_t delayMs)
{
    // The lambda captures the bytes by value and looks up the client when it runs, so a delayed
    // send goes to whichever client is there then, or nowhere if FSocket has become null and no
    // pseudo-terminal is open.
    auto write = [this, data] {
        if (FSocket)
            FSocket->write(data);
        else if (FPty)
            FPty->write(data);
    };
    if (delayMs <= 0) {
        write();
        return;
    }
    // The delay is in virtual ms, turned into a real interval by TClock.
    QTimer::singleShot(TClock::realInterval(delayMs), this, write);
}

int TVirtualPump::softwareVersion() const
{
    // 62 and 100 are versions the conformity test refuses.
    return FSettings.faults.badSoftware ? 62 : TestLimits::newestSoftVersion().toInt();
}

int TVirtualPump::compressorVersion() const
{
    return FSettings.faults.badCompressorParams ? 100 : TestLimits::newestCompParamVersion().toInt();
}

int TVirtualPump::mattressVersion() const
{
    // Version 1 is the value conformMattressVersion treats as never accepted.
    return FSettings.faults.badMattressParams ? 1 : conformMattressVersion(FSettings.mattressType);
}
