/*
 * Implements the four transports. Bluetooth and serial links get a stream from the hardware module
 * and TCP gets one from the network module. Each stream's events are passed on as the transport's
 * signals, with FOpen gating writes until the stream reports opened. The Bluetooth and TCP links
 * also run a timer that destroys the stream and reports failed() when opening takes too long. The
 * replay link reads a capture file as it plays: open() sniffs its form, then a single-shot timer
 * calls playNext, which hands on one block and re-arms the timer until the end closes the link or
 * a malformed line fails it.
 */
#include "Transports.h"

#include "BoundedInput.h"
#include "Clock.h"
#include "NetworkModule.h"

#include <QFile>

#include <utility>

// ---------------------------------------------------------------- module streams

namespace {

// The events of a module stream, handed on as the transport's signals; `opened`
// also stops the transport's connection timer when it has one.
Hardware::TStreamEvents streamEvents(TLinkTransport* transport, QTimer* timer, bool& open)
{
    // `open` is captured by reference, so it must outlive the stream; each transport passes its
    // own FOpen member.
    Hardware::TStreamEvents events;
    // Stopping the timer first keeps a time-out from firing after a success.
    events.opened = [transport, timer, &open] {
        if (timer)
            timer->stop();
        open = true;
        emit transport->opened();
    };
    events.failed = [transport, timer](const QString& message) {
        if (timer)
            timer->stop();
        emit transport->failed(message);
    };
    events.received = [transport](const QByteArray& bytes) { emit transport->dataReceived(bytes); };
    // Clearing the flag makes writeBytes refuse from then on.
    events.closed = [transport, &open] {
        open = false;
        emit transport->closed();
    };
    return events;
}

// The module that carries Bluetooth and serial links, loaded on the first
// connection; null with `error` set when it cannot be loaded.
Hardware::TModule* streamModule(QString& error)
{
    QString reason;
    // `error` is written only when the module cannot be loaded.
    Hardware::TModule* module = Hardware::Module(&reason);
    if (!module)
        error = reason;
    return module;
}

} // namespace

// ---------------------------------------------------------------- Bluetooth

TBluetoothLink::TBluetoothLink(const QString& address, quint16 channel, int64_t connectTimeoutMs, QObject* parent)
    : TLinkTransport(parent), FAddress(address), FChannel(channel), FTimeoutMs(connectTimeoutMs)
{
    FTimer.setSingleShot(true);
    // The stream is destroyed rather than closed to end the attempt, and the transport reports
    // only failed().
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FStream.reset();
        emit failed(tr("Bluetooth connection timed out"));
    });
}

TBluetoothLink::~TBluetoothLink() = default;

void TBluetoothLink::open()
{
    QString error;
    Hardware::TModule* module = streamModule(error);
    if (!module) {
        emit failed(tr("Bluetooth: %1").arg(error));
        return;
    }
    // Writes are refused until this stream reports opened.
    FOpen = false;
    FStream = module->bluetoothStream(FAddress, FChannel, streamEvents(this, &FTimer, FOpen));
    // The timer starts before FStream->open() because the stream may report opened or failed at
    // once, and those handlers stop the timer. Started afterwards, the timer would keep running
    // after an immediate success.
    FTimer.start(TClock::realInterval(FTimeoutMs));
    FStream->open();
}

void TBluetoothLink::close()
{
    FTimer.stop();
    if (FStream)
        FStream->close();
}

bool TBluetoothLink::writeBytes(const QByteArray& bytes)
{
    // A write needs a stream that has reported opened and has not closed since.
    return FStream && FOpen && FStream->write(bytes);
}

// ---------------------------------------------------------------- serial

TSerialLink::TSerialLink(const QString& portName, qint32 baudRate, QObject* parent)
    : TLinkTransport(parent), FPortName(portName), FBaudRate(baudRate)
{
}

TSerialLink::~TSerialLink() = default;

void TSerialLink::open()
{
    QString error;
    Hardware::TModule* module = streamModule(error);
    if (!module) {
        emit failed(tr("Serial port %1: %2").arg(FPortName, error));
        return;
    }
    FOpen = false;
    // No timer is passed here, so the serial link has no connection timer of its own and relies on
    // the stream's own opened or failed.
    FStream = module->serialStream(FPortName, FBaudRate, streamEvents(this, nullptr, FOpen));
    FStream->open();
}

void TSerialLink::close()
{
    if (FStream)
        FStream->close();
}

bool TSerialLink::writeBytes(const QByteArray& bytes)
{
    return FStream && FOpen && FStream->write(bytes);
}

