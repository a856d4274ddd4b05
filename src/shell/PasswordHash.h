#pragma once

#include <QString>

// Password hashes for the offline check and the power-user accounts: Argon2id
// strings ("$argon2id$v=19$m=...") made with libsodium's interactive limits.
// Any thread. Each call costs about a tenth of a second and 64 MiB on purpose.

// The hash of `password` (UTF-8); empty only when the system is out of memory.
QString HashPassword(const QString& password);

// Whether `password` matches `hash`. False for an empty or malformed hash.
bool VerifyPassword(const QString& hash, const QString& password);

// Whether `text` has the form of a hash HashPassword makes (and not, for example,
// an older scrambled password).
bool IsPasswordHash(const QString& text);

// Compares two texts in a time that does not depend on where they differ.
bool ConstantTimeEquals(const QString& a, const QString& b);
