/*
 * Keeps core files from being written and overwrites secret buffers before emptying them, using
 * prctl and setrlimit on Unix systems and libsodium's memzero.
 */
#include "Secrets.h"

#include <sodium.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

void ProtectSecretsFromDumps()
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
#ifndef Q_OS_WIN
    const struct rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#endif
}

bool SecretsProtectedFromDumps()
{
#ifdef Q_OS_WIN
    return true;
#else
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0)
        return false;
#ifdef Q_OS_LINUX
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return true;
#endif
#endif
}

void WipeSecret(QString& text)
{
    // A shared buffer is not written through data(), since that would detach and zero only a fresh
    // copy.
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void WipeSecret(QByteArray& bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void WipeSecret(std::string& text)
{
    // std::string owns its buffer alone, so it is always zeroed before being cleared.
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}
