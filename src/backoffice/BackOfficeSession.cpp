/*
 * Gets headless back-office calls ready. OpenBackOfficeSession creates the logs and the settings
 * store before ConfigureBackOffice, then optionally replaces the endpoint with one given on the
 * command line. ReadPassword gets the secret either from standard input or from the terminal with
 * echo turned off. In both cases the raw std::string is handed to WipeSecret once it has been
 * converted to a QString.
 */
#include "BackOfficeSession.h"

#include "BackOfficeConfig.h"
#include "Log.h"
#include "Secrets.h"
#include "Settings.h"
#include "kelmorWS.h"

#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

bool OpenBackOfficeSession(const QString& endpoint, QString* error)
{
    CreateLogs();
    CreateKelmorSettings();
    ConfigureBackOffice(false);
    // With no endpoint given, the installation file's production endpoint that ConfigureBackOffice
    // just set is kept.
    if (endpoint.isEmpty())
        return true;
    QUrl url(endpoint.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        *error = QStringLiteral("--endpoint wants an http:// or https:// address, not \"%1\"").arg(endpoint);
        return false;
    }
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(QString::fromLatin1(kelmorWS::kEndpointPath));
    URLWS = url.toString();
    WarnIfClear(URLWS);
    return true;
}

bool ReadPassword(bool fromStdin, QString* password, QString* error)
{
    std::string line;
    if (fromStdin) {
        std::getline(std::cin, line);
        // Removes the carriage return that a CRLF line ending leaves behind, so it does not become
        // part of the password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        *password = QString::fromStdString(line);
        WipeSecret(line);
        return true;
    }
#ifdef Q_OS_UNIX
    if (!isatty(STDIN_FILENO)) {
        *error = QStringLiteral("no terminal to ask the password: give it with --password-stdin");
        return false;
    }
    std::fputs("Mot de passe : ", stderr);
    std::fflush(stderr);
    termios saved{};
    // The terminal's settings are saved so that exactly those settings can be restored after the
    // read; only the ECHO flag is cleared.
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::getline(std::cin, line);
    // Echo is restored immediately after the read and before anything else is written. The
    // following newline stands in for the Enter key, which was not echoed.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\n", stderr);
    *password = QString::fromStdString(line);
    WipeSecret(line);
    return true;
#else
    *error = QStringLiteral("give the password with --password-stdin");
    return false;
#endif
}
