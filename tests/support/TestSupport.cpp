/*
 * Locates the source, build and data folders from environment variables, and offers small file,
 * port and hex helpers. Each path helper falls back to a default when its variable is missing or
 * empty.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

namespace TestSupport {

namespace {
QString fromEnv(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset: BREVION_SOURCE_DIR set to "" still yields ".".
    return value.isEmpty() ? fallback : value;
}
} // namespace

QString sourcePath(const QString& relative)
{
    return QDir(fromEnv("BREVION_SOURCE_DIR", QStringLiteral("."))).filePath(relative);
}

QString binaryPath(const QString& relative)
{
    return QDir(fromEnv("BREVION_BINARY_DIR", QStringLiteral("."))).filePath(relative);
}

QString dataDir()
{
    const QString dir = fromEnv("BREVION_DATA_DIR", QDir::tempPath() + QStringLiteral("/brevion-test-data"));
    QDir().mkpath(dir);
    return dir;
}

void writeText(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure QVERIFY2 returns from writeText, so nothing is written.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

QByteArray readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. After close() nothing listens there, so connects
    // are refused until someone binds it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray fromHex(const char* text)
{
    QByteArray compact(text);
    // simplified() trims and turns runs of white space into single spaces, which are then removed:
    // " 0a 1B\n2c" becomes "0a1B2c", three bytes.
    compact = compact.simplified().replace(' ', QByteArray());
    return QByteArray::fromHex(compact);
}

} // namespace TestSupport
