#pragma once

// What drives the machine's own services — Bluetooth radios and sockets, serial
// ports, the OS credential store, BlueZ over D-Bus — lives in a module loaded on
// first use, so the program starts and shows its login window without loading
// those libraries. Here are the module's interface (plain C++: nothing crosses
// the boundary but Qt Core types and standard ones) and the loader.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <cstdint>
#include <functional>
#include <memory>

namespace Hardware {

// What a stream reports. Each may be called from inside open(); none after the
// stream is destroyed.
struct TStreamEvents
{
    std::function<void()> opened;
    std::function<void(const QString& message)> failed;
    std::function<void(const QByteArray& bytes)> received;
    std::function<void()> closed;
};

// A Bluetooth RFCOMM socket or a serial port. Used only on the thread that
// created it; destroying it aborts the connection.
class TStream
{
public:
    virtual ~TStream() = default;
    // Starts opening: ends with `opened` or `failed`.
    virtual void open() = 0;
    // Closes; `closed` follows when an open stream goes down.
    virtual void close() = 0;
    // Hands the bytes whole to the system; false when it cannot.
    virtual bool write(const QByteArray& bytes) = 0;
};

// A local radio; `address` in the tool's address text "(XX:XX:XX:XX:XX:XX)".
struct TRadio
{
    QString name;
    QString address;
    bool discoverable = false;
};

// What an inquiry reports, always after discover() has returned.
struct TInquiryEvents
{
    std::function<void(const QStringList& addresses)> completed;
    std::function<void(const QString& reason)> failed;
};

// A classic inquiry on one radio (the contract of TBTDiscovery).
class TInquiry
{
public:
    virtual ~TInquiry() = default;
    // The machine's radios; false when it has no Bluetooth at all.
    virtual bool radios(QList<TRadio>& radios) = 0;
    // Searches the air from `radio` for `realMs` real milliseconds; the radio
    // must be searching `checkRealMs` after the start, or the inquiry fails.
    // False when it cannot start (nothing follows).
    virtual bool discover(const QString& radio, int realMs, int checkRealMs) = 0;
    // Stops a running inquiry; nothing follows.
    virtual void stop() = 0;
};

// The remote-device questions of the Bluetooth platform; addresses are address
// texts. UI thread; each call returns at once or after a bounded wait.
class TBluetooth
{
public:
    virtual ~TBluetooth() = default;
    virtual std::unique_ptr<TInquiry> inquiry(TInquiryEvents events) = 0;
    virtual bool remoteName(const QString& radio, const QString& address, QString& name) = 0;
    virtual bool remotePaired(const QString& radio, const QString& address, bool& paired) = 0;
    // Pairs with `pin`, waiting at most `timeoutRealMs`; `error` (French, for the
    // log) on failure.
    virtual bool pair(const QString& radio, const QString& address, const QString& pin, int timeoutRealMs,
                      QString& error) = 0;
    virtual bool unpair(const QString& radio, const QString& address, int timeoutRealMs) = 0;
    // Whether the system's Bluetooth service answers (BlueZ on the system bus).
    virtual bool serviceAnswers() = 0;
    // The capability the PIN agent registers with BlueZ (empty where there is none).
    virtual QString agentCapability() = 0;
};

// The module. Its objects are created on the thread that uses them.
class TModule
{
public:
    virtual ~TModule() = default;
    virtual std::unique_ptr<TStream> bluetoothStream(const QString& address, quint16 channel, TStreamEvents events) = 0;
    virtual std::unique_ptr<TStream> serialStream(const QString& portName, qint32 baudRate, TStreamEvents events) = 0;
    virtual std::unique_ptr<TBluetooth> bluetooth() = 0;

    // The OS credential store, under `service` and `key`. Each call waits for the
    // store's answer (an unlock prompt included), at most 15 s; needs a
    // QCoreApplication. False when there is no store or it refuses.
    virtual bool writeSecret(const QString& service, const QString& key, const QString& secret) = 0;
    virtual bool readSecret(const QString& service, const QString& key, QString& secret) = 0;
    // True also when nothing was stored under the key.
    virtual bool deleteSecret(const QString& service, const QString& key) = 0;
};

// The module of this process, loaded on the first call from the program's own
// folder. Null when it cannot be loaded; `error` then says why, in English, for
// the technician. Any thread; the module stays loaded until the process ends.
TModule* Module(QString* error = nullptr);

// Whether the module is loaded in this process (diagnostics and tests).
bool ModuleLoaded();

// The file the module is loaded from instead of the one beside the program
// (tests). Takes effect for a process that has not loaded it yet.
void SetModuleFile(const QString& fileName);

} // namespace Hardware

#define BREVION_HARDWARE_IID "com.brevion.connect.Hardware/1"
Q_DECLARE_INTERFACE(Hardware::TModule, BREVION_HARDWARE_IID)
