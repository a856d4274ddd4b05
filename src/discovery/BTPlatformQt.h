#pragma once

#include "BTPlatform.h"
#include "HardwareModule.h"

#include <memory>

// The platform of a real machine, through QtBluetooth in the hardware module
// (loaded when the platform is first asked something, not when it is made):
// radios, classic inquiry, names, paired states and unpairing. Pairing with a
// PIN goes through a BlueZ agent over D-Bus on Linux and the native pairing
// call on Windows; elsewhere Pair answers false with a log line. Without any
// Bluetooth on the machine, or when the module cannot be loaded (the log says
// why), EnumRadios answers false at once and nothing waits.
class TQtBTPlatform : public TBTPlatform
{
public:
    TQtBTPlatform();
    ~TQtBTPlatform() override;

    std::unique_ptr<TBTDiscovery> CreateDiscovery() override;
    bool RemoteName(const TBTRadio& radio, const QString& address, QString& name) override;
    bool RemotePaired(const TBTRadio& radio, const QString& address, bool& paired) override;
    bool Pair(const TBTRadio& radio, const QString& address, const QString& pin) override;
    bool UnPair(const TBTRadio& radio, const QString& address) override;
    QString Description() const override { return QStringLiteral("Qt Bluetooth"); }
    QString UnavailableReason() const override { return FUnavailable; }

    // Whether the system's Bluetooth service answers (BlueZ on the system bus).
    bool ServiceAnswers();
    // The capability our PIN agent registers with BlueZ (empty without one).
    QString AgentCapability();

    // The stack of every radio this platform drives: "Microsoft" on Windows,
    // unknown elsewhere.
    static TBTStack Stack();

    // The longest wait for a pairing or unpairing answer, in virtual ms.
    static constexpr int64_t PairingTimeoutMs = 30000;

private:
    friend class TQtDiscovery;
    // The module's Bluetooth, loaded on first use; null when it cannot be.
    Hardware::TBluetooth* bluetooth();
    // It keeps the names reported by the last inquiries: the answer when the
    // system keeps no record of the device.
    std::unique_ptr<Hardware::TBluetooth> FBluetooth;
    QString FUnavailable;
};
