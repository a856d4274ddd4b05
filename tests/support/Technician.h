#pragma once

#include <QString>

// The login state a technician leaves in the test's data folder, for tests of
// commands that need one and have no back office to log in against.
namespace TestSupport {

// Stores what an online login of `login` from this Unix account keeps (the
// password's hash, the identifier `id` and the authorised pumps `pumps`, serials
// separated by ";"), and makes it the last login of the account and of the
// workstation. Fails the running test when the settings cannot be saved.
void logInTechnician(const QString& login, const QString& pumps, int id = 7);

// Leaves the account as before any login: no last login of its own.
void forgetAccountLogin();

// Stores `name` ("KELMOR-<serial>") and `address` as the default device, as
// choosing the pump does.
void chooseDevice(const QString& name, const QString& address);

} // namespace TestSupport
