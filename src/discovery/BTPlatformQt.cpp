#include "BTPlatformQt.h"

#include "BlueZAgent.h"
#include "Clock.h"
#include "Log.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_WIN
// The Bluetooth header needs the Windows header first.
// clang-format off
#include <windows.h>
#include <bluetoothapis.h>
#include <atomic>
#include <cstring>
// clang-format on
#endif

#ifdef Q_OS_WIN
namespace {

// What the authentication callback answers with, and what it did. The callback
// runs on a thread of the Bluetooth service while BluetoothAuthenticateDeviceEx
// waits on ours.
struct TPinAnswer
{
    BLUETOOTH_ADDRESS device{};
    QByteArray pin;
    std::atomic<bool> asked{false};
    std::atomic<HRESULT> sent{S_OK};
};

// Gives the PIN to the legacy pairing of the pump being paired and refuses every
// other request: a passkey or a comparison belongs to a pairing the technician
// did not ask for here (the same rule as the BlueZ agent).
BOOL CALLBACK AnswerPinRequest(LPVOID param, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS request)
{
    auto* answer = static_cast<TPinAnswer*>(param);
    BLUETOOTH_AUTHENTICATE_RESPONSE response;
    std::memset(&response, 0, sizeof(response));
    response.bthAddressRemote = request->deviceInfo.Address;
    response.authMethod = request->authenticationMethod;
    const bool ours = request->deviceInfo.Address.ullLong == answer->device.ullLong;
    if (ours && request->authenticationMethod == BLUETOOTH_AUTHENTICATION_METHOD_LEGACY) {
        const auto size = std::min<qsizetype>(answer->pin.size(), BTH_MAX_PIN_SIZE);
        std::memcpy(response.pinInfo.pin, answer->pin.constData(), size_t(size));
        response.pinInfo.pinLength = static_cast<UCHAR>(size);
    } else {
        response.negativeResponse = TRUE;
    }
    answer->sent = BluetoothSendAuthenticationResponseEx(nullptr, &response);
    answer->asked = true;
    return TRUE;
}

// Pairs the device at `address` (48-bit value) with `pin`: the PIN goes through
// an authentication callback registered for this device only, for the time of
// the pairing call. Logs the system's code on failure.
bool PairWithPin(quint64 address, const QString& pin)
{
    BLUETOOTH_DEVICE_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.dwSize = sizeof(info);
    info.Address.ullLong = address;
    TPinAnswer answer;
    answer.device = info.Address;
    answer.pin = pin.toLatin1();
    HBLUETOOTH_AUTHENTICATION_REGISTRATION registration = nullptr;
    HRESULT result = BluetoothRegisterForAuthenticationEx(&info, &registration, &AnswerPinRequest, &answer);
    if (result != ERROR_SUCCESS) {
        WriteLog(QStringLiteral("Appairage impossible : le système refuse l'enregistrement du code PIN (code %1)")
                     .arg(static_cast<unsigned long>(result)));
        return false;
    }
    result = BluetoothAuthenticateDeviceEx(nullptr, nullptr, &info, nullptr, MITMProtectionNotRequiredBonding);
    BluetoothUnregisterAuthentication(registration);
    if (result == ERROR_SUCCESS)
        return true;
    if (answer.asked && answer.sent != ERROR_SUCCESS)
        WriteLog(QStringLiteral("Appairage refusé : réponse au code PIN non transmise (code %1)")
                     .arg(static_cast<unsigned long>(answer.sent.load())));
    WriteLog(QStringLiteral("Appairage refusé par le système (code %1)").arg(static_cast<unsigned long>(result)));
    return false;
}

} // namespace
#endif

namespace {

QBluetoothAddress qtAddress(const QString& text)
{
    quint64 value = 0;
    return BTAddressValue(text, value) ? QBluetoothAddress(value) : QBluetoothAddress();
}

// Whether the machine has a Bluetooth radio to use at all: a Bluetooth service
// without any adapter is no Bluetooth for the technician.
bool transportPresent()
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

// Whether a device found by an inquiry can carry the pump's serial link. Qt
// takes a device of class 0 for a low-energy one, but a pump module may report
// that class; where BlueZ describes the device, its own record decides.
bool classicDevice(const QString& radio, const QBluetoothDeviceInfo& info)
{
    bool lowEnergyOnly = false;
    if (BlueZ::LowEnergyOnly(radio, BTAddressText(info.address().toUInt64()), lowEnergyOnly))
        return !lowEnergyOnly;
    return info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration;
}

} // namespace

