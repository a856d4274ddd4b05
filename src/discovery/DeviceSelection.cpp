/*
 * Drives the window-less choice of a pump. Create fills one entry per radio and may select one.
 * Discover starts an inquiry on the active radio and arms a single-shot watchdog. The search then
 * ends through the device list's completion or failure callback, or through the watchdog; the
 * FSearching flag lets only the first of these act. After a completed search in automatic mode,
 * the reported names are filtered into FChoices. A single choice is checked for serial and
 * pairing, stored as the default device, and the other KELMOR devices are unpaired; several
 * choices are handed to OnChoose and later to Choose. Results reach the window only through the
 * On* hooks, with OnFinished last.
 */
#include "DeviceSelection.h"

#include "Clock.h"
#include "FileIo.h"
#include "Installation.h"
#include "KelmorClass.h"
#include "Log.h"
#include "Settings.h"
#include "UsageStats.h"

namespace {
// Used in two ways: power users accept any name containing it, and for other users it is removed
// from the upper-cased name before comparing with the authorised list, so "KELMOR-AB12" is
// compared as "AB12".
const QString kPrefix = QStringLiteral("KELMOR-");
}

TDeviceSelection::TDeviceSelection(TBTPlatform& platform, QObject* parent)
    : QObject(parent), FPlatform(platform), FRadioList(std::make_unique<TBTRadioList>(platform))
{
    // Single-shot, so one timeout per search; the failure it reports passes through StopSearch and
    // is ignored if the search has already ended.
    FWatchdog.setSingleShot(true);
    connect(&FWatchdog, &QTimer::timeout, this,
            [this] { DiscoveryFailed(QStringLiteral("Pas de réponse de la recherche Bluetooth")); });
}

TDeviceSelection::~TDeviceSelection() = default;

int TDeviceSelection::Create()
{
    // Entries follow the radio list's order, so entry i is radio i for SetActiveRadio.
    FRadioEntries.clear();
    FSelectedRadioEntry = -1;
    // On failure the entries stay empty and nothing is selected, so Discover later reports "aucune
    // radio".
    if (!FRadioList->GetRadioList()) {
        FErr = 1;
        return FErr;
    }
    for (int i = 0; i < FRadioList->Count(); ++i)
        FRadioEntries << FRadioList->GetRadioName(i) + u'(' + FRadioList->GetRadioAPI(i) + u')';
    if (FRadioEntries.size() == 1) {
        SelectRadioEntry(0, true);
    } else if (KelmorSettings && !KelmorSettings->getDefaultRadio().isEmpty()) {
        // A stored default matches case-insensitively and only sets the index; the active radio is
        // not changed here.
        const QString stored = KelmorSettings->getDefaultRadio();
        for (int i = 0; i < FRadioEntries.size(); ++i)
            if (FRadioEntries.at(i).compare(stored, Qt::CaseInsensitive) == 0) {
                FSelectedRadioEntry = i;
                break;
            }
    }
    FErr = 0;
    return FErr;
}

void TDeviceSelection::SelectRadioEntry(int index, bool apply)
{
    // Any index out of range, -1 included, clears the selection; for example index 3 with two
    // entries gives -1 and returns without applying.
    FSelectedRadioEntry = index >= 0 && index < FRadioEntries.size() ? index : -1;
    if (!apply || FSelectedRadioEntry < 0)
        return;
    FRadioList->SetActiveRadio(FSelectedRadioEntry);
    if (KelmorSettings) {
        // A failed settings write is only logged; the active radio has already been set.
        try {
            KelmorSettings->setDefaultRadio(FRadioEntries.at(FSelectedRadioEntry));
        } catch (const TFileError& e) {
            WriteLog(QStringLiteral("Radio par défaut non enregistrée : ") + e.message());
        }
    }
}

QString TDeviceSelection::PairingPin()
{
    return Installation().pairingPin();
}

void TDeviceSelection::Discover()
{
    // A second Discover during a search is ignored.
    if (FSearching)
        return;
    if (FSelectedRadioEntry < 0) {
        if (FRadioEntries.isEmpty()) {
            // Nothing can be searched: end at once rather than wait.
            WriteLog(QStringLiteral("Aucune radio Bluetooth : recherche impossible"));
            // FSearching is set so that the deferred DiscoveryFailed gets past StopSearch; the
            // zero-delay timer delivers the failure after Discover returns, as a real inquiry's
            // outcome would arrive.
            FSearching = true;
            QTimer::singleShot(0, this, [this] { DiscoveryFailed(QStringLiteral("aucune radio")); });
            return;
        }
        WriteLog(QStringLiteral("Aucune radio sélectionnée : recherche sur la première radio"));
        // Only the index is set; the search uses whatever the radio list reports as its active
        // radio.
        FSelectedRadioEntry = 0;
    }
    WriteLog(QStringLiteral("Détection des périphériques"));
    if (OnBusy)
        OnBusy(true);
    // Created on the first search and reused afterwards.
    if (!FDeviceList)
        FDeviceList = std::make_unique<TBTDeviceList>(FPlatform);
    FDeviceList->setRadio(FRadioList->ActiveRadio());
    // Both callbacks are reassigned on each search. The FSearching guard drops one that arrives
    // after Abandon, the watchdog or an earlier outcome.
    FDeviceList->OnDiscoveryCompleted = [this] {
        if (FSearching)
            DiscoveryCompleted();
    };
    FDeviceList->OnDiscoveryFailed = [this](const QString& reason) {
        if (FSearching)
            DiscoveryFailed(reason);
    };
    // Set, and the watchdog armed, before the inquiry starts, so that a callback fired from inside
    // Discover() is accepted and can stop the watchdog.
    FSearching = true;
    FWatchdog.start(TClock::realInterval(SearchTimeoutMs));
    FDeviceList->Discover();
}

