/*
 * Ties the pump link's data and disconnect signals to handlers. Received blocks go to the frame
 * decoder, or to the test engine while a test runs. The link is opened to an address that is taken
 * from the settings when a radio is given.
 */
#include "BTConnection.h"

#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "Settings.h"

TBTConnection::TBTConnection(TKelmor& decoder, TBTPlatform& platform, QObject* parent)
    : QObject(parent), FKelmor(decoder), FPlatform(platform), FBTClient(new TPumpLink(this))
{
    connect(FBTClient, &TPumpLink::dataReceived, this, &TBTConnection::BTClientData);
    connect(FBTClient, &TPumpLink::disconnected, this, &TBTConnection::BTClientDisconnect);
}

// The link is a child of this object and lives on until QObject's destructor deletes it, so its
// signals to this object are cut here first.
TBTConnection::~TBTConnection()
{
    // No handler may run on a half-destroyed connection.
    FBTClient->disconnect(this);
}

bool TBTConnection::ConnectToBT(const TBTRadio* radio)
{
    if (radio) {
        // Without a settings store the address becomes empty. A call without a radio reuses the
        // previous address.
        FAddress = KelmorSettings ? KelmorSettings->getDefaultAddress() : QString();
        FRadio = *radio;
    }
    // The link's Bluetooth transport uses channel 1; the radio only chooses the
    // platform's route to the address.
    const QString target = FPlatform.LinkAddress(FAddress);
    if (!FBTClient->connectTo(target)) {
        if (gLog)
            gLog->LogD(QStringLiteral("Connexion impossible à ") + FAddress + QStringLiteral(" : ") +
                       FBTClient->errorString());
        return false;
    }
    return true;
}

void TBTConnection::BTClientData(const QByteArray& Buffer)
{
    if (Buffer.isEmpty())
        return;
    if (!FModeTest) {
        // The block is pushed before evaluation so that EvalTrame sees it.
        FKelmor.PushData(Buffer);
        FKelmor.EvalTrame();
    } else if (FKelmorTest) {
        FKelmorTest->PushData(Buffer);
    }
}

void TBTConnection::BTClientDisconnect()
{
    if (!FDisconnectBound)
        return;
    if (gLog)
        gLog->LogD(QStringLiteral("=====> Déconnexion"));
    // Both conditions are needed: an unbound handler or an unconfirmed test mode skips the abort.
    if (FTestMode && OnTestConnectionLost)
        OnTestConnectionLost();
}
