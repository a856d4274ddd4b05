/*
 * Implements the simulated platform: virtual pumps reached over TCP stand in for remote devices
 * behind one fixed radio. Each endpoint's device address is derived from its IPv4 address and
 * port, and EndpointIndex maps an address back to its endpoint. Names found by inquiries and
 * paired states live in the platform's FNames and FPaired. A full inquiry in TSimulatedDiscovery
 * runs one TCP probe per endpoint, each settling at most once, and posts the completion after the
 * last one settles; a remembered-only inquiry lists the addresses already in FNames. Pairing only
 * compares the PIN with the module PIN, and nothing is sent to the pump.
 */
#include "BTSimulated.h"

#include "Clock.h"
#include "KelmorClass.h"
#include "NetworkModule.h"

#include <QTimer>

#include <memory>

namespace {

// What a probe reads at most before it stops waiting for the name.
constexpr qsizetype kProbeBytesMax = 64 * 1024;

// "KELMOR-" + the serial of the first monitoring frame in `received`; empty without one.
QString frameName(const QByteArray& received)
{
    // Only the first monitoring frame counts. With serial 42 the name is "KELMOR-42", since the
    // number is not padded.
    const auto trame = TKelmor::FirstMonitorTrame(received);
    return trame ? QStringLiteral("KELMOR-") + QString::number(trame->nSN) : QString();
}

// Ends a probe's connection at once and destroys it at the next turn of the
// event loop: the probe may settle inside one of the connection's own reports.
void dispose(std::unique_ptr<Hardware::TStream>& stream)
{
    if (!stream)
        return;
    // The pointer is released before close, so the owner's pointer is already null when the close
    // reports arrive.
    Hardware::TStream* ended = stream.release();
    ended->close();
    QTimer::singleShot(0, [ended] { delete ended; });
}

} // namespace

// One inquiry: a connection per pump, each ending found, found without a name,
// or not found; the completion is posted once every pump has settled.
class TSimulatedDiscovery : public TBTDiscovery
{
public:
    explicit TSimulatedDiscovery(TSimulatedBTPlatform& platform) : FPlatform(platform) {}
    // Aborting marks every probe done and frees it, so reports from disposed streams find no probe
    // to settle.
    ~TSimulatedDiscovery() override { abortAll(); }

    bool EnumRadios(QList<TBTRadio>& radios) override
    {
        // There is always exactly one radio, so enumeration cannot fail.
        radios = {TSimulatedBTPlatform::Radio()};
        return true;
    }

    bool Discover(const TBTRadio& radio, int length, bool full) override
    {
        // A refusal here produces no signal: an inquiry already running, a radio other than the
        // simulated one, or a non-positive length.
        if (FRunning || !FPlatform.KnownRadio(radio) || length <= 0)
            return false;
        FRunning = true;
        FFound.clear();
        FPending = 0;
        if (!full) {
            // Only the devices already known: no search of the air.
            for (int i = 0; i < FPlatform.FEndpoints.size(); ++i)
                if (FPlatform.FNames.contains(FPlatform.DeviceAddress(i)))
                    FFound << FPlatform.DeviceAddress(i);
            // The completion is posted rather than called, so it arrives after Discover has
            // returned, as the interface requires.
            QTimer::singleShot(0, this, [this] { finish(); });
            return true;
        }
        for (int i = 0; i < FPlatform.FEndpoints.size(); ++i)
            probe(i);
        // FPending is zero here when there are no endpoints. A probe that settled during the loop
        // has already posted its own finish, and the FRunning check in finish makes any extra
        // posts do nothing.
        if (FPending == 0)
            QTimer::singleShot(0, this, [this] { finish(); });
        return true;
    }

    void Stop() override
    {
        abortAll();
        FRunning = false;
    }

private:
    struct TProbe
    {
        // Null until the network module gives a stream, and null again once disposed.
        std::unique_ptr<Hardware::TStream> stream;
        QByteArray received; // since the connection opened
        QTimer timer;
        // Set when the stream reports it opened. Only a probe that opened can be found.
        bool connected = false;
        // Set by the first settle or by an abort; every later report is then ignored.
        bool done = false;
    };

