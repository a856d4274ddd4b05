#pragma once

#include "BTPlatform.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TKelmor;
class TKelmorTest;
class TPumpLink;

// The main window's side of the link to the pump, without any window: it opens
// the link to the device chosen by the device selection dialog and hands every
// received block to the frame decoder, or to the test engine while a test runs.
// It owns the link (`BTClient`). UI thread; the link's events arrive there.
class TBTConnection : public QObject
{
    Q_OBJECT
public:
    // `decoder` must outlive the connection; `platform` maps stored addresses to
    // link addresses (a virtual pump's address leads to "tcp:HOST:PORT").
    explicit TBTConnection(TKelmor& decoder, TBTPlatform& platform = BTPlatform(), QObject* parent = nullptr);
    ~TBTConnection() override;

    // The link the test engine writes through as well.
    TPumpLink* BTClient() const { return FBTClient; }

    // With a radio, takes the stored default address (settings store) and the
    // radio as the settings of the connection; then, in every case, asks the link
    // to connect with the settings of the last call that had a radio (channel 1,
    // the pump's service class). A failure shows only as the absence of data.
    // Answers whether the link accepted the request.
    bool ConnectToBT(const TBTRadio* radio);
    // The address and radio of the next connection.
    const QString& Address() const { return FAddress; }
    const std::optional<TBTRadio>& Radio() const { return FRadio; }

    // Routing state of the main window.
    bool ModeTest() const { return FModeTest; } // a test was started: bytes go to the engine
    void setModeTest(bool value) { FModeTest = value; }
    bool TestMode() const { return FTestMode; } // the pump confirmed test mode
    void setTestMode(bool value) { FTestMode = value; }
    TKelmorTest* KelmorTest() const { return FKelmorTest; } // not owned
    void setKelmorTest(TKelmorTest* engine) { FKelmorTest = engine; }

    // The link's data event: a block of size 0 is ignored; otherwise it goes to
    // the decoder (which then evaluates) when no test runs, to the engine's
    // receive buffer while one runs, and nowhere when a test runs without engine.
    void BTClientData(const QByteArray& Buffer);
    // The link's disconnect event: while bound, writes "=====> Déconnexion" and,
    // when the pump had confirmed test mode, calls OnTestConnectionLost.
    void BTClientDisconnect();

    // Binding of the disconnect handler: bound at creation and at each test
    // start, unbound by the monitoring and history buttons and at a test's end.
    void BindDisconnect() { FDisconnectBound = true; }
    void UnbindDisconnect() { FDisconnectBound = false; }
    bool DisconnectBound() const { return FDisconnectBound; }

    // The abort of a confirmed test whose link dropped (the main window's).
    std::function<void()> OnTestConnectionLost;

    // Service class of the pump's serial port.
    static constexpr const char* ServiceClass = "{71D47FA1-87B6-4629-AB78-77B482AE5316}";
    static constexpr quint16 Channel = 1;

private:
    TKelmor& FKelmor;
    TBTPlatform& FPlatform;
    TPumpLink* FBTClient;
    QString FAddress;
    std::optional<TBTRadio> FRadio;
    bool FModeTest = false;
    bool FTestMode = false;
    TKelmorTest* FKelmorTest = nullptr;
    bool FDisconnectBound = true;
};
