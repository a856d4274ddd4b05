#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// One way of carrying the pump's serial stream (Bluetooth RFCOMM, serial port,
// TCP, a capture file). A transport lives on the thread of its TPumpLink and
// is only used from there.
class TLinkTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts opening. Ends with opened() or failed(); either may be emitted
    // from inside open() itself.
    virtual void open() = 0;
    // Closes; emits closed() when an open transport goes down.
    virtual void close() = 0;
    // Writes the bytes whole; false when they cannot be handed to the system.
    virtual bool writeBytes(const QByteArray& bytes) = 0;

signals:
    void opened();
    void failed(const QString& message);
    void dataReceived(const QByteArray& bytes);
    void closed();
};
