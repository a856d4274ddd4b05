#include "AppendFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

TAppendFile::TAppendFile(const QString& fileName) : FFileName(fileName) {}

bool TAppendFile::lockFile(int lockTimeoutMs, QLockFile& lock, QString* error)
{
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    if (lock.tryLock(lockTimeoutMs))
        return true;
    if (error != nullptr)
        *error = lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("fichier %1 verrouillé par un autre programme").arg(FFileName)
                     : QStringLiteral("verrou du fichier %1 impossible à créer").arg(FFileName);
    return false;
}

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

    QLockFile lock(FFileName + QStringLiteral(".lock"));
    if (!lockFile(lockTimeoutMs, lock, error))
        return false;

    QFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error != nullptr)
            *error = QStringLiteral("%1 : %2").arg(FFileName, file.errorString());
        return false;
    }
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