// ---------------------------------------------------------------- TCP

TTcpLink::TTcpLink(const QString& host, quint16 port, int64_t connectTimeoutMs, QObject* parent)
    : TLinkTransport(parent), FHost(host), FPort(port), FTimeoutMs(connectTimeoutMs)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FStream.reset();
        emit failed(tr("Connection to %1:%2 timed out").arg(FHost).arg(FPort));
    });
}

TTcpLink::~TTcpLink() = default;

void TTcpLink::open()
{
    QString error;
    Net::TModule* network = Net::Module(&error);
    if (!network) {
        emit failed(tr("TCP %1:%2: %3").arg(FHost).arg(FPort).arg(error));
        return;
    }
    FOpen = false;
    // The events are built here rather than with streamEvents so that failures name the host and
    // port.
    Hardware::TStreamEvents events;
    events.opened = [this] {
        FTimer.stop();
        FOpen = true;
        emit opened();
    };
    events.failed = [this](const QString& reason) {
        FTimer.stop();
        emit failed(tr("TCP %1:%2: %3").arg(FHost).arg(FPort).arg(reason));
    };
    events.received = [this](const QByteArray& bytes) { emit dataReceived(bytes); };
    events.closed = [this] {
        FOpen = false;
        emit closed();
    };
    FStream = network->tcpStream(FHost, FPort, std::move(events));
    // Same order as the Bluetooth link: timer first, then open.
    FTimer.start(TClock::realInterval(FTimeoutMs));
    FStream->open();
}

void TTcpLink::close()
{
    FTimer.stop();
    if (FStream)
        FStream->close();
}

bool TTcpLink::writeBytes(const QByteArray& bytes)
{
    return FStream && FOpen && FStream->write(bytes);
}

// ---------------------------------------------------------------- replay

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

TReplayLink::Form TReplayLink::sniff(const QByteArray& head)
{
    // Any control byte other than LF, CR and tab, or any byte of 0x7F and above, makes the head
    // raw.
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u >= 0x7F)
            return Form::Raw;
    }
    // Only the first non-blank line decides. "#..." or "+..." gives text, and two hex digits alone
    // or followed by a space or tab give text. For example, "0A 1B" is text, while "0A1B" and
    // "HELLO" are raw.
    for (const QByteArray& raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('#') || line.startsWith('+'))
            return Form::Text;
        return line.size() >= 2 && isHexDigit(line.at(0)) && isHexDigit(line.at(1)) &&
                       (line.size() == 2 || line.at(2) == ' ' || line.at(2) == '\t')
                   ? Form::Text
                   : Form::Raw;
    }
    // Blank: nothing to play either way.
    return Form::Text;
}

bool TReplayLink::parseLine(const QByteArray& rawLine, int lineNumber, Block& block, bool& skip, QString& error)
{
    // The block is reset, so a skipped line leaves an empty block.
    block = Block();
    const QByteArray line = rawLine.trimmed();
    skip = line.isEmpty() || line.startsWith('#');
    if (skip)
        return true;
    // simplified() turns runs of whitespace into single spaces: "+20   0A\t1B" gives the words
    // "+20", "0A" and "1B". The trimmed line is not empty here, so words has a first element.
    QList<QByteArray> words = line.simplified().split(' ');
    if (words.first().startsWith('+')) {
        bool ok = false;
        block.delayMs = words.first().mid(1).toLongLong(&ok);
        // The pause must lie between 0 and 24 hours (86,400,000 ms). "+-5" and "+abc" are refused.
        if (!ok || block.delayMs < 0 || block.delayMs > 24LL * 3600 * 1000) {
            error = QStringLiteral("line %1: bad pause \"%2\"")
                        .arg(lineNumber)
                        .arg(BoundedInput::Excerpt(words.first(), 16));
            return false;
        }
        // A line holding only "+500" gives a block with a pause and no bytes.
        words.removeFirst();
    }
    block.bytes.reserve(words.size());
    for (const QByteArray& word : words) {
        // Each word must be exactly two hex digits, so "A" and "0AB" are refused.
        if (word.size() != 2 || !isHexDigit(word.at(0)) || !isHexDigit(word.at(1))) {
            error =
                QStringLiteral("line %1: \"%2\" is not a byte").arg(lineNumber).arg(BoundedInput::Excerpt(word, 16));
            return false;
        }
        // toUInt in base 16 cannot fail after that check and gives 0 to 255.
        block.bytes.append(static_cast<char>(word.toUInt(nullptr, 16)));
    }
    return true;
}

