/*
 * Opens byte streams to the pump over Bluetooth RFCOMM or a serial port and reports their life
 * through the TStreamEvents callbacks opened, received, closed and failed. Both stream types keep
 * FOpen true from opened until closed, and write succeeds only while it is true and the whole
 * buffer was taken. The Bluetooth stream builds a fresh socket on each open and releases any
 * earlier one without an event; it reports failed only for errors before the link is up, while a
 * drop of an open link reaches closed through disconnected. The serial stream owns one port for
 * its whole life and turns a resource or permission error on an open port into closed.
 */
#include "Streams.h"

#include "Addresses.h"

#include <QBluetoothSocket>
#include <QCoreApplication>
#include <QPointer>
#include <QSerialPort>

namespace {

// Bluetooth RFCOMM client. Without a Bluetooth stack the socket reports its
// error at once and open() ends in `failed`; nothing hangs.
class TBluetoothStream : public Hardware::TStream
{
public:
    TBluetoothStream(const QString& address, quint16 channel, Hardware::TStreamEvents events)
        : FAddress(address), FChannel(channel), FEvents(std::move(events))
    {
    }
    // drop() strips the socket's connections first, so no lambda capturing this can run after the
    // stream is gone.
    ~TBluetoothStream() override { drop(); }

    void open() override
    {
        const QBluetoothAddress address = Addresses::Value(FAddress);
        if (address.isNull()) {
            fail(QCoreApplication::translate("TBluetoothLink", "Invalid Bluetooth address %1").arg(FAddress));
            return;
        }
        // A second open releases the earlier socket silently: its link gets no closed event.
        drop();
        FSocket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
        // The pump's module requires an authenticated link; encryption stays off.
        FSocket->setPreferredSecurityFlags(QBluetooth::Security::Authentication);
        // Signals first: without a stack the socket reports its error from inside connectToService.
        QObject::connect(FSocket, &QBluetoothSocket::connected, FSocket, [this] {
            FOpen = true;
            if (FEvents.opened)
                FEvents.opened();
        });
        QObject::connect(FSocket, &QBluetoothSocket::errorOccurred, FSocket, [this](QBluetoothSocket::SocketError) {
            if (FOpen)
                return; // a drop of an open link arrives as disconnected()
            // The reason is read before drop(), which clears FSocket.
            const QString reason = FSocket ? FSocket->errorString() : QString();
            // By the time failed runs the socket is already released, so the handler sees a closed
            // stream on which write returns false.
            drop();
            fail(QCoreApplication::translate("TBluetoothLink", "Bluetooth: %1").arg(reason));
        });
        QObject::connect(FSocket, &QBluetoothSocket::disconnected, FSocket, [this] {
            if (FOpen) {
                FOpen = false;
                if (FEvents.closed)
                    FEvents.closed();
            }
        });
        QObject::connect(FSocket, &QBluetoothSocket::readyRead, FSocket, [this] {
            const QByteArray bytes = FSocket->readAll();
            if (!bytes.isEmpty() && FEvents.received)
                FEvents.received(bytes);
        });
        // Without a stack, errorOccurred can fire inside this call, so drop() and fail() may
        // already have run when it returns.
        FSocket->connectToService(address, FChannel);
    }

    void close() override
    {
        // Only asks for the disconnect; closed arrives later through disconnected, and only if the
        // link had opened.
        if (FSocket)
            FSocket->disconnectFromService();
    }

    // A partial write (fewer bytes than given) or a -1 from the socket counts as failure; nothing
    // is retried.
    bool write(const QByteArray& bytes) override { return FSocket && FOpen && FSocket->write(bytes) == bytes.size(); }

private:
    // Lets the socket go without a word more from it; it may be the one
    // emitting, so it goes later.
    void drop()
    {
        FOpen = false;
        if (!FSocket)
            return;
        QBluetoothSocket* socket = FSocket;
        FSocket = nullptr;
        // Removing every connection before abort() keeps abort's own signals from reaching this
        // stream.
        socket->disconnect();
        socket->abort();
        // deleteLater, because drop() can run inside one of this socket's own signal handlers.
        socket->deleteLater();
    }
    void fail(const QString& message)
    {
        if (FEvents.failed)
            FEvents.failed(message);
    }

    QString FAddress;
    quint16 FChannel;
    Hardware::TStreamEvents FEvents;
    QBluetoothSocket* FSocket = nullptr;
    bool FOpen = false;
};

// A serial port: a COM port, an rfcomm tty or a pseudo-terminal.
class TSerialStream : public Hardware::TStream
{
public:
    TSerialStream(const QString& portName, qint32 baudRate, Hardware::TStreamEvents events) : FEvents(std::move(events))
    {
        FPort.setPortName(portName);
        FPort.setBaudRate(baudRate);
        QObject::connect(&FPort, &QSerialPort::readyRead, &FPort, [this] {
            const QByteArray bytes = FPort.readAll();
            if (!bytes.isEmpty() && FEvents.received)
                FEvents.received(bytes);
        });
        QObject::connect(&FPort, &QSerialPort::errorOccurred, &FPort, [this](QSerialPort::SerialPortError error) {
            // Other error codes leave the port as it is; a resource or permission error on an open
            // port closes it and reports closed once.
            if (FOpen && (error == QSerialPort::ResourceError || error == QSerialPort::PermissionError)) {
                FOpen = false;
                FPort.close();
                if (FEvents.closed)
                    FEvents.closed();
            }
        });
    }
    // Disconnecting first stops the port's signals during its own destruction from reaching
    // lambdas on a half-destroyed stream.
    ~TSerialStream() override { FPort.disconnect(); }

    void open() override
    {
        // On failure FOpen stays false, and failed carries both the port name and the port's error
        // text.
        if (!FPort.open(QIODevice::ReadWrite)) {
            if (FEvents.failed)
                FEvents.failed(QCoreApplication::translate("TSerialLink", "Serial port %1: %2")
                                   .arg(FPort.portName(), FPort.errorString()));
            return;
        }
        FOpen = true;
        if (FEvents.opened)
            FEvents.opened();
    }

    void close() override
    {
        // The FOpen guard makes close idempotent: closed is sent at most once per open.
        if (FOpen) {
            FOpen = false;
            FPort.close();
            if (FEvents.closed)
                FEvents.closed();
        }
    }

    bool write(const QByteArray& bytes) override { return FOpen && FPort.write(bytes) == bytes.size(); }

private:
    Hardware::TStreamEvents FEvents;
    QSerialPort FPort;
    bool FOpen = false;
};

} // namespace

std::unique_ptr<Hardware::TStream> CreateBluetoothStream(const QString& address, quint16 channel,
                                                         Hardware::TStreamEvents events)
{
    return std::make_unique<TBluetoothStream>(address, channel, std::move(events));
}

std::unique_ptr<Hardware::TStream> CreateSerialStream(const QString& portName, qint32 baudRate,
                                                      Hardware::TStreamEvents events)
{
    return std::make_unique<TSerialStream>(portName, baudRate, std::move(events));
}
