#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// A file that could not be read or written. Raised by the operations that the
// caller must hear about (settings saves, result files, statistics); its text is a
// French message naming the file, ready for a message box or a log line.
class TFileError : public std::runtime_error
{
public:
    TFileError(const QString& message, const QString& fileName);
    const QString& fileName() const { return FFileName; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString FFileName;
};

// Replaces `fileName` with `data` through a temporary file renamed into place, so
// a crash or a full disk leaves either the old file whole or the new one. Creates
// the missing parent folders. Throws TFileError when the file cannot be written.
// Any thread (one writer per file).
void WriteWholeFile(const QString& fileName, const QByteArray& data);

// The whole content of `fileName`. Throws TFileError when it cannot be read.
QByteArray ReadWholeFile(const QString& fileName);

// The dated name of a result file: `folder` + `prefix` + year, month, day (in
// decimal, without separators or leading zeros) + "-" + hour, minute, second (the
// same) + `extension`. When a file of that name exists already (a second save in
// the same second, or dates such as 1 November and 11 January that give the same
// digits), "-2", "-3", ... is put before the extension, so an earlier file is
// never replaced and the name still matches prefix + "*" + extension.
QString DatedFileName(const QString& folder, const QString& prefix, const QString& extension,
                      const QDateTime& when = QDateTime::currentDateTime());
