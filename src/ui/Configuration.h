#pragma once

#include "DeviceSelection.h"
#include "FormBase.h"
#include "Main.h"
#include "Theme.h"

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;
class TExListBox;

// The device selection dialog: searches the air for the pump, keeps the
// "KELMOR-" devices the technician may service, pairs and stores the one found,
// or lets the technician double-click one when several are found. Created once
// at start-up and shown modally (exec) in automatic mode, possibly more than
// once; each showing starts a new search, and the devices and choices of earlier
// searches stay. exec() answers Accepted when a device was stored (or after a
// double-click), Rejected otherwise. UI thread.
class TfrmConfig : public TfBase
{
    Q_OBJECT
public:
    // Reads the radios at once; Ferr() tells whether the machine has Bluetooth.
    // `platform` must outlive the dialog.
    explicit TfrmConfig(QWidget* parent = nullptr, TBTPlatform& platform = BTPlatform());
    ~TfrmConfig() override;

    bool AutomaticMode() const { return FSelection->AutomaticMode(); }
    void setAutomaticMode(bool value) { FSelection->setAutomaticMode(value); }

    // 1: no Bluetooth on the machine (the first showing then tells the user and
    // asks the program to end); 0 otherwise.
    int Ferr() const { return FSelection->Ferr(); }
    // The radio of the search, for the connection; null when there is none.
    const TBTRadio* Radio() const { return FSelection->Radio(); }

    // Whether device `sName` is paired at the end, pairing it with the
    // installation's PIN if needed (an error box when that fails).
    bool CheckPaired(const QString& sName) { return FSelection->CheckPaired(sName); }
    // Removes the pairing of every paired device of the list (when the main window closes).
    void ReleaseBTPeripheral() { FSelection->ReleaseBTPeripheral(); }

    // Called when the dialog asks the program to end (no Bluetooth). By default
    // it posts QCoreApplication::quit.
    std::function<void()> OnProgramEnd;

    TDeviceSelection& Selection() { return *FSelection; }
    // How the last showing ended (Closed while it runs or when closed by hand).
    TDeviceSearchOutcome Outcome() const { return FOutcome; }

    // Closes with `result`; a search still running is abandoned.
    void done(int result) override;

    // Controls, named as in the language file.
    QLabel* lblWaitHistoric;
    QProgressBar* ProgressBar1;
    QListWidget* lstDevices;
    TExListBox* ExListBox1;
    QWidget* tsSearch;
    QAction* acDiscover;

signals:
    // The dialog asked the program to end.
    void programEndRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // Enter or Space in the pump list pairs the selected pump, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void acDiscoverExecute();
    void lstDevicesDblClick();
    void ExListBox1Change(int nIndex);
    void ShowChoices();
    void SyncChoices();
    void ShowMessage(TDeviceSelection::TMessageKind kind, const QString& key);
    void SetBusy(bool busy);

    TBTPlatform& FPlatform;
    TDeviceSelection* FSelection;
    std::optional<TBusyCursor> FBusy; // the wait cursor while the search works
    TDeviceSearchOutcome FOutcome = TDeviceSearchOutcome::Closed;
    bool FOutcomeKnown = false;
};

// The dialog as the main window drives it (TFormMain::setDeviceDialog).
class TConfigurationPort : public TDeviceDialogPort
{
public:
    explicit TConfigurationPort(TfrmConfig& dialog) : FDialog(dialog) {}
    void setAutomaticMode(bool value) override { FDialog.setAutomaticMode(value); }
    TDeviceSearchOutcome execModal() override
    {
        FDialog.exec();
        return FDialog.Outcome();
    }
    int Ferr() const override { return FDialog.Ferr(); }
    const TBTRadio* Radio() const override { return FDialog.Radio(); }
    void ReleaseBTPeripheral() override { FDialog.ReleaseBTPeripheral(); }

private:
    TfrmConfig& FDialog;
};
