#pragma once

#include "BTPlatform.h"
#include "KelmorClass.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class TKelmorTest;
class TPumpLink;

// One conversation with one pump: the link, the monitoring decoder and, while an
// operation runs, the engine. The one rule for received bytes lives here: they go
// to the decoder, or to the engine's receive buffer while an operation runs.
// It also watches the link: a closed socket, or a silence of SilenceLimitMs while
// the pump monitors, is a lost pump, which the session then tries to reach again
// with a growing pause. UI thread; the link's events arrive there.
class TPumpSession : public QObject
{
    Q_OBJECT
public:
    // `platform` maps stored addresses to link addresses (a virtual pump's
    // address leads to "tcp:HOST:PORT").
    explicit TPumpSession(TBTPlatform& platform = BTPlatform(), QObject* parent = nullptr);
    ~TPumpSession() override;

    // The monitoring decoder; its frames are also raised as the signals below.
    TKelmor& Decoder() { return FKelmor; }
    // The link the engine writes through as well.
    TPumpLink* BTClient() const { return FBTClient; }

    // With a radio, takes the stored default address (settings store) and the
    // radio as the settings of the connection; then, in every case, asks the link
    // to connect with the settings of the last call that had a radio (channel 1,
    // the pump's service class). Answers whether the link accepted the request.
    bool ConnectToBT(const TBTRadio* radio);
    // Connects to a link address as it is ("tcp:HOST:PORT", "serial:..."...).
    bool ConnectToLink(const QString& linkAddress);
    // Closes the link on purpose: no reconnection follows.
    void Close();
    // The address and radio of the next connection.
    const QString& Address() const { return FAddress; }
    const std::optional<TBTRadio>& Radio() const { return FRadio; }

    // The pump's serial from the monitoring frames received so far; 0 before one.
    int Serial() const { return FSerial; }
    // While an operation runs and the serial is still unknown, the decoder reads
    // along only to learn it (no frame is raised). Off by default.
    void setReadSerialDuringOperation(bool value) { FReadSerial = value; }

    // Whether a lost pump is looked for again (default true).
    void setReconnect(bool value) { FReconnect = value; }
    bool Lost() const { return FLost; }
    int Attempt() const { return FAttempt; }
    // Tries the lost pump at once instead of after the pause; false when the
    // pump is not lost or the link refused the request.
    bool ReconnectNow();
    // Monitoring frames arrive: true from a frame until SilenceLimitMs pass
    // without one, or the link drops. An open link alone is not live.
    bool Live() const { return FLive; }

    // Routing state.
    bool ModeTest() const { return FModeTest; } // an operation runs: bytes go to the engine
    void setModeTest(bool value);
    bool TestMode() const { return FTestMode; } // the pump confirmed test mode
    void setTestMode(bool value) { FTestMode = value; }
    TKelmorTest* KelmorTest() const { return FKelmorTest; } // not owned
    void setKelmorTest(TKelmorTest* engine) { FKelmorTest = engine; }

    // The link's data event: a block of size 0 is ignored; otherwise it goes to
    // the decoder (which then evaluates) when no operation runs, to the engine's
    // receive buffer while one runs, and nowhere when one runs without engine.
    void BTClientData(const QByteArray& Buffer);
    // The link's disconnect event: while bound, writes "=====> Déconnexion" and,
    // when the pump had confirmed test mode, calls OnTestConnectionLost.
    void BTClientDisconnect();

    // Binding of the disconnect handler: bound at creation and at each test
    // start, unbound by the monitoring and history buttons and at a test's end.
    void BindDisconnect() { FDisconnectBound = true; }
    void UnbindDisconnect() { FDisconnectBound = false; }
    bool DisconnectBound() const { return FDisconnectBound; }

    // The abort of a confirmed test whose link dropped.
    std::function<void()> OnTestConnectionLost;

    // Pause before reconnection attempt `attempt` (1, 2, ...): 1 s, 2 s, 4 s ...
    // at most MaxRetryDelayMs, in virtual milliseconds.
    static int64_t RetryDelayMs(int attempt);
    static constexpr int64_t MaxRetryDelayMs = 30000;
    // Five periods of the monitoring frames (one a second) without one.
    static constexpr int64_t SilenceLimitMs = 5000;

    // Service class of the pump's serial port.
    static constexpr const char* ServiceClass = "{71D47FA1-87B6-4629-AB78-77B482AE5316}";
    static constexpr quint16 Channel = 1;

signals:
    void connecting();
    // The link is open; whether the pump talks is told by liveChanged.
    void connected();
    // Monitoring frames started or stopped arriving (see Live).
    void liveChanged(bool live);
    // The link dropped while it was wanted; reconnection attempts follow unless
    // reconnection is off. An operation in progress has failed.
    void lost();
    // Attempt `attempt` starts after `delayMs` virtual milliseconds.
    void reconnecting(int attempt, qint64 delayMs);
    void monitorFrame(const TMonitorTrame& frame);
    // The serial of the pump was learnt (or changed).
    void serialKnown(int serial);
    void historyHeader(const THistoryHeader& header);
    void historyFrame(const THistoryTrame& frame);

private:
    bool connectTarget();
    void linkConnected();
    void linkFailed(const QString& message);
    void linkDropped();
    void scheduleRetry();
    void retry();
    void silence();
    void setLive(bool live);

    TKelmor FKelmor;
    TBTPlatform& FPlatform;
    TPumpLink* FBTClient;
    QString FAddress;
    QString FLinkAddress; // what the link was last asked for
    std::optional<TBTRadio> FRadio;
    bool FModeTest = false;
    bool FTestMode = false;
    TKelmorTest* FKelmorTest = nullptr;
    bool FDisconnectBound = true;
    bool FReconnect = true;
    bool FReadSerial = false;
    int FSerial = 0;
    bool FWanted = false; // the user chose this pump and did not close
    bool FLost = false;
    int FAttempt = 0;
    // The link came back after a loss and no frame has proved it yet.
    bool FReturned = false;
    bool FLive = false;
    QTimer FRetryTimer;
    QTimer FSilenceTimer;
    QTimer FLiveTimer;
};
