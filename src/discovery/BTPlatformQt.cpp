/*
 * Implements the real-machine platform on top of the hardware module's Bluetooth object. The
 * platform loads that object on first need through moduleBluetooth and keeps it, together with the
 * reason loading failed. Every remote query, every pairing and each discovery's inquiry go through
 * that object, and each answers false when it is null. A discovery creates its hardware inquiry on
 * first use and bridges the inquiry's completion and failure callbacks to its own signals. It also
 * converts the virtual-time lengths it is given into real intervals.
 */
#include "BTPlatformQt.h"

#include "Clock.h"
#include "HardwareModule.h"
#include "Log.h"

#include <QMetaObject>

#include <algorithm>

namespace {

// The hardware module's Bluetooth, loaded on first need; null when the module
// cannot be loaded, with `unavailable` set to why and the log saying so (once
// per platform).
Hardware::TBluetooth* moduleBluetooth(std::unique_ptr<Hardware::TBluetooth>& slot, QString& unavailable)
{
    // Once loaded, the object is reused. While the slot stays null, each call tries to load the
    // module again. A failure is recorded and logged only while `unavailable` is empty, so the
    // first reason stays.
    if (slot)
        return slot.get();
    QString error;
    if (Hardware::TModule* module = Hardware::Module(&error)) {
        // If the module loads but gives no Bluetooth object, null is returned and `unavailable`
        // stays as it was.
        slot = module->bluetooth();
    } else if (unavailable.isEmpty()) {
        unavailable = error;
        WriteLog(QStringLiteral("Bluetooth indisponible : ") + error);
    }
    return slot.get();
}

} // namespace

// Classic inquiry on one radio, stopped after its length; the devices come with
// the completion only.
class TQtDiscovery : public TBTDiscovery
{
public:
    // FPlatform is a reference, so the platform must outlive this discovery.
    explicit TQtDiscovery(TQtBTPlatform& platform) : FPlatform(platform) {}

    bool EnumRadios(QList<TBTRadio>& radios) override
    {
        // Cleared first so that every false return leaves `radios` empty, as the interface
        // promises.
        radios.clear();
        Hardware::TInquiry* inquiry = this->inquiry();
        if (!inquiry) {
            return false;
        }
        QList<Hardware::TRadio> found;
        if (!inquiry->radios(found))
            return false;
        for (const Hardware::TRadio& radio : found)
            radios.append({radio.name, radio.address, radio.discoverable, TQtBTPlatform::Stack()});
        return true;
    }

    bool Discover(const TBTRadio& radio, int length, bool /*full*/) override
    {
        // QtBluetooth always searches the air; the remembered-only mode has no equivalent.
        Hardware::TInquiry* inquiry = this->inquiry();
        // A non-positive length is refused before anything starts. For example, length 8 asks for
        // 8 × 1280 = 10240 virtual ms, which is then converted to real time; the int64_t cast
        // keeps the product out of int range.
        if (!inquiry || length <= 0)
            return false;
        // At least a real second for the check: BlueZ's answer does not speed up with virtual time.
        return inquiry->discover(radio.address, TClock::realInterval(int64_t(length) * 1280),
                                 std::max(TClock::realInterval(CheckDelayMs), 1000));
    }

    // Only an inquiry already created can run. Before the first EnumRadios or Discover there is
    // nothing to stop.
    void Stop() override
    {
        if (FInquiry)
            FInquiry->stop();
    }

private:
    Hardware::TInquiry* inquiry()
    {
        // The inquiry is made once and kept. Its callbacks capture `this`, and FInquiry is a
        // member, so the inquiry is destroyed with the discovery those callbacks point to.
        if (FInquiry)
            return FInquiry.get();
        Hardware::TBluetooth* bluetooth = FPlatform.bluetooth();
        if (!bluetooth)
            return nullptr;
        Hardware::TInquiryEvents events;
        events.completed = [this](const QStringList& addresses) { emit inquiryCompleted(addresses); };
        events.failed = [this](const QString& reason) {
            // The hardware reason is prefixed with the French log text that inquiryFailed carries.
            emit inquiryFailed(QStringLiteral("Échec de la recherche Bluetooth : ") + reason);
        };
        FInquiry = bluetooth->inquiry(std::move(events));
        return FInquiry.get();
    }

    // How long after the start the radio must be searching, in virtual ms.
    static constexpr int64_t CheckDelayMs = 3000;

    TQtBTPlatform& FPlatform;
    std::unique_ptr<Hardware::TInquiry> FInquiry;
};

TQtBTPlatform::TQtBTPlatform() = default;
TQtBTPlatform::~TQtBTPlatform() = default;

// Decided at compile time: Windows builds report Microsoft, and every other build reports Unknown.
TBTStack TQtBTPlatform::Stack()
{
#ifdef Q_OS_WIN
    return TBTStack::Microsoft;
#else
    return TBTStack::Unknown;
#endif
}

Hardware::TBluetooth* TQtBTPlatform::bluetooth()
{
    return moduleBluetooth(FBluetooth, FUnavailable);
}

std::unique_ptr<TBTDiscovery> TQtBTPlatform::CreateDiscovery()
{
    return std::make_unique<TQtDiscovery>(*this);
}

bool TQtBTPlatform::RemoteName(const TBTRadio& radio, const QString& address, QString& name)
{
    Hardware::TBluetooth* bt = bluetooth();
    return bt && bt->remoteName(radio.address, address, name);
}

bool TQtBTPlatform::RemotePaired(const TBTRadio& radio, const QString& address, bool& paired)
{
    Hardware::TBluetooth* bt = bluetooth();
    return bt && bt->remotePaired(radio.address, address, paired);
}

bool TQtBTPlatform::Pair(const TBTRadio& radio, const QString& address, const QString& pin)
{
    quint64 value = 0;
    // Both texts must parse as Bluetooth addresses before the PIN is checked or the module is
    // loaded; the parsed number in `value` is only a by-product.
    if (!BTAddressValue(address, value) || !BTAddressValue(radio.address, value))
        return false;
    if (pin.isEmpty()) {
        WriteLog(QStringLiteral("Appairage impossible : aucun code PIN dans le fichier d'installation"));
        return false;
    }
    Hardware::TBluetooth* bt = bluetooth();
    if (!bt)
        return false;
    QString error;
    // PairingTimeoutMs (30000 virtual ms) is converted to a real interval. A refusal is logged
    // with the module's error text.
    if (bt->pair(radio.address, address, pin, TClock::realInterval(PairingTimeoutMs), error))
        return true;
    WriteLog(QStringLiteral("Appairage refusé : ") + error);
    return false;
}

bool TQtBTPlatform::UnPair(const TBTRadio& radio, const QString& address)
{
    Hardware::TBluetooth* bt = bluetooth();
    // Unlike Pair, an unpairing failure writes no log line.
    return bt && bt->unpair(radio.address, address, TClock::realInterval(PairingTimeoutMs));
}

// False both when the module cannot be loaded and when the service does not answer.
bool TQtBTPlatform::ServiceAnswers()
{
    Hardware::TBluetooth* bt = bluetooth();
    return bt && bt->serviceAnswers();
}

QString TQtBTPlatform::AgentCapability()
{
    Hardware::TBluetooth* bt = bluetooth();
    return bt ? bt->agentCapability() : QString();
}
