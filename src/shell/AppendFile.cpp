#include "AppendFile.h"

#include "FileIo.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

using SteadyClock = std::chrono::steady_clock;

// Tries `attempt` until it succeeds or `timeoutMs` have passed, pausing a little
// longer each time so a waiting process costs almost nothing.
template <typename Attempt> bool retryUntil(int timeoutMs, Attempt&& attempt)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (attempt())
            return true;
        if (SteadyClock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

} // namespace

TProcessLock::TProcessLock(const QString& lockFileName, int timeoutMs)
{
    // Made once: a lock is taken for every log line.
    const QString folder = QFileInfo(lockFileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        CreateDataFolder(folder);
#ifdef Q_OS_WIN
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(lockFileName).utf16()),
                                 GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        FError = QStringLiteral("verrou %1 impossible à ouvrir (erreur %2)").arg(lockFileName).arg(GetLastError());
        return;
    }
    FHandle = reinterpret_cast<intptr_t>(h);
    FLocked = retryUntil(timeoutMs, [h] {
        OVERLAPPED ov{};
        return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov) != 0;
    });
#else
    // Never through a link: one planted in its place would make every account
    // create or lock a file of the link's choosing.
    QString why;
    int fd = OpenFileNoFollow(lockFileName, O_RDWR, SharedFileMode(), &why);
    // A lock file another account created without group write still locks: flock
    // needs no write access.
    if (fd < 0 && errno == EACCES)
        fd = OpenFileNoFollow(lockFileName, O_RDONLY, -1, &why);
    if (fd < 0) {
        FError = QStringLiteral("verrou %1 impossible à ouvrir : %2").arg(lockFileName, why);
        return;
    }
    FHandle = fd;
    FLocked = retryUntil(timeoutMs, [fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; });
#endif
    if (!FLocked)
        FError = QStringLiteral("fichier %1 verrouillé par un autre programme").arg(lockFileName);
}

TProcessLock::~TProcessLock()
{
    if (FHandle == -1)
        return;
#ifdef Q_OS_WIN
    const HANDLE h = reinterpret_cast<HANDLE>(FHandle);
    if (FLocked) {
        OVERLAPPED ov{};
        UnlockFileEx(h, 0, 1, 0, &ov);
    }
    CloseHandle(h);
#else
    // Closing the descriptor releases the lock.
    ::close(static_cast<int>(FHandle));
#endif
}

TAppendFile::TAppendFile(const QString& fileName) : FFileName(fileName) {}

bool TAppendFile::append(const QByteArray& bytes, int lockTimeoutMs, QString* error)
{
    QMutexLocker locker(&FMutex);
    return appendLocked(bytes, lockTimeoutMs, error);
}

bool TAppendFile::appendLocked(const QByteArray& bytes, int lockTimeoutMs, QString* error)
{
    FPending += bytes;
    if (FPending.isEmpty())
        return true;

    TProcessLock lock(FFileName + QStringLiteral(".lock"), lockTimeoutMs);
    if (!lock.locked()) {
        if (error != nullptr)
            *error = lock.error();
        return false;
    }

    QFile file(FFileName);
#ifdef Q_OS_WIN
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error != nullptr)
            *error = QStringLiteral("%1 : %2").arg(FFileName, file.errorString());
        return false;
    }
#else
    // A link in place of the file is refused, never appended through.
    QString why;
    const int fd = OpenFileNoFollow(FFileName, O_WRONLY | O_APPEND, SharedFileMode(), &why);
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (error != nullptr)
            *error = why;
        return false;
    }
#endif
    const qint64 before = file.size();
    const qint64 written = file.write(FPending);
    const bool flushed = file.flush();
    if (written != FPending.size() || !flushed) {
        // A partial line must not stay in the file: the whole run is written again
        // with the next append.
        if (error != nullptr)
            *error = QStringLiteral("%1 : %2").arg(FFileName, file.errorString());
        file.resize(before);
        return false;
    }
    file.close();
    FPending.clear();
    return true;
}

qsizetype TAppendFile::pendingSize() const
{
    QMutexLocker locker(&FMutex);
    return FPending.size();
}