// Classic inquiry on one radio, stopped after its length; the devices come with
// the completion only.
class TQtDiscovery : public TBTDiscovery
{
public:
    explicit TQtDiscovery(TQtBTPlatform& platform) : FPlatform(platform)
    {
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            if (FAgent)
                FAgent->stop();
        });
        // QtBluetooth does not report a search that BlueZ refused to start: it
        // would end later with the remembered devices only, as if it had searched.
        FCheck.setSingleShot(true);
        connect(&FCheck, &QTimer::timeout, this, [this] {
            bool discovering = true;
            if (FAgent && BlueZ::AdapterDiscovering(FRadio, discovering) && !discovering) {
                FRefused = true;
                end(false);
            }
        });
    }
    ~TQtDiscovery() override
    {
        if (FAgent) {
            FAgent->disconnect(this);
            FAgent->stop();
        }
    }

    bool EnumRadios(QList<TBTRadio>& radios) override
    {
        radios.clear();
        if (!transportPresent())
            return false;
        for (const QBluetoothHostInfo& host : QBluetoothLocalDevice::allDevices()) {
            const QBluetoothLocalDevice local(host.address());
            const auto mode = local.hostMode();
            radios.append({host.name(), BTAddressText(host.address().toUInt64()),
                           mode == QBluetoothLocalDevice::HostDiscoverable ||
                               mode == QBluetoothLocalDevice::HostDiscoverableLimitedInquiry,
                           TQtBTPlatform::Stack()});
        }
        return true;
    }

    bool Discover(const TBTRadio& radio, int length, bool /*full*/) override
    {
        // QtBluetooth always searches the air; the remembered-only mode has no equivalent.
        const QBluetoothAddress address = qtAddress(radio.address);
        if (FAgent || address.isNull() || length <= 0)
            return false;
        FAgent = new QBluetoothDeviceDiscoveryAgent(address, this);
        // Connected before start(): without a stack the error comes from inside start().
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error) { end(false); });
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { end(true); });
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { end(true); });
        FRadio = radio.address;
        FRefused = false;
        FTimer.start(TClock::realInterval(int64_t(length) * 1280));
        FAgent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
        if (FAgent)
            // At least a real second: BlueZ's answer does not speed up with virtual time.
            FCheck.start(std::max(TClock::realInterval(CheckDelayMs), 1000));
        return true;
    }

    void Stop() override
    {
        FTimer.stop();
        FCheck.stop();
        if (!FAgent)
            return;
        QBluetoothDeviceDiscoveryAgent* agent = FAgent;
        FAgent = nullptr;
        agent->disconnect(this);
        // The radio stops searching (BlueZ: StopDiscovery), so that a new search can start.
        agent->stop();
        agent->deleteLater();
    }

private:
    void end(bool ok)
    {
        if (!FAgent)
            return;
        FTimer.stop();
        FCheck.stop();
        QPointer<QBluetoothDeviceDiscoveryAgent> agent = FAgent;
        FAgent = nullptr;
        const QString reason =
            FRefused ? QStringLiteral("la radio ne cherche pas (recherche refusée)") : agent->errorString();
        if (FRefused)
            agent->stop();
        QStringList addresses;
        if (ok) {
            for (const QBluetoothDeviceInfo& info : agent->discoveredDevices()) {
                if (!classicDevice(FRadio, info))
                    continue;
                const QString text = BTAddressText(info.address().toUInt64());
                if (addresses.contains(text))
                    continue;
                addresses << text;
                FPlatform.FInquiryNames.insert(text, info.name());
            }
        }
        agent->disconnect(this);
        agent->deleteLater();
        // Posted, so that the completion never runs inside Discover or inside the agent.
        QMetaObject::invokeMethod(
            this,
            [this, ok, addresses, reason] {
                if (ok)
                    emit inquiryCompleted(addresses);
                else
                    emit inquiryFailed(QStringLiteral("Échec de la recherche Bluetooth : ") + reason);
            },
            Qt::QueuedConnection);
    }

    TQtBTPlatform& FPlatform;
    QBluetoothDeviceDiscoveryAgent* FAgent = nullptr;
    // How long after the start the radio must be searching, in virtual ms.
    static constexpr int64_t CheckDelayMs = 3000;

    QString FRadio;
    bool FRefused = false;
    QTimer FTimer;
    QTimer FCheck;
};

