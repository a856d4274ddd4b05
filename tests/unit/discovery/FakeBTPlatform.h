/*
 * Stands in for TBTPlatform in discovery tests. Its public fields script the radios, queue the
 * inquiry outcomes, supply names, paired states and the PIN, and count calls so a test can check
 * them. CreateDiscovery returns a TDiscovery holding a reference to the platform, so the platform
 * must outlive it, and field changes made between calls are seen. Each accepted Discover takes the
 * next queued TInquiry and, for Fail or Complete, emits its signal from a zero-delay timer, so the
 * result arrives only after Discover has returned true and the event loop runs.
 */
#pragma once

#include "BTPlatform.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

// A Bluetooth platform whose answers a test scripts: the radios, each
// inquiry's outcome in turn, the devices' names, paired states and PIN.
class TFakeBTPlatform : public TBTPlatform
{
public:
    struct TInquiry
    {
        enum Outcome
        {
            Complete,
            Fail,
            Refuse,
            // Discover returns true, but no signal ever follows, leaving the caller waiting.
            Never // never ends (a platform that does not answer)
        } outcome = Complete;
        QStringList addresses;
    };

    bool enumOk = true;
    QList<TBTRadio> radios;
    QList<TInquiry> inquiries; // taken from the front, one per Discover
    QHash<QString, QString> names;
    // Makes every per-address call (RemoteName, RemotePaired, Pair and UnPair) return false.
    QSet<QString> nameErrors; // addresses whose name cannot be asked
    QSet<QString> paired;
    QString pin = QStringLiteral("1234");
    int discoverCalls = 0;
    int nameCalls = 0;
    TBTRadio lastRadio;

    std::unique_ptr<TBTDiscovery> CreateDiscovery() override { return std::make_unique<TDiscovery>(*this); }
    // Records the radio and counts the call even when it fails. An address with no scripted name
    // gives an empty name and true.
    bool RemoteName(const TBTRadio& radio, const QString& address, QString& name) override
    {
        lastRadio = radio;
        ++nameCalls;
        if (nameErrors.contains(address))
            return false;
        name = names.value(address);
        return true;
    }
    bool RemotePaired(const TBTRadio&, const QString& address, bool& isPaired) override
    {
        if (nameErrors.contains(address))
            return false;
        isPaired = paired.contains(address);
        return true;
    }
    // A PIN that differs from pin fails and leaves paired unchanged.
    bool Pair(const TBTRadio&, const QString& address, const QString& sPin) override
    {
        if (nameErrors.contains(address) || sPin != pin)
            return false;
        paired.insert(address);
        return true;
    }
    bool UnPair(const TBTRadio&, const QString& address) override
    {
        if (nameErrors.contains(address))
            return false;
        paired.remove(address);
        return true;
    }
    QString Description() const override { return QStringLiteral("fake"); }

private:
    class TDiscovery : public TBTDiscovery
    {
    public:
        explicit TDiscovery(TFakeBTPlatform& platform) : FPlatform(platform) {}
        bool EnumRadios(QList<TBTRadio>& list) override
        {
            list = FPlatform.enumOk ? FPlatform.radios : QList<TBTRadio>();
            return FPlatform.enumOk;
        }
        bool Discover(const TBTRadio&, int length, bool full) override
        {
            ++FPlatform.discoverCalls;
            // Only a length of 15 with full set is accepted. Any other arguments, or an empty
            // queue, return false without consuming an inquiry, though discoverCalls still counts
            // the call.
            if (length != 15 || !full || FPlatform.inquiries.isEmpty())
                return false;
            const TInquiry inquiry = FPlatform.inquiries.takeFirst();
            switch (inquiry.outcome) {
            case TInquiry::Refuse:
                return false;
            case TInquiry::Never:
                return true;
            case TInquiry::Fail:
                QTimer::singleShot(0, this, [this] { emit inquiryFailed(QStringLiteral("échec simulé")); });
                return true;
            case TInquiry::Complete:
                // The inquiry is captured by value because the local copy goes out of scope before
                // the timer fires.
                QTimer::singleShot(0, this, [this, inquiry] { emit inquiryCompleted(inquiry.addresses); });
                return true;
            }
            return false;
        }

    private:
        TFakeBTPlatform& FPlatform;
    };
};
