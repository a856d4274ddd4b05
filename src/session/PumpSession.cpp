#include "PumpSession.h"

#include "Clock.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "Settings.h"

#include <algorithm>

TPumpSession::TPumpSession(TBTPlatform& platform, QObject* parent)
    : QObject(parent), FPlatform(platform), FBTClient(new TPumpLink(this))
{
    FKelmor.OnMonitorTrameReceived = [this](const TMonitorTrame& t) {
        if (t.nSN > 0 && t.nSN != FSerial) {
            FSerial = t.nSN;
            emit serialKnown(FSerial);
        }
        if (FModeTest)
            return; // read along for the serial only
        if (FReturned) {
            // Only a frame proves the pump back: a frozen pump still accepts the link.
            WriteLog(QStringLiteral("Compresseur retrouvé après %1 tentative(s)").arg(FAttempt));
            FReturned = false;
            FAttempt = 0;
        }
        FLiveTimer.start(TClock::realInterval(SilenceLimitMs));
        setLive(true);
        // A pump that counts down still monitors: its silence would be a lost link.
        if (t.nTimer > 0 && !FModeTest)
            FSilenceTimer.start(TClock::realInterval(SilenceLimitMs));
        else
            FSilenceTimer.stop();
        emit monitorFrame(t);
    };
    FKelmor.OnHistoryHeaderReceived = [this](const THistoryHeader& h) {
        FSilenceTimer.stop(); // the pump uploads instead of monitoring
        FReturned = false;    // and so proves that it is back
        if (FLiveTimer.isActive())
            FLiveTimer.start();
        emit historyHeader(h);
    };
    FKelmor.OnHistoryTrameReceived = [this](const THistoryTrame& t) {
        // An upload replaces the monitoring frames for its length: the pump still talks.
        if (FLiveTimer.isActive())
            FLiveTimer.start();
        emit historyFrame(t);
    };
    FRetryTimer.setSingleShot(true);
    FSilenceTimer.setSingleShot(true);
    FLiveTimer.setSingleShot(true);
    connect(&FLiveTimer, &QTimer::timeout, this, [this]() { setLive(false); });
    connect(&FRetryTimer, &QTimer::timeout, this, &TPumpSession::retry);
    connect(&FSilenceTimer, &QTimer::timeout, this, &TPumpSession::silence);
    connect(FBTClient, &TPumpLink::dataReceived, this, &TPumpSession::BTClientData);
    connect(FBTClient, &TPumpLink::connected, this, &TPumpSession::linkConnected);
    connect(FBTClient, &TPumpLink::errorOccurred, this, &TPumpSession::linkFailed);
    connect(FBTClient, &TPumpLink::disconnected, this, &TPumpSession::linkDropped);
}

TPumpSession::~TPumpSession()
{
    // No handler may run on a half-destroyed session.
    FBTClient->disconnect(this);
}

int64_t TPumpSession::RetryDelayMs(int attempt)
{
    int64_t delay = 1000;
    for (int i = 1; i < attempt && delay < MaxRetryDelayMs; ++i)
        delay *= 2;
    return std::min(delay, MaxRetryDelayMs);
}

bool TPumpSession::ConnectToBT(const TBTRadio* radio)
{
    if (radio) {
        FAddress = KelmorSettings ? KelmorSettings->getDefaultAddress() : QString();
        FRadio = *radio;
    }
    // The link's Bluetooth transport uses channel 1; the radio only chooses the
    // platform's route to the address.
    return ConnectToLink(FPlatform.LinkAddress(FAddress));
}

bool TPumpSession::ConnectToLink(const QString& linkAddress)
{
    FLinkAddress = linkAddress;
    FRetryTimer.stop();
    FSilenceTimer.stop();
    // Closing the previous link on purpose first: its drop is no lost pump.
    FWanted = false;
    if (FBTClient->state() != TPumpLink::State::Disconnected)
        FBTClient->disconnectFromPump();
    FLost = false;
    FReturned = false;
    FAttempt = 0;
    FWanted = true;
    return connectTarget();
}

bool TPumpSession::connectTarget()
{
    emit connecting();
    if (!FBTClient->connectTo(FLinkAddress)) {
        WriteLog(QStringLiteral("Connexion impossible à ") + (FAddress.isEmpty() ? FLinkAddress : FAddress) +
                 QStringLiteral(" : ") + FBTClient->errorString());
        if (!FLost)
            FWanted = false;
        return false;
    }
    return true;
}

