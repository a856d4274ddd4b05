#pragma once

#include <QString>

// The OS credential store through QtKeychain; without it (a build without the
// library) nothing is stored and nothing is found. See Hardware::TModule.
namespace Keychain {

bool Write(const QString& service, const QString& key, const QString& secret);
bool Read(const QString& service, const QString& key, QString& secret);
bool Delete(const QString& service, const QString& key);

} // namespace Keychain
