/*
 * Keeps the addresses reported by the platform's discovery object. Questions about names, pairing
 * and unpairing are asked of the platform with the current radio at each call. Results and
 * failures reach the owner through std::function callbacks, any of which may be left empty.
 */
#include "BTDevice.h"

#include <QTimer>

TBTDeviceList::TBTDeviceList(TBTPlatform& platform) : FPlatform(platform), FBTDiscovery(platform.CreateDiscovery())
{
    // The owned discovery object is the context of both connections, so they end when the list
    // destroys it.
    QObject::connect(FBTDiscovery.get(), &TBTDiscovery::inquiryCompleted, FBTDiscovery.get(),
                     [this](const QStringList& addresses) { completed(addresses); });
    QObject::connect(FBTDiscovery.get(), &TBTDiscovery::inquiryFailed, FBTDiscovery.get(),
                     [this](const QString& reason) {
                         if (OnDiscoveryFailed)
                             OnDiscoveryFailed(reason);
                     });
}

TBTDeviceList::~TBTDeviceList() = default;

bool TBTDeviceList::Discover()
{
    if (!FCurrentRadio)
        return false;
    if (FBTDiscovery->Discover(*FCurrentRadio, InquiryLength, true))
        return true;
    // The failure report is delayed to the event loop, so the caller gets false before the failure
    // callback runs.
    QTimer::singleShot(0, FBTDiscovery.get(), [this] {
        if (OnDiscoveryFailed)
            OnDiscoveryFailed(QStringLiteral("La recherche Bluetooth n'a pas pu démarrer"));
    });
    return false;
}

void TBTDeviceList::Stop()
{
    FBTDiscovery->Stop();
}

void TBTDeviceList::completed(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        FDevices << address;
        // An address already in the list is appended again; the index passed is that of the entry
        // just added.
        if (OnDeviceFound)
            OnDeviceFound(Count() - 1);
    }
    if (OnDiscoveryCompleted)
        OnDiscoveryCompleted();
}

QString TBTDeviceList::GetName(int nIndex) const
{
    if (nIndex >= Count())
        return QString();
    QString name;
    // A negative index passes the first test and ends here as "NoName", as does any device the
    // platform cannot name.
    if (nIndex < 0 || !FCurrentRadio || !FPlatform.RemoteName(*FCurrentRadio, FDevices.at(nIndex), name))
        return QStringLiteral("NoName");
    return name;
}

QString TBTDeviceList::GetAddress(int nIndex) const
{
    return inRange(nIndex) ? FDevices.at(nIndex) : QString();
}

int TBTDeviceList::GetDeviceIndex(const QString& sName) const
{
    const QString wanted = sName.toUpper();
    // Each comparison asks the platform for a name, so the search costs one query per device.
    // Devices it cannot name compare as "NONAME".
    for (int i = 0; i < Count(); ++i)
        if (GetName(i).toUpper() == wanted)
            return i;
    return -1;
}

bool TBTDeviceList::IsPaired(int nIndex) const
{
    bool paired = false;
    return inRange(nIndex) && FCurrentRadio && FPlatform.RemotePaired(*FCurrentRadio, FDevices.at(nIndex), paired) &&
           paired;
}

bool TBTDeviceList::Pair(int nIndex, const QString& sPin)
{
    return inRange(nIndex) && FCurrentRadio && FPlatform.Pair(*FCurrentRadio, FDevices.at(nIndex), sPin);
}

bool TBTDeviceList::UnPair(int nIndex)
{
    return inRange(nIndex) && FCurrentRadio && FPlatform.UnPair(*FCurrentRadio, FDevices.at(nIndex));
}
