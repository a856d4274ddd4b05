#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reading input that no one here made: files are read only up to a size limit, and
// messages quote at most a short, printable excerpt of what was read, so a huge or
// binary file can neither exhaust memory nor flood a terminal or a log.
namespace BoundedInput {

// Size limits of the files the tools read whole, in bytes. Each is far above any
// genuine file of its kind.
constexpr qint64 TextFileLimit = 16 * 1024 * 1024;     // history, test result, parameter, settings files
constexpr qint64 FirmwareFileLimit = 64 * 1024 * 1024; // firmware images (two characters per byte)
constexpr qint64 CaptureFileLimit = 256 * 1024 * 1024; // replayed captures, read whole before replaying

// The content of `fileName` when it is at most `limit` bytes long. Throws TFileError
// (FileIo.h) with a French message naming the file when it cannot be opened or is
// larger; never reads more than limit + 1 bytes. Any thread.
QByteArray ReadFile(const QString& fileName, qint64 limit);

// At most `maxBytes` bytes of `bytes` as printable text: printable ASCII as is,
// every other byte as \xHH, and "..." when cut. For quoting input in messages.
QString Excerpt(QByteArrayView bytes, int maxBytes = 24);

// The text of a size for a message: "12345678 octets".
QString SizeText(qint64 bytes);

} // namespace BoundedInput
