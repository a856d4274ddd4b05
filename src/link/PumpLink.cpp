/*
 * Turns a device address text into a transport and passes that transport's events on as the link's
 * own signals. connectTo parses the text with TLinkAddress::parse, builds the matching transport
 * and hands it to connectWith. connectWith drops the previous transport, attaches the new one and
 * starts opening it from the event loop. Every handler attached to a transport first checks that
 * it is still FTransport, so late events of a dropped transport are ignored. FState is atomic
 * because write() reads it from any thread.
 */
#include "PumpLink.h"

#include "Clock.h"
#include "Transports.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

// Tries the forms in a fixed order: Bluetooth first, then the "serial:", "tcp:" and "replay:"
// prefixes. For example, "serial:COM5@115200" gives Serial with target "COM5" and baudRate 115200,
// while "serial:COM5" keeps the default 9600.
TLinkAddress TLinkAddress::parse(const QString& text)
{
    TLinkAddress address;
    const QString trimmed = text.trimmed();
    // Six colon-separated hex pairs, each parenthesis optional on its own. The capture is
    // uppercased, so "aa:bb:..." and "AA:BB:..." give the same target.
    static const QRegularExpression bluetooth(QStringLiteral("^\\(?([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5})\\)?$"));
    if (const auto match = bluetooth.match(trimmed); match.hasMatch()) {
        address.kind = Kind::Bluetooth;
        address.target = match.captured(1).toUpper();
        return address;
    }
    if (trimmed.startsWith(QLatin1String("serial:"), Qt::CaseInsensitive)) {
        QString port = trimmed.mid(7);
        // The baud rate follows the last '@'. An '@' at the very start of the port is not split
        // off.
        const qsizetype at = port.lastIndexOf(QLatin1Char('@'));
        if (at > 0) {
            bool ok = false;
            const int baud = port.mid(at + 1).toInt(&ok);
            if (!ok || baud <= 0) {
                address.error = QStringLiteral("bad baud rate in \"%1\"").arg(trimmed);
                return address;
            }
            address.baudRate = baud;
            port.truncate(at);
        }
        if (port.isEmpty()) {
            address.error = QStringLiteral("serial address without a port name");
            return address;
        }
        address.kind = Kind::Serial;
        address.target = port;
        return address;
    }
    if (trimmed.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        const QString rest = trimmed.mid(4);
        // The port follows the last ':', so a bracketed IPv6 host keeps its colons:
        // "tcp:[::1]:5000" gives target "::1" (brackets removed below) and port 5000. No colon, or
        // a colon at the start, leaves ok false and the text is refused.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon > 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535) {
            address.error = QStringLiteral("TCP address must be tcp:HOST:PORT, not \"%1\"").arg(trimmed);
            return address;
        }
        address.kind = Kind::Tcp;
        address.target = rest.left(colon);
        if (address.target.startsWith(QLatin1Char('[')) && address.target.endsWith(QLatin1Char(']')))
            address.target = address.target.mid(1, address.target.size() - 2);
        address.port = static_cast<quint16>(port);
        return address;
    }
    // "replay:" with nothing after it is not an address and falls through to the error.
    if (trimmed.startsWith(QLatin1String("replay:"), Qt::CaseInsensitive) && trimmed.size() > 7) {
        address.kind = Kind::Replay;
        address.target = trimmed.mid(7);
        return address;
    }
    // The error quotes the text as given, untrimmed.
    address.error = QStringLiteral("\"%1\" is no device address (expected (XX:XX:XX:XX:XX:XX), serial:PORT, "
                                   "tcp:HOST:PORT or replay:FILE)")
                        .arg(text);
    return address;
}

TPumpLink::TPumpLink(QObject* parent) : QObject(parent) {}

TPumpLink::~TPumpLink()
{
    // Disconnecting first keeps any closed() emitted by close() away from the handlers of this
    // half-destroyed link.
    if (FTransport) {
        FTransport->disconnect(this);
        FTransport->close();
    }
}

bool TPumpLink::connectTo(const QString& text)
{
    // An address that cannot be parsed returns before any transport exists, so the current
    // connection survives a refused address.
    const TLinkAddress address = TLinkAddress::parse(text);
    TLinkTransport* transport = nullptr;
    switch (address.kind) {
    case TLinkAddress::Kind::Bluetooth:
        transport = new TBluetoothLink(address.target, BluetoothChannel, ConnectTimeoutMs);
        break;
    case TLinkAddress::Kind::Serial:
        transport = new TSerialLink(address.target, address.baudRate);
        break;
    case TLinkAddress::Kind::Tcp:
        transport = new TTcpLink(address.target, address.port, ConnectTimeoutMs);
        break;
    case TLinkAddress::Kind::Replay:
        transport = new TReplayLink(address.target);
        break;
    case TLinkAddress::Kind::Invalid:
        FError = address.error;
        return false;
    }
    connectWith(transport);
    return true;
}