bool TReplayLink::parseCapture(const QByteArray& text, QList<Block>& blocks, QString& error)
{
    blocks.clear();
    int lineNumber = 0;
    // Lines are numbered from 1. A CR before the LF is removed by trimmed() in parseLine. Parsing
    // stops at the first bad line, leaving the blocks of the lines before it.
    for (const QByteArray& rawLine : text.split('\n')) {
        Block block;
        bool skip = false;
        if (!parseLine(rawLine, ++lineNumber, block, skip, error))
            return false;
        if (!skip)
            blocks.append(block);
    }
    return true;
}

TReplayLink::TReplayLink(const QString& fileName, QObject* parent)
    : TLinkTransport(parent), FFileName(fileName), FFile(fileName)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TReplayLink::playNext);
}

void TReplayLink::open()
{
    if (!FFile.open(QIODevice::ReadOnly)) {
        emit failed(tr("Cannot read capture %1: %2").arg(FFileName, FFile.errorString()));
        return;
    }
    // peek does not move the read position, so raw playback still starts at byte 0.
    FForm = sniff(FFile.peek(4096));
    FLine = 0;
    // The text form plays as it is read, a line at a time: a capture of any
    // size starts at once, and a malformed line ends the replay where it stands.
    QString error;
    // Only the text form reads a block now, so a malformed first line fails open() instead of
    // opening.
    const bool more = FForm == Form::Text && readBlock(FPending, error);
    if (!error.isEmpty()) {
        FFile.close();
        emit failed(tr("Capture %1: %2").arg(FFileName, error));
        return;
    }
    FOpen = true;
    emit opened();
    // The first text block waits its own pause. The raw form, or a text capture with no block,
    // schedules playNext at once with an empty FPending: raw starts playing, and an empty text
    // capture closes on that first tick.
    if (more) {
        FTimer.start(TClock::realInterval(FPending.delayMs));
    } else {
        FPending = Block();
        FTimer.start(0);
    }
}

bool TReplayLink::readBlock(Block& block, QString& error)
{
    while (!FFile.atEnd()) {
        // The read is capped just above MaxLineLength, so an overlong line is caught without
        // reading it whole. The size checked includes the line end.
        const QByteArray line = FFile.readLine(MaxLineLength + 2);
        ++FLine;
        if (line.size() > MaxLineLength) {
            error = QStringLiteral("line %1 is longer than %2 bytes").arg(FLine).arg(MaxLineLength);
            return false;
        }
        bool skip = false;
        if (!parseLine(line, FLine, block, skip, error))
            return false;
        if (!skip)
            return true;
    }
    // At the end of the file with no read error, `error` stays empty, which callers take as the
    // normal end.
    if (FFile.error() != QFileDevice::NoError)
        error = FFile.errorString();
    return false;
}

void TReplayLink::playNext()
{
    // A tick that arrives after close() does nothing.
    if (!FOpen)
        return;
    if (FForm == Form::Raw) {
        // The raw form hands on up to RawChunk bytes per tick with no pause. An empty read is the
        // end and closes the link.
        const QByteArray bytes = FFile.read(RawChunk);
        if (bytes.isEmpty()) {
            close();
            return;
        }
        emit dataReceived(bytes);
        // FOpen is checked again because a handler of dataReceived may have closed the link.
        if (FOpen)
            FTimer.start(0);
        return;
    }
    // exchange plays the pending block and leaves FPending empty for the next read.
    const QByteArray bytes = std::exchange(FPending, Block()).bytes;
    if (!bytes.isEmpty())
        emit dataReceived(bytes);
    if (!FOpen)
        return;
    QString error;
    if (!readBlock(FPending, error)) {
        if (error.isEmpty()) {
            close();
            return;
        }
        // The link ends with the reason; what played so far stays played.
        FTimer.stop();
        FFile.close();
        FOpen = false;
        emit failed(tr("Capture %1: %2").arg(FFileName, error));
        return;
    }
    // Each block waits its own pause, measured from when the previous block played.
    FTimer.start(TClock::realInterval(FPending.delayMs));
}

void TReplayLink::close()
{
    FTimer.stop();
    FFile.close();
    // closed() is emitted only when the link was open, so a replay that ended in failed() emits no
    // closed().
    if (FOpen) {
        FOpen = false;
        emit closed();
    }
}

bool TReplayLink::writeBytes(const QByteArray&)
{
    // Writes are accepted and dropped while playing.
    return FOpen;
}