TQtBTPlatform::TQtBTPlatform() = default;
TQtBTPlatform::~TQtBTPlatform() = default;

TBTStack TQtBTPlatform::Stack()
{
#ifdef Q_OS_WIN
    return TBTStack::Microsoft;
#else
    return TBTStack::Unknown;
#endif
}

std::unique_ptr<TBTDiscovery> TQtBTPlatform::CreateDiscovery()
{
    return std::make_unique<TQtDiscovery>(*this);
}

bool TQtBTPlatform::RemoteName(const TBTRadio& radio, const QString& address, QString& name)
{
    if (qtAddress(address).isNull() || qtAddress(radio.address).isNull())
        return false;
    bool paired = false;
    if (BlueZ::DeviceInfo(radio.address, address, name, paired))
        return true;
    const auto it = FInquiryNames.constFind(BTAddressText(qtAddress(address).toUInt64()));
    if (it == FInquiryNames.cend())
        return false;
    name = it.value();
    return true;
}

bool TQtBTPlatform::RemotePaired(const TBTRadio& radio, const QString& address, bool& paired)
{
    const QBluetoothAddress device = qtAddress(address);
    const QBluetoothAddress local = qtAddress(radio.address);
    if (device.isNull() || local.isNull())
        return false;
    QString name;
    if (BlueZ::DeviceInfo(radio.address, address, name, paired))
        return true;
    QBluetoothLocalDevice localDevice(local);
    if (!localDevice.isValid())
        return false;
    paired = localDevice.pairingStatus(device) != QBluetoothLocalDevice::Unpaired;
    return true;
}

bool TQtBTPlatform::Pair(const TBTRadio& radio, const QString& address, const QString& pin)
{
    const QBluetoothAddress device = qtAddress(address);
    if (device.isNull() || qtAddress(radio.address).isNull())
        return false;
    if (pin.isEmpty()) {
        WriteLog(QStringLiteral("Appairage impossible : aucun code PIN dans le fichier d'installation"));
        return false;
    }
#if defined(Q_OS_WIN)
    return PairWithPin(device.toUInt64(), pin);
#elif defined(Q_OS_LINUX)
    QString error;
    if (BlueZ::Pair(radio.address, address, pin, PairingTimeoutMs, error))
        return true;
    WriteLog(QStringLiteral("Appairage refusé : ") + error);
    return false;
#else
    WriteLog(QStringLiteral("Appairage impossible : ce système ne permet pas d'appairer avec un code PIN"));
    return false;
#endif
}

bool TQtBTPlatform::UnPair(const TBTRadio& radio, const QString& address)
{
    const QBluetoothAddress device = qtAddress(address);
    const QBluetoothAddress local = qtAddress(radio.address);
    if (device.isNull() || local.isNull())
        return false;
#if defined(Q_OS_LINUX)
    QString error;
    if (BlueZ::Available())
        return BlueZ::Remove(radio.address, address, error);
#endif
    QBluetoothLocalDevice localDevice(local);
    if (!localDevice.isValid())
        return false;
    if (localDevice.pairingStatus(device) == QBluetoothLocalDevice::Unpaired)
        return true;
    // Bounded wait for the answer, keeping the window alive.
    QEventLoop loop;
    bool ok = false;
    bool done = false;
    QObject::connect(&localDevice, &QBluetoothLocalDevice::pairingFinished, &loop,
                     [&](const QBluetoothAddress& finished, QBluetoothLocalDevice::Pairing pairing) {
                         if (finished == device) {
                             ok = pairing == QBluetoothLocalDevice::Unpaired;
                             done = true;
                             loop.quit();
                         }
                     });
    QObject::connect(&localDevice, &QBluetoothLocalDevice::errorOccurred, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(TClock::realInterval(PairingTimeoutMs), &loop, &QEventLoop::quit);
    localDevice.requestPairing(device, QBluetoothLocalDevice::Unpaired);
    if (!done)
        loop.exec();
    return ok;
}
