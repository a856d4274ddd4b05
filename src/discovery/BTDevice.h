#pragma once

#include "BTPlatform.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

using TBTDeviceFoundEvent = std::function<void(int nIndex)>;
using TBTDiscoveryCompleted = std::function<void()>;
// The inquiry ended without a collection, or could not start; `sReason` is a French log text.
using TBTDiscoveryFailed = std::function<void(const QString& sReason)>;

// The remote devices found by the completed inquiries on one radio, in the order
// they were added; an inquiry appends, nothing empties the list. Only a
// device's address is kept: its name and paired state are asked of the radio at
// every call. Platform errors become neutral answers (empty text, "NoName",
// false). UI thread; inquiry completions arrive there.
class TBTDeviceList
{
public:
    // Empty list without radio; its discovery object comes from `platform`,
    // which must outlive the list.
    explicit TBTDeviceList(TBTPlatform& platform = BTPlatform());
    ~TBTDeviceList();
    TBTDeviceList(const TBTDeviceList&) = delete;
    TBTDeviceList& operator=(const TBTDeviceList&) = delete;

    // The radio of the inquiries and of every question; none at creation.
    const std::optional<TBTRadio>& Radio() const { return FCurrentRadio; }
    void setRadio(const std::optional<TBTRadio>& radio) { FCurrentRadio = radio; }
    void setRadio(const TBTRadio* radio) { FCurrentRadio = radio ? std::optional<TBTRadio>(*radio) : std::nullopt; }

    // Starts an inquiry of length 15 (about 19 s) on Radio and returns at once.
    // On completion every device found is appended with OnDeviceFound(index),
    // then OnDiscoveryCompleted is called once. A failed inquiry adds nothing
    // and calls only OnDiscoveryFailed. Without a radio nothing happens and false
    // is answered; when the platform refuses to start, OnDiscoveryFailed is
    // called after the return and false is answered.
    bool Discover();
    static constexpr int InquiryLength = 15;
    // Stops the running inquiry, if any: no callback follows.
    void Stop();

    int Count() const { return int(FDevices.size()); }

    // Name reported by the radio; empty for nIndex >= Count() or no name;
    // "NoName" when asking fails (a negative index included).
    QString GetName(int nIndex) const;
    // Address text; empty when out of range.
    QString GetAddress(int nIndex) const;
    // First device whose upper-cased name equals `sName` upper-cased; -1 when none.
    int GetDeviceIndex(const QString& sName) const;
    // Paired state; false when out of range or on any error.
    bool IsPaired(int nIndex) const;
    // Pairs with the PIN; true only when the platform reports success.
    bool Pair(int nIndex, const QString& sPin);
    // Removes the pairing; true only on success.
    bool UnPair(int nIndex);

    TBTDeviceFoundEvent OnDeviceFound;
    TBTDiscoveryCompleted OnDiscoveryCompleted;
    TBTDiscoveryFailed OnDiscoveryFailed;

private:
    void completed(const QStringList& addresses);
    bool inRange(int nIndex) const { return nIndex >= 0 && nIndex < FDevices.size(); }

    TBTPlatform& FPlatform;
    std::unique_ptr<TBTDiscovery> FBTDiscovery;
    std::optional<TBTRadio> FCurrentRadio;
    QStringList FDevices; // address texts
};
