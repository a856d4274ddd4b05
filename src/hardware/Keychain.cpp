#include "Keychain.h"

#ifdef BREVION_HAVE_KEYCHAIN
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Real milliseconds a credential-store answer may take; an unlock prompt the
// technician does not answer in time counts as no store.
constexpr int kKeychainTimeoutMs = 15000;

// Runs a job to its end with a local event loop; false on error or time-out.
bool runJob(QKeychain::Job& job)
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeychainTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

} // namespace

namespace Keychain {

bool Write(const QString& service, const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

bool Read(const QString& service, const QString& key, QString& secret)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    if (!runJob(job))
        return false;
    secret = job.textData();
    return true;
}

bool Delete(const QString& service, const QString& key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    return runJob(job) || job.error() == QKeychain::EntryNotFound;
}

} // namespace Keychain

#else

namespace Keychain {

bool Write(const QString&, const QString&, const QString&)
{
    return false;
}

bool Read(const QString&, const QString&, QString&)
{
    return false;
}

bool Delete(const QString&, const QString&)
{
    return true;
}

} // namespace Keychain

#endif
