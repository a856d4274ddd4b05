#pragma once

#include "BTAddress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The Bluetooth stacks a radio may be driven through.
enum class TBTStack
{
    Unknown,
    BlueSoleil,
    Microsoft,
    Toshiba,
    WidComm
};

// "BlueSoleil", "Microsoft", "Toshiba", "WidComm", or "Inconnu" for any other stack.
QString BTStackName(TBTStack stack);

// A local radio as the platform describes it.
struct TBTRadio
{
    QString name;
    QString address; // address text, see BTAddressText
    bool discoverable = false;
    TBTStack stack = TBTStack::Unknown;

    friend bool operator==(const TBTRadio&, const TBTRadio&) = default;
};

// A platform object that enumerates radios and runs inquiries. Lives on the UI
// thread; its signals are delivered there.
class TBTDiscovery : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Fills `radios` with the radios of every stack the platform can drive, in
    // the platform's order. False when there is no Bluetooth transport on the
    // machine at all (`radios` then empty). Returns at once.
    virtual bool EnumRadios(QList<TBTRadio>& radios) = 0;

    // Starts an inquiry on `radio` lasting `length` units of 1.28 s; `full`
    // searches the air instead of listing only remembered devices. False when
    // the platform refuses (an inquiry running, the radio gone): nothing
    // follows. Otherwise exactly one of inquiryCompleted or inquiryFailed
    // follows, always after this call has returned.
    virtual bool Discover(const TBTRadio& radio, int length, bool full) = 0;

    // Stops a running inquiry (the radio stops searching); neither
    // inquiryCompleted nor inquiryFailed follows. Nothing when none runs.
    virtual void Stop() {}

signals:
    // The addresses (address texts) of the devices found, possibly none.
    void inquiryCompleted(const QStringList& addresses);
    // The inquiry ended without a collection; `reason` is a French log text.
    void inquiryFailed(const QString& reason);
};

// The Bluetooth platform: radios, inquiries and the questions asked of a remote
// device through a radio. UI thread. Every operation returns at once or after a
// bounded wait (pairing: at most about 30 s, processing events meanwhile).
class TBTPlatform
{
public:
    virtual ~TBTPlatform() = default;

    // A new discovery object, owned by the caller.
    virtual std::unique_ptr<TBTDiscovery> CreateDiscovery() = 0;

    // The name of the device at `address` as `radio` reports it (empty when it
    // reports none). False when asking fails.
    virtual bool RemoteName(const TBTRadio& radio, const QString& address, QString& name) = 0;
    // Its paired state. False when asking fails.
    virtual bool RemotePaired(const TBTRadio& radio, const QString& address, bool& paired) = 0;
    // Pairs it with the PIN `pin`. True only when the pairing succeeded.
    virtual bool Pair(const TBTRadio& radio, const QString& address, const QString& pin) = 0;
    // Removes its pairing. True only on success.
    virtual bool UnPair(const TBTRadio& radio, const QString& address) = 0;

    // The link address (see TLinkAddress) that reaches the device stored as
    // `address`: the address itself for real Bluetooth, "tcp:HOST:PORT" for a
    // virtual pump.
    virtual QString LinkAddress(const QString& address) const { return address; }

    // A short English description for diagnostics ("Qt Bluetooth", "simulated: ...").
    virtual QString Description() const = 0;

    // Why the platform cannot be used at all once it has been asked something
    // (the hardware module cannot be loaded), in English; empty otherwise.
    virtual QString UnavailableReason() const { return QString(); }
};

// The platform of this process. Chosen on first use: the simulated platform when
// the installation file lists virtual pumps ([Bluetooth] Simulate), else the
// QtBluetooth platform. UI thread.
TBTPlatform& BTPlatform();
// Replaces the platform of this process (tests, --simulate). Lists and
// dialogs created before keep the platform they were given.
void SetBTPlatform(std::unique_ptr<TBTPlatform> platform);

// Reads "--simulate HOST:PORT[,HOST:PORT...]" (or "--simulate=...") from a
// command line and, when present, makes the simulated platform of those pumps
// the platform of this process. False with `error` set when the option is
// given without a valid list; true otherwise (also when absent). `args` loses
// the option and its value.
bool ApplySimulateOption(QStringList& args, QString& error);
