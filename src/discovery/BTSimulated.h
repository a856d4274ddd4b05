#pragma once

#include "BTPlatform.h"

#include <QHash>
#include <QSet>

// A Bluetooth platform made of virtual pumps reached over TCP. It has one
// radio, "Simulated radio" (stack "Inconnu"). Its inquiry connects to each pump
// it was told of and asks its Bluetooth module for its name (NameRequest; the
// virtual pump answers "+NAME:KELMOR-0042" CR LF, its label's digits as given):
// a pump that answers is found under that name, as a real inquiry lists it. A
// pump that does not answer within FrameWaitMs is found under "KELMOR-" + the
// serial number of its first monitoring frame, or without a name when it sent
// none; a pump that cannot be reached is not found. Pairing succeeds with the
// module PIN only.
// Each pump's device address is made of its IPv4 address and port
// ("(7F:00:00:01:13:88)" for 127.0.0.1:5000), so a stored address leads back to
// the pump in a later run; a host name gets a locally administered address by
// its place in the list.
class TSimulatedBTPlatform : public TBTPlatform
{
public:
    struct TEndpoint
    {
        QString host;
        quint16 port = 0;
    };

    static constexpr const char* RadioName = "Simulated radio";
    static constexpr const char* RadioAddress = "(02:00:00:00:00:01)";

    // `modulePin` is the PIN the pump modules accept (empty: every pairing fails).
    TSimulatedBTPlatform(const QList<TEndpoint>& endpoints, const QString& modulePin);

    // Parses "HOST:PORT" entries separated by "," or ";". False with `error`
    // set on an entry that is not HOST:PORT with a port 1..65535.
    static bool ParseEndpoints(const QString& text, QList<TEndpoint>& endpoints, QString& error);

    std::unique_ptr<TBTDiscovery> CreateDiscovery() override;
    bool RemoteName(const TBTRadio& radio, const QString& address, QString& name) override;
    bool RemotePaired(const TBTRadio& radio, const QString& address, bool& paired) override;
    bool Pair(const TBTRadio& radio, const QString& address, const QString& pin) override;
    bool UnPair(const TBTRadio& radio, const QString& address) override;
    QString LinkAddress(const QString& address) const override;
    QString Description() const override;

    // The radio this platform reports.
    static TBTRadio Radio();
    // Device address of endpoint `index`.
    QString DeviceAddress(int index) const;
    const QList<TEndpoint>& Endpoints() const { return FEndpoints; }

    // The longest time one pump is given to say its name, in virtual ms.
    static constexpr int64_t FrameWaitMs = 5000;

    // The name request a probe sends first, the start of the answer line, and the
    // longest name taken (a Bluetooth name has at most 248 bytes).
    static constexpr const char* NameRequest = "AT+NAME?\r\n";
    static constexpr const char* NameAnswer = "+NAME:";
    static constexpr qsizetype NameBytesMax = 248;
    // The name in the first whole answer line of `received` (control characters
    // taken out); false while there is none.
    static bool NameInAnswer(const QByteArray& received, QString& name);

private:
    friend class TSimulatedDiscovery;
    int EndpointIndex(const QString& address) const;
    bool KnownRadio(const TBTRadio& radio) const;

    QList<TEndpoint> FEndpoints;
    QString FModulePin;
    QHash<QString, QString> FNames; // address -> name read at the last inquiry
    QSet<QString> FPaired;
};
