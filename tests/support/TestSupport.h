#pragma once

#include <QByteArray>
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

// Bytes from a text of hexadecimal pairs separated by any white space.
QByteArray fromHex(const char* text);

} // namespace TestSupport
