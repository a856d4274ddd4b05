/*
 * Writes a technician's login state into the shared KelmorSettings object, for tests. Each helper
 * turns a TFileError into a failure of the running test.
 */
#include "Technician.h"

#include "FileIo.h"
#include "Settings.h"

#include <QTest>

namespace TestSupport {

namespace {

TKelmorSettings& store()
{
    // Called before each use, so a helper works even when the test never created the settings.
    CreateKelmorSettings();
    return *KelmorSettings;
}

} // namespace

void logInTechnician(const QString& login, const QString& pumps, int id)
{
    try {
        store().storeOnlineLogin(login, QStringLiteral("technician-password"), id, {{login, pumps}});
        store().setLastTechnician(login);
        store().setAccountLogin(login);
    } catch (const TFileError& e) {
        // QFAIL returns only from this helper, so the calling test goes on unless it checks
        // QTest::currentTestFailed().
        QFAIL(qPrintable(e.message()));
    }
}

void forgetAccountLogin()
{
    try {
        store().technicianStore().DeleteKey(QStringLiteral("GENERAL"), QStringLiteral("LAST_LOGIN"));
        store().technicianStore().UpdateFile();
    } catch (const TFileError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

void chooseDevice(const QString& name, const QString& address)
{
    try {
        store().setDefaultDevice(name, address);
    } catch (const TFileError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

} // namespace TestSupport
