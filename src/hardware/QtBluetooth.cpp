#include "QtBluetooth.h"

#include "Addresses.h"
#include "BlueZAgent.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QEventLoop>
#include <QHash>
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
// the pairing call. `error` gives the system's code on failure.
bool PairWithPin(quint64 address, const QString& pin, QString& error)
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
        error = QStringLiteral("le système refuse l'enregistrement du code PIN (code %1)")
                    .arg(static_cast<unsigned long>(result));
        return false;
    }
    result = BluetoothAuthenticateDeviceEx(nullptr, nullptr, &info, nullptr, MITMProtectionNotRequiredBonding);
    BluetoothUnregisterAuthentication(registration);
    if (result == ERROR_SUCCESS)
        return true;
    error = QStringLiteral("refusé par le système (code %1)").arg(static_cast<unsigned long>(result));
    if (answer.asked && answer.sent != ERROR_SUCCESS)
        error += QStringLiteral(", réponse au code PIN non transmise (code %1)")
                     .arg(static_cast<unsigned long>(answer.sent.load()));
    return false;
}

} // namespace
#endif

namespace {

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
    if (BlueZ::LowEnergyOnly(radio, Addresses::Text(info.address()), lowEnergyOnly))
        return !lowEnergyOnly;
    return info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration;
}

// Names reported by the last inquiries, by address text: the answer when the
// system keeps no record of the device. Shared by the platform and its inquiries.
using TInquiryNames = std::shared_ptr<QHash<QString, QString>>;

// Classic inquiry on one radio, stopped after its length; the devices come with
// the completion only.
class TQtInquiry : public QObject, public Hardware::TInquiry
{
public:
    TQtInquiry(TInquiryNames names, Hardware::TInquiryEvents events)
        : FNames(std::move(names)), FEvents(std::move(events))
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
    ~TQtInquiry() override
    {
        if (FAgent) {
            FAgent->disconnect(this);
            FAgent->stop();
        }
    }

    bool radios(QList<Hardware::TRadio>& radios) override
    {
        radios.clear();
        if (!transportPresent())
            return false;
        for (const QBluetoothHostInfo& host : QBluetoothLocalDevice::allDevices()) {
            const QBluetoothLocalDevice local(host.address());
            const auto mode = local.hostMode();
            radios.append({host.name(), Addresses::Text(host.address()),
                           mode == QBluetoothLocalDevice::HostDiscoverable ||
                               mode == QBluetoothLocalDevice::HostDiscoverableLimitedInquiry});
        }
        return true;
    }

    bool discover(const QString& radio, int realMs, int checkRealMs) override
    {
        // QtBluetooth always searches the air; the remembered-only mode has no equivalent.
        const QBluetoothAddress address = Addresses::Value(radio);
        if (FAgent || address.isNull() || realMs <= 0)
            return false;
        FAgent = new QBluetoothDeviceDiscoveryAgent(address, this);
        // Connected before start(): without a stack the error comes from inside start().
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error) { end(false); });
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { end(true); });
        connect(FAgent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { end(true); });
        FRadio = radio;
        FRefused = false;
        FTimer.start(realMs);
        FAgent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
        if (FAgent)
            FCheck.start(checkRealMs);
        return true;
    }

    void stop() override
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
                const QString text = Addresses::Text(info.address());
                if (addresses.contains(text))
                    continue;
                addresses << text;
                FNames->insert(text, info.name());
            }
        }
        agent->disconnect(this);
        agent->deleteLater();
        // Posted, so that the completion never runs inside discover or inside the agent.
        QMetaObject::invokeMethod(
            this,
            [this, ok, addresses, reason] {
                if (ok) {
                    if (FEvents.completed)
                        FEvents.completed(addresses);
                } else if (FEvents.failed) {
                    FEvents.failed(reason);
                }
            },
            Qt::QueuedConnection);
    }

    TInquiryNames FNames;
    Hardware::TInquiryEvents FEvents;
    QBluetoothDeviceDiscoveryAgent* FAgent = nullptr;
    QString FRadio;
    bool FRefused = false;
    QTimer FTimer;
    QTimer FCheck;
};

class TQtBluetooth : public Hardware::TBluetooth
{
public:
    std::unique_ptr<Hardware::TInquiry> inquiry(Hardware::TInquiryEvents events) override
    {
        return std::make_unique<TQtInquiry>(FNames, std::move(events));
    }

    bool remoteName(const QString& radio, const QString& address, QString& name) override
    {
        const QBluetoothAddress device = Addresses::Value(address);
        if (device.isNull() || Addresses::Value(radio).isNull())
            return false;
        bool paired = false;
        if (BlueZ::DeviceInfo(radio, address, name, paired))
            return true;
        const auto it = FNames->constFind(Addresses::Text(device));
        if (it == FNames->cend())
            return false;
        name = it.value();
        return true;
    }

    bool remotePaired(const QString& radio, const QString& address, bool& paired) override
    {
        const QBluetoothAddress device = Addresses::Value(address);
        const QBluetoothAddress local = Addresses::Value(radio);
        if (device.isNull() || local.isNull())
            return false;
        QString name;
        if (BlueZ::DeviceInfo(radio, address, name, paired))
            return true;
        QBluetoothLocalDevice localDevice(local);
        if (!localDevice.isValid())
            return false;
        paired = localDevice.pairingStatus(device) != QBluetoothLocalDevice::Unpaired;
        return true;
    }

    bool pair(const QString& radio, const QString& address, const QString& pin, int timeoutRealMs,
              QString& error) override
    {
        const QBluetoothAddress device = Addresses::Value(address);
        if (device.isNull() || Addresses::Value(radio).isNull()) {
            error = QStringLiteral("adresse invalide");
            return false;
        }
#if defined(Q_OS_WIN)
        Q_UNUSED(timeoutRealMs);
        return PairWithPin(device.toUInt64(), pin, error);
#elif defined(Q_OS_LINUX)
        return BlueZ::Pair(radio, address, pin, timeoutRealMs, error);
#else
        Q_UNUSED(pin);
        Q_UNUSED(timeoutRealMs);
        error = QStringLiteral("ce système ne permet pas d'appairer avec un code PIN");
        return false;
#endif
    }

    bool unpair(const QString& radio, const QString& address, int timeoutRealMs) override
    {
        const QBluetoothAddress device = Addresses::Value(address);
        const QBluetoothAddress local = Addresses::Value(radio);
        if (device.isNull() || local.isNull())
            return false;
#if defined(Q_OS_LINUX)
        QString error;
        if (BlueZ::Available())
            return BlueZ::Remove(radio, address, error);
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
        QTimer::singleShot(timeoutRealMs, &loop, &QEventLoop::quit);
        localDevice.requestPairing(device, QBluetoothLocalDevice::Unpaired);
        if (!done)
            loop.exec();
        return ok;
    }

    bool serviceAnswers() override
    {
        return BlueZ::Available();
    }
    QString agentCapability() override
    {
        return BlueZ::AgentCapability();
    }

private:
    TInquiryNames FNames = std::make_shared<QHash<QString, QString>>();
};

} // namespace

std::unique_ptr<Hardware::TBluetooth> CreateQtBluetooth()
{
    return std::make_unique<TQtBluetooth>();
}
