#pragma once

#include "Paths.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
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

// Opens an existing `fileName` for `flags` (O_RDONLY, O_WRONLY | O_APPEND, ...)
// without following a symbolic link in its last component. With `createMode` >= 0
// a missing file is created exclusively, its mode set to `createMode` on the open
// descriptor (the file-creation mask neither widens nor narrows it). Never opens
// anything but a regular file. Returns the descriptor, or -1 with `error` saying
// why in French ("lien symbolique refusé" for a link). POSIX only; any thread.
int OpenFileNoFollow(const QString& fileName, int flags, int createMode, QString* error);

// The French reason given when a link stands where a file is expected
// ("lien symbolique refusé"), and the same after the file's name.
QString LinkRefusedReason();
QString LinkRefusedText(const QString& fileName);

// Replaces a file with new content through a temporary file beside it: the
// temporary "<file>.XXXXXX" is created exclusively with the final mode before a
// byte is written, and renamed into place on commit, so a crash leaves either the
// old file whole or the new one, and the content is never readable beyond
// `mode` even for a moment. A symbolic link or any non-regular file in place of
// the target is refused at open; the rename replaces a link planted later
// instead of writing through it. One writer per file; any thread.
class TAtomicFile
{
public:
    explicit TAtomicFile(const QString& fileName, int mode = SharedFileMode());
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // When set, a target that may not be replaced (a shared folder with the
    // sticky bit, the file being another account's) is rewritten in place
    // instead, through a descriptor opened without following links. For the one
    // file every account rewrites (the settings), under its cross-process lock.
    void setRewriteInPlace(bool value) { FRewriteInPlace = value; }

    // Creates the missing parent folders and the temporary. False with
    // errorString() on failure.
    bool open();
    bool write(const QByteArray& data);
    // Flushes, renames into place (or rewrites in place); false with
    // errorString() on failure, the target then unchanged.
    bool commit();
    // Removes the temporary; the target stays as it was.
    void cancel();
    const QString& errorString() const { return FError; }
    const QString& fileName() const { return FFileName; }

private:
    struct TImpl;
    QString FFileName;
    int FMode;
    bool FRewriteInPlace = false;
    QString FError;
    std::unique_ptr<TImpl> FImpl;
};

// Removes the temporaries "<file>.XXXXXX" left beside `fileName` by a save that
// was interrupted (a crash, a kill), those the process may remove. Call under the
// file's cross-process lock, so no save in progress loses its temporary.
void RemoveStaleTemporaries(const QString& fileName);

// Replaces `fileName` with `data` through TAtomicFile with SharedFileMode(),
// creating the missing parent folders. Throws TFileError when the file cannot be
// written (a link in its place included). Any thread (one writer per file).
void WriteWholeFile(const QString& fileName, const QByteArray& data);

// The whole content of `fileName`. Throws TFileError when it cannot be read, or
// when, inside the machine data folder, it is a symbolic link.
QByteArray ReadWholeFile(const QString& fileName);

// The whole content of `fileName`, opened without following a link. False with
// `error` when it is missing, a link or unreadable.
bool ReadFileNoFollow(const QString& fileName, QByteArray& content, QString* error);

// The dated name of a result file: `folder` + `prefix` + year, month, day (in
// decimal, without separators or leading zeros) + "-" + hour, minute, second (the
// same) + `extension`. When a file of that name exists already (a second save in
// the same second, or dates such as 1 November and 11 January that give the same
// digits), "-2", "-3", ... is put before the extension, so an earlier file is
// never replaced and the name still matches prefix + "*" + extension.
QString DatedFileName(const QString& folder, const QString& prefix, const QString& extension,
                      const QDateTime& when = QDateTime::currentDateTime());
