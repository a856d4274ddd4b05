#pragma once

#include "BTPlatform.h"

#include <QHash>

// The platform of a real machine, through QtBluetooth: radios, classic inquiry,
// names, paired states and unpairing. Pairing with a PIN goes through a BlueZ
// agent over D-Bus on Linux and the native pairing call on Windows; elsewhere
// Pair answers false with a log line. Without any Bluetooth on the machine,
// EnumRadios answers false at once and nothing waits.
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

    // The stack of every radio this platform drives: "Microsoft" on Windows,
    // unknown elsewhere.
    static TBTStack Stack();

    // The longest wait for a pairing or unpairing answer, in virtual ms.
    static constexpr int64_t PairingTimeoutMs = 30000;

private:
    friend class TQtDiscovery;
    // Names reported by the last inquiries, by address text: the answer when the
    // system keeps no record of the device.
    QHash<QString, QString> FInquiryNames;
};
