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
    // A port on which nothing listens.
    static int closedPort();

private:
    QTemporaryDir FState;
    QProcess FProcess;
    int FPort = 0;
};