void TPumpSession::Close()
{
    FWanted = false;
    FLost = false;
    FReturned = false;
    FAttempt = 0;
    FRetryTimer.stop();
    FSilenceTimer.stop();
    FLiveTimer.stop();
    setLive(false);
    FBTClient->disconnectFromPump();
}

bool TPumpSession::ReconnectNow()
{
    if (!FLost)
        return false;
    FRetryTimer.stop();
    WriteLog(QStringLiteral("Reconnexion demandée par le technicien"));
    if (connectTarget())
        return true;
    scheduleRetry();
    return false;
}

void TPumpSession::setLive(bool live)
{
    if (FLive == live)
        return;
    FLive = live;
    emit liveChanged(live);
}

void TPumpSession::setModeTest(bool value)
{
    FModeTest = value;
    // The engine's exchanges have their own time limits.
    if (value) {
        FSilenceTimer.stop();
        FLiveTimer.stop();
    } else if (FLive) {
        // Back to monitoring: live again only while frames come.
        FLiveTimer.start(TClock::realInterval(SilenceLimitMs));
    }
}

void TPumpSession::BTClientData(const QByteArray& Buffer)
{
    if (Buffer.isEmpty())
        return;
    if (!FModeTest) {
        if (FSilenceTimer.isActive())
            FSilenceTimer.start(); // bytes still come: history or a frame in pieces
        FKelmor.PushData(Buffer);
        FKelmor.EvalTrame();
    } else {
        if (FKelmorTest)
            FKelmorTest->PushData(Buffer);
        if (FReadSerial && FSerial == 0) {
            FKelmor.PushData(Buffer);
            FKelmor.EvalTrame();
        }
    }
}

void TPumpSession::BTClientDisconnect()
{
    if (!FDisconnectBound)
        return;
    WriteLog(QStringLiteral("=====> Déconnexion"));
    if (FTestMode && OnTestConnectionLost)
        OnTestConnectionLost();
}

void TPumpSession::linkConnected()
{
    if (FLost) {
        // A pump frozen with its socket open accepts the link and says nothing:
        // the silence check watches the link until its first frame.
        WriteLog(QStringLiteral("Liaison rétablie après %1 tentative(s) : en attente des trames du compresseur")
                     .arg(FAttempt));
        FReturned = true;
        if (!FModeTest)
            FSilenceTimer.start(TClock::realInterval(SilenceLimitMs));
    } else {
        FAttempt = 0;
    }
    FLost = false;
    emit connected();
}

void TPumpSession::linkFailed(const QString& message)
{
    if (FLost) {
        WriteLog(QStringLiteral("Tentative %1 de reconnexion échouée : ").arg(FAttempt) + message);
        scheduleRetry();
    } else if (FWanted && FBTClient->state() == TPumpLink::State::Disconnected && FSilenceTimer.isActive()) {
        // An open link that fails without closing first: the same loss.
        linkDropped();
    }
}

void TPumpSession::linkDropped()
{
    FSilenceTimer.stop();
    FLiveTimer.stop();
    setLive(false);
    BTClientDisconnect();
    if (!FWanted || FLost)
        return;
    WriteLog(QStringLiteral("Liaison perdue avec le compresseur ") + (FAddress.isEmpty() ? FLinkAddress : FAddress));
    if (!FReconnect) {
        FWanted = false;
        emit lost();
        return;
    }
    FLost = true;
    // A link that came back without a frame keeps its count: the pauses keep growing.
    if (!FReturned)
        FAttempt = 0;
    emit lost();
    scheduleRetry();
}

void TPumpSession::scheduleRetry()
{
    // An attempt already under way (asked for by the technician) reports itself.
    if (!FLost || FRetryTimer.isActive() || FBTClient->state() == TPumpLink::State::Connecting)
        return;
    ++FAttempt;
    const int64_t delay = RetryDelayMs(FAttempt);
    WriteLog(QStringLiteral("Nouvelle tentative de connexion (%1) dans %2 s").arg(FAttempt).arg(delay / 1000));
    emit reconnecting(FAttempt, delay);
    FRetryTimer.start(TClock::realInterval(delay));
}

void TPumpSession::retry()
{
    if (!FLost)
        return;
    if (!connectTarget())
        scheduleRetry();
}

void TPumpSession::silence()
{
    if (FModeTest || !FBTClient->isConnected())
        return;
    setLive(false);
    WriteLog(QStringLiteral("Aucune trame de surveillance depuis %1 s : liaison considérée perdue")
                 .arg(SilenceLimitMs / 1000));
    // Closing emits disconnected(), which starts the reconnection.
    FBTClient->disconnectFromPump();
}
