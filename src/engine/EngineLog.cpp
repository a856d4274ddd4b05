/*
 * Sends each line to the frame log or the general log, and to an optional tap. The tap is swapped
 * under a mutex; an atomic flag lets write and active skip that lock when no tap is installed.
 */
#include "EngineLog.h"

#include "Log.h"

#include <QMutex>

#include <atomic>

namespace EngineLog {
namespace {

QMutex& tapLock()
{
    static QMutex lock;
    return lock;
}

Tap& currentTap()
{
    static Tap tap;
    return tap;
}

std::atomic<bool>& hasTap()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace

bool active()
{
    return hasTap().load(std::memory_order_relaxed) || gLog != nullptr || gLogTrame != nullptr;
}

void write(Channel channel, const QString& line)
{
    TLog* log = channel == Channel::Trame ? gLogTrame : gLog;
    if (log)
        log->LogD(line);
    if (hasTap().load(std::memory_order_relaxed)) {
        QMutexLocker locker(&tapLock());
        if (currentTap())
            currentTap()(channel, line);
    }
}

void setTap(Tap tap)
{
    QMutexLocker locker(&tapLock());
    currentTap() = std::move(tap);
    // The flag is stored after the tap is assigned, under the same lock, so a true flag always
    // finds the lock guarding a tap.
    hasTap().store(static_cast<bool>(currentTap()));
}

} // namespace EngineLog
