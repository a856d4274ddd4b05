#pragma once

#include <QString>
#include <QStringList>

// The values supplied when the tool is installed on a workstation, read from the
// installation file (GetInstallationFileName(): "installation.ini" beside the
// program or in /etc/brevion-connect/, read-only to technicians;
// BREVION_INSTALLATION_FILE points tests and the demo to their own). A value
// absent from the file answers empty (and no power-user account exists), except
// the scramble key, which only obscures stored fields and has a built-in default.
//
//   [BackOffice]  ProductionHost, DevelopmentHost, UpdateHost
//   [Bluetooth]   PairingPin (four digits), Simulate (HOST:PORT;HOST:PORT ...)
//   [Security]    ScrambleKey (six upper-case letters A-Z; optional)
//   [PowerUsers]  <login>=<Argon2id hash>, one line per account
// Power-user accounts count only when isTrustedFile(): every other value holds
// from any file.
// The scramble key used when the installation file names none.
inline constexpr const char kBuiltInScrambleKey[] = "BRVCNX";

class TInstallation
{
public:
    // Reads `fileName`; a missing or unreadable file gives an empty installation.
    explicit TInstallation(const QString& fileName);

    const QString& fileName() const { return FFileName; }
    // Whether the file could be read.
    bool isLoaded() const { return FLoaded; }

    // Host of the production / development back office, as written ("host",
    // "host:port" or with "http://" / "https://"). Empty when absent.
    const QString& productionHost() const { return FProductionHost; }
    const QString& developmentHost() const { return FDevelopmentHost; }
    // Host of the update page; the production host when absent.
    const QString& updateHost() const { return FUpdateHost; }
    // The pump modules' pairing PIN; empty when absent or not four digits.
    const QString& pairingPin() const { return FPairingPin; }
    // The scramble key of the stored technician fields: the file's ScrambleKey
    // when it is six upper-case letters, else the program's own key
    // (kBuiltInScrambleKey). Never empty.
    const QString& scrambleKey() const { return FScrambleKey; }
    // Virtual pumps to offer as "HOST:PORT" entries; empty for real Bluetooth.
    const QStringList& simulateList() const { return FSimulate; }
    // Logins of the power-user accounts, in file order.
    QStringList powerUserLogins() const;
    // Whether `login` (without regard to case) is a power-user account whose hash
    // matches `password`. Costs one Argon2id verification when the login exists.
    bool isPowerUser(const QString& login, const QString& password) const;

    // Whether `fileName` is owned by root (or by the owner of the program's
    // folder) and neither it nor its folder can be changed by another account
    // (a sticky folder may be group- or world-writable). Always true on Windows,
    // where the installer's access rights decide.
    static bool isTrustedFile(const QString& fileName);

    // Any of the keys above that holds a value it ignores (bad PIN, bad key, a
    // power user without a valid hash), as French texts for the log.
    const QStringList& problems() const { return FProblems; }

private:
    QString FFileName;
    bool FLoaded = false;
    QString FProductionHost;
    QString FDevelopmentHost;
    QString FUpdateHost;
    QString FPairingPin;
    QString FScrambleKey;
    QStringList FSimulate;
    QList<QPair<QString, QString>> FPowerUsers;
    QStringList FProblems;
};

// The installation of this process, read on first use from
// GetInstallationFileName(). Any thread.
const TInstallation& Installation();

// Reads the installation again, from `fileName` or, when empty, from
// GetInstallationFileName() (tests, or after the file was changed). Any thread;
// a reference obtained from Installation() before stays valid until the next call.
void ReloadInstallation(const QString& fileName = QString());
