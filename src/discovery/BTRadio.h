#pragma once

#include "BTPlatform.h"

#include <QList>

#include <memory>

// The machine's local Bluetooth radios and the active one. UI thread.
class TBTRadioList
{
public:
    // Empty list, no active radio; its discovery object comes from `platform`,
    // which must outlive the list.
    explicit TBTRadioList(TBTPlatform& platform = BTPlatform());
    ~TBTRadioList();
    TBTRadioList(const TBTRadioList&) = delete;
    TBTRadioList& operator=(const TBTRadioList&) = delete;

    // Empties the list and reads the radios of every stack again. False when the
    // platform cannot enumerate (no Bluetooth on the machine; the list stays
    // empty). Otherwise true, also with no radio; the first radio becomes the
    // active one when there is one.
    bool GetRadioList();

    // The active radio, or null when the list is empty. Valid until the next
    // GetRadioList or the list's end.
    const TBTRadio* ActiveRadio() const;
    // Makes radio `nIndex` the active one when it is in the list; otherwise nothing changes.
    void SetActiveRadio(int nIndex);
    // Index of the active radio; -1 until a read found at least one radio.
    int CurrentRadio() const { return FCurrentRadio; }
    int Count() const { return int(FRadios.size()); }

    // Name of the active radio; empty when there is none.
    QString GetRadioName() const;
    // Name, address text, discoverable flag and stack name ("BlueSoleil",
    // "Microsoft", "Toshiba", "WidComm" or "Inconnu") of radio `nIndex`; empty
    // or false when `nIndex` is out of range.
    QString GetRadioName(int nIndex) const;
    QString GetRadioAddress(int nIndex) const;
    bool GetRadioVisible(int nIndex) const;
    QString GetRadioAPI(int nIndex) const;

private:
    bool inRange(int nIndex) const { return nIndex >= 0 && nIndex < FRadios.size(); }

    QList<TBTRadio> FRadios;
    int FCurrentRadio = -1;
    std::unique_ptr<TBTDiscovery> FBTDiscovery;
};
