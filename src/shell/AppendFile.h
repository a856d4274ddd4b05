#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <cstdint>

// An exclusive lock on a file shared between processes (flock / LockFileEx on
// the lock file, created when missing), held for the object's lifetime and
// released by the system if the process dies. Waits at most `timeoutMs` real
// milliseconds. Any thread.
class TProcessLock
{
public:
    TProcessLock(const QString& lockFileName, int timeoutMs);
    ~TProcessLock();
    TProcessLock(const TProcessLock&) = delete;
    TProcessLock& operator=(const TProcessLock&) = delete;
    bool locked() const { return FLocked; }
    const QString& error() const { return FError; }

private:
    intptr_t FHandle = -1;
    bool FLocked = false;
    QString FError;
};

// A file that grows line by line and is shared by several threads and by the two
// processes of the tool (logs, usage statistics). Each append takes the thread
// lock, then an exclusive OS lock on "<file>.lock" beside it (flock / LockFileEx:
// released by the system if the process dies, and cheap enough for one lock per
// line), and appends at the end: the other process's lines are never erased and
// never interleave with ours. Bytes that could not be written stay pending in
// memory and go out, in order, before the next bytes.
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
    template <typename Fn> bool appendWith(int lockTimeoutMs, Fn&& makeBytes, QString* error = nullptr)
    {
        QMutexLocker locker(&FMutex);
        return appendLocked(makeBytes(), lockTimeoutMs, error);
    }

    // Bytes waiting for the next successful append.
    qsizetype pendingSize() const;

    // Runs `fn` while holding the file's cross-process lock (for a rename that must
    // not lose a line appended meanwhile). Returns false, without running it, when
    // the lock could not be taken in time.
    template <typename Fn> bool withFileLock(int lockTimeoutMs, Fn&& fn)
    {
        QMutexLocker locker(&FMutex);
        TProcessLock lock(FFileName + QStringLiteral(".lock"), lockTimeoutMs);
        if (!lock.locked())
            return false;
        fn();
        return true;
    }

private:
    bool appendLocked(const QByteArray& bytes, int lockTimeoutMs, QString* error);

    const QString FFileName;
    mutable QMutex FMutex;
    QByteArray FPending;
};
