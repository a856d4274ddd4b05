#include "Transports.h"

#include "Clock.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QFile>
#include <QSerialPort>
#include <QTcpSocket>

// ---------------------------------------------------------------- Bluetooth

TBluetoothLink::TBluetoothLink(const QString& address, quint16 channel, int64_t connectTimeoutMs, QObject* parent)
    : TLinkTransport(parent), FAddress(address), FChannel(channel), FTimeoutMs(connectTimeoutMs)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { fail(tr("Bluetooth connection timed out")); });
}

void TBluetoothLink::open()
{
    const QBluetoothAddress address(FAddress);
    if (address.isNull()) {
        emit failed(tr("Invalid Bluetooth address %1").arg(FAddress));
        return;
    }
    FSocket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    // The pump's module requires an authenticated link; encryption stays off.
    FSocket->setPreferredSecurityFlags(QBluetooth::Security::Authentication);
    // Signals first: without a stack the socket reports its error from inside connectToService.
    connect(FSocket, &QBluetoothSocket::connected, this, [this] {
        FTimer.stop();
        FOpen = true;
        emit opened();
    });
    connect(FSocket, &QBluetoothSocket::errorOccurred, this, [this](QBluetoothSocket::SocketError) {
        if (FOpen)
            return; // a drop of an open link arrives as disconnected()
        fail(tr("Bluetooth: %1").arg(FSocket ? FSocket->errorString() : QString()));
    });
    connect(FSocket, &QBluetoothSocket::disconnected, this, [this] {
        if (FOpen) {
            FOpen = false;
            emit closed();
        }
    });
    connect(FSocket, &QBluetoothSocket::readyRead, this, [this] {
        const QByteArray bytes = FSocket->readAll();
        if (!bytes.isEmpty())
            emit dataReceived(bytes);
    });
    FTimer.start(TClock::realInterval(FTimeoutMs));
    FSocket->connectToService(address, FChannel);
}

void TBluetoothLink::fail(const QString& message)
{
    FTimer.stop();
    if (FSocket) {
        QBluetoothSocket* socket = FSocket;
        FSocket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    emit failed(message);
}

void TBluetoothLink::close()
{
    FTimer.stop();
    if (FSocket)
        FSocket->disconnectFromService();
}

bool TBluetoothLink::writeBytes(const QByteArray& bytes)
{
    return FSocket && FOpen && FSocket->write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- serial

TSerialLink::TSerialLink(const QString& portName, qint32 baudRate, QObject* parent)
    : TLinkTransport(parent), FPort(new QSerialPort(this))
{
    FPort->setPortName(portName);
    FPort->setBaudRate(baudRate);
    connect(FPort, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = FPort->readAll();
        if (!bytes.isEmpty())
            emit dataReceived(bytes);
    });
    connect(FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (FOpen && (error == QSerialPort::ResourceError || error == QSerialPort::PermissionError)) {
            FOpen = false;
            FPort->close();
            emit closed();
        }
    });
}

void TSerialLink::open()
{
    if (!FPort->open(QIODevice::ReadWrite)) {
        emit failed(tr("Serial port %1: %2").arg(FPort->portName(), FPort->errorString()));
        return;
    }
    FOpen = true;
    emit opened();
}

void TSerialLink::close()
{
    if (FOpen) {
        FOpen = false;
        FPort->close();
        emit closed();
    }
}

bool TSerialLink::writeBytes(const QByteArray& bytes)
{
    return FOpen && FPort->write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- TCP

TTcpLink::TTcpLink(const QString& host, quint16 port, int64_t connectTimeoutMs, QObject* parent)
    : TLinkTransport(parent), FHost(host), FPort(port), FTimeoutMs(connectTimeoutMs), FSocket(new QTcpSocket(this))
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FSocket->abort();
        emit failed(tr("Connection to %1:%2 timed out").arg(FHost).arg(FPort));
    });
    connect(FSocket, &QTcpSocket::connected, this, [this] {
        FTimer.stop();
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FOpen = true;
        emit opened();
    });
    connect(FSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (FOpen)
            return;
        FTimer.stop();
        emit failed(tr("TCP %1:%2: %3").arg(FHost).arg(FPort).arg(FSocket->errorString()));
    });
    connect(FSocket, &QTcpSocket::disconnected, this, [this] {
        if (FOpen) {
            FOpen = false;
            emit closed();
        }
    });
    connect(FSocket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = FSocket->readAll();
        if (!bytes.isEmpty())
            emit dataReceived(bytes);
    });
}

void TTcpLink::open()
{
    FTimer.start(TClock::realInterval(FTimeoutMs));
    FSocket->connectToHost(FHost, FPort);
}

void TTcpLink::close()
{
    FTimer.stop();
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
}

bool TTcpLink::writeBytes(const QByteArray& bytes)
{
    return FOpen && FSocket->write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- replay

bool TReplayLink::parseCapture(const QByteArray& text, QList<Block>& blocks, QString& error)
{
    blocks.clear();
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        Block block;
        QList<QByteArray> words = line.simplified().split(' ');
        if (words.first().startsWith('+')) {
            bool ok = false;
            block.delayMs = words.first().mid(1).toLongLong(&ok);
            if (!ok || block.delayMs < 0) {
                error = QStringLiteral("line %1: bad delay").arg(lineNumber);
                return false;
            }
            words.removeFirst();
        }
        for (const QByteArray& word : words) {
            bool ok = false;
            const uint value = word.toUInt(&ok, 16);
            if (!ok || word.size() != 2 || value > 0xFF) {
                error = QStringLiteral("line %1: \"%2\" is not a byte").arg(lineNumber).arg(QString::fromLatin1(word));
                return false;
            }
            block.bytes.append(static_cast<char>(value));
        }
        blocks.append(block);
    }
    return true;
}

TReplayLink::TReplayLink(const QString& fileName, QObject* parent) : TLinkTransport(parent), FFileName(fileName)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TReplayLink::playNext);
}

void TReplayLink::open()
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        emit failed(tr("Cannot read capture %1: %2").arg(FFileName, file.errorString()));
        return;
    }
    QString error;
    if (!parseCapture(file.readAll(), FBlocks, error)) {
        emit failed(tr("Capture %1: %2").arg(FFileName, error));
        return;
    }
    FOpen = true;
    FNext = 0;
    emit opened();
    FTimer.start(FBlocks.isEmpty() ? 0 : TClock::realInterval(FBlocks.first().delayMs));
}

void TReplayLink::playNext()
{
    if (!FOpen)
        return;
    if (FNext >= FBlocks.size()) {
        FOpen = false;
        emit closed();
        return;
    }
    const QByteArray bytes = FBlocks.at(FNext++).bytes;
    if (!bytes.isEmpty())
        emit dataReceived(bytes);
    if (!FOpen)
        return;
    FTimer.start(FNext < FBlocks.size() ? TClock::realInterval(FBlocks.at(FNext).delayMs) : 0);
}

void TReplayLink::close()
{
    FTimer.stop();
    if (FOpen) {
        FOpen = false;
        emit closed();
    }
}

bool TReplayLink::writeBytes(const QByteArray&)
{
    return FOpen;
}