bool TDeviceSelection::StopSearch()
{
    if (!FSearching)
        return false;
    // Returning false when idle lets Abandon and DiscoveryFailed act at most once per search.
    FSearching = false;
    FWatchdog.stop();
    // A late inquiry must not keep the radio busy for the next search.
    if (FDeviceList)
        FDeviceList->Stop();
    return true;
}

void TDeviceSelection::Abandon()
{
    // Clears busy but calls no OnFinished, because the window itself is closing.
    if (!StopSearch())
        return;
    if (OnBusy)
        OnBusy(false);
}

void TDeviceSelection::DiscoveryFailed(const QString& reason)
{
    if (!StopSearch())
        return;
    WriteLog(QStringLiteral("Échec de la découverte des périphériques : ") + reason);
    if (OnBusy)
        OnBusy(false);
    // Outside automatic mode a failure only clears the busy state and the window stays open.
    if (!FAutomaticMode)
        return;
    if (OnMessage)
        OnMessage(TMessageKind::Error, QStringLiteral("StrSearchFailed"));
    Finish(TResult::Failed);
}

bool TDeviceSelection::ChoicesContain(const QString& name) const
{
    return FChoices.contains(name, Qt::CaseInsensitive);
}

void TDeviceSelection::DiscoveryCompleted()
{
    // Does not call the device list's Stop; the inquiry has completed, and the callback's
    // FSearching guard already checked the flag.
    FSearching = false;
    FWatchdog.stop();
    WriteLog(QStringLiteral("Fin de la découverte des périphériques"));
    if (OnBusy)
        OnBusy(false);
    if (!FAutomaticMode)
        return;

    QStringList authorised;
    bool powerUser = false;
    // Without settings the user is no power user and the authorised list is empty, so no device is
    // accepted.
    if (KelmorSettings) {
        powerUser = KelmorSettings->IsPowerUser(KelmorSettings->CurrentUser(), KelmorSettings->CurrentPassword());
        if (!powerUser)
            authorised =
                KelmorSettings->getTechnicianAuthorizedDevices(KelmorSettings->getLastTechnician()).split(u';');
    }

    // FChoices is not cleared between searches; names already in it are skipped, so a repeated
    // search adds no duplicates.
    const int count = FDeviceList ? FDeviceList->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString reported = FDeviceList->GetName(i);
        QString name = reported.toUpper();
        if (ChoicesContain(name)) {
            WriteLog(QStringLiteral("Périphérique ") + name + QStringLiteral(" déjà dans la liste des périphériques"));
            continue;
        }
        WriteLog(QStringLiteral("Périphérique :") + name);
        if (powerUser) {
            // The reported spelling, not the upper-cased one, is stored in the choices.
            if (name.contains(kPrefix))
                FChoices << reported;
            continue;
        }
        // For example "kelmor-ab12" becomes "KELMOR-AB12", then "AB12"; the authorised entry
        // "ab12" matches and "kelmor-ab12" is accepted.
        name.remove(kPrefix);
        for (const QString& entry : std::as_const(authorised)) {
            if (entry.toUpper() == name) {
                WriteLog(QStringLiteral("=> Autorisé"));
                FChoices << reported;
                break;
            }
        }
    }

    // With two or more choices Finish is not called; the technician's pick arrives later through
    // Choose.
    if (FChoices.size() >= 2) {
        WriteLog(QStringLiteral("Il y a plusieurs périphériques autorisés trouvé"));
        if (OnChoose)
            OnChoose();
        return;
    }
    // No accepted device gives Cancel, not Failed, because the search did complete.
    if (FChoices.isEmpty()) {
        Stat(QStringLiteral("NO BREVION FOUND"));
        WriteLog(QStringLiteral("Aucun périphérique autorisé trouvé"));
        Finish(TResult::Cancel);
        return;
    }

    const QString chosen = FChoices.first();
    WriteLog(QStringLiteral("Un seul périphérique trouvé"));
    // The result stays Cancel unless the serial and the pairing both pass.
    TResult result = TResult::Cancel;
    if (!TKelmor::IsSerialOk(chosen)) {
        Stat(QStringLiteral("BREVION FOUND BUT INVALID SERIAL"));
        if (OnMessage)
            OnMessage(TMessageKind::Error, QStringLiteral("StrInvalidSerial"));
    } else if (!CheckPaired(chosen)) {
        Stat(QStringLiteral("BREVION FOUND BUT NOT PAIRED"));
    } else {
        Stat(QStringLiteral("BREVION FOUND AND CONNECTED"));
        if (KelmorSettings) {
            try {
                KelmorSettings->setDefaultDevice(chosen, FDeviceList->GetAddress(FDeviceList->GetDeviceIndex(chosen)));
            } catch (const TFileError& e) {
                WriteLog(QStringLiteral("Périphérique par défaut non enregistré : ") + e.message());
            }
        }
        Stat(QStringLiteral("BT OK"));
        result = TResult::Ok;
    }
    // Runs whatever the verdict, so an invalid serial still unpairs the other KELMOR devices while
    // keeping the chosen one.
    UnPairOthers(chosen);
    Finish(result);
}