    void probe(int index)
    {
        const auto& endpoint = FPlatform.FEndpoints.at(index);
        auto p = std::make_shared<TProbe>();
        p->timer.setSingleShot(true);
        const QString address = FPlatform.DeviceAddress(index);
        // Counted before the callbacks exist, because giveUp may settle this probe synchronously
        // when there is no network module.
        ++FPending;
        FProbes << p;
        // The probe's own objects refer to it weakly, so the probes list alone owns it.
        const std::weak_ptr<TProbe> weak = p;
        auto settle = [this, weak, address](bool found, const QString& name) {
            const auto probe = weak.lock();
            if (!probe || probe->done)
                return;
            probe->done = true;
            probe->timer.stop();
            // A probe found without a name still gets an empty entry in FNames. A later RemoteName
            // then answers empty, and a remembered-only inquiry lists the device.
            if (found) {
                FFound << address;
                FPlatform.FNames.insert(address, name);
            }
            dispose(probe->stream);
            if (--FPending == 0)
                QTimer::singleShot(0, this, [this] { finish(); });
        };
        // A pump that never says its name is found under the serial of its first
        // monitoring frame, or without a name when it sent none.
        auto giveUp = [weak, settle] {
            const auto probe = weak.lock();
            // Whether a timeout, failure or close counts as found depends only on whether the
            // stream ever opened.
            settle(probe && probe->connected, probe ? frameName(probe->received) : QString());
        };
        Hardware::TStreamEvents events;
        // The module's name request goes first, as a remote-name request would.
        events.opened = [weak] {
            const auto probe = weak.lock();
            if (!probe || !probe->stream)
                return;
            probe->connected = true;
            probe->stream->write(TSimulatedBTPlatform::NameRequest);
        };
        // The name the pump gives itself settles the probe.
        events.received = [weak, settle](const QByteArray& bytes) {
            const auto probe = weak.lock();
            if (!probe || probe->done)
                return;
            probe->received += bytes;
            QString name;
            // The first whole answer line settles the probe: "+NAME:KELMOR-0042" CR LF gives
            // "KELMOR-0042".
            if (TSimulatedBTPlatform::NameInAnswer(probe->received, name))
                settle(true, name);
            else if (probe->received.size() > kProbeBytesMax)
                settle(true, frameName(probe->received));
        };
        events.failed = [giveUp](const QString&) { giveUp(); };
        events.closed = giveUp;
        connect(&p->timer, &QTimer::timeout, this, giveUp);
        // Without the network module no pump answers.
        Net::TModule* network = Net::Module();
        if (!network) {
            giveUp();
            return;
        }
        p->stream = network->tcpStream(endpoint.host, endpoint.port, std::move(events));
        // The timer starts before open, so it also bounds a connection that never opens.
        p->timer.start(TClock::realInterval(TSimulatedBTPlatform::FrameWaitMs));
        p->stream->open();
    }

    void finish()
    {
        // This guard drops duplicate posts, and any post that arrives after Stop.
        if (!FRunning)
            return;
        FRunning = false;
        // Every probe has settled by now, so each stream has already been disposed and clearing
        // only frees the records.
        FProbes.clear();
        // Devices in the order of the list the platform was given.
        QStringList ordered;
        // For example, with endpoints A, B and C where C settles first and then A, FFound is [C,
        // A] but the list sent is [A, C].
        for (int i = 0; i < FPlatform.FEndpoints.size(); ++i)
            if (FFound.contains(FPlatform.DeviceAddress(i)))
                ordered << FPlatform.DeviceAddress(i);
        emit inquiryCompleted(ordered);
    }

    void abortAll()
    {
        for (const auto& p : FProbes) {
            // Marked done before disposal so that close reports are ignored. No completion follows
            // an abort.
            p->done = true;
            p->timer.stop();
            dispose(p->stream);
        }
        FProbes.clear();
    }

    TSimulatedBTPlatform& FPlatform;
    QList<std::shared_ptr<TProbe>> FProbes;
    QStringList FFound;
    int FPending = 0;
    bool FRunning = false;
};

TSimulatedBTPlatform::TSimulatedBTPlatform(const QList<TEndpoint>& endpoints, const QString& modulePin)
    : FEndpoints(endpoints), FModulePin(modulePin)
{
}

bool TSimulatedBTPlatform::ParseEndpoints(const QString& text, QList<TEndpoint>& endpoints, QString& error)
{
    endpoints.clear();
    // A ';' counts as a comma, and empty entries are skipped: "a:1;;b:2" gives two endpoints.
    const QStringList entries = QString(text).replace(u';', u',').split(u',', Qt::SkipEmptyParts);
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        // The last colon is used, so "[::1]:5000" gives host "::1" and port 5000.
        const qsizetype colon = entry.lastIndexOf(u':');
        bool ok = false;
        // The colon must come after at least one character, so "5000" and ":5000" are rejected. A
        // non-numeric port leaves ok false.
        const uint port = colon > 0 ? entry.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535) {
            error = QStringLiteral("not HOST:PORT: \"%1\"").arg(entry);
            return false;
        }
        QString host = entry.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        endpoints.append({host, static_cast<quint16>(port)});
    }
    // Reached when the text holds only separators or whitespace.
    if (endpoints.isEmpty()) {
        error = QStringLiteral("no HOST:PORT given");
        return false;
    }
    return true;
}

