/*
 * Turns the installation file's host entries into base addresses, picks the endpoint stored in
 * `URLWS`, and logs a warning when that endpoint is plain HTTP. It also answers whether the
 * workstation is online. That answer is checked in a fixed order: first the override set in code,
 * then the BREVION_OFFLINE variable, then the network module.
 */
#include "BackOfficeConfig.h"

#include "Installation.h"
#include "Log.h"
#include "NetworkModule.h"
#include "kelmorWS.h"

namespace {
// Empty until setNetworkStateOverride is called; once set, it takes precedence over the
// environment and the network module.
std::optional<bool> gNetworkOverride;
}

QString HostBase(const QString& host)
{
    QString h = host.trimmed();
    if (h.isEmpty())
        return h;
    if (!h.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        h.prepend(QLatin1String("https://"));
    while (h.endsWith(u'/'))
        h.chop(1);
    return h;
}

void ConfigureBackOffice(bool localServer)
{
    const TInstallation& installation = Installation();
    setBackOfficeHosts(HostBase(installation.productionHost()), HostBase(installation.developmentHost()));
    URLWS = localServer ? developmentEndpoint() : productionEndpoint();
    WarnIfClear(URLWS);
}

void WarnIfClear(const QString& address)
{
    // Checks the scheme without regard to letter case, and only when the log exists.
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && gLog)
        gLog->LogD(QStringLiteral("Attention : %1 est joint en HTTP, le mot de passe circule en clair").arg(address));
}

QString UpdatePageAddress()
{
    return HostBase(Installation().updateHost()) + QStringLiteral("/brevionUpdate/setupBrevion.htm");
}

void setNetworkStateOverride(std::optional<bool> connected)
{
    gNetworkOverride = connected;
}

bool isConnectToNetwork()
{
    if (gNetworkOverride)
        return *gNetworkOverride;
    const QByteArray forced = qgetenv("BREVION_OFFLINE");
    // Only the exact values "1" and "0" are recognised; any other value falls through to the
    // network module.
    if (forced == "1")
        return false;
    if (forced == "0")
        return true;
    // A system that cannot tell (or a program without its network module, whose
    // transfers then say why) is taken as online.
    Net::TModule* network = Net::Module();
    return !network || network->online() != 0;
}