void TDeviceSelection::UnPairOthers(const QString& keep)
{
    if (!FDeviceList)
        return;
    for (int i = 0; i < FDeviceList->Count(); ++i) {
        const QString name = FDeviceList->GetName(i);
        // The match on "KELMOR" ignores case, but `keep` is compared with its exact spelling.
        if (name.toUpper().contains(QLatin1String("KELMOR")) && name != keep)
            FDeviceList->UnPair(i);
    }
}

bool TDeviceSelection::CheckPaired(const QString& sName)
{
    const int index = FDeviceList ? FDeviceList->GetDeviceIndex(sName) : -1;
    // A name not in the list gives false with no pairing attempt and no message.
    if (index < 0)
        return false;
    bool paired = FDeviceList->IsPaired(index);
    if (!paired) {
        WriteLog(QStringLiteral("Périphérique non appairé"));
        const QString pin = PairingPin();
        // An empty PIN is only logged; pairing is still attempted with it.
        if (pin.isEmpty())
            WriteLog(QStringLiteral("Aucun code d'appairage dans le fichier d'installation"));
        if (FDeviceList->Pair(index, pin)) {
            WriteLog(QStringLiteral("Périphérique appairé"));
            paired = true;
        } else {
            WriteLog(QStringLiteral("Erreur d'appairage"));
            if (OnMessage)
                OnMessage(TMessageKind::Error, QStringLiteral("StrImpossibleDappaire"));
        }
    }
    if (paired)
        WriteLog(QStringLiteral("Périphérique appairé avec succes"));
    return paired;
}

TDeviceSelection::TResult TDeviceSelection::Choose(const QString& sEntry)
{
    if (OnBusy)
        OnBusy(true);
    // An empty entry only produces a warning, yet the selection still finishes with Ok below.
    if (sEntry.isEmpty()) {
        if (OnMessage)
            OnMessage(TMessageKind::Warning, QStringLiteral("StrSelectDevice"));
    } else if (CheckPaired(sEntry)) {
        if (KelmorSettings) {
            try {
                KelmorSettings->setDefaultDevice(sEntry, FDeviceList->GetAddress(FDeviceList->GetDeviceIndex(sEntry)));
            } catch (const TFileError& e) {
                WriteLog(QStringLiteral("Périphérique par défaut non enregistré : ") + e.message());
            }
        }
        // Keeps the name stored as default when settings exist, `sEntry` otherwise.
        UnPairOthers(KelmorSettings ? KelmorSettings->getDefaultName() : sEntry);
    }
    if (OnBusy)
        OnBusy(false);
    // Ok is reported even when pairing failed; that failure reaches the window only through
    // OnMessage.
    Finish(TResult::Ok);
    return TResult::Ok;
}

void TDeviceSelection::ReleaseBTPeripheral()
{
    if (!FDeviceList)
        return;
    // Only entries that report themselves paired are unpaired.
    for (int i = 0; i < FDeviceList->Count(); ++i)
        if (FDeviceList->GetName(i).toUpper().contains(QLatin1String("KELMOR")) && FDeviceList->IsPaired(i))
            FDeviceList->UnPair(i);
}

void TDeviceSelection::Stat(const QString& action)
{
    QString detail;
    // The detail is "name/API" when a radio exists and empty otherwise.
    if (FRadioList->Count() > 0)
        detail = FRadioList->GetRadioName() + u'/' + FRadioList->GetRadioAPI(0);
    try {
        // The user id is 0 without settings; a failed write is only logged.
        AddStat(KelmorSettings ? KelmorSettings->UserID() : 0, action, detail);
    } catch (const TFileError& e) {
        WriteLog(QStringLiteral("Statistique non écrite : ") + e.message());
    }
}

void TDeviceSelection::Finish(TResult result)
{
    // Without an OnFinished hook the outcome is dropped.
    if (OnFinished)
        OnFinished(result);
}
