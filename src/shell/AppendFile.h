#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QMutex>
#include <QString>

// A file that grows line by line and is shared by several threads and several
// processes of the tool (logs, usage statistics). Each append takes the thread
// lock, then a QLockFile beside the file ("<file>.lock") so that another process
// appending at the same time never interleaves with it, and appends at the end:
// what the other process wrote is never erased. Bytes that could not be written
// stay pending in memory and go out, in order, before the next bytes.
class TAppendFile
{
public:
    explicit TAppendFile(const QString& fileName);

    const QString& fileName() const { return FFileName; }

    // Appends `bytes` (whole lines, line ends included) after what is pending.
    // Waits at most `lockTimeoutMs` real milliseconds for the other process.
    // Returns true when everything pending is now in the file; on false, `error`
    // (when given) says why and the bytes stay pending. Any thread.
    bool append(const QByteArray& bytes, int lockTimeoutMs, QString* error = nullptr);

    // As append, with the bytes made by `makeBytes()` under the thread lock (so a
    // time stamp read there is in order with the other threads' lines).
    template <typename Fn> bool appendWith(int lockTimeoutMs, Fn&& makeBytes, QString* error = nullptr);

    // Bytes waiting for the next successful append.
    qsizetype pendingSize() const;

    // Runs `fn` while holding the cross-process lock of the file (for a rename
    // that must not lose a line appended meanwhile). Returns false, without
    // running it, when the lock could not be taken in time.
    template <typename Fn> bool withFileLock(int lockTimeoutMs, Fn&& fn);

private:
    bool lockFile(int lockTimeoutMs, QLockFile& lock, QString* error);
    bool appendLocked(const QByteArray& bytes, int lockTimeoutMs, QString* error);

    const QString FFileName;
    mutable QMutex FMutex;
    QByteArray FPending;
};

template <typename Fn> bool TAppendFile::withFileLock(int lockTimeoutMs, Fn&& fn)
{
    QMutexLocker locker(&FMutex);
    QLockFile lock(FFileName + QStringLiteral(".lock"));
    if (!lockFile(lockTimeoutMs, lock, nullptr))
        return false;
    fn();
    return true;
}

template <typename Fn> bool TAppendFile::appendWith(int lockTimeoutMs, Fn&& makeBytes, QString* error)
{
    QMutexLocker locker(&FMutex);
    return appendLocked(makeBytes(), lockTimeoutMs, error);
}
