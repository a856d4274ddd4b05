/*
 * Runs the PHP back-office stub as a child process and points the application's installation at
 * it. start() picks a free loopback port, launches php -S in a session of its own, and polls until
 * a TCP connect succeeds. stop() signals that whole process group. The QTemporaryDir state folder
 * reaches the stub through BREVION_STUB_STATE, and setSwitches() writes into the same folder, so
 * switches take effect on the running stub. installAsBackOffice() writes the port of the last
 * start(), so it must come after it.
 */
#include "StubServer.h"

#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "Installation.h"
#include "SoapCodec.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

TStubServer::TStubServer() = default;

TStubServer::~TStubServer()
{
    stop();
}

QString TStubServer::installAsBackOffice(const QByteArray& extra) const
{
    const QString installation = TestSupport::dataDir() + QStringLiteral("/installation.ini");
    TestSupport::writeText(installation, QStringLiteral("[BackOffice]\r\nProductionHost=http://127.0.0.1:%1\r\n"
                                                        "DevelopmentHost=http://127.0.0.1:%2\r\n"
                                                        "[Security]\r\nScrambleKey=QWERTY\r\n")
                                                 .arg(FPort)
                                                 .arg(TestSupport::closedPort())
                                                 .toUtf8() +
                                             extra);
    // Put in the environment so child processes started by the test read the same installation
    // file.
    qputenv("BREVION_INSTALLATION_FILE", installation.toUtf8());
    ReloadInstallation(installation);
    // Runs after the reload, so the back office is configured from the hosts just written.
    ConfigureBackOffice(false);
    return installation;
}

bool TStubServer::start(QString* error)
{
    const QString stub = TestSupport::sourcePath(QStringLiteral("backoffice-stub"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVION_STUB_STATE"), FState.path());
    env.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QStringLiteral("3"));
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // php -S forks its workers: a process group of their own lets stop() end them all.
    FProcess.setChildProcessModifier([] { ::setsid(); });
    // A port just seen free may be taken by someone else before php binds it: retry.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt draws a new port, so a port someone else took is not tried again.
        FPort = TestSupport::closedPort();
        FProcess.start(QStringLiteral("php"),
                       {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(FPort), QStringLiteral("-t"),
                        stub + QStringLiteral("/www"), stub + QStringLiteral("/router.php")});
        // When php cannot be launched at all, start() fails at once; another port would not help.
        if (!FProcess.waitForStarted(10000)) {
            *error = FProcess.errorString();
            return false;
        }
        // Gives each attempt up to 20 s of polling, at up to 500 ms per connect plus 50 ms between
        // tries. Polling stops early when php exits, e.g. when it could not bind.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && FProcess.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(FPort));
            if (socket.waitForConnected(500))
                return true;
            QThread::msleep(50);
        }
        *error = QString::fromLocal8Bit(FProcess.readAll());
        stop();
    }
    return false;
}

void TStubServer::stop()
{
    if (FProcess.state() != QProcess::NotRunning) {
        // setsid() in the child made its pid the group id, so the negative pid reaches the master
        // and every worker.
        const pid_t group = pid_t(FProcess.processId());
        ::kill(-group, SIGTERM);
        // SIGTERM first; SIGKILL only when the master has not exited within 5 s.
        if (!FProcess.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            FProcess.waitForFinished(5000);
        }
        // Workers may outlive the master by a moment.
        ::kill(-group, SIGKILL);
    }
}

void TStubServer::setSwitches(const QByteArray& json) const
{
    // Goes into the shared state folder that the stub reads through BREVION_STUB_STATE. A file
    // that cannot be opened is skipped without error.
    QFile f(FState.filePath(QStringLiteral("switches.json")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(json);
}

QByteArray TStubServer::get(const QString& path) const
{
    try {
        // Any TSoapError from the transport becomes an empty answer, so a test compares with empty
        // instead of catching.
        return THttpTransport().get(QUrl(base() + path));
    } catch (const Soap::TSoapError&) {
        return QByteArray();
    }
}