bool TSimulatedBTPlatform::NameInAnswer(const QByteArray& received, QString& name)
{
    // Only the first "+NAME:" in the buffer is looked at.
    const qsizetype at = received.indexOf(NameAnswer);
    if (at < 0)
        return false;
    const qsizetype start = at + qsizetype(qstrlen(NameAnswer));
    const qsizetype end = received.indexOf("\r\n", start);
    // With no CR LF yet, the answer is false and the caller keeps waiting. A line longer than
    // NameBytesMax gives no name, and the probe then ends by its byte limit or its timer.
    if (end < 0 || end - start > NameBytesMax)
        return false;
    name = QString::fromUtf8(received.mid(start, end - start));
    // A name is one line of text: control characters have no place in it.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return true;
}

TBTRadio TSimulatedBTPlatform::Radio()
{
    return {QString::fromLatin1(RadioName), QString::fromLatin1(RadioAddress), true, TBTStack::Unknown};
}

QString TSimulatedBTPlatform::DeviceAddress(int index) const
{
    const TEndpoint& e = FEndpoints.at(index);
    quint32 ipv4 = 0;
    Net::TModule* network = Net::Module();
    if (network && network->ipv4Address(e.host, ipv4))
        return BTAddressText((quint64(ipv4) << 16) | e.port);
    // Used when the host gives no IPv4 address, or when there is no network module. For example,
    // index 2 gives 0x020000001002.
    return BTAddressText(0x020000000000ULL | quint64(0x1000 + index));
}

int TSimulatedBTPlatform::EndpointIndex(const QString& address) const
{
    quint64 wanted = 0;
    if (!BTAddressValue(address, wanted))
        return -1;
    // Round-tripping through the number puts any accepted address text into the same form that
    // DeviceAddress produces.
    const QString text = BTAddressText(wanted);
    for (int i = 0; i < FEndpoints.size(); ++i)
        if (DeviceAddress(i) == text)
            return i;
    return -1;
}

bool TSimulatedBTPlatform::KnownRadio(const TBTRadio& radio) const
{
    // An exact text comparison with RadioAddress.
    return radio.address == QLatin1String(RadioAddress);
}

std::unique_ptr<TBTDiscovery> TSimulatedBTPlatform::CreateDiscovery()
{
    return std::make_unique<TSimulatedDiscovery>(*this);
}

bool TSimulatedBTPlatform::RemoteName(const TBTRadio& radio, const QString& address, QString& name)
{
    const int index = EndpointIndex(address);
    if (!KnownRadio(radio) || index < 0)
        return false;
    // Empty when no inquiry has found this device yet.
    name = FNames.value(DeviceAddress(index));
    return true;
}

bool TSimulatedBTPlatform::RemotePaired(const TBTRadio& radio, const QString& address, bool& paired)
{
    const int index = EndpointIndex(address);
    if (!KnownRadio(radio) || index < 0)
        return false;
    paired = FPaired.contains(DeviceAddress(index));
    return true;
}

bool TSimulatedBTPlatform::Pair(const TBTRadio& radio, const QString& address, const QString& pin)
{
    const int index = EndpointIndex(address);
    // An empty module PIN makes every pairing fail, whatever `pin` holds.
    if (!KnownRadio(radio) || index < 0 || FModulePin.isEmpty() || pin != FModulePin)
        return false;
    FPaired.insert(DeviceAddress(index));
    return true;
}

bool TSimulatedBTPlatform::UnPair(const TBTRadio& radio, const QString& address)
{
    const int index = EndpointIndex(address);
    if (!KnownRadio(radio) || index < 0)
        return false;
    // True even when the device was not paired.
    FPaired.remove(DeviceAddress(index));
    return true;
}

QString TSimulatedBTPlatform::LinkAddress(const QString& address) const
{
    const int index = EndpointIndex(address);
    // An address that matches no endpoint is returned unchanged.
    if (index < 0)
        return address;
    const TEndpoint& e = FEndpoints.at(index);
    return QStringLiteral("tcp:%1:%2").arg(e.host).arg(e.port);
}

QString TSimulatedBTPlatform::Description() const
{
    QStringList list;
    for (const TEndpoint& e : FEndpoints)
        list << QStringLiteral("%1:%2").arg(e.host).arg(e.port);
    return QStringLiteral("simulated: ") + list.join(u',');
}
