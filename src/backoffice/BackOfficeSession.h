#pragma once

#include <QString>

// What every headless use of the back office needs before its first call: the
// logs, the settings store and the endpoints. Shared by the command-line tool's
// back-office commands. UI thread.

// Creates the logs and the settings store, reads the hosts from the installation
// file and sets `URLWS`. A non-empty `endpoint` replaces the address: a full
// endpoint URL, or a bare "scheme://host[:port]" to which the endpoint path is
// added. False with `error` set when `endpoint` is not an http:// or https:// URL.
bool OpenBackOfficeSession(const QString& endpoint, QString* error);

// The password of a command: the first line of standard input (without its line
// end) when `fromStdin`, else typed at the terminal without echo. False with
// `error` set when there is no terminal to ask.
bool ReadPassword(bool fromStdin, QString* password, QString* error);
