#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Small helpers shared by the tests: where the sources and the test's private
// folders are. The test launcher sets the environment they read.
namespace TestSupport {

// Absolute path of a file under the source tree, e.g. sourcePath("tests/data/x").
QString sourcePath(const QString& relative);

// Absolute path of a file under the build tree (programs live in "bin/").
QString binaryPath(const QString& relative);

// The test's private data folder (BREVION_DATA_DIR), created when missing.
QString dataDir();

// Writes `content` to `path`, creating its folder; fails the running test when
// the file cannot be opened.
void writeText(const QString& path, const QByteArray& content);

// The whole content of `path`, or nothing when it cannot be read.
QByteArray readText(const QString& path);

// A loopback port that refuses connections (free a moment ago).
quint16 closedPort();

// Bytes from a text of hexadecimal pairs separated by any white space.
QByteArray fromHex(const char* text);

// A control of a window by its object name (the names the language files use);
// ends the test run when there is none, so a renamed control never reads as a
// passing check on a null pointer.
template <class T> T* child(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

} // namespace TestSupport