void TPumpLink::connectWith(TLinkTransport* transport)
{
    // Dropping first lets an open link emit disconnected() before the new transport reports
    // anything.
    dropTransport();
    FError.clear();
    attach(transport);
    // Connecting is set before opening is queued, so a waitForConnected() right after this call
    // waits instead of returning false.
    FState.store(State::Connecting);
    // Opening starts from the event loop, so connected()/errorOccurred() always
    // come after connectTo() returned, even when a transport fails synchronously.
    QTimer::singleShot(0, transport, &TLinkTransport::open);
}

void TPumpLink::attach(TLinkTransport* transport)
{
    // As a child the transport is deleted with the link, unless dropTransport's deleteLater
    // deletes it first.
    transport->setParent(this);
    FTransport = transport;
    connect(transport, &TLinkTransport::opened, this, [this, transport] {
        if (transport != FTransport)
            return;
        FState.store(State::Connected);
        emit connected();
    });
    connect(transport, &TLinkTransport::failed, this, [this, transport](const QString& message) {
        if (transport != FTransport)
            return;
        FState.store(State::Disconnected);
        FError = message;
        emit errorOccurred(message);
    });
    connect(transport, &TLinkTransport::dataReceived, this, [this, transport](const QByteArray& bytes) {
        if (transport == FTransport && !bytes.isEmpty())
            emit dataReceived(bytes);
    });
    connect(transport, &TLinkTransport::closed, this, [this, transport] {
        if (transport != FTransport)
            return;
        // exchange reads and sets in one step. disconnected() is therefore emitted once per open
        // connection, and not at all when closed() ends a connection that never opened.
        const bool wasConnected = FState.exchange(State::Disconnected) == State::Connected;
        if (wasConnected)
            emit disconnected();
    });
}

void TPumpLink::dropTransport()
{
    if (!FTransport)
        return;
    TLinkTransport* old = FTransport;
    old->close(); // emits closed() while still current: disconnected() for an open link
    // Cuts off anything the old transport emits after its close.
    old->disconnect(this);
    // A handler of disconnected() may have connected again already: keep that link.
    if (FTransport == old) {
        FTransport = nullptr;
        FState.store(State::Disconnected);
    }
    // deleteLater because dropTransport can run from a handler of one of old's own signals, for
    // example connectTo called from errorOccurred, while that emission is still on the stack.
    old->deleteLater();
}

void TPumpLink::disconnectFromPump()
{
    dropTransport();
}

int TPumpLink::write(const QByteArray& bytes)
{
    if (state() != State::Connected)
        return WriteNotConnected;
    // On the link's thread the caller gets the real outcome. From another thread WriteOk only
    // means the frame was queued; writeNow's later result is not reported to the caller.
    if (QThread::currentThread() == thread())
        return writeNow(bytes);
    QMetaObject::invokeMethod(
        this, [this, bytes] { writeNow(bytes); }, Qt::QueuedConnection);
    return WriteOk;
}

void TPumpLink::flushPendingWrites()
{
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

int TPumpLink::writeNow(const QByteArray& bytes)
{
    // Checked again because the link may have gone down between queueing and delivery.
    if (!FTransport || state() != State::Connected)
        return WriteNotConnected;
    return FTransport->writeBytes(bytes) ? WriteOk : WriteFailed;
}

QString TPumpLink::errorString() const
{
    return FError;
}

bool TPumpLink::waitForConnected(int64_t virtualMs)
{
    if (state() == State::Connected)
        return true;
    // Disconnected means no attempt is running or the last one already failed, so there is nothing
    // to wait for.
    if (state() == State::Disconnected)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TPumpLink::connected, &loop, &QEventLoop::quit);
    connect(this, &TPumpLink::errorOccurred, &loop, &QEventLoop::quit);
    // The limit is virtual time, turned into real milliseconds by TClock::realInterval. A failure
    // quits the loop with state Disconnected and FError already set by the failed handler.
    timer.start(TClock::realInterval(virtualMs));
    loop.exec();
    if (state() == State::Connecting) {
        FError = tr("Connection timed out");
        dropTransport();
    }
    return state() == State::Connected;
}
