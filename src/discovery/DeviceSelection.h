#pragma once

#include "BTDevice.h"
#include "BTRadio.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// The automatic choice of the pump, without any window: reads the radios,
// searches the air, keeps the "KELMOR-" devices the technician may service,
// pairs the one found with the installation's pairing PIN and stores it as the
// default device, or offers several for a choice. Every step is written to the
// general log and each outcome is a usage statistic. The device selection
// dialog and `brevion-cli select` both drive it. UI thread.
//
// A search never waits for ever, and a search that did not happen is never
// taken for "no pump found": an inquiry that fails or cannot start (a radio
// switched off, one already searching), one that has not completed
// SearchTimeoutMs after it began, or no radio at all ends with the message
// "StrSearchFailed" and the result Failed, without a verdict or statistic.
// With several radios and none selected, the search runs on the first radio.
class TDeviceSelection : public QObject
{
    Q_OBJECT
public:
    enum class TResult
    {
        Ok,
        Cancel,
        Failed // the search itself failed: nothing is known of the pumps around
    };
    enum class TMessageKind
    {
        Error,
        Warning
    };

    // The longest wait for an inquiry's completion, in virtual ms: its length and a margin.
    static constexpr int64_t SearchTimeoutMs = TBTDeviceList::InquiryLength * 1280 + 30000;

    // `platform` must outlive the selection.
    explicit TDeviceSelection(TBTPlatform& platform = BTPlatform(), QObject* parent = nullptr);
    ~TDeviceSelection() override;

    // Reads the radios and builds one entry per radio (name + "(" + stack + ")").
    // With exactly one radio its entry is selected and applied (active radio and
    // stored default radio); otherwise the entry equal to the stored default
    // radio, if any, is selected without being applied. Answers Ferr.
    int Create();

    // 1 when the radios could not be enumerated (no Bluetooth), 0 otherwise.
    int Ferr() const { return FErr; }
    const QStringList& RadioEntries() const { return FRadioEntries; }
    int SelectedRadioEntry() const { return FSelectedRadioEntry; }
    // Selects entry `index` (-1: none). With `apply` the entry's radio becomes the
    // active radio and the entry's text is stored as the default radio.
    void SelectRadioEntry(int index, bool apply);
    TBTRadioList& RadioList() { return *FRadioList; }
    // The radio of the search: the radio list's active radio, or null.
    const TBTRadio* Radio() const { return FRadioList->ActiveRadio(); }
    // Null until the first search.
    TBTDeviceList* DeviceList() const { return FDeviceList.get(); }

    bool AutomaticMode() const { return FAutomaticMode; }
    void setAutomaticMode(bool value) { FAutomaticMode = value; }

    // The accepted device names, in acceptance order (the choice list).
    const QStringList& Choices() const { return FChoices; }
    bool Searching() const { return FSearching; }

    // Starts a search on the selected radio and returns; the outcome comes
    // through the callbacks below.
    void Discover();
    // Stops the running search (the window was closed): the radio stops
    // searching and no completion follows.
    void Abandon();
    // Whether device `sName` is paired at the end, pairing it with the PIN if needed.
    bool CheckPaired(const QString& sName);
    // The technician's choice of `sEntry` from Choices() (empty: none selected):
    // pairs it if needed and stores it as the default device. Always Ok.
    TResult Choose(const QString& sEntry);
    // Removes the pairing of every pump ("KELMOR" in its name) of the list that
    // reports itself paired; the technician's other devices keep theirs.
    void ReleaseBTPeripheral();

    // The pairing PIN of the installation file; empty when none is installed.
    static QString PairingPin();

    // Hooks for the window (each may be empty).
    std::function<void(TMessageKind kind, const QString& key)> OnMessage; // message key of "Configuration.ini"
    std::function<void(bool busy)> OnBusy;                                // hourglass cursor
    std::function<void()> OnChoose;                                       // several devices: show the list
    std::function<void(TResult result)> OnFinished;                       // close with this result

private:
    void DiscoveryCompleted();
    void DiscoveryFailed(const QString& reason);
    // Ends a running search (watchdog, inquiry); false when none runs.
    bool StopSearch();
    void Finish(TResult result);
    void Stat(const QString& action);
    void UnPairOthers(const QString& keep);
    bool ChoicesContain(const QString& name) const;

    TBTPlatform& FPlatform;
    std::unique_ptr<TBTRadioList> FRadioList;
    std::unique_ptr<TBTDeviceList> FDeviceList;
    QStringList FRadioEntries;
    int FSelectedRadioEntry = -1;
    int FErr = 0;
    bool FAutomaticMode = false;
    bool FSearching = false;
    QStringList FChoices;
    QTimer FWatchdog;
};
