/*
 * Keeps the local radios read through the platform's discovery object, plus the index of the
 * active radio, where -1 means none. Every accessor that takes an index goes through inRange, so
 * an out-of-range index gives an empty or false answer instead of touching the list.
 */
#include "BTRadio.h"

TBTRadioList::TBTRadioList(TBTPlatform& platform) : FBTDiscovery(platform.CreateDiscovery()) {}

TBTRadioList::~TBTRadioList() = default;

bool TBTRadioList::GetRadioList()
{
    // Reset before enumerating, so a failed read leaves an empty list and the index at -1.
    FRadios.clear();
    FCurrentRadio = -1;
    QList<TBTRadio> radios;
    if (!FBTDiscovery->EnumRadios(radios))
        return false;
    FRadios = radios;
    if (!FRadios.isEmpty())
        FCurrentRadio = 0;
    return true;
}

const TBTRadio* TBTRadioList::ActiveRadio() const
{
    // The pointer goes into FRadios, so the next GetRadioList clears what it points to.
    return inRange(FCurrentRadio) ? &FRadios.at(FCurrentRadio) : nullptr;
}

void TBTRadioList::SetActiveRadio(int nIndex)
{
    if (inRange(nIndex))
        FCurrentRadio = nIndex;
}

QString TBTRadioList::GetRadioName() const
{
    return GetRadioName(FCurrentRadio);
}

QString TBTRadioList::GetRadioName(int nIndex) const
{
    return inRange(nIndex) ? FRadios.at(nIndex).name : QString();
}

QString TBTRadioList::GetRadioAddress(int nIndex) const
{
    return inRange(nIndex) ? FRadios.at(nIndex).address : QString();
}

bool TBTRadioList::GetRadioVisible(int nIndex) const
{
    return inRange(nIndex) && FRadios.at(nIndex).discoverable;
}

QString TBTRadioList::GetRadioAPI(int nIndex) const
{
    return inRange(nIndex) ? BTStackName(FRadios.at(nIndex).stack) : QString();
}
