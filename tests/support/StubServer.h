#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The PHP stub back office, started by a test on a free loopback port with a
// private state folder, and stopped with the test.
class TStubServer
{
public:
    TStubServer();
    ~TStubServer();

    // Starts `php -S`; false (with `error`) when it did not come up.
    bool start(QString* error);
    void stop();

    int port() const { return FPort; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    QString state() const { return FState.path(); }

    // Writes the failure switches (a JSON object; "{}" clears them).
    void setSwitches(const QByteArray& json) const;
    // GET of a stub page (control pages, report pages), empty on failure.
    QByteArray get(const QString& path) const;
    // Makes this stub the process's back office: writes the test's installation
    // file (production and update host here, development host on a closed port,
    // scramble key QWERTY, then `extra` INI text), points BREVION_INSTALLATION_FILE
    // at it (child processes too), reloads it and configures the production
    // address. Call again after a restart (the port changes). Answers the path.
    QString installAsBackOffice(const QByteArray& extra = {}) const;

private:
    QTemporaryDir FState;
    QProcess FProcess;
    int FPort = 0;
};
