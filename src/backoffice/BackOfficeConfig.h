#pragma once

#include <QString>

#include <optional>

// Where the back office and the update site are, from the installation file, and
// whether the workstation has a network. UI thread.

// Sets the back-office hosts from the installation file and `URLWS`: the
// development endpoint when `localServer` (the "localserver" switch), else the
// production endpoint. A host written without a scheme gets "https://"; plain
// HTTP only when the installation file writes "http://", and the log then says
// that the password travels in clear.
void ConfigureBackOffice(bool localServer);

// Logs that the password travels in clear when `address` is an http:// one.
void WarnIfClear(const QString& address);

// Base address ("scheme://host[:port]") of a host as the installation file
// writes it; empty for an empty host.
QString HostBase(const QString& host);

// The update information page: update host + "/brevionUpdate/setupBrevion.htm".
QString UpdatePageAddress();

// Whether the operating system reports any network connection. Where it cannot
// tell, the answer is true and the call itself decides. The environment variable
// BREVION_OFFLINE (1: offline, 0: online; demo and
// tests of the command-line tool) and
// setNetworkStateOverride force an answer.
bool isConnectToNetwork();
void setNetworkStateOverride(std::optional<bool> connected);
